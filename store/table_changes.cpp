// Insertions into entry tables: append, place, sort, and the prefix table.
#include <algorithm>
#include <cstring>
#include <limits>

#include "store/changes.h"
#include "store/search.h"

namespace kal::store {

namespace {

constexpr uint64_t kMaxFileSize = std::numeric_limits<uint32_t>::max();

uint8_t* SlotAt(CodeTable& table, uint64_t index) {
  return table.view + kOffsetTableOffset + index * 4;
}

void FlushView(const CodeTable& table) {
  if (table.IsMapped()) table.file.Flush();
}

// The offset-table index whose record starts at offset, scanning from both ends at once.
std::optional<uint32_t> FindSlotOf(const CodeTable& table, uint32_t count, uint32_t offset) {
  if (count == 0) return std::nullopt;
  for (uint32_t low = 0, high = count - 1; low <= high; ++low, --high) {
    if (OffsetAt(table, low) == offset) return low;
    if (OffsetAt(table, high) == offset) return high;
    if (high == 0) break;
  }
  return std::nullopt;
}

// Grows the file to at least newSize; false (table left empty by GrowTable) when it cannot.
bool GrowTo(CodeTable& table, uint64_t newSize) {
  if (newSize > kMaxFileSize) return false;
  return GrowTable(table, static_cast<size_t>(newSize)) >= newSize;
}

}  // namespace

bool AppendEntry(CodeTable& table, std::span<const uint8_t> record) {
  const auto recordSize = EntryRecordSize(record);
  if (!recordSize) return false;
  const uint64_t s = *recordSize;

  TableWriteLock lock(table);
  // Another process may have grown the file: its records at the old end must not be overwritten.
  if (!RefreshTable(table) || !HasValidFrame(table)) return false;
  const uint64_t start = HeaderRecordAreaStart(table);
  const uint32_t count = HeaderCount(table);
  const uint64_t offsetsEnd = kOffsetTableOffset + uint64_t{count} * 4;
  const uint64_t fileEnd = table.size;
  // A record area outside the file, or one that overlaps the offset table, cannot be right.
  if (start > fileEnd || start < offsetsEnd) return false;
  const int64_t gap = static_cast<int64_t>(start - offsetsEnd) - 4;

  uint64_t newOffset = 0;
  if (static_cast<int64_t>(s) + 4 < gap) {
    // Into the low end of the free gap.
    newOffset = start - s;
    std::memcpy(table.view + newOffset, record.data(), s);
    StoreU32(table.view + kRecordAreaStartOffset, static_cast<uint32_t>(newOffset));
  } else {
    // With less than 5 bytes of gap (or none at all for the new offset) the lowest record moves
    // to the end of the file, so that its room joins the gap.
    std::optional<uint32_t> lowestSlot;
    std::optional<CodeEntry> lowest;
    if (gap < 5) {
      lowestSlot = FindSlotOf(table, count, static_cast<uint32_t>(start));
      if (lowestSlot) lowest = EntryAtOffset(table, static_cast<uint32_t>(start));
    }
    if (lowest) {
      const uint64_t t = lowest->Size();
      if (!GrowTo(table, fileEnd + t + s)) return false;
      std::memmove(table.view + fileEnd, table.view + start, t);
      std::memcpy(table.view + fileEnd + t, record.data(), s);
      StoreU32(SlotAt(table, *lowestSlot), static_cast<uint32_t>(fileEnd));
      newOffset = fileEnd + t;
      StoreU32(table.view + kRecordAreaStartOffset, static_cast<uint32_t>(start + t));
    } else {
      // The new offset slot must fit in front of the records.
      if (gap < 0) return false;
      if (!GrowTo(table, fileEnd + s)) return false;
      std::memcpy(table.view + fileEnd, record.data(), s);
      newOffset = fileEnd;
    }
  }
  StoreU32(SlotAt(table, count), static_cast<uint32_t>(newOffset));
  StoreU32(table.view + kCountOffset, count + 1);
  BumpChangeStamps(table, TableChange::Layout);
  return true;
}

void PlaceLastEntry(CodeTable& table, int64_t index, Comparator comparator) {
  TableWriteLock lock(table);
  const uint32_t count = EntryCount(table);
  if (count < 2) return;
  const uint32_t lastOffset = *OffsetAt(table, count - 1);
  if (index < 0) {
    auto last = EntryAtOffset(table, lastOffset);
    if (!last && comparator == CompareKeys) last = WordAtOffset(table, lastOffset);
    if (!last) return;
    const int32_t position = SearchWindow(table, last->CodeField(), 0, count - 1, comparator);
    index = position > 0 ? position - 1 : -int64_t{position};
  }
  if (index < static_cast<int64_t>(count) - 1) {
    uint8_t* slot = SlotAt(table, static_cast<uint64_t>(index));
    std::memmove(slot + 4, slot, (count - 1 - static_cast<uint64_t>(index)) * 4);
    StoreU32(slot, lastOffset);
    BumpChangeStamps(table, TableChange::Layout);
  }
  FlushView(table);
}

std::vector<uint32_t> ComputePrefixTable(const CodeTable& table, Comparator comparator) {
  std::vector<uint32_t> values(kPrefixTableEntries, 0);
  for (const char first : kIndexAlphabet) {
    const uint8_t c1 = static_cast<uint8_t>(first);
    const uint8_t one[1] = {c1};
    const Range whole = FindPrefixRange(table, one, 1, comparator);
    uint32_t* row = values.data() + size_t{c1} * 128;
    row[0] = whole.first;
    row[1] = whole.end;
    if (whole.Empty()) {
      // No code starts with c1: every pair of the row is the empty range at its place.
      for (const char second : kIndexAlphabet) {
        const uint8_t c2 = static_cast<uint8_t>(second);
        row[c2] = row[c2 + 1] = whole.first;
      }
      continue;
    }
    // The range of the pair c1 c2 runs from the insertion index of c1 (c2 - 1) 0xF0 to that of
    // c1 c2 0xF0. In a sorted table both lie inside the range of c1 (every key starting with c1
    // inserts there), and neighbouring pairs share a boundary: each boundary is searched once,
    // inside the range of c1 only. The values equal those of whole-table searches.
    int64_t boundary[128];
    std::fill(std::begin(boundary), std::end(boundary), -1);
    const auto boundaryAfter = [&](uint8_t c2) -> uint32_t {
      if (boundary[c2] < 0) {
        const uint8_t key[5] = {3, c1, c2, 0xF0, 0};  // with an empty phrase field
        const int32_t position = SearchWindow(table, key, whole.first, whole.end, comparator);
        boundary[c2] = position > 0 ? position - 1 : -int64_t{position};
      }
      return static_cast<uint32_t>(boundary[c2]);
    };
    for (const char second : kIndexAlphabet) {
      const uint8_t c2 = static_cast<uint8_t>(second);
      const uint32_t pairFirst = boundaryAfter(uint8_t(c2 - 1));
      row[c2] = pairFirst;
      row[c2 + 1] = std::max(pairFirst, boundaryAfter(c2));
    }
  }
  return values;
}

void RebuildPrefixTable(CodeTable& table, Comparator comparator) {
  TableWriteLock lock(table);
  if (!InView(table, kPrefixTableOffset, kPrefixTableBytes)) return;
  const std::vector<uint32_t> values = ComputePrefixTable(table, comparator);
  // Only changed values are written: readers never see a value zeroed in passing.
  for (size_t slot = 0; slot < values.size(); ++slot) {
    uint8_t* p = table.view + kPrefixTableOffset + slot * 4;
    if (LoadU32(p) != values[slot]) StoreU32(p, values[slot]);
  }
  BumpChangeStamps(table, TableChange::Layout);
}

void SortTable(CodeTable& table, Comparator comparator) {
  TableWriteLock lock(table);
  const uint32_t count = EntryCount(table);
  struct Item {
    uint32_t offset;
    const uint8_t* field;  // null when the record lies outside the view
    std::span<const uint8_t> phrase;
  };
  std::vector<Item> items(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = *OffsetAt(table, i);
    auto entry = EntryAtOffset(table, offset);
    // A word record has no phrase field: only the key comparator may read it.
    if (!entry && comparator == CompareKeys) entry = WordAtOffset(table, offset);
    items[i] = {offset, entry ? entry->CodeField() : nullptr, entry ? entry->phrase : Key{}};
  }
  const auto greater = [comparator](const Item& a, const Item& b) {
    if (!a.field || !b.field) return a.field == nullptr && b.field != nullptr;
    const int byCode = comparator(a.field, b.field);
    if (byCode != 0) return byCode > 0;
    return CompareKeyBytes(a.phrase, b.phrase) > 0;
  };
  // Builders hand over tables that are already in order: one linear pass settles those. The
  // Shell sort stays for the rest because it never leaves the array, whatever the comparator
  // says about damaged records.
  bool sorted = true;
  for (uint32_t i = 1; i < count && sorted; ++i) sorted = !greater(items[i - 1], items[i]);
  for (uint32_t gap = sorted ? 0 : count / 2; gap > 0; gap /= 2) {
    for (uint32_t d = 0; d + gap < count; ++d) {
      for (int64_t e = d; e >= 0; e -= gap) {
        if (!greater(items[e], items[e + gap])) break;
        std::swap(items[e], items[e + gap]);
      }
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* slot = SlotAt(table, i);
    if (LoadU32(slot) != items[i].offset) StoreU32(slot, items[i].offset);
  }
  BumpChangeStamps(table, TableChange::Layout);
  FlushView(table);
}

}  // namespace kal::store
