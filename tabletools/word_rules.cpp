/*
 * Builds a phrase's code from the rule stored for its character count, each term adding a whole
 * table text or one letter of it. Phrase and texts are split into characters first, so a surrogate
 * pair counts as one position in both.
 */
#include "tabletools/word_rules.h"

#include "platform/text.h"
#include "store/search.h"

namespace kal::tabletools {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::vector<std::u16string_view> SplitCharacters(std::u16string_view text) {
  std::vector<std::u16string_view> out;
  for (size_t i = 0; i < text.size();) {
    const size_t n =
        IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

std::u16string CodeFromWordRule(std::u16string_view phrase, const WordRules& rules,
                                const store::CodeTable* danzi) {
  const auto characters = SplitCharacters(phrase);
  const size_t n = characters.size();
  if (n == 0 || n >= rules.byLength.size() || !danzi) return {};
  std::u16string code;
  const auto append = [&code](std::u16string_view piece) {
    for (const auto unit : SplitCharacters(piece)) {
      // Ends this piece only: units already added stay, and a later term may still add a shorter
      // character, as when a pair is refused at 127 units.
      if (code.size() + unit.size() > kMaxRuleCodeUnits) return;
      code += unit;
    }
  };
  for (const uint16_t term : rules.byLength[n]) {
    if (term == 0) break;
    // 0x0201 takes letter 1 of character 2; 0xFF01 reads as position -1 and is skipped.
    const int position = static_cast<int8_t>(term >> 8);
    const size_t letter = term & 0x7F;
    if (position < 1 || static_cast<size_t>(position) > n) continue;
    const auto records = store::MapLookup(*danzi, characters[position - 1]);
    if (records.empty()) continue;
    const std::u16string text = platform::Utf8ToUtf16(records.front().value);
    if (letter == 0) {
      append(text);
      continue;
    }
    const auto letters = SplitCharacters(text);
    if (letter <= letters.size()) append(letters[letter - 1]);
  }
  return code;
}

}  // namespace kal::tabletools
