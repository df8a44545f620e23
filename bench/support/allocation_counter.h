// Counts heap allocations of the whole program, so a benchmark can show that a path makes none.
#pragma once

#include <cstdint>

namespace kal::bench {

// Number of calls of the global operator new so far.
uint64_t AllocationCount();

}  // namespace kal::bench
