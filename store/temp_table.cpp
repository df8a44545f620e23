// The temporary-words table: 512 fixed slots, ages 0 (oldest) .. count - 1 (newest) in the
// order values.
#include <algorithm>
#include <cstring>

#include "store/changes.h"

namespace kal::store {

namespace {

// Slots live behind the 512 offset slots; a slot offset pointing into the header or the offset
// table is damage and never written through.
constexpr uint64_t kLowestSlot = kOffsetTableOffset + uint64_t{kTempSlotCount} * 4;

bool SlotWritable(const CodeTable& table, uint64_t offset, uint64_t size) {
  return offset >= kLowestSlot && InView(table, offset, size);
}

uint32_t UsedSlots(const CodeTable& table) {
  if (!InView(table, kOffsetTableOffset, uint64_t{kTempSlotCount} * 4)) return 0;
  return std::min(EntryCount(table), kTempSlotCount);
}

// Order value of the record at offset; nothing when its flags are outside the view.
std::optional<uint32_t> AgeAt(const CodeTable& table, uint32_t offset) {
  if (offset < kOffsetTableOffset) return std::nullopt;
  const auto flags = ReadU32(table, offset);
  if (!flags) return std::nullopt;
  return OrderValue(*flags);
}

void SetAge(CodeTable& table, uint32_t offset, uint32_t age) {
  if (const auto flags = ReadU32(table, offset); flags && offset >= kOffsetTableOffset) {
    WriteU32(table, offset, WithOrderValue(*flags, age));
  }
}

void WriteSlot(CodeTable& table, uint32_t offset, std::span<const uint8_t> record, uint32_t age) {
  std::memcpy(table.view + offset, record.data(), record.size());
  // The age replaces the order value; bits 16..23 are cleared; category and marks are kept.
  StoreU32(table.view + offset, (LoadU32(record.data()) & kHighByteMask) | age);
}

}  // namespace

bool AddTempEntry(CodeTable& temp, std::span<const uint8_t> record, Comparator comparator) {
  const auto size = EntryRecordSize(record);
  if (!size || *size > kTempMaxRecordSize) return false;
  record = record.first(*size);

  TableChange change(temp);
  if (!InView(temp, kOffsetTableOffset, uint64_t{kTempSlotCount} * 4)) return false;
  const uint32_t count = UsedSlots(temp);
  if (count < kTempSlotCount) {
    const uint32_t slot = LoadU32(SlotAt(temp, count));
    if (!SlotWritable(temp, slot, *size)) return false;
    WriteSlot(temp, slot, record, count);
    StoreU32(temp.view + kCountOffset, count + 1);
  } else {
    // Full: the oldest word gives way. Normally its age is 0; in a damaged table the lowest age
    // is taken (the last of equals, as for age 0).
    uint32_t oldest = 0;
    uint32_t oldestAge = UINT32_MAX;
    for (uint32_t i = 0; i < count; ++i) {
      const auto age = AgeAt(temp, LoadU32(SlotAt(temp, i)));
      if (age && *age <= oldestAge) {
        oldest = i;
        oldestAge = *age;
      }
    }
    const uint32_t slot = LoadU32(SlotAt(temp, oldest));
    if (oldestAge == UINT32_MAX || !SlotWritable(temp, slot, *size)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t offset = LoadU32(SlotAt(temp, i));
      if (const auto age = AgeAt(temp, offset); age && *age != 0) SetAge(temp, offset, *age - 1);
    }
    WriteSlot(temp, slot, record, kTempNewestAge);
  }
  SortTable(temp, comparator);
  return true;
}

bool RemoveEntryAt(CodeTable& temp, uint32_t index) {
  TableChange change(temp);
  const uint32_t count = EntryCount(temp);
  if (index >= count) return false;
  uint8_t* slot = SlotAt(temp, index);
  const uint32_t removedOffset = LoadU32(slot);
  const auto removedAge = AgeAt(temp, removedOffset);
  // The freed slot goes to the end of the used slots, where the next word will take it.
  std::memmove(slot, slot + 4, uint64_t{count - 1 - index} * 4);
  StoreU32(SlotAt(temp, count - 1), removedOffset);
  StoreU32(temp.view + kCountOffset, count - 1);
  if (removedAge) {
    for (uint32_t i = 0; i + 1 < count; ++i) {
      const uint32_t offset = LoadU32(SlotAt(temp, i));
      if (const auto age = AgeAt(temp, offset); age && *age > *removedAge) {
        SetAge(temp, offset, *age - 1);
      }
    }
  }
  BumpChangeStamps(temp, StampKind::Layout);
  return true;
}

bool RemoveEntry(CodeTable& temp, uint32_t recordOffset) {
  TableChange change(temp);
  const uint32_t count = EntryCount(temp);
  for (uint32_t i = 0; i < count; ++i) {
    if (LoadU32(SlotAt(temp, i)) == recordOffset) return RemoveEntryAt(temp, i);
  }
  return false;
}

void ResetTempTable(CodeTable& temp) {
  TableChange change(temp);
  if (!InView(temp, 0, kOffsetTableOffset)) return;
  StoreU32(temp.view + kCountOffset, 0);
  StoreU32(temp.view + kRecordAreaStartOffset, static_cast<uint32_t>(temp.size));
  std::memset(temp.view + kPrefixTableOffset, 0, kPrefixTableBytes);
  BumpChangeStamps(temp, StampKind::Layout);
}

}  // namespace kal::store
