/*
 * Turns a command phrase into a display and an output text, decides on selection whether the
 * output is text or a command, and runs the command after the commit. The order matters:
 * ExpandPhraseCommand makes the output text, ClassifyCommand reads it from context.commit and ends
 * it with a 0 unit, and RunCommand searches the same buffer up to that unit and calls the matching
 * effect. The deselected composition is kept once for the process behind a mutex, because one
 * context may read what another left.
 */
#include "engine/commands/phrase_commands.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/commands/command_words.h"
#include "engine/commands/phrase_clock.h"
#include "engine/commands/phrase_command_effects.h"
#include "engine/commands/phrase_macros.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "engine/text/text_buffer.h"
#include "platform/desktop.h"

namespace kal::engine {

namespace {

// Has to equal the prefix in IsPhraseCommand: ExpandPhraseCommand cuts this many units off a
// phrase that passed that test.
constexpr std::u16string_view kCommandPrefix = u"$klcmd(";
constexpr size_t kMaxPhraseBytes = 255;  // a phrase field holds at most 255 bytes

// The composition at the last deselection (<last.2>), one for the process. Contexts of
// different threads may remember and read it at the same time.
struct DeselectedText {
  std::mutex lock;
  char16_t text[kMaxTextUnits] = {};
  int length = 0;
};
DeselectedText& Deselected() {
  static DeselectedText deselected;
  return deselected;
}
std::u16string ReadDeselectedText() {
  DeselectedText& d = Deselected();
  // The text is copied under the lock, so the caller's string cannot change when another thread
  // deselects.
  const std::lock_guard<std::mutex> guard(d.lock);
  return std::u16string(d.text, static_cast<size_t>(d.length));
}

// Whether a filled page slot shows a phrase command (and not a converted word, which also
// carries an output text).
bool SlotHoldsPhraseCommand(const InputContext& context, const PageSlot& slot) {
  const CandidateList& list = context.candidates;
  // The candidate number is checked against the list before it is used as an index; the phrase
  // itself is then tested again, as the kind bits alone do not tell a command from another phrase.
  if (!slot.hasOutput || slot.candidate < 0 || slot.candidate >= list.count) return false;
  const Candidate& candidate = list.entries[slot.candidate];
  if (!(candidate.kind & (kKindPhraseBit | kKindGuideSpecial))) return false;
  const auto word = CandidateWord(candidate);
  return IsPhraseCommand(word.data(), static_cast<int>(word.size()));
}

int CopyOut(const std::u16string& text, char16_t* out) {
  const int n = static_cast<int>(std::min<size_t>(text.size(), kMaxTextUnits));
  std::memcpy(out, text.data(), static_cast<size_t>(n) * sizeof(char16_t));
  return n;
}

}  // namespace

bool IsPhraseCommand(const uint8_t* phrase, int length) {
  static constexpr char kPrefix[] = "$klcmd(";
  constexpr int kPrefixLength = sizeof(kPrefix) - 1;
  // A character takes at least one byte, so fewer than 11 bytes cannot hold 11 characters. The
  // test also makes the prefix comparison and the look at the last byte valid. "$klcmd(a,b)" has
  // exactly 11 and passes.
  if (phrase == nullptr || length < 11) return false;
  if (std::memcmp(phrase, kPrefix, kPrefixLength) != 0 || phrase[length - 1] != ')') return false;
  return CountUtf8Chars(phrase, length) >= 11;
}

bool ExpandPhraseCommand(InputContext& context, const uint8_t* phrase, int length,
                         char16_t* display, int* displayLength, char16_t* output,
                         int* outputLength) {
  if (!IsPhraseCommand(phrase, length) || static_cast<size_t>(length) > kMaxPhraseBytes) {
    return false;
  }
  // UTF-8 never decodes to more UTF-16 units than it has bytes, so one unit for each allowed byte
  // is enough.
  char16_t units[kMaxPhraseBytes];
  const int count = DecodeUtf8(phrase, length, units, static_cast<int>(kMaxPhraseBytes));
  const std::u16string_view text(units, static_cast<size_t>(count));
  if (text.size() < kCommandPrefix.size() + 1) return false;
  // Cuts off the prefix and the closing parenthesis: "$klcmd(ab,cd)" has 13 units, and 13 - 7 - 1
  // = 5 leaves "ab,cd".
  const std::u16string_view inside =
      text.substr(kCommandPrefix.size(), text.size() - kCommandPrefix.size() - 1);

  const std::u16string lastOutput(context.lastOutput.units,
                                  static_cast<size_t>(context.lastOutput.length));
  const std::u16string stored = context.resources != nullptr
                                    ? Ime(context).Text(settings::ime_field::kLastMacroText)
                                    : std::u16string();
  MacroSources sources;
  sources.now = MacroTime();
  sources.lastOutput = lastOutput;
  const std::u16string deselected = ReadDeselectedText();
  sources.deselectedText = deselected;
  sources.storedText = stored;
  if (context.desktop != nullptr) {
    platform::Desktop* desktop = context.desktop;
    // Passed as a function so that the clipboard is read only when a clipboard macro is really
    // expanded.
    sources.clipboard = [desktop] { return desktop->ReadClipboardText(); };
  }

  // The split comes before the escapes, so a comma written as "\1" does not count: "a,b,c" gives
  // "a,b" and "c", while "a,b\1c" gives "a" and "b,c".
  const size_t comma = inside.rfind(u',');
  if (comma == std::u16string_view::npos) {
    const std::u16string both = ExpandPhrasePart(inside, sources, kMaxTextUnits);
    *displayLength = CopyOut(both, display);
    *outputLength = CopyOut(both, output);
  } else {
    *displayLength =
        CopyOut(ExpandPhrasePart(inside.substr(0, comma), sources, kMaxTextUnits), display);
    *outputLength =
        CopyOut(ExpandPhrasePart(inside.substr(comma + 1), sources, kMaxTextUnits), output);
  }
  return true;
}

uint32_t ClassifyCommand(InputContext& context, int slot) {
  const uint32_t kept = context.commit.kind;
  const CandidateList& list = context.candidates;
  int pageSlot = slot;
  if (slot == kSlotSelected || slot == kSlotSelectedResend) {
    // The selection counts from 0 and page slots from 1, so selection 0 is slot 1.
    pageSlot = list.selection + 1;
  } else if (slot == kSlotLastOnPage) {
    pageSlot = list.onPage;
  }
  // Rejects an empty page and out-of-range numbers before slots is indexed with pageSlot - 1.
  if (pageSlot < 1 || pageSlot > list.onPage || pageSlot > kMaxPageSlots) return kept;
  if (!SlotHoldsPhraseCommand(context, list.slots[pageSlot - 1])) return kept;

  const bool shortcut =
      context.resources != nullptr && (Ime(context).Get(settings::ime_field::kFeatures) &
                                       settings::layout::features::kCommandShortcut) != 0;
  // The slot limit is applied to the slot as passed, not to the page slot it was mapped to.
  if (!shortcut || slot > kMaxPageSlots || context.commit.length <= 0) return kCommitText;

  const int fullLength = std::min(context.commit.length, kMaxTextUnits);
  context.commit.units[fullLength] = 0;  // RunCommand reads the whole command up to here
  const CommandMatch match =
      FindCommandWord(std::u16string_view(context.commit.units, static_cast<size_t>(fullLength)));
  // Only the length shrinks: with "ab" before the command word it becomes 2, and the units behind
  // it stay in place for RunCommand.
  if (match.word == CommandWord::Keyboard || match.word == CommandWord::NewKey) {
    context.commit.length = static_cast<int>(match.wordStart);
  }
  return CommitKindOf(match);
}

bool RunCommand(InputContext& context) {
  if (!(context.commit.kind & kCommitPhraseCommand) || context.resources == nullptr) return false;
  // Scans to the 0 unit instead of using commit.length, which ClassifyCommand may have cut to the
  // text before the word.
  size_t length = 0;
  while (length < static_cast<size_t>(kMaxTextUnits) && context.commit.units[length] != 0) ++length;
  const std::u16string_view text(context.commit.units, length);
  const CommandMatch match = FindCommandWord(text);
  // The word is looked up afresh and must give the kind stored at selection; a buffer that no
  // longer fits that kind runs nothing.
  if (match.word == CommandWord::None || CommitKindOf(match) != context.commit.kind) return false;
  // Replaced after the search, so that the folder's own text takes no part in finding the command
  // word.
  const std::u16string argument =
      WithProgramFolder(match.argument, context.resources->locations.installLocation);
  switch (match.word) {
    case CommandWord::Run:
      RunProgram(context, argument);
      break;
    case CommandWord::ReadFile:
      PasteFile(context, argument);
      break;
    case CommandWord::Help:
      ShowHelp(context, argument);
      break;
    case CommandWord::Set:
      ApplySetting(context, argument);
      break;
    case CommandWord::Convert:
      ConvertMode(context, argument);
      break;
    case CommandWord::SoftKeyboard:
      SwitchSoftKeyboard(context);
      break;
    case CommandWord::Config:
      StartConfiguration(context, argument);
      break;
    case CommandWord::Keyboard:
      PressKeys(context, argument);
      break;
    case CommandWord::NewKey:  // handled by the commit itself (kind 0x4000)
    case CommandWord::None:
      return false;
  }
  return true;
}

void RememberDeselectedComposition(const InputContext& context) {
  // The length goes into a memcpy to a fixed array, so a negative one becomes 0 and a long one
  // kMaxTextUnits.
  const int n = std::clamp(context.composition.length, 0, kMaxTextUnits);
  DeselectedText& d = Deselected();
  const std::lock_guard<std::mutex> guard(d.lock);
  std::memcpy(d.text, context.composition.units, static_cast<size_t>(n) * sizeof(char16_t));
  d.length = n;
}

}  // namespace kal::engine
