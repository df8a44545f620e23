// Which records of main.kmg carry the common or pinned mark, per first code byte: past 500
// candidates a search takes only those, and this spares it the walk over the rest of a range of
// tens of thousands of records. Built per window on first use by one walk, and rebuilt whenever
// the table is not the one it was built on (another view, size, count or record area) or its
// change stamp moved (a record added or moved, a mark set or cleared by any process). It only
// says which records to look at: their flags are read live, so an order value, a deletion or a
// lost mark is seen at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "store/code_table.h"

namespace kal::engine {

struct FavouredIndex {
  struct Window {
    bool built = false;
    std::vector<uint32_t> records;  // offset-table indices, ascending
  };
  // What the windows were built on.
  const uint8_t* view = nullptr;
  size_t size = 0;
  uint32_t count = 0;
  uint32_t recordAreaStart = 0;
  uint32_t stamp = 0;
  Window windows[128];
  std::vector<uint32_t> scratch;  // a window is gathered here, then copied at its exact size
};

// The indices in [from, end) of the records that were common or pinned when the window of the
// first code byte was last built (so: a superset of those that are now, each to be re-tested).
// Nothing when the index cannot serve that range (no prefix table, a range outside the window):
// the caller then walks the range itself.
std::optional<std::span<const uint32_t>> FavouredRecordsIn(FavouredIndex& index,
                                                           const store::CodeTable& table,
                                                           uint8_t firstByte, uint32_t from,
                                                           uint32_t end);

}  // namespace kal::engine
