/*
 * Finds the run of records whose code starts with a given prefix, and remembers the runs for
 * three-byte prefixes in a hash table the caller owns. A lookup first checks that the memo still
 * describes the table, clearing it if not, then probes for the three bytes. Only a miss searches
 * the table, and its result is stored in the free slot where the probe stopped.
 */
#include "engine/lookup/prefix_ranges.h"

#include <algorithm>

#include "engine/lookup/candidate_search.h"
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

// An index without a readable entry counts as not matching, so it ends a run.
bool StartsWith(const store::CodeTable& table, uint32_t index, store::Key prefix) {
  const auto entry = store::EntryAt(table, index);
  return entry && entry->code.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), entry->code.begin());
}

}  // namespace

store::Range PrefixRangeWithin(const store::CodeTable& table, store::Key prefix,
                               store::Range window) {
  const uint32_t first = CodeLowerBound(table, prefix, window);
  uint32_t inside = first;        // [first, inside) start with prefix
  uint32_t outside = window.end;  // from here on none does (the window ends there at the latest)
  // With a run of 100 to 104 in a wide window, the probes are 100, 102 and 106. The last fails,
  // leaving [103, 106) for the halving below, which returns {100, 105}. Capping the probe at
  // outside - 1 keeps it inside the window.
  for (uint64_t step = 1; inside < outside; step *= 2) {
    const uint32_t probe =
        static_cast<uint32_t>(std::min<uint64_t>(inside + step - 1, outside - 1));
    if (!StartsWith(table, probe, prefix)) {
      outside = probe;
      break;
    }
    inside = probe + 1;
  }
  while (inside < outside) {
    const uint32_t mid = inside + (outside - inside) / 2;
    if (StartsWith(table, mid, prefix)) {
      inside = mid + 1;
    } else {
      outside = mid;
    }
  }
  return {first, inside};
}

namespace {

store::Range PrefixRangeOf(const store::CodeTable& table, store::Key three) {
  return PrefixRangeWithin(table, three, store::PrefixWindow(table, three));
}

}  // namespace

std::optional<store::Range> ThreeBytePrefixRange(PrefixRanges& memo, const store::CodeTable& table,
                                                 store::Key key) {
  // Private copies carry no stamps: their changes could not be told.
  if (key.size() < 3 || table.IsEmpty() || !table.IsMapped()) return std::nullopt;
  if (memo.slots.empty()) memo.slots.resize(kSlots);
  // Clearing at 12288 used slots also keeps some slots free, and the probe loop below needs a free
  // one to end on a miss.
  if (!SameTable(memo, table) || memo.used >= kSlots / 4 * 3) {
    memo.view = table.view;
    memo.size = table.size;
    memo.count = store::HeaderCount(table);
    memo.recordAreaStart = store::HeaderRecordAreaStart(table);
    memo.stamp = store::LayoutStamp(table);
    std::fill(memo.slots.begin(), memo.slots.end(), PrefixRanges::Slot{});
    memo.used = 0;
  }
  // Bytes 0x61 0x62 0x63 give id 0x636261.
  const uint32_t id = key[0] | (uint32_t{key[1]} << 8) | (uint32_t{key[2]} << 16);
  if (id == 0) return std::nullopt;  // code bytes are never zero; id 0 marks a free slot
  size_t at = (id * 2654435761u) & (kSlots - 1);
  // Slots are never freed one by one, so the first free slot proves the id is absent.
  while (memo.slots[at].id != 0) {
    if (memo.slots[at].id == id) return memo.slots[at].range;
    at = (at + 1) & (kSlots - 1);
  }
  const store::Range range = PrefixRangeOf(table, key.first(3));
  // An empty range is stored too, so a prefix without records is searched for only once.
  memo.slots[at] = {id, range};
  ++memo.used;
  return range;
}

}  // namespace kal::engine
