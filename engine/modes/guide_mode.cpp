// The guide mode: entering and leaving it, the rearranged codes, and the cursor keys.
#include "engine/modes/guide_mode.h"

#include <utility>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/modes.h"
#include "engine/text/text_buffer.h"
#include "platform/text.h"

namespace kal::engine {

namespace {

// StartGuideMode ignores shorter codes: mode 1 reads the third unit unconditionally, and mode 2
// must have a unit left after dropping two.
constexpr int kMinGuideCode = 3;

// EditKey values (engine/input_context.h) as GuideKey receives them.
constexpr int kKeyBackspace = static_cast<int>(EditKey::Backspace);
constexpr int kKeyDelete = static_cast<int>(EditKey::Delete);
constexpr int kKeyLeft = static_cast<int>(EditKey::Left);
constexpr int kKeyRight = static_cast<int>(EditKey::Right);

void OpenGuideLibrary(InputContext& context) {
  GuideState& g = context.guide;
  // One attempt per context: UseGuideLibrary sets openTried even when the table did not open, so a
  // failed open is not repeated at every reset.
  if (g.openTried || context.resources == nullptr) return;
  const std::u16string path = context.resources->locations.dataLocation + u"yindaoku.kmg";
  UseGuideLibrary(context, store::OpenTable(platform::PathFromUtf16(path)));
}

void SetCode(InputContext& context, const char16_t* units, int length, int cursor) {
  context.code.Replace(std::u16string_view(units, length > 0 ? static_cast<size_t>(length) : 0),
                       cursor);
}

void ClearFirstWord(GuideState& g) {
  g.firstWordLength = 0;
  g.firstWord[0] = 0;
  g.firstCodeLength = 0;
  g.firstCode[0] = 0;
}

// Guide mode is a Chinese-mode feature: English words have no halves to pick.
bool GuideApplies(const InputContext& context) {
  return context.resources != nullptr && !(context.modes & (kModeEnglish | kModeAssociation)) &&
         !InTemporaryEnglishCode(context);
}

// Clearing usable keeps the cursor keys from starting the mode again until ResetGuideCode runs.
// The search comes last because it must see the restored code.
void LeaveGuideMode(InputContext& context) {
  GuideState& g = context.guide;
  if (g.mode == 0) return;
  g.mode = 0;
  g.usable = false;
  g.automatic = false;
  g.typed = false;
  ClearFirstWord(g);
  SetCode(context, g.savedCode, g.savedLength, g.savedLength);
  g.lengthSeen = context.code.length;
  SearchCode(context);
}

void StartGuideMode(InputContext& context, int mode, bool automatic) {
  GuideState& g = context.guide;
  const int length = context.code.length;
  if (length < kMinGuideCode) return;
  g.savedLength = CopyUnits(context.code.units, length, g.savedCode, kGuideCodeUnits);
  g.savedCode[g.savedLength] = 0;
  const char16_t* code = g.savedCode;
  char16_t rearranged[kGuideCodeUnits];
  int n = 0;
  int cursor = 0;
  if (mode == 1) {
    // The first half's code (units 1, 2 and 5), then the second half's initials (3, 4 and 7).
    rearranged[n++] = code[0];
    rearranged[n++] = code[1];
    if (length >= 5) rearranged[n++] = code[4];
    // The cursor marks the end of the first half. The seven units abcdefg become abecdg with the
    // cursor at 3; unit 6 is left out and comes back only through savedCode.
    cursor = n;
    rearranged[n++] = code[2];
    if (length >= 4) rearranged[n++] = code[3];
    if (length >= 7) rearranged[n++] = code[6];
  } else {
    // The two initials go; the codes of the two characters stay.
    g.savedInitials[0] = code[0];
    g.savedInitials[1] = code[1];
    for (int i = 2; i < length; ++i) rearranged[n++] = code[i];
    // Two units belong to the first character: abcdef becomes cdef with the cursor at 2. A
    // three-unit code leaves one unit, so the cursor stops at 1.
    cursor = n < 2 ? n : 2;
  }
  g.mode = mode;
  g.automatic = automatic;
  g.typed = false;
  ClearFirstWord(g);
  SetCode(context, rearranged, n, cursor);
  g.lengthSeen = context.code.length;
  SearchCode(context);
}

// Typing since the mode last looked sets the typed mark.
void NoteTyping(InputContext& context) {
  GuideState& g = context.guide;
  // Only growth counts as typing. A shorter code just lowers lengthSeen, so that the next added
  // unit is noticed.
  if (context.code.length > g.lengthSeen) g.typed = true;
  g.lengthSeen = context.code.length;
}

}  // namespace

bool GuideUsable(const InputContext& context) {
  return context.guide.table != nullptr && context.guide.usable;
}

// Modes 1 and 2 are ignored while a mode is already on, which protects savedCode from being
// overwritten by a rearranged code.
void EnterGuideMode(InputContext& context, int mode) {
  if (!GuideApplies(context)) return;
  if (mode == 0) {
    LeaveGuideMode(context);
  } else if ((mode == 1 || mode == 2) && context.guide.mode == 0) {
    StartGuideMode(context, mode, true);
  }
}

GuideAnswer GuideKey(InputContext& context, int editKey) {
  if (!GuideApplies(context)) return GuideAnswer::NotTaken;
  GuideState& g = context.guide;
  const bool sideways = editKey == kKeyLeft || editKey == kKeyRight;
  if (g.mode == 0) {
    // With the mode off, Left starts mode 1 and Right mode 2, but not once a guide position
    // exists, since part of the code is then already picked.
    if (sideways && GuideUsable(context) && g.position == 0 &&
        context.code.length >= kMinGuideCode) {
      StartGuideMode(context, editKey == kKeyLeft ? 1 : 2, false);
      return GuideAnswer::Searched;
    }
    // Units in front of the guide position already stand as accumulated text, so Backspace must
    // not delete them.
    if (editKey == kKeyBackspace && g.position > 0 && context.code.cursor <= g.position) {
      return GuideAnswer::Swallowed;
    }
    return GuideAnswer::NotTaken;
  }

  // This must run before the typed tests below, which would otherwise miss units added since the
  // last key.
  NoteTyping(context);
  if (sideways) {
    if (g.automatic) {
      if (g.typed) return GuideAnswer::NotTaken;
      // Back to the code as typed, split as a two-character word instead.
      SetCode(context, g.savedCode, g.savedLength, g.savedLength);
      g.mode = 0;
      StartGuideMode(context, 2, false);
      return GuideAnswer::Searched;
    }
    if (!g.typed) {
      LeaveGuideMode(context);
      return GuideAnswer::Searched;
    }
    // After typing in a manually started mode, the keys move the split point within 0 to the code
    // length, and the search runs again for the new split.
    if (editKey == kKeyLeft && context.code.cursor > 0) --context.code.cursor;
    if (editKey == kKeyRight && context.code.cursor < context.code.length) ++context.code.cursor;
    SearchCode(context);
    return GuideAnswer::Searched;
  }
  if (editKey == kKeyBackspace && context.code.length == 1 && g.firstWordLength > 0) {
    // Undo the first pick: its code comes back and the mode ends for this code.
    char16_t code[kGuideWordCodeUnits + 1];
    // The local copy is needed because ClearFirstWord empties firstCode before SetCode reads the
    // units.
    const int n = CopyUnits(g.firstCode, g.firstCodeLength, code, kGuideWordCodeUnits);
    g.mode = 0;
    g.usable = false;
    g.automatic = false;
    g.typed = false;
    ClearFirstWord(g);
    SetCode(context, code, n, n);
    g.lengthSeen = context.code.length;
    SearchCode(context);
    return GuideAnswer::Searched;
  }
  if ((editKey == kKeyBackspace && context.code.cursor > 0) ||
      (editKey == kKeyDelete && context.code.cursor < context.code.length)) {
    // The deletion happens after this returns, so its result is noted in advance. With 5 units,
    // lengthSeen becomes 4; a unit typed next makes 5 again and still counts as typing.
    g.lengthSeen = context.code.length - 1;
  }
  return GuideAnswer::NotTaken;
}

int GuideDisplayText(const InputContext& context, char16_t* out, int capacity) {
  const GuideState& g = context.guide;
  if (g.mode == 0) return 0;
  if (g.firstWordLength > 0) return CopyUnits(g.firstWord, g.firstWordLength, out, capacity);
  return CopyUnits(g.accumulated, g.accumulatedLength, out, capacity);
}

void UseGuideLibrary(InputContext& context, std::unique_ptr<store::CodeTable> table) {
  GuideState& g = context.guide;
  g.openTried = true;
  g.table = std::move(table);
  g.followLists.reserve(8);
}

// The follow lists are left alone on purpose of their use: they come from the last commit and
// serve the searches of the next code.
void ResetGuideCode(InputContext& context) {
  OpenGuideLibrary(context);
  GuideState& g = context.guide;
  g.mode = 0;
  g.position = 0;
  g.usable = true;
  g.automatic = false;
  g.typed = false;
  g.lengthSeen = 0;
  g.savedLength = 0;
  g.savedCode[0] = 0;
  ClearFirstWord(g);
  g.accumulatedLength = 0;
  g.accumulated[0] = 0;
}

bool GuideSpaceCommits(const InputContext& context) {
  const GuideState& g = context.guide;
  // Both cases match GuideSelect, which answers a selection on an empty list with the accumulated
  // text or the first word.
  return (g.mode != 0 && g.firstWordLength > 0) ||
         (g.position > 0 && context.candidates.count == 0);
}

}  // namespace kal::engine
