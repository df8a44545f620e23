// The code buffer and its display: inserting, editing, resetting, and the composition text.
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/guide_mode.h"
#include "engine/modes/modes.h"
#include "engine/text/text_buffer.h"
#include "settings/field_access.h"
#include "settings/key_slot.h"

namespace kal::engine {

namespace lo = settings::layout;

// Uses only the first unit of the key text. A zero unit is refused as well as a full code, and the
// composition text is not rebuilt here.
bool InsertCodeChar(InputContext& context) { return context.code.Insert(context.pending.text[0]); }

// Insert writes at the caret, so the caret is moved to the end first and put back when the insert
// fails.
bool AppendCodeCharUnsearched(InputContext& context) {
  const int cursor = context.code.cursor;
  context.code.cursor = context.code.length;
  if (!context.code.Insert(context.pending.text[0])) {
    context.code.cursor = cursor;
    return false;
  }
  // Emptied before the rebuild: with onPage at 0 the text cannot be taken from a candidate that
  // belongs to the shorter code.
  context.candidates.Clear();
  BuildCompositionText(context);
  return true;
}

// The first branch that applies supplies the text: a space for association, guide text plus code,
// the selected candidate, key roots, and otherwise the plain code.
void BuildCompositionText(InputContext& context) {
  char16_t* out = context.composition.units;
  int length = 0;
  int cursor = 0;
  const CandidateList& list = context.candidates;
  const settings::ImeGroup ime = Ime(context);
  if ((context.modes & kModeAssociation) && context.code.length == 0) {
    context.composition.SetSpace();
    return;
  } else if (context.guide.mode != 0) {
    // The cursor stays where it is in the code: it marks where the first half ends.
    const int guideLength = GuideDisplayText(context, out, kMaxTextUnits);
    // The code gets only the room the guide text leaves, and the caret shifts by the same amount:
    // 3 guide units and a code caret of 2 give 5.
    length = guideLength + CopyUnits(context.code.units, context.code.length, out + guideLength,
                                     kMaxTextUnits - guideLength);
    cursor = guideLength + context.code.cursor;
  } else if ((ime.Get(settings::ime_field::kOptions) & lo::options::kTsfEmbedFirst) &&
             list.selection >= 0 && list.selection < list.onPage) {
    const PageSlot& slot = list.slots[list.selection];
    length = CopyUnits(slot.display, slot.displayLength, out, kMaxTextUnits);
    cursor = length;
  } else if (ime.Get(settings::ime_field::kFeatures) & lo::features::kUseKeyRoots) {
    const uint8_t* data = ime.Data();
    for (int i = 0; i < context.code.length && i < kMaxTextUnits; ++i) {
      char16_t unit = context.code.units[i];
      const auto slot = settings::KeySlotFromChar(unit);
      if (slot && *slot < lo::ime::kKeyRootCount) {
        // Only the first unit of a key's root entry is read, so one code unit gives one shown unit
        // and the code's caret fits unchanged. A zero root keeps the typed character.
        const char16_t root = static_cast<char16_t>(
            settings::LoadU16(data, lo::ime::kKeyRootTable + *slot * lo::ime::kKeyRootChars * 2));
        if (root != 0) unit = root;
      }
      out[length++] = unit;
    }
    cursor = context.code.cursor;
  } else {
    length = CopyUnits(context.code.units, context.code.length, out, kMaxTextUnits);
    cursor = context.code.cursor;
  }
  // Control units are moved up by 0xFF00 so that they can be shown: 0x05 becomes 0xFF05.
  for (int i = 0; i < length; ++i) {
    if (out[i] < 0x20) out[i] = static_cast<char16_t>(0xFF00 + out[i]);
  }
  // The length comes before the caret, because SetCaret cuts to the current length and the old one
  // could be shorter.
  context.composition.SetLength(length);
  context.composition.SetCaret(cursor);
}

// The guide mode sees the key first, and when it searched or swallowed it the code is left alone.
// Otherwise the search runs again even when only the caret moved or nothing changed.
SearchOutcome EditCode(InputContext& context, EditKey key) {
  const GuideAnswer guide = GuideKey(context, static_cast<int>(key));
  if (guide == GuideAnswer::Searched) return SearchOutcome::Normal;
  if (guide == GuideAnswer::Swallowed) return SearchOutcome::Normal;
  CodeBuffer& code = context.code;
  switch (key) {
    case EditKey::Backspace:
      code.EraseBefore();
      break;
    case EditKey::Delete:
      code.EraseAfter();
      break;
    case EditKey::Left:
      // The guide position is a left stop: with position 2 the caret goes from 3 to 2 and then
      // stays there.
      if (code.cursor > 0 && code.cursor > context.guide.position) code.SetCaret(code.cursor - 1);
      break;
    case EditKey::Right:
      if (code.cursor < code.length) code.SetCaret(code.cursor + 1);
      break;
    case EditKey::Home:
      code.SetCaret(0);
      break;
    case EditKey::End:
      code.SetCaret(code.length);
      break;
  }
  return SearchCode(context);
}

// Drops only the temporary modes; lasting ones such as English or full width survive. The host is
// not told, compositionOpen keeps its value, and result and lastOutput stay readable.
void ResetComposition(InputContext& context) {
  context.modes &=
      ~(kModeTempEnglishNumbers | kModeTempEnglishWord | kModeTempEnglish | kModeAssociation);
  context.code.Clear();
  context.composition.Clear();
  context.commit.Clear();
  context.candidates.Clear();
  context.association.englishKeyLength = 0;
  context.association.englishKey[0] = 0;
  ResetGuideCode(context);
}

// The flag is set before the host is told, so a nested call from the callback returns at once.
void OpenComposition(InputContext& context) {
  if (context.compositionOpen) return;
  context.compositionOpen = true;
  if (context.host) context.host->CompositionStarted(context);
}

// The reset runs even when no composition is open. By the time CompositionEnded is called the code
// and the commit buffer are empty, so whatever is needed from them must be read earlier.
void CloseComposition(InputContext& context) {
  ResetComposition(context);
  if (!context.compositionOpen) return;
  context.compositionOpen = false;
  if (context.host) context.host->CompositionEnded(context);
}

}  // namespace kal::engine
