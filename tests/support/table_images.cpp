/*
 * Turns short descriptions of words, map pairs and guide entries into the bytes of table files.
 * Each kind is first made into records, which are put in the order that their table needs, and
 * then handed to the store or the table tools to be laid out as an image. Guide records nest a
 * second level: a sorted list of code-table entries with its own offsets inside one record.
 * GuideWeightOffset() goes the other way and finds a field in a finished image.
 */
#include "tests/support/table_images.h"

#include <algorithm>
#include <span>

#include "platform/text.h"
#include "store/new_table.h"
#include "store/record_ops.h"
#include "tabletools/string_map_build.h"
#include "tabletools/word_list_build.h"

namespace kal::test {

namespace {

// Word-list and guide records: flags, then a length-prefixed key, sorted by that key.
void SortByKey(std::vector<store::RecordBytes>& records) {
  // The first 4 bytes are the flags; comparing from byte 4 starts at the key's length byte.
  // Records with equal keys may end up in either order.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return store::CompareKeys(a.data() + 4, b.data() + 4) < 0;
  });
}

}  // namespace

std::vector<uint8_t> TableImage(uint32_t kind, const std::vector<store::RecordBytes>& records) {
  // The spans only point into records, which must stay unchanged until the image is made.
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return store::MakeTableImage(kind, spans);
}

std::u16string Pinned(std::u16string code) { return code + u"#固"; }

// Order(u"ab", 3) gives "ab#序3".
std::u16string Order(std::u16string code, int order) {
  return code + u"#序" + platform::Utf8ToUtf16(std::to_string(order));
}

std::vector<store::RecordBytes> EntryRecords(const std::vector<Word>& words, bool* ok) {
  std::vector<store::RecordBytes> records;
  for (const Word& w : words) {
    auto record = store::MakeEntry(w.code, w.phrase);
    if (!record) {
      // ok is only ever set to false, so the caller must start it at true.
      if (ok) *ok = false;
      continue;
    }
    // The flags are the first four bytes of a record, so the ones made from the markers are
    // overwritten in place.
    if (w.flags) store::StoreU32(record->data(), *w.flags);
    records.push_back(std::move(*record));
  }
  return records;
}

store::RecordBytes EntryRecord(std::u16string_view code, std::u16string_view phrase,
                               uint32_t flags) {
  auto record = store::MakeEntry(code, phrase);
  if (!record) return {};
  store::StoreU32(record->data(), flags);
  return std::move(*record);
}

std::vector<uint8_t> EntryTableImage(std::vector<store::RecordBytes> records, uint32_t kind) {
  // Compares from the start of the record, unlike SortByKey(), which skips the flags itself.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return store::CompareRecords(a.data(), b.data()) < 0;
  });
  return TableImage(kind, records);
}

std::vector<uint8_t> StringMapImage(const std::vector<MapPair>& pairs) {
  std::vector<tabletools::MapPair> utf8;
  utf8.reserve(pairs.size());
  for (const MapPair& p : pairs) {
    utf8.push_back({platform::Utf16ToUtf8(p.key), platform::Utf16ToUtf8(p.value)});
  }
  return tabletools::MakeStringMapImage(std::move(utf8));
}

store::RecordBytes MapRecord(std::string_view key, std::string_view value) {
  // The builder's record, taken out of a table of that one pair.
  const std::vector<uint8_t> image =
      tabletools::MakeStringMapImage({{std::string(key), std::string(value)}});
  // A refused pair shows as a count other than 1. The size test comes first so that the first
  // offset can be read.
  if (image.size() < store::kOffsetTableOffset + 4 ||
      store::LoadU32(image.data() + store::kCountOffset) != 1) {
    return {};
  }
  const size_t at = store::LoadU32(image.data() + store::kOffsetTableOffset);
  if (at + 4 > image.size()) return {};
  // The stored length does not count its own 4 bytes: a length of 10 means a record of 14 bytes.
  const size_t size = 4 + size_t{store::LoadU32(image.data() + at)};
  if (at + size > image.size()) return {};
  return store::RecordBytes(image.begin() + at, image.begin() + at + size);
}

store::RecordBytes ListWordRecord(const ListWord& w) {
  store::RecordBytes record(4);
  store::StoreU32(record.data(), w.flags);
  // The length takes one byte, so a word may have at most 255 UTF-8 bytes. "ab" makes a record of
  // 4 + 1 + 2 = 7 bytes.
  record.push_back(static_cast<uint8_t>(w.word.size()));
  record.insert(record.end(), w.word.begin(), w.word.end());
  return record;
}

