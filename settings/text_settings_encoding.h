// Bytes of a settings text file to and from UTF-16.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kal::settings {

// Decodes bytes in the system's ANSI code page. Settings sit below the table tools, which own
// the code-page tables, so the caller that has one passes it in.
using AnsiDecoder = std::u16string (*)(std::string_view bytes);

// The byte-order mark decides: EF BB BF UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16
// big-endian. Without one the bytes are UTF-8 when valid, else ANSI through `ansi` (each byte
// as its own code point when no decoder is given). The mark is not part of the result; a lone
// trailing byte of UTF-16 text is dropped.
std::u16string DecodeSettingsText(std::span<const uint8_t> bytes, AnsiDecoder ansi = nullptr);

// UTF-8 preceded by EF BB BF, as every settings text is written.
std::vector<uint8_t> EncodeSettingsText(std::u16string_view text);

}  // namespace kal::settings
