// Insertions into entry tables: append, place, sort, and the prefix table.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "store/changes.h"
#include "store/search.h"

namespace kal::store {

namespace {

constexpr uint64_t kMaxFileSize = std::numeric_limits<uint32_t>::max();

void FlushView(const CodeTable& table) {
  if (table.IsMapped()) table.file.Flush();
}

// Free room that one growth makes: 1/32 of the file, at least 64 KiB, at most 4 MiB, and
// always enough for the record and its offset slot.
uint64_t GapWanted(const CodeTable& table, uint64_t recordSize) {
  const uint64_t share = std::clamp<uint64_t>(table.size / 32, 64 * 1024, 4 * 1024 * 1024);
  return std::max(share, recordSize + 8);
}

// Size of the record at offset (entry record, or word record), or 0 when it is unreadable.
uint64_t RecordSizeAt(const CodeTable& table, uint32_t offset) {
  if (const auto entry = EntryAtOffset(table, offset)) return entry->Size();
  if (const auto word = WordAtOffset(table, offset)) return word->Size();
  return 0;
}

// The records at the low end of the record area that cover at least `wanted` bytes from start
// (all of them when the area is smaller), without splitting one: [start, end) and the slots
// whose offsets lie inside it.
struct LowRecords {
  uint64_t end = 0;
  std::vector<uint32_t> slots;
};

LowRecords LowestRecords(const CodeTable& table, uint64_t start, uint32_t count, uint64_t wanted) {
  LowRecords low;
  const uint64_t fileEnd = table.size;
  uint64_t cut = std::min(start + wanted, fileEnd);
  uint64_t scanned = start;
  // A record that reaches over the cut moves the cut; records that start in the added part are
  // collected by the next pass (rarely more than one).
  while (scanned < cut) {
    const uint64_t from = scanned;
    const uint64_t to = cut;
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t offset = LoadU32(table.view + kOffsetTableOffset + uint64_t{i} * 4);
      if (offset < from || offset >= to) continue;
      low.slots.push_back(i);
      cut = std::max(cut, std::min(offset + RecordSizeAt(table, uint32_t(offset)), fileEnd));
    }
    scanned = to;
  }
  low.end = low.slots.empty() ? start : cut;
  return low;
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

  TableChange change(table);
  // Another process may have grown the file: its records at the old end must not be overwritten.
  if (!CatchUp(table) || !HasValidFrame(table)) return false;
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
  } else if (const LowRecords low = LowestRecords(table, start, count, GapWanted(table, s));
             low.end > start) {
    // The lowest records move to the end of the file and their room joins the gap. A good many
    // of them at once: every growth makes every other process remap, so one growth makes room
    // for many words.
    const uint64_t moved = low.end - start;
    if (!GrowTo(table, fileEnd + moved + s)) return false;
    std::memmove(table.view + fileEnd, table.view + start, moved);
    std::memcpy(table.view + fileEnd + moved, record.data(), s);
    for (const uint32_t slot : low.slots) {
      uint8_t* at = SlotAt(table, slot);
      StoreU32(at, static_cast<uint32_t>(LoadU32(at) - start + fileEnd));
    }
    newOffset = fileEnd + moved;
    StoreU32(table.view + kRecordAreaStartOffset, static_cast<uint32_t>(low.end));
  } else {
    // Nothing to move: the new offset slot must fit in front of the records.
    if (gap < 0) return false;
    if (!GrowTo(table, fileEnd + s)) return false;
    std::memcpy(table.view + fileEnd, record.data(), s);
    newOffset = fileEnd;
  }
  StoreU32(SlotAt(table, count), static_cast<uint32_t>(newOffset));
  StoreU32(table.view + kCountOffset, count + 1);
  BumpChangeStamps(table, StampKind::Layout);
  return true;
}

void PlaceLastEntry(CodeTable& table, int64_t index, Comparator comparator) {
  TableChange change(table);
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
    BumpChangeStamps(table, StampKind::Layout);
  }
  // No flush here: every view of the file sees the change at once, the system writes the pages
  // back by itself, and a flush of the whole view per word stalled the application.
}

