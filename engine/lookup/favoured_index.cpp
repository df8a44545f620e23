/*
 * Answers which records of a range carry the common or pinned flag, from lists kept per first byte
 * in the caller's FavouredIndex. Each request first compares the index with the table's present
 * header and stamp, and a difference empties every list. The list needed is gathered by one walk
 * of its window, then two binary searches cut the range out.
 */
#include "engine/lookup/favoured_index.h"

#include <algorithm>

#include "store/changes.h"
#include "store/table_layout.h"

namespace kal::engine {

namespace {

bool SameTable(const FavouredIndex& index, const store::CodeTable& table) {
  return index.view == table.view && index.size == table.size &&
         index.count == store::HeaderCount(table) &&
         index.recordAreaStart == store::HeaderRecordAreaStart(table) &&
         index.stamp == store::LayoutStamp(table);
}

// The identity is recorded before any window is walked, so a stamp that moves during a walk
// differs at the next call.
void Reset(FavouredIndex& index, const store::CodeTable& table) {
  index.view = table.view;
  index.size = table.size;
  index.count = store::HeaderCount(table);
  index.recordAreaStart = static_cast<uint32_t>(store::HeaderRecordAreaStart(table));
  index.stamp = store::LayoutStamp(table);
  for (auto& w : index.windows) {
    w.built = false;
    w.records.clear();  // keeps the capacity: a rebuild allocates only to grow
  }
}

void Build(FavouredIndex& index, FavouredIndex::Window& window, const store::CodeTable& table,
           uint32_t first, uint32_t end) {
  const uint8_t* offsets = table.view + store::kOffsetTableOffset;
  std::vector<uint32_t>& found = index.scratch;
  found.clear();
  for (uint32_t i = first; i < end; ++i) {
    const uint32_t offset = store::LoadU32(offsets + 4 * static_cast<size_t>(i));
    if (offset > table.size - 4) continue;  // outside the view: never taken
    if (store::LoadU32(table.view + offset) & (store::kCommonFlag | store::kPinnedFlag)) {
      found.push_back(i);
    }
  }
  window.records.assign(found.begin(), found.end());
  window.built = true;
}

}  // namespace

std::optional<std::span<const uint32_t>> FavouredRecordsIn(FavouredIndex& index,
                                                           const store::CodeTable& table,
                                                           uint8_t firstByte, uint32_t from,
                                                           uint32_t end) {
  // Private copies carry no stamps: changes to them could not be told.
  if (table.IsEmpty() || !table.IsMapped() || firstByte >= 0x80 ||
      store::HeaderKind(table) != store::kKindCodeTable ||
      !store::InView(table, store::kPrefixTableOffset, store::kPrefixTableBytes) ||
      !store::InView(table, store::kOffsetTableOffset, 4 * uint64_t{store::EntryCount(table)})) {
    return std::nullopt;
  }
  if (!SameTable(index, table)) Reset(index, table);
  const uint8_t* prefix = table.view + store::kPrefixTableOffset;
  const uint32_t windowFirst = store::LoadU32(prefix + 4 * (size_t{firstByte} * 128));
  const uint32_t windowEnd = std::min(store::LoadU32(prefix + 4 * (size_t{firstByte} * 128 + 1)),
                                      store::EntryCount(table));
  // An empty range passes and gives an empty span. A window that ends below its start fails here
  // for every from and end.
  if (from < windowFirst || end > windowEnd || from > end) return std::nullopt;
  FavouredIndex::Window& window = index.windows[firstByte];
  // Built over the whole window, not just [from, end), so later ranges under the same byte need no
  // walk.
  if (!window.built) Build(index, window, table, windowFirst, windowEnd);
  // Both are lower bounds because end is exclusive: records {4, 9, 15} with from 5 and end 15 give
  // {9}.
  const auto lo = std::lower_bound(window.records.begin(), window.records.end(), from);
  const auto hi = std::lower_bound(lo, window.records.end(), end);
  // Points into the window's own vector, so it holds only until a later call resets the index.
  return std::span<const uint32_t>(window.records.data() + (lo - window.records.begin()),
                                   static_cast<size_t>(hi - lo));
}

}  // namespace kal::engine
