// CommitPunctuation: a non-code key commits the selected candidate and then its own text.
#include "engine/commit/punctuation.h"

#include <vector>

#include "engine/commit/commit.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/modes/modes.h"
#include "engine/text/text_buffer.h"
#include "platform/desktop.h"
#include "settings/key_slot.h"

namespace kal::engine {

namespace {

namespace lo = settings::layout;

bool IsAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The text of a smart key's entry, when it may be replaced by a second press: not one of the
// nesting angle quotes, and different from the key's plain character.
bool SmartTextReplaceable(const settings::ImeGroup& ime, char16_t key, char16_t plain,
                          bool allowAngleQuotes) {
  if (PunctuationKind(ime, key) != lo::ime::kPunctSmart) return false;
  char16_t text[lo::ime::kPunctTextChars];
  const int n = PunctuationEntryText(ime, key, text, static_cast<int>(std::size(text)));
  const std::u16string_view entry(text, n);
  if (!allowAngleQuotes && (entry == kOpenAngleQuotes || entry == kCloseAngleQuotes)) {
    return false;
  }
  return entry != std::u16string_view(&plain, 1);
}

void SetLastOutput(InputContext& context, const char16_t* text, int length) {
  context.lastOutput.Assign(text, length);
}

void AppendResult(InputContext& context, const char16_t* text, int length) {
  context.result.Append(text, length);
}

// Kind-3 entries put the caret between their bracket pair: Shift, still held for keys such as
// { and }, is released first so that the Left arrow does not select.
void MoveCaretLeft(InputContext& context, int moves, bool shiftHeld) {
  if (moves <= 0 || context.desktop == nullptr) return;
  std::vector<platform::KeyStroke> keys;
  if (shiftHeld) {
    keys.push_back({platform::vk::kShift, platform::scan::kLeftShift, true, false});
    keys.push_back({platform::vk::kShift, platform::scan::kLeftShift, true, true});
  }
  for (int i = 0; i < moves; ++i) {
    keys.push_back({platform::vk::kLeft, platform::scan::kLeftArrow, false, true});
    keys.push_back({platform::vk::kLeft, platform::scan::kLeftArrow, true, true});
  }
  context.desktop->InjectKeys(keys);
}

// Replaces the last `count` units the application received by the last output. This key is
// fully handled by the replacement: nothing waits to be handled again after the erase.
void EraseReplacing(InputContext& context, int count) {
  EraseOutput(context, count);
  context.erase.queued = PendingKey{};
}

// Ends the composition this commit opened, after the result (if any) went out.
void FinishCommit(InputContext& context, bool deliverResult) {
  if (deliverResult && context.result.length > 0 && context.host) {
    context.host->ResultReady(context);
  }
  CloseComposition(context);
}

}  // namespace

void CommitPunctuation(InputContext& context, std::u16string_view keyText) {
  if (context.resources == nullptr) return;
  const settings::ImeGroup ime = Ime(context);
  const settings::KmeGroup kme = Kme(context);
  PunctuationState& smart = context.punctuation;

  // 1. The result starts empty.
  context.result.Clear();

  // 2. The selected candidate goes first, into the result but not yet to the application.
  bool candidateCommitted = false;
  if (context.code.length > 0) {
    const CommitOutcome outcome = CommitCandidate(context, kSlotSelected, true, false);
    candidateCommitted = outcome.result == CommitResult::Committed && context.result.length > 0;
  } else {
    OpenComposition(context);
  }

  // 3. The code is done with; the composition stays open until the result is out.
  ResetComposition(context);

  // 4. The key's first unit and its plain form. A key that types no character (its text is a
  //    key name such as "键Tab") has no text of its own to output.
  if (keyText.size() > 1 && keyText[0] == u'键') keyText = {};
  const char16_t key = keyText.empty() ? char16_t{0} : keyText[0];
  const char16_t plain = PlainKeyChar(key);

  // 5. The same key right after its English form behind a digit: the Chinese text replaces it.
  //    6. The same smart key right after its Chinese text: the plain character replaces it.
  //    (Only with nothing committed now: a code key in between has cleared both keys.)
  if (key != 0 && !candidateCommitted && key == smart.digitContextKey) {
    char16_t text[kMaxTextUnits];
    const PunctuationOutput replacement =
        PunctuationText(ime, std::u16string_view(&key, 1), text, kMaxTextUnits);
    SetLastOutput(context, text, replacement.length);
    smart.digitContextKey = 0;
    EraseReplacing(context, 1);
    FinishCommit(context, false);
    return;
  }
  if (key != 0 && !candidateCommitted && key == smart.doublePressKey) {
    char16_t text[lo::ime::kPunctTextChars];
    const int erased = PunctuationEntryText(ime, key, text, static_cast<int>(std::size(text)));
    SetLastOutput(context, &plain, 1);
    smart.doublePressKey = 0;
    EraseReplacing(context, erased);
    FinishCommit(context, false);
    return;
  }

  // 7. The key's own output.
  char16_t output[kMaxTextUnits];
  int length = 0;
  int caretMoves = 0;
  const std::optional<uint8_t> slot = settings::KeySlotFromChar(key);
  const bool englishAfterDigit =
      slot && kme.HasKeyClass(*slot, lo::key_class::kEnglishAfterDigit) &&
      context.lastOutput.length == 1 && IsAsciiDigit(context.lastOutput.units[0]);
  if (englishAfterDigit) {
    output[length++] = plain;
    if (SmartTextReplaceable(ime, key, plain, true)) smart.digitContextKey = key;
  } else if (!(context.modes & kModeEnglishPunctuation)) {
    if (SmartTextReplaceable(ime, key, plain, false)) smart.doublePressKey = key;
    const PunctuationOutput text = PunctuationText(ime, keyText, output, kMaxTextUnits);
    length = text.length;
    caretMoves = text.caretLeftMoves;
  } else if (key != 0) {
    output[length++] = plain;
  }
  if (context.modes & kModeFullWidth) ToFullWidth(output, length);
  SetLastOutput(context, output, length);
  AppendResult(context, output, length);

  // 8. Smart association follows what was output.
  LoadFollowLists(context, output, length);

  // 9. Out to the application; then the caret goes between a bracket pair.
  FinishCommit(context, true);
  MoveCaretLeft(context, caretMoves, context.pending.keyCode >= 256);
}

void NoteArrivingKey(InputContext& context, char16_t keyChar) {
  PunctuationState& smart = context.punctuation;
  if (keyChar != smart.digitContextKey) smart.digitContextKey = 0;
  if (keyChar != smart.doublePressKey) smart.doublePressKey = 0;
}

bool ApplyCapsLockPunctuation(InputContext& context, bool capsLockOn) {
  if (context.resources == nullptr ||
      !Ime(context).Has(settings::ime_field::kFeatures, lo::features::kCapsLockEnglishPunct)) {
    return false;
  }
  if (capsLockOn) {
    context.modes |= kModeEnglishPunctuation;
    return true;
  }
  if (context.modes & kModeEnglish) return false;
  context.modes &= ~kModeEnglishPunctuation;
  return true;
}

}  // namespace kal::engine
