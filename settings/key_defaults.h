// The shipped key-function table: fills the key slots and the combination bindings of a
// KmeGroup (the whole group, section header included, `size` bytes) with the shipped scheme.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kal::settings {

void FillDefaultKeyTable(uint8_t* kmeGroup, size_t size);

}  // namespace kal::settings
