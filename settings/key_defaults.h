// The key scheme shipped in config.ksc.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kal::settings {

// Clears the key-function table of the kme group (a view from the start of its section, `size`
// bytes) and fills in the shipped scheme with its 42 combinations. Does nothing when the view
// is too short for the table.
void FillDefaultKeyTable(uint8_t* kmeGroup, size_t size);

}  // namespace kal::settings
