// Ordering freshly built records the way the table index orders them (code bytes, then phrase
// bytes), fast enough for a million records: most comparisons are settled on fixed-size key
// prefixes held next to each other in memory; only ties and unusual records read the records.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kal::tabletools {

// starts are the offsets of entry records (flags, code field, phrase field) within records.
// Returns them in store::CompareEntries order; equal entries keep their given order.
std::vector<uint32_t> InTableOrder(std::span<const uint8_t> records,
                                   std::span<const uint32_t> starts);

}  // namespace kal::tabletools
