// Table images for tests, benchmarks and fuzzers: code-table entries through store::MakeEntry,
// string maps through the table tools, word lists with chosen flags, guide libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/changes.h"
#include "store/table_layout.h"

namespace kal::test {

// One word of a code table: a code text (markers such as "#固" allowed) and its phrase. Flags,
// when given, replace those the markers make.
struct Word {
  std::u16string code;
  std::u16string phrase;
  std::optional<uint32_t> flags = std::nullopt;
};

// Marker helpers, so word lists read naturally.
std::u16string Pinned(std::u16string code);
std::u16string Order(std::u16string code, int order);
inline uint32_t Category(uint32_t category) { return category << store::kCategoryShift; }

// The records of the words; false in *ok (when given) for any word MakeEntry refuses, which is
// then left out.
std::vector<store::RecordBytes> EntryRecords(const std::vector<Word>& words, bool* ok = nullptr);
// One record with explicit flags; empty when MakeEntry refuses it.
store::RecordBytes EntryRecord(std::u16string_view code, std::u16string_view phrase,
                               uint32_t flags);

// A table holding the records in the order given.
std::vector<uint8_t> TableImage(uint32_t kind, const std::vector<store::RecordBytes>& records);
// An entry table holding the records sorted as the store sorts them.
std::vector<uint8_t> EntryTableImage(std::vector<store::RecordBytes> records,
                                     uint32_t kind = store::kKindCodeTable);

// A string map (.kmi, .kms) as the builder writes it: records ordered by key, the values of one
// key in the order given.
struct MapPair {
  std::u16string key;
  std::u16string value;
};
std::vector<uint8_t> StringMapImage(const std::vector<MapPair>& pairs);
// One record of a string map as the table tools write it (UTF-8 key and value); empty when
// the builder refuses the pair.
store::RecordBytes MapRecord(std::string_view key, std::string_view value);

// A word list (engl.kmg, sysl.kmg) with chosen flags, which the table tools' build does not
// take: kind 5, records sorted by word.
struct ListWord {
  std::string word;  // UTF-8
  uint32_t flags = 0;
};
store::RecordBytes ListWordRecord(const ListWord& word);
std::vector<uint8_t> WordListImage(const std::vector<ListWord>& words);
// The same as the table tools build it from text, one word a line (order values counting down).
std::vector<uint8_t> WordListImageFromText(std::u16string_view text);

// A guide library (yindaoku.kmg): a key and its follow list of entries.
struct FollowWord {
  std::u16string code;
  std::string phrase;  // UTF-8
  uint32_t flags = 0x01000000;
};
struct GuideWord {
  std::string key;  // UTF-8
  std::vector<FollowWord> follows;
};
// A guide record: flags, key, list length, weight 0, n, entry offsets (from the n field, in code
// order), 8 reserved bytes, then the entries, written in reverse so that physical order differs.
store::RecordBytes GuideRecord(const GuideWord& word);
// Kind 1 with an all-zero prefix table, as shipped.
std::vector<uint8_t> GuideLibraryImage(const std::vector<GuideWord>& words);
// Offset of the weight word of the guide record with this key in a guide library image.
std::optional<size_t> GuideWeightOffset(const std::vector<uint8_t>& image, std::string_view key);

}  // namespace kal::test
