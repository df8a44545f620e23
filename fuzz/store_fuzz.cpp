// Any bytes as a code table: every search and change must stay inside the table's bytes, with
// the key comparator and with the entry comparator (which reads phrase fields too).
//
// The first input byte picks how the rest becomes a file: taken as it is (mostly refused by the
// frame check), or spread into a table frame (header from the input, a few prefix values, then
// offset table and records from the input) so that the searches and changes get to run. The
// tables read and write buffers made once (fuzz/exact_bytes.h), with nothing addressable behind
// them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/exact_bytes.h"
#include "store/changes.h"
#include "store/code_table.h"
#include "store/search.h"
#include "store/table_layout.h"

namespace {

using namespace kal::store;

volatile size_t g_sink = 0;

// Tables of up to 64 KB of input on the frame, and the private copy's padding.
constexpr size_t kCapacity = kOffsetTableOffset + 65536 + 16;

void Frame(uint8_t mode, const uint8_t* data, size_t size, kal::fuzz::ExactBytes& out) {
  size = std::min(size, kCapacity - kOffsetTableOffset - 16);
  uint8_t* image = out.Reserve(kOffsetTableOffset).data();
  std::memset(image, 0, kOffsetTableOffset);
  const size_t header = std::min(size, kHeaderSize);
  std::memcpy(image, data, header);
  data += header;
  size -= header;
  // A handful of prefix values: slot (2 bytes), value (2 bytes).
  const size_t pairs = std::min<size_t>(size / 4, mode >> 4);
  for (size_t i = 0; i < pairs; ++i, data += 4, size -= 4) {
    const size_t slot = LoadU16(data) % kPrefixTableEntries;
    StoreU32(image + kPrefixTableOffset + slot * 4, LoadU16(data + 2));
  }
  const size_t restAt = kOffsetTableOffset;
  image = out.Reserve(restAt + size).data();
  if (size > 0) std::memcpy(image + restAt, data, size);
  static constexpr uint32_t kKinds[] = {kKindCodeTable, kKindTemp, kKindStringMap, kKindWordList};
  if (mode & 2) StoreU32(image + kKindOffset, kKinds[(mode >> 2) & 3]);
  if (mode & 4) {
    // A count that fits, and offsets turned into positions inside the rest of the input.
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(size / 8, 64));
    StoreU32(image + kCountOffset, count);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t* slot = image + restAt + 4 * i;
      StoreU32(slot, static_cast<uint32_t>(restAt + LoadU32(slot) % (size + 1)));
    }
  }
  if (mode & 8) StoreU32(image, static_cast<uint32_t>(out.size() - (size / 2)));
}

void Exercise(CodeTable& table, const std::string& key, Comparator comparator) {
  const Key k(reinterpret_cast<const uint8_t*>(key.data()), key.size());
  size_t sum = 0;
  for (const Range range :
       {FindExact(table, k), FindPrefix(table, k), FindPrefixRange(table, k, key.size() / 2),
        FindPrefixRange(table, k, key.size(), comparator), FindWordRange(table, k)}) {
    if (range.end > EntryCount(table)) __builtin_trap();
    for (uint32_t i = range.first; i < range.end && i < range.first + 16; ++i) {
      if (auto e = EntryAt(table, i)) sum += e->Flags() + e->phrase.size();
    }
  }
  for (const MapRecord& record : MapLookupUtf8(table, key)) sum += record.value.size();
  const uint32_t count = std::min<uint32_t>(EntryCount(table), 256);
  for (uint32_t i = 0; i < count; ++i) {
    if (auto w = WordAt(table, i)) sum += w->code.size();
    if (auto m = MapRecordAt(table, i)) sum += m->key.size();
    if (auto g = GuideAt(table, i)) {
      sum += GuideWeight(table, *g);
      for (uint32_t f = 0; f < g->followCount && f < 16; ++f) {
        if (auto e = GuideFollowAt(table, *g, f)) sum += e->code.size();
      }
      SetGuideWeight(table, *g, 10);
    }
  }
  if (auto first = EntryAt(table, 0)) {
    SetEntryDeleted(table, *first, true);
    SetEntryOrder(table, *first, 7);
  }
  const auto record = MakeEntryFromParts(0x01000000,
                                         key.empty() ? Key(reinterpret_cast<const uint8_t*>("a"), 1)
                                                     : k.first(std::min<size_t>(k.size(), 250)),
                                         Key(reinterpret_cast<const uint8_t*>("\xE4\xB8\xAD"), 3));
  if (record) {
    (void)LocateEntry(table, record->data() + 4);
    (void)SearchWindow(table, record->data() + 4, -5, EntryCount(table) + 5, comparator);
    (void)AddRecord(table, *record);
    (void)AddTempEntry(table, *record, comparator);
  }
  (void)RemoveEntryAt(table, 0);
  PlaceLastEntry(table, -1, comparator);
  SortTable(table, comparator);
  RebuildPrefixTable(table, comparator);
  if (comparator != CompareKeys) ResetTempTable(table);
  g_sink = sum;  // keeps the reads
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  // Mostly short keys; a second-byte value from 0xF0 on asks for a key near the longest a search
  // can form (254 bytes), made of one repeated byte.
  std::string key;
  size_t keyLength = 0;
  if (data[1] >= 0xF0 && size > 2) {
    key.assign(245 + (data[1] - 0xF0), static_cast<char>(data[2]));
    keyLength = 1;
  } else {
    keyLength = std::min<size_t>(data[1] % 6, size - 2);
    key.assign(reinterpret_cast<const char*>(data + 2), keyLength);
  }
  const Comparator comparator = (data[1] & 0x40) ? CompareEntries : CompareKeys;
  data += 2 + keyLength;
  size -= 2 + keyLength;
  // Buffers made once (again only for a larger input, or after a change emptied their table):
  // a fresh heap copy of a table per input cost more than the work on it. They are as large as
  // the inputs need, not as the largest: a block above 128 KB is mapped afresh every time.
  static std::unique_ptr<kal::fuzz::ExactBytes> exactBuffer, openedBuffer;
  const size_t needed = kOffsetTableOffset + std::min(size, kCapacity - kOffsetTableOffset - 16);
  kal::fuzz::ExactBytes& exact = kal::fuzz::AtLeast(exactBuffer, needed + 4096);
  kal::fuzz::ExactBytes& opened = kal::fuzz::AtLeast(openedBuffer, needed + 4096);
  if (mode & 1) {
    exact.Assign(std::span(data, std::min(size, kCapacity - 16)));
  } else {
    Frame(mode, data, size, exact);
  }
  // As opened (with the frame check and the private copy's padding) and as raw bytes, whatever
  // they hold (the exact one unchecked). The tables hold the buffers as their private copies:
  // a change that empties a table frees its copy, as for any private copy.
  opened.Assign(std::span<const uint8_t>(exact.data(), exact.size()), 2);
  if (auto table = opened.Lend(TableFrame::CodeTable)) {
    Exercise(*table, key, comparator);
    opened.Reclaim(table.get());
  }
  if (auto table = exact.Lend(TableFrame::CodeTable, false)) {
    Exercise(*table, key, comparator);
    exact.Reclaim(table.get());
  } else {
    CodeTable empty;
    Exercise(empty, key, comparator);
  }
  return 0;
}