std::vector<uint8_t> WordListImage(const std::vector<ListWord>& words) {
  std::vector<store::RecordBytes> records;
  for (const ListWord& w : words) records.push_back(ListWordRecord(w));
  SortByKey(records);
  return TableImage(store::kKindWordList, records);
}

std::vector<uint8_t> WordListImageFromText(std::u16string_view text) {
  // Required by the build call, but its content is dropped here; only the image is returned.
  tabletools::WordListBuild result;
  return tabletools::MakeWordListImage(text, result);
}

store::RecordBytes GuideRecord(const GuideWord& g) {
  std::vector<store::RecordBytes> entries;
  for (const FollowWord& f : g.follows) {
    store::RecordBytes record = EntryRecord(f.code, platform::Utf8ToUtf16(f.phrase), f.flags);
    // Refused entries are left out silently, so n below can be smaller than the number of follows.
    if (!record.empty()) entries.push_back(std::move(record));
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return store::CompareRecords(a.data(), b.data()) < 0;
  });
  const uint32_t n = static_cast<uint32_t>(entries.size());
  // The n field, n offsets and 8 reserved bytes; for two entries 4 + 8 + 8 = 20.
  const uint32_t entriesStart = 4 + 4 * n + 8;  // from the n field
  std::vector<uint32_t> position(n);
  uint32_t at = entriesStart;
  // Walks from the last entry to the first, the order in which the entries are appended below;
  // both loops must agree. With sizes 10 and 12 in code order, entry 1 starts at 20 and gets
  // position 24, then entry 0 starts at 32 and gets 36.
  for (uint32_t k = n; k-- > 0;) {
    position[k] = at + 4;  // the code-length byte, after the flags
    at += static_cast<uint32_t>(entries[k].size());
  }
  // The vector starts zeroed, which supplies the weight and the reserved bytes. The weight lies
  // before the n field, so positions counted from n are 4 less than indexes into list.
  std::vector<uint8_t> list(4 + 4 + 4 * n + 8);  // weight, n, offsets, reserved
  store::StoreU32(list.data() + 4, n);
  for (uint32_t k = 0; k < n; ++k) store::StoreU32(list.data() + 8 + 4 * k, position[k]);
  for (uint32_t k = n; k-- > 0;) list.insert(list.end(), entries[k].begin(), entries[k].end());

  store::RecordBytes record(4);
  store::StoreU32(record.data(), 0x01100000);
  record.push_back(static_cast<uint8_t>(g.key.size()));
  record.insert(record.end(), g.key.begin(), g.key.end());
  uint8_t length[4];
  // The length covers the whole list, weight included, but not this field.
  store::StoreU32(length, static_cast<uint32_t>(list.size()));
  record.insert(record.end(), length, length + 4);
  record.insert(record.end(), list.begin(), list.end());
  return record;
}

std::vector<uint8_t> GuideLibraryImage(const std::vector<GuideWord>& words) {
  std::vector<store::RecordBytes> records;
  for (const GuideWord& g : words) records.push_back(GuideRecord(g));
  SortByKey(records);
  auto image = TableImage(store::kKindCodeTable, records);
  // Done after the image is built, so it replaces whatever the prefix area held, while the offset
  // table and the records stay.
  std::fill(image.begin() + store::kPrefixTableOffset,
            image.begin() + store::kPrefixTableOffset + store::kPrefixTableBytes, 0);
  return image;
}

// Searches record by record and returns the first match. An image too short for a read gives the
// same empty result as a missing key.
std::optional<size_t> GuideWeightOffset(const std::vector<uint8_t>& image, std::string_view key) {
  if (image.size() < store::kOffsetTableOffset) return std::nullopt;
  const uint32_t count = store::LoadU32(image.data() + store::kCountOffset);
  for (uint32_t i = 0; i < count; ++i) {
    // Widened to size_t so that a large count cannot wrap the slot offset in 32 bits before the
    // range test.
    const size_t slot = store::kOffsetTableOffset + 4 * size_t{i};
    if (slot + 4 > image.size()) return std::nullopt;
    const uint32_t at = store::LoadU32(image.data() + slot);
    if (size_t{at} + 5 > image.size()) return std::nullopt;
    const uint8_t length = image[at + 4];
    if (size_t{at} + 5 + length > image.size()) return std::nullopt;
    if (std::string_view(reinterpret_cast<const char*>(image.data() + at + 5), length) == key) {
      // Skips the flags, the length byte, the key and the 4-byte list length: a record at 1000
      // with a 3-byte key has its weight at 1012.
      return at + 5 + length + 4;
    }
  }
  return std::nullopt;
}

}  // namespace kal::test
