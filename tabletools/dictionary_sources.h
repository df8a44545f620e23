// Conversion of the dictionaries that Debian packages ship (Rime tables, OpenCC text
// dictionaries, plain word lists) into the inputs of our table builders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tabletools/string_map_build.h"

namespace kal::tabletools {

// One line of a Rime dictionary (*.dict.yaml).
struct RimeEntry {
  std::u16string text;
  std::u16string code;
  // A plain number or a percentage. Missing (rare readings in the pinyin tables) sorts below
  // every given weight, even "0%".
  double weight = kNoWeight;
  static constexpr double kNoWeight = -1;
};

// The entries below the "..." line that ends the YAML header. The "columns:" list of the header
// names the columns (text, code, weight, stem); without it they are text, code, weight.
// Commented ("#") and malformed lines are skipped.
std::vector<RimeEntry> ParseRimeDictionary(std::u16string_view yaml);

// Entries ordered by weight, highest first; equal weights keep their order.
void SortByWeight(std::vector<RimeEntry>& entries);

// Code-table text (phrase TAB code per line) of the entries in their order, so that the
// builder's order counters and common mark follow it.
std::u16string CodeTableText(const std::vector<RimeEntry>& entries);

// The word list of the association table: every distinct text of two or more characters, in
// the order of the entries.
std::u16string AssociationWordList(const std::vector<RimeEntry>& entries);

// The single-character table: for every one-character text, the lower-case initial of each of
// its readings, first reading first (entries in weight order give the usual reading first).
// A repeated character and initial is given once.
std::vector<MapPair> ReadingInitials(const std::vector<RimeEntry>& entries);

// An OpenCC text dictionary ("key TAB value value ..." per line): one pair per value, in the
// order of the values.
std::vector<MapPair> ParseOpenccText(std::u16string_view text);

// Number of characters (a surrogate pair is one).
size_t CharacterCount(std::u16string_view text);

}  // namespace kal::tabletools
