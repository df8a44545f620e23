// Codes for phrase-only lines of an import: the word-building rule of the phrase's length picks
// letters from the single-character table's text for each character.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/code_table.h"

namespace kal::tabletools {

// Rules by phrase length 0..31, each the terms up to the first 0 term. A term: bits 8..15 the
// character position read as a signed byte (1 = first character), bits 0..6 the letter position
// in the character's text (0 = the whole text).
struct WordRules {
  std::array<std::vector<uint16_t>, 32> byLength;
};

inline constexpr size_t kMaxPhraseOnlyCharacters = 30;
inline constexpr size_t kMaxRuleCodeUnits = 128;

// The code the rule for the phrase's length makes; empty when the length has no rule or no term
// adds anything. A character is looked up in danzi (the record stored lowest in the file wins);
// a term whose character position is outside the phrase, whose character is not in the table, or
// whose letter position lies beyond the text adds nothing.
std::u16string CodeFromWordRule(std::u16string_view phrase, const WordRules& rules,
                                const store::CodeTable* danzi);

}  // namespace kal::tabletools
