// Simplified/traditional conversion of candidates on output.
//
// Two IME option bits switch it: convert to traditional (traditional.kms) and convert to
// simplified (simplified.kms); traditional is tested first. While a conversion is on and its map
// is open, every phrase candidate is shown converted: a word the map holds gives one page slot
// per value (its output text the value, its display "value(word)" when they differ); a longer
// word without an entry is converted character by character; a single character without one is
// shown as it is. Committing a slot outputs its converted text.
#pragma once

#include <cstdint>

namespace kal::store {
struct CodeTable;
}

namespace kal::engine {

struct InputContext;
struct Candidate;

// "上屏转换 - 繁体" / "上屏转换 - 简体": toggles one conversion; switching traditional on also
// switches simplified off.
void ToggleOutputConversion(InputContext& context, bool toTraditional);
void SetOutputConversion(InputContext& context, bool toTraditional, bool on);
bool OutputConversionOn(const InputContext& context, bool toTraditional);

// The map the conversion in force uses, or null when none is on or its map is not open.
const store::CodeTable* ActiveConversionMap(const InputContext& context);

// Fills page slot `slot` (index into CandidateList::slots) with the converted display and
// output of candidate `candidateIndex`. Returns the number of slots filled: 1, or 0 when no
// conversion applies (none in force, not a phrase candidate, a phrase command, or a single
// character the map does not hold), in which case the caller fills the slot as usual.
// A word with several forms shows its first form here and gets one copy of the candidate per
// further form right behind it in the list (the page builder, going on, shows them in the next
// slots or pages; the candidate count includes them).
int ConvertDisplay(InputContext& context, int candidateIndex, int slot);

}  // namespace kal::engine
