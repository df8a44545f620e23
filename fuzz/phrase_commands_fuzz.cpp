// Any bytes as a code-table phrase: expanding it as a phrase command, and reading its output as
// a command with every argument parser, must stay inside the buffers and the length limits.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/commands/command_words.h"
#include "engine/commands/phrase_clock.h"
#include "engine/commands/phrase_commands.h"
#include "engine/commands/phrase_macros.h"
#include "engine/input_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kal::engine;
  static bool fixed = [] {
    kal::platform::LocalTime now{};
    ParseLocalTime("2024-12-31T09:05:07", &now);
    SetMacroTime(now);
    return true;
  }();
  (void)fixed;
  // An exact-size heap copy, so a read one byte past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  bytes.shrink_to_fit();

  // The phrase as a code table holds it (prefixed, so that the command shape is reached often).
  std::vector<uint8_t> phrase = {'$', 'k', 'l', 'c', 'm', 'd', '('};
  phrase.insert(phrase.end(), bytes.begin(), bytes.end());
  phrase.push_back(')');
  static auto context = std::make_unique<InputContext>();
  char16_t display[kMaxTextUnits + 1];
  char16_t output[kMaxTextUnits + 1];
  int displayLength = -1;
  int outputLength = -1;
  if (phrase.size() <= 255 &&
      ExpandPhraseCommand(*context, phrase.data(), static_cast<int>(phrase.size()), display,
                          &displayLength, output, &outputLength)) {
    if (displayLength < 0 || displayLength > kMaxTextUnits || outputLength < 0 ||
        outputLength > kMaxTextUnits) {
      __builtin_trap();
    }
  }

  // The bytes as UTF-16 text through the macros and the command parsers.
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i + 1 < size; i += 2) {
    text[i / 2] = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  }
  MacroSources sources;
  sources.now = MacroTime();
  sources.lastOutput = text;
  sources.clipboard = [&text] { return std::optional<std::u16string>(text); };
  if (ExpandPhrasePart(text, sources, kMaxTextUnits).size() > kMaxTextUnits) __builtin_trap();
  (void)DateForFormat(sources.now, text);

  const CommandMatch match = FindCommandWord(text);
  if (match.argument.size() > kMaxCommandArgumentChars || match.wordStart > text.size()) {
    __builtin_trap();
  }
  if (PercentEncodeAddress(text).size() > kMaxCommandArgumentChars) __builtin_trap();
  (void)WithProgramFolder(text, u"C:\\ime\\");
  (void)KeyboardKeyStrokes(match.argument);
  SetArgument set;
  (void)ParseSetArgument(text, &set);
  (void)ParseHelpArgument(text);
  (void)ParseConvertArgument(text);
  (void)LowerExtension(text);
  return 0;
}