namespace {

// Rows with at most this many records are walked rather than searched.
constexpr uint32_t kWalkedRow = 256;

// The second bytes whose boundaries a row needs (c2 - 1 and c2 for each c2 of the alphabet), in
// ascending order.
struct BoundaryBytesList {
  std::vector<uint8_t> bytes;
  BoundaryBytesList() {
    bool used[256] = {};
    for (const char c : kIndexAlphabet) used[uint8_t(c) - 1] = used[uint8_t(c)] = true;
    for (int b = 0; b < 256; ++b) {
      if (used[b]) bytes.push_back(uint8_t(b));
    }
  }
};
const BoundaryBytesList& BoundaryBytes() {
  static const BoundaryBytesList list;
  return list;
}

// The columns of a row that a rebuild sets: 0 and 1 (the first byte alone), and c2 and c2 + 1
// for each c2 of the alphabet; as flags, and as all-ones masks.
struct PrefixColumns {
  bool set[128] = {};
  uint32_t mask[128] = {};
  PrefixColumns() {
    set[0] = set[1] = true;
    for (const char c : kIndexAlphabet) set[uint8_t(c)] = set[uint8_t(c) + 1] = true;
    for (size_t x = 0; x < 128; ++x) mask[x] = set[x] ? ~0u : 0u;
  }
};
const PrefixColumns& Columns() {
  static const PrefixColumns columns;
  return columns;
}

// Row c1 of the prefix table (128 values, of which only those of the index alphabet are set).
// The last row made for an empty range: most rows of a table are empty and share their value.
struct EmptyRow {
  bool made = false;
  uint32_t value = 0;
  uint32_t row[128] = {};
};

void ComputePrefixRow(const CodeTable& table, uint8_t c1, Range whole, Comparator comparator,
                      uint32_t* row, EmptyRow& empty) {
  row[0] = whole.first;
  row[1] = whole.end;
  if (whole.Empty()) {
    // No code starts with c1: every pair of the row is the empty range at its place (most rows
    // of a table; one pass over the columns' masks).
    if (!empty.made || empty.value != whole.first) {
      const PrefixColumns& columns = Columns();
      std::transform(std::begin(columns.mask), std::end(columns.mask), empty.row,
                     [first = whole.first](uint32_t mask) { return mask & first; });
      empty.made = true;
      empty.value = whole.first;
    }
    std::memcpy(row, empty.row, sizeof empty.row);
    return;
  }
  // The range of the pair c1 c2 runs from the insertion index of c1 (c2 - 1) 0xF0 to that of
  // c1 c2 0xF0. In a sorted table both lie inside the range of c1 (every key starting with c1
  // inserts there), and neighbouring pairs share a boundary: each boundary is searched once,
  // inside the range of c1 only. The values equal those of whole-table searches.
  int64_t boundary[128];
  std::fill(std::begin(boundary), std::end(boundary), -1);
  if (whole.Size() <= kWalkedRow) {
    // A short range is walked once along the boundary keys in byte order, which in a sorted
    // table finds what the searches find, at a fraction of the comparisons.
    uint32_t below = whole.first;
    const uint8_t* field = RecordField(table, below, comparator);
    for (const uint8_t c2 : BoundaryBytes().bytes) {
      const uint8_t key[5] = {3, c1, c2, 0xF0, 0};
      while (below < whole.end && field != nullptr && comparator(field, key) < 0) {
        field = RecordField(table, ++below, comparator);
      }
      boundary[c2] = below;
    }
  }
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

// Every value a rebuild sets is the insertion index of one key over the sorted table: column 0
// of row c1 that of (c1 - 1) 0xF0, column 1 that of c1 0xF0, column x from 2 on that of
// c1 (x - 1) 0xF0. (Rows without codes hold the same values, the range being empty.)
size_t PrefixSlotKey(uint8_t c1, size_t column, uint8_t* key) {
  if (column == 0) {
    key[0] = uint8_t(c1 - 1);
    key[1] = 0xF0;
    return 2;
  }
  key[0] = c1;
  if (column == 1) {
    key[1] = 0xF0;
    return 2;
  }
  key[1] = uint8_t(column - 1);
  key[2] = 0xF0;
  return 3;
}

}  // namespace

namespace {

// The records whose code starts with c1, as FindPrefixRange finds them.
Range RowRange(const CodeTable& table, uint8_t c1, Comparator comparator) {
  const uint8_t one[1] = {c1};
  return FindPrefixRange(table, one, 1, comparator);
}

// The rows' ranges of a small table, walked once along the keys b 0xF0 (b = c1 - 1 and c1 for
// each c1 of the alphabet) in byte order: the range of c1 runs from the count of codes below
// (c1 - 1) 0xF0 to that below c1 0xF0, as the searches find them in a sorted table.
void WalkRowRanges(const CodeTable& table, Comparator comparator, Range* ranges) {
  bool used[256] = {};
  for (const char c : kIndexAlphabet) used[uint8_t(c) - 1] = used[uint8_t(c)] = true;
  const uint32_t count = EntryCount(table);
  uint32_t below[256] = {};
  uint32_t at = 0;
  const uint8_t* field = RecordField(table, at, comparator);
  for (int b = 0; b < 256; ++b) {
    if (!used[b]) continue;
    const uint8_t key[4] = {2, uint8_t(b), 0xF0, 0};
    while (at < count && field != nullptr && comparator(field, key) < 0) {
      field = RecordField(table, ++at, comparator);
    }
    below[b] = at;
  }
  for (const char c : kIndexAlphabet) {
    const uint8_t c1 = uint8_t(c);
    ranges[c1] = {below[c1 - 1], std::max(below[c1 - 1], below[c1])};
  }
}

}  // namespace

namespace {

// Calls take(c1, row) with each of the 128 rows of the prefix table, in order (the rows of bytes
// outside the index alphabet are zero).
template <typename Take>
void ForEachPrefixRow(const CodeTable& table, Comparator comparator, Take&& take) {
  Range ranges[128];
  const bool walked = EntryCount(table) <= kWalkedRow;
  if (walked) WalkRowRanges(table, comparator, ranges);
  bool inAlphabet[128] = {};
  for (const char c : kIndexAlphabet) inAlphabet[uint8_t(c)] = true;
  EmptyRow empty;
  for (uint8_t c1 = 0; c1 < 128; ++c1) {
    uint32_t row[128] = {};
    if (inAlphabet[c1]) {
      const Range whole = walked ? ranges[c1] : RowRange(table, c1, comparator);
      ComputePrefixRow(table, c1, whole, comparator, row, empty);
    }
    take(c1, row);
  }
}

}  // namespace

std::vector<uint32_t> ComputePrefixTable(const CodeTable& table, Comparator comparator) {
  std::vector<uint32_t> values(kPrefixTableEntries, 0);
  ForEachPrefixRow(table, comparator, [&](uint8_t c1, const uint32_t* row) {
    std::memcpy(values.data() + size_t{c1} * 128, row, 128 * 4);
  });
  return values;
}

void RebuildPrefixTable(CodeTable& table, Comparator comparator) {
  TableChange change(table);
  if (!InView(table, kPrefixTableOffset, kPrefixTableBytes)) return;
  // Row by row, and only changed rows are written (the values are little-endian like the
  // file's).
  static_assert(std::endian::native == std::endian::little);
  constexpr size_t kRowBytes = 128 * 4;
  ForEachPrefixRow(table, comparator, [&](uint8_t c1, const uint32_t* row) {
    uint8_t* stored = table.view + kPrefixTableOffset + size_t{c1} * kRowBytes;
    if (std::memcmp(stored, row, kRowBytes) != 0) std::memcpy(stored, row, kRowBytes);
  });
}

bool PrefixRowMatches(const CodeTable& table, uint8_t c1) {
  if (!InView(table, kPrefixTableOffset, kPrefixTableBytes)) return false;
  uint32_t row[128] = {};
  EmptyRow empty;
  ComputePrefixRow(table, c1, RowRange(table, c1, CompareKeys), CompareKeys, row, empty);
  const PrefixColumns& columns = Columns();
  for (size_t x = 0; x < 128; ++x) {
    if (columns.set[x] && PrefixValue(table, size_t{c1} * 128 + x) != row[x]) return false;
  }
  return true;
}

void AdjustPrefixTableForInserts(CodeTable& table, std::span<const Key> codes) {
  TableChange change(table);
  if (!InView(table, kPrefixTableOffset, kPrefixTableBytes)) return;
  const PrefixColumns& columns = Columns();
  // A value counts the codes below its key: it goes up by one for each new code below it. The
  // keys of row c1 start with c1 - 1 or c1: a code whose first byte lies below c1 - 1 is below
  // all of them, one whose first byte lies above c1 above all; only the codes of the two first
  // bytes between compare key by key.
  for (const char first : kIndexAlphabet) {
    const uint8_t c1 = static_cast<uint8_t>(first);
    uint32_t below = 0;
    bool near = false;
    for (const Key code : codes) {
      if (code.empty() || code[0] + 1 < c1) {
        ++below;
      } else if (code[0] <= c1) {
        near = true;
      }
    }
    if (below == 0 && !near) continue;
    uint8_t* row = table.view + kPrefixTableOffset + size_t{c1} * 128 * 4;
    for (size_t x = 0; x < 128; ++x) {
      if (!columns.set[x]) continue;
      uint32_t add = below;
      if (near) {
        uint8_t key[3];
        const Key slotKey(key, PrefixSlotKey(c1, x, key));
        for (const Key code : codes) {
          if (!code.empty() && code[0] + 1 >= c1 && code[0] <= c1 &&
              CompareKeyBytes(code, slotKey) < 0) {
            ++add;
          }
        }
      }
      if (add != 0) StoreU32(row + 4 * x, LoadU32(row + 4 * x) + add);
    }
  }
  BumpChangeStamps(table, StampKind::Layout);
}

void AdjustPrefixTableForInsert(CodeTable& table, Key code) {
  AdjustPrefixTableForInserts(table, std::span<const Key>(&code, 1));
}

void SortTable(CodeTable& table, Comparator comparator) {
  TableChange change(table);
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
  BumpChangeStamps(table, StampKind::Layout);
  FlushView(table);
}

}  // namespace kal::store
