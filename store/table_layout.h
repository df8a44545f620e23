// Byte layout of the code-table files (.kmg, .kmi, .kms) and bounds-checked views of their
// records. All integers are little-endian; all text in records is UTF-8.
//
// Every accessor checks against the current view of the table: a record, offset or value that
// does not lie wholly inside the view is reported absent, never read. Views returned here point
// into the mapping and stay valid until the table is grown, refreshed or closed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "store/code_table.h"

namespace kal::store {

// ---- Header (bytes 0..155) ----
inline constexpr size_t kRecordAreaStartOffset = 0;  // u32: offset of the lowest record
inline constexpr size_t kCountOffset = 4;            // u32: number of records
inline constexpr size_t kKindOffset = 8;             // u32: TableKind
inline constexpr size_t kGuidOffset = 12;            // 16 bytes, Windows GUID layout
inline constexpr size_t kMarkOffset = 28;            // u16: kFormatMark
inline constexpr size_t kTagOffset = 30;             // 32 bytes, NUL-padded
inline constexpr size_t kTagSize = 32;
inline constexpr size_t kLettersYnOffset = 62;      // "YN"
inline constexpr size_t kLettersSnOffset = 64;      // "SN" (absent in string maps)
inline constexpr size_t kBuilderValueOffset = 132;  // u32: 100 in builder output
inline constexpr uint32_t kBuilderValue = 100;
// Bytes 136..155 are reserved and zero in every file the builder or the installer writes, and no
// reader of the format looks at them. The store keeps its cross-process coordination there, as
// u32 words that only ever count up (zero in a fresh file is a valid start for each):
inline constexpr size_t kChangeCounterOffset = 136;  // odd while a writer changes the table
inline constexpr size_t kWriterTicketOffset = 140;   // next ticket of the writers' queue
inline constexpr size_t kWriterServingOffset = 144;  // ticket whose turn it is
// Two more words there let a reader's own index or result kept over a table tell that it is out
// of date. The layout stamp is raised by every change that moves records or offsets or sets or
// clears a common or pinned mark; the change stamp by every change at all (any flags word too).
inline constexpr size_t kLayoutStampOffset = 148;
inline constexpr size_t kChangeStampOffset = 152;
inline constexpr size_t kHeaderSize = 156;

// ---- Prefix table (bytes 156..65691) ----
inline constexpr size_t kPrefixTableOffset = kHeaderSize;
inline constexpr size_t kPrefixTableEntries = 128 * 128;  // T[c1 * 128 + c2]
inline constexpr size_t kPrefixTableBytes = kPrefixTableEntries * 4;

// ---- Offset table (from byte 65692) ----
inline constexpr size_t kOffsetTableOffset = kPrefixTableOffset + kPrefixTableBytes;  // 65692
// The builder leaves 4 spare bytes between the offset table and the records.
inline constexpr size_t kBuilderSpareBytes = 4;

inline constexpr uint16_t kFormatMark = 0x0304;

enum TableKind : uint32_t {
  kKindCodeTable = 1,  // searchable, with a valid prefix table
  kKindTemp = 3,       // temporary words in fixed slots
  kKindWordList = 5,   // engl.kmg / sysl.kmg as the word-list builder writes them
  kKindStringMap = 0x00010000,
};

// {3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3} in the binary layout of a Windows GUID.
inline constexpr std::array<uint8_t, 16> kImeGuidBytes = {
    0x52, 0x1F, 0x7A, 0x3C, 0x64, 0x9B, 0x0D, 0x4E, 0xA8, 0x15, 0x62, 0xF0, 0xC4, 0xD9, 0xB7, 0xE3};

inline constexpr std::string_view kTagCodeTable = "SYSMB";
inline constexpr std::string_view kTagTemp = "TMPMB";
inline constexpr std::string_view kTagStringMap = "STRMB";
inline constexpr std::string_view kTagWordList = "lxmb";

// The bytes whose pairs the prefix table indexes, in the order it is filled: the space, a..z,
// 1..9 and 0, A..Z, 32 punctuation characters, and the packed keypad keys 0x0A..0x19.
inline constexpr std::string_view kIndexAlphabet =
    " abcdefghijklmnopqrstuvwxyz1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "`-=[]\\;',./~!@#$%^&*()_+{}|:\"<>?"
    "\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19";
static_assert(kIndexAlphabet.size() == 111);

// ---- Temporary-words table (temp.kmg) ----
inline constexpr uint32_t kTempSlotCount = 512;
inline constexpr uint32_t kTempSlotSize = 260;
inline constexpr uint32_t kTempFirstSlot = 67744;
inline constexpr uint32_t kTempFileSize =
    kTempFirstSlot + kTempSlotCount * kTempSlotSize;  // 200864
inline constexpr uint32_t kTempMaxRecordSize = 250;
inline constexpr uint32_t kTempNewestAge = kTempSlotCount - 1;  // 511

// ---- Records ----
inline constexpr size_t kMaxPackedBytes = 250;  // packed code, and phrase, of a built record
inline constexpr size_t kFlagsSize = 4;

// Flags word of an entry record.
inline constexpr uint32_t kOrderMask = 0x0000FFFF;  // order value; age number in temp.kmg
inline constexpr uint32_t kCommonFlag = 0x00100000;
inline constexpr uint32_t kCategoryShift = 24;
inline constexpr uint32_t kCategoryMask = 0x3F000000;
inline constexpr uint32_t kPinnedFlag = 0x40000000;
inline constexpr uint32_t kDeletedFlag = 0x80000000;
inline constexpr uint32_t kHighByteMask = 0xFF000000;  // category, pinned, deleted

enum Category : uint32_t {
  kCategoryNone = 0,  // treated like a system entry
  kCategorySystem = 1,
  kCategoryUser = 2,
  kCategorySecondary = 3,
  kCategoryAuxiliary = 4,
  kCategoryClassFirst = 16,  // class n (1..16) is category 15 + n
  kCategoryClassLast = 31,
};

inline constexpr uint32_t OrderValue(uint32_t flags) { return flags & kOrderMask; }
inline constexpr uint32_t CategoryOf(uint32_t flags) {
  return (flags & kCategoryMask) >> kCategoryShift;
}
inline constexpr uint32_t WithOrderValue(uint32_t flags, uint32_t order) {
  return (flags & ~kOrderMask) | (order & kOrderMask);
}
inline constexpr uint32_t WithCategory(uint32_t flags, uint32_t category) {
  return (flags & ~kCategoryMask) | ((category << kCategoryShift) & kCategoryMask);
}

// ---- Little-endian helpers on raw bytes (no bounds check: callers check first) ----
inline uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline void StoreU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// ---- Checked header access ----
// True when [offset, offset + length) lies inside the view.
// 64-bit arithmetic so that offset + length cannot wrap on 32-bit builds.
inline bool InView(const CodeTable& table, uint64_t offset, uint64_t length) {
  const uint64_t size = table.size;
  return table.view != nullptr && offset <= size && length <= size - offset;
}
// The offset slot of record `index` (callers check the view first).
inline uint8_t* SlotAt(CodeTable& table, uint64_t index) {
  return table.view + kOffsetTableOffset + index * 4;
}
// A u32 of the view, or nothing when it is not wholly inside.
std::optional<uint32_t> ReadU32(const CodeTable& table, size_t offset);
bool WriteU32(CodeTable& table, size_t offset, uint32_t value);

uint32_t HeaderRecordAreaStart(const CodeTable& table);  // 0 when unreadable
uint32_t HeaderCount(const CodeTable& table);            // the shared count, as stored
uint32_t HeaderKind(const CodeTable& table);             // 0 when unreadable

// Number of records this view can use: the shared count, cut to the offset slots inside the
// view. Records counted by another process beyond a shorter view stay out of reach.
uint32_t EntryCount(const CodeTable& table);

// True when the view holds the header, the prefix table and the offset slots the count claims.
bool HasValidFrame(const CodeTable& table);

// GUID of the input method at offset 12 and the mark 0x0304 at offset 28 (required in main.kmg).
bool HasImeSignature(const CodeTable& table);

// Prefix-table value T[slot] (slot < 16384); 0 when unreadable.
uint32_t PrefixValue(const CodeTable& table, size_t slot);

// Offset-table value at index (index < EntryCount), or nothing.
std::optional<uint32_t> OffsetAt(const CodeTable& table, uint32_t index);

// ---- Record views ----

// An entry record (flags, code length, code, phrase length, phrase), or a word record (flags,
// length, word) with an empty phrase.
struct CodeEntry {
  uint8_t* record = nullptr;  // the flags word, in the view
  uint32_t offset = 0;        // file offset of the record
  std::span<const uint8_t> code;
  std::span<const uint8_t> phrase;
  bool hasPhrase = false;  // false for word records

  // Flags are read live from the view: other processes may change them in place.
  uint32_t Flags() const { return LoadU32(record); }
  // The code field (length byte, then code, then phrase field) as comparators take it.
  const uint8_t* CodeField() const { return record + kFlagsSize; }
  // Bytes of the whole record.
  size_t Size() const { return kFlagsSize + 1 + code.size() + (hasPhrase ? 1 + phrase.size() : 0); }
  std::string_view PhraseText() const {
    return {reinterpret_cast<const char*>(phrase.data()), phrase.size()};
  }
  std::string_view CodeText() const {
    return {reinterpret_cast<const char*>(code.data()), code.size()};
  }
};

// Size of a whole entry record held in memory (flags, code field, phrase field), or nothing
// when its length bytes run past the end of the bytes.
std::optional<size_t> EntryRecordSize(std::span<const uint8_t> record);

// The entry record at an offset-table index / at a file offset; nothing when any part of it lies
// outside the view.
std::optional<CodeEntry> EntryAt(const CodeTable& table, uint32_t index);
std::optional<CodeEntry> EntryAtOffset(const CodeTable& table, uint32_t offset);
// Word records (engl.kmg, sysl.kmg): only flags, length and word must be inside the view.
std::optional<CodeEntry> WordAt(const CodeTable& table, uint32_t index);
std::optional<CodeEntry> WordAtOffset(const CodeTable& table, uint32_t offset);

// A string-map record (.kmi/.kms): key and value texts, without their NULs.
struct MapRecord {
  const uint8_t* record = nullptr;  // the rest-length field, in the view
  uint32_t offset = 0;
  std::string_view key;
  std::string_view value;
};
std::optional<MapRecord> MapRecordAt(const CodeTable& table, uint32_t index);
std::optional<MapRecord> MapRecordAtOffset(const CodeTable& table, uint32_t offset);

// A guide record (yindaoku.kmg): a key word and its follow list.
struct GuideRecord {
  uint8_t* record = nullptr;  // the flags word, in the view
  uint32_t offset = 0;
  std::span<const uint8_t> key;
  uint32_t listOffset = 0;   // file offset of the list-length field
  uint32_t listLength = 0;   // bytes after the list-length field
  uint32_t followCount = 0;  // n, cut to the entry offsets that fit in the list

  uint32_t Flags() const { return LoadU32(record); }
  std::string_view KeyText() const {
    return {reinterpret_cast<const char*>(key.data()), key.size()};
  }
};
std::optional<GuideRecord> GuideAt(const CodeTable& table, uint32_t index);
// Follow entry k (in record order) of a guide record; nothing when it lies outside the list.
std::optional<CodeEntry> GuideFollowAt(const CodeTable& table, const GuideRecord& guide,
                                       uint32_t k);
// The weight field of the list (written in place by the engine).
uint32_t GuideWeight(const CodeTable& table, const GuideRecord& guide);
bool SetGuideWeight(CodeTable& table, const GuideRecord& guide, uint32_t weight);

}  // namespace kal::store
