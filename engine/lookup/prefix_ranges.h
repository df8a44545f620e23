// The range of main.kmg that a code of three or more bytes continues, remembered per first three
// bytes: past the prefix table's two-byte windows every key of a code would otherwise cost two
// binary searches of a dozen probes each, far apart in a large table. A range is found once by
// one binary search and a short gallop (exactly the records that start with the three bytes),
// and kept while the table has the same view, size, count,
// record area and layout stamp (a record added or moved anywhere clears them all).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "store/code_table.h"
#include "store/search.h"

namespace kal::engine {

struct PrefixRanges {
  const uint8_t* view = nullptr;
  size_t size = 0;
  uint32_t count = 0;
  uint32_t recordAreaStart = 0;
  uint32_t stamp = 0;
  // Open addressing by the three bytes (id 0: free), made on first use; cleared when three
  // quarters full.
  struct Slot {
    uint32_t id = 0;
    store::Range range;
  };
  std::vector<Slot> slots;
  size_t used = 0;
};

// The records of table whose code starts with the key's first three bytes (so every record that
// starts with the key, with only smaller codes before it). Nothing for keys
// shorter than three bytes or tables it does not serve.
std::optional<store::Range> ThreeBytePrefixRange(PrefixRanges& memo, const store::CodeTable& table,
                                                 store::Key key);

// The records of window whose code starts with prefix: their lower bound, then a gallop forward
// to their end. Such a range is short and its records lie together, so the gallop stays in a few
// cache lines where a second binary search over a wide window would miss at every step. window
// must hold every record that starts with prefix, with only smaller codes before them.
store::Range PrefixRangeWithin(const store::CodeTable& table, store::Key prefix,
                               store::Range window);

}  // namespace kal::engine
