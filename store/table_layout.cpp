/*
 * Decodes the header, offset table and records of a table straight from its view. Counts, offsets
 * and lengths come from the file, so they are tested against the view, or cut to what it can hold,
 * before bytes are read through them; a failed test gives nullopt, 0 or false. Index readers go
 * through OffsetAt to an offset and then parse the record there. The results hold pointers into
 * the view rather than copies, so they must not be used once the table reads through another
 * mapping.
 */
#include "store/table_layout.h"

#include <algorithm>
#include <cstring>

namespace kal::store {

namespace {

// Records never overlap the header or the prefix table: an offset below the offset table is
// damage, and writing flags through it would damage the header further.
bool PlausibleRecordOffset(uint64_t offset) { return offset >= kOffsetTableOffset; }

std::string_view TextUntilNul(const uint8_t* p, size_t length) {
  // The stored length is only an upper bound: text ends at the first NUL inside it, and without
  // one the whole length counts.
  const void* nul = std::memchr(p, 0, length);
  if (nul) length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
  return {reinterpret_cast<const char*>(p), length};
}

// An entry record at offset that must end at or before limit.
std::optional<CodeEntry> ParseEntry(const CodeTable& table, uint64_t offset, uint64_t limit) {
  // The two bytes beyond the flags are the code and phrase length bytes, the least an entry can
  // have. The code length may then be read even if limit turns out to be smaller.
  if (!PlausibleRecordOffset(offset) || !InView(table, offset, kFlagsSize + 2)) return std::nullopt;
  limit = std::min<uint64_t>(limit, table.size);
  uint8_t* p = table.view + offset;
  const size_t codeLength = p[kFlagsSize];
  const uint64_t phraseLengthAt = offset + kFlagsSize + 1 + codeLength;
  // The phrase length byte sits at a place the code length decides, so it needs its own test
  // before it is read. Sums are 64-bit and cannot wrap for offsets near the top of the u32 range.
  if (phraseLengthAt + 1 > limit) return std::nullopt;
  const size_t phraseLength = table.view[phraseLengthAt];
  if (phraseLengthAt + 1 + phraseLength > limit) return std::nullopt;
  CodeEntry entry;
  entry.record = p;
  entry.offset = static_cast<uint32_t>(offset);
  entry.code = {p + kFlagsSize + 1, codeLength};
  entry.phrase = {table.view + phraseLengthAt + 1, phraseLength};
  entry.hasPhrase = true;
  return entry;
}

}  // namespace

std::optional<uint32_t> ReadU32(const CodeTable& table, size_t offset) {
  if (!InView(table, offset, 4)) return std::nullopt;
  return LoadU32(table.view + offset);
}

// Stores the bytes and nothing else: a caller that shares the table has to hold a TableChange and
// bump the stamps itself, as AppendEntry does.
bool WriteU32(CodeTable& table, size_t offset, uint32_t value) {
  if (!InView(table, offset, 4)) return false;
  StoreU32(table.view + offset, value);
  return true;
}

// An unreadable header gives 0, which AppendEntry refuses because it lies before the end of the
// offset table.
uint32_t HeaderRecordAreaStart(const CodeTable& table) {
  return ReadU32(table, kRecordAreaStartOffset).value_or(0);
}
uint32_t HeaderCount(const CodeTable& table) { return ReadU32(table, kCountOffset).value_or(0); }
uint32_t HeaderKind(const CodeTable& table) { return ReadU32(table, kKindOffset).value_or(0); }

// The header's count cut to the slots the file has room for: a count of 1000 with 40 bytes after
// kOffsetTableOffset gives 10. Loops up to this value therefore stay inside the view, even where
// HasValidFrame would refuse the table.
uint32_t EntryCount(const CodeTable& table) {
  if (table.view == nullptr || table.size < kOffsetTableOffset) return 0;
  const uint64_t slots = (uint64_t{table.size} - kOffsetTableOffset) / 4;
  return static_cast<uint32_t>(std::min<uint64_t>(LoadU32(table.view + kCountOffset), slots));
}

bool HasValidFrame(const CodeTable& table) {
  if (table.view == nullptr || table.size < kOffsetTableOffset) return false;
  return HeaderCount(table) <= (uint64_t{table.size} - kOffsetTableOffset) / 4;
}

bool HasImeSignature(const CodeTable& table) {
  if (!InView(table, 0, kHeaderSize)) return false;
  return std::memcmp(table.view + kGuidOffset, kImeGuidBytes.data(), kImeGuidBytes.size()) == 0 &&
         LoadU16(table.view + kMarkOffset) == kFormatMark;
}

// A slot is c1 * 128 + column, so row 0x61, column 0x62 is 97 * 128 + 98 = 12514. A slot past the
// table gives 0, which callers cannot tell from a stored 0.
uint32_t PrefixValue(const CodeTable& table, size_t slot) {
  if (slot >= kPrefixTableEntries) return 0;
  return ReadU32(table, kPrefixTableOffset + slot * 4).value_or(0);
}

std::optional<uint32_t> OffsetAt(const CodeTable& table, uint32_t index) {
  if (index >= EntryCount(table)) return std::nullopt;
  // Needs no view test of its own, since EntryCount covers only slots that lie wholly inside the
  // view. The offset itself is still untested here.
  return LoadU32(table.view + kOffsetTableOffset + size_t{index} * 4);
}

// Measures a record not yet in a table and ignores bytes after it: a 2-byte code and a 6-byte
// phrase give kFlagsSize + 1 + 2 + 1 + 6.
std::optional<size_t> EntryRecordSize(std::span<const uint8_t> record) {
  if (record.size() < kFlagsSize + 2) return std::nullopt;
  const size_t phraseLengthAt = kFlagsSize + 1 + record[kFlagsSize];
  if (phraseLengthAt >= record.size()) return std::nullopt;
  const size_t size = phraseLengthAt + 1 + record[phraseLengthAt];
  if (size > record.size()) return std::nullopt;
  return size;
}

std::optional<CodeEntry> EntryAtOffset(const CodeTable& table, uint32_t offset) {
  return ParseEntry(table, offset, table.size);
}

std::optional<CodeEntry> EntryAt(const CodeTable& table, uint32_t index) {
  const auto offset = OffsetAt(table, index);
  if (!offset) return std::nullopt;
  return EntryAtOffset(table, *offset);
}

// A word record ends with its code, so nothing after it is read, and phrase and hasPhrase keep
// their defaults.
std::optional<CodeEntry> WordAtOffset(const CodeTable& table, uint32_t offset) {
  if (!PlausibleRecordOffset(offset) || !InView(table, offset, kFlagsSize + 1)) return std::nullopt;
  uint8_t* p = table.view + offset;
  const size_t length = p[kFlagsSize];
  if (!InView(table, uint64_t{offset} + kFlagsSize + 1, length)) return std::nullopt;
  CodeEntry entry;
  entry.record = p;
  entry.offset = offset;
  entry.code = {p + kFlagsSize + 1, length};
  return entry;
}

std::optional<CodeEntry> WordAt(const CodeTable& table, uint32_t index) {
  const auto offset = OffsetAt(table, index);
  if (!offset) return std::nullopt;
  return WordAtOffset(table, *offset);
}

std::optional<MapRecord> MapRecordAtOffset(const CodeTable& table, uint32_t offset) {
  if (!PlausibleRecordOffset(offset) || !InView(table, offset, 5)) return std::nullopt;
  const uint8_t* p = table.view + offset;
  const uint64_t rest = LoadU32(p);
  // The leading u32 counts the bytes after itself, hence the 4 added to the offset.
  if (!InView(table, uint64_t{offset} + 4, rest)) return std::nullopt;
  const size_t keyLength = p[4];
  // length byte, key, NUL, value, NUL
  if (rest < uint64_t{keyLength} + 3) return std::nullopt;
  MapRecord record;
  record.record = p;
  record.offset = offset;
  record.key = TextUntilNul(p + 5, keyLength);
  // Cannot go below zero after the test above. With a 3-byte key and rest = 11 the value has 11 -
  // 3 - 3 = 5 bytes and starts at p + 9.
  const size_t valueLength = static_cast<size_t>(rest - keyLength - 3);
  record.value = TextUntilNul(p + 5 + keyLength + 1, valueLength);
  return record;
}

std::optional<MapRecord> MapRecordAt(const CodeTable& table, uint32_t index) {
  const auto offset = OffsetAt(table, index);
  if (!offset) return std::nullopt;
  return MapRecordAtOffset(table, *offset);
}

// Guide list layout after the list-length field: weight u32, n u32, n entry offsets counted from
// the n field, 8 reserved bytes, the follow entries.
namespace {
constexpr uint64_t kGuideWeightAt = 4;  // from the list-length field
constexpr uint64_t kGuideCountAt = 8;   // the n field
constexpr uint64_t kGuideOffsetsAt = 12;

bool GuideListInView(const CodeTable& table, const GuideRecord& guide) {
  return InView(table, guide.listOffset, 4 + uint64_t{guide.listLength});
}
}  // namespace

std::optional<GuideRecord> GuideAt(const CodeTable& table, uint32_t index) {
  const auto offset = OffsetAt(table, index);
  if (!offset || !PlausibleRecordOffset(*offset) || !InView(table, *offset, kFlagsSize + 1)) {
    return std::nullopt;
  }
  uint8_t* p = table.view + *offset;
  const size_t keyLength = p[kFlagsSize];
  const uint64_t listOffset = uint64_t{*offset} + kFlagsSize + 1 + keyLength;
  if (!InView(table, listOffset, 4)) return std::nullopt;
  GuideRecord guide;
  guide.record = p;
  guide.offset = *offset;
  guide.key = {p + kFlagsSize + 1, keyLength};
  guide.listOffset = static_cast<uint32_t>(listOffset);
  guide.listLength = LoadU32(table.view + listOffset);
  // The list length does not count its own 4 bytes, so the least allowed is 8: the weight and n,
  // with no follow entries.
  if (guide.listLength < kGuideOffsetsAt - 4 || !GuideListInView(table, guide)) {
    return std::nullopt;
  }
  const uint32_t n = LoadU32(table.view + listOffset + kGuideCountAt);
  // A damaged n is cut to the offsets the list can hold: a length of 28 leaves (28 + 4 - 12) / 4 =
  // 5. GuideFollowAt relies on this bound when it reads an offset by k.
  const uint64_t offsetsRoom = (uint64_t{guide.listLength} + 4 - kGuideOffsetsAt) / 4;
  guide.followCount = static_cast<uint32_t>(std::min<uint64_t>(n, offsetsRoom));
  return guide;
}

std::optional<CodeEntry> GuideFollowAt(const CodeTable& table, const GuideRecord& guide,
                                       uint32_t k) {
  // The guide is a snapshot, so its list is tested again against the view the table has now.
  if (k >= guide.followCount || !GuideListInView(table, guide)) return std::nullopt;
  const uint64_t nField = uint64_t{guide.listOffset} + kGuideCountAt;
  const uint64_t relative = LoadU32(table.view + guide.listOffset + kGuideOffsetsAt + 4 * k);
  const uint64_t codeLengthAt = nField + relative;
  const uint64_t listStart = uint64_t{guide.listOffset} + kGuideOffsetsAt;
  const uint64_t listEnd = uint64_t{guide.listOffset} + 4 + guide.listLength;
  // The stored offset leads to the code length byte, with the flags in front of it. A relative
  // value below 4 + kFlagsSize would put the flags before the offsets array, over n or the weight.
  if (codeLengthAt < listStart + kFlagsSize) return std::nullopt;
  // The list's end is the limit, so a follow entry cannot run on into the record behind the guide.
  return ParseEntry(table, codeLengthAt - kFlagsSize, listEnd);
}

uint32_t GuideWeight(const CodeTable& table, const GuideRecord& guide) {
  if (!GuideListInView(table, guide)) return 0;
  return LoadU32(table.view + guide.listOffset + kGuideWeightAt);
}

bool SetGuideWeight(CodeTable& table, const GuideRecord& guide, uint32_t weight) {
  if (!GuideListInView(table, guide)) return false;
  // Written through the table's current view and the list offset, not through guide.record, which
  // points into the view the guide was read from.
  StoreU32(table.view + guide.listOffset + kGuideWeightAt, weight);
  return true;
}

}  // namespace kal::store
