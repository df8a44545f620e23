#include "engine/lookup/prefix_ranges.h"

#include <algorithm>

#include "store/changes.h"
#include "store/table_layout.h"

namespace kal::engine {

namespace {

constexpr size_t kSlots = 16384;  // a power of two; 12 bytes each

bool SameTable(const PrefixRanges& memo, const store::CodeTable& table) {
  return memo.view == table.view && memo.size == table.size &&
         memo.count == store::HeaderCount(table) &&
         memo.recordAreaStart == store::HeaderRecordAreaStart(table) &&
         memo.stamp == store::LayoutStamp(table);
}

}  // namespace

std::optional<store::Range> ThreeBytePrefixRange(PrefixRanges& memo, const store::CodeTable& table,
                                                 store::Key key) {
  // Private copies carry no stamps: their changes could not be told.
  if (key.size() < 3 || table.IsEmpty() || !table.IsMapped()) return std::nullopt;
  if (memo.slots.empty()) memo.slots.resize(kSlots);
  if (!SameTable(memo, table) || memo.used >= kSlots / 4 * 3) {
    memo.view = table.view;
    memo.size = table.size;
    memo.count = store::HeaderCount(table);
    memo.recordAreaStart = store::HeaderRecordAreaStart(table);
    memo.stamp = store::LayoutStamp(table);
    std::fill(memo.slots.begin(), memo.slots.end(), PrefixRanges::Slot{});
    memo.used = 0;
  }
  const uint32_t id = key[0] | (uint32_t{key[1]} << 8) | (uint32_t{key[2]} << 16);
  if (id == 0) return std::nullopt;  // code bytes are never zero; id 0 marks a free slot
  size_t at = (id * 2654435761u) & (kSlots - 1);
  while (memo.slots[at].id != 0) {
    if (memo.slots[at].id == id) return memo.slots[at].range;
    at = (at + 1) & (kSlots - 1);
  }
  const store::Range range = store::FindPrefix(table, key.first(3));
  memo.slots[at] = {id, range};
  ++memo.used;
  return range;
}

}  // namespace kal::engine
