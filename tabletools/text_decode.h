// Decoding of the text files that users feed to the table tools: code tables and word lists.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/files.h"

namespace kal::tabletools {

// The byte-order mark decides (UTF-8, UTF-16 LE, UTF-16 BE); without one the bytes are UTF-8
// when they are valid UTF-8 and hold at least one non-ASCII byte, else GBK.
std::u16string DecodeTableText(std::span<const uint8_t> bytes);

// Reads and decodes a whole file; nothing when it cannot be read.
std::optional<std::u16string> ReadTableText(const platform::Path& path);

}  // namespace kal::tabletools
