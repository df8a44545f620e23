// GBK (code page 936) to UTF-16, the ANSI code page that text tables without a byte-order mark
// fall back to. Built in so that Linux reads such files exactly as a Chinese Windows does.
#pragma once

#include <string>
#include <string_view>

namespace kal::tabletools {

// Undefined bytes and pairs become U+FFFD; a lead byte whose trail is not a valid trail byte
// yields U+FFFD and leaves the trail byte to be read on its own.
std::u16string DecodeGbk(std::string_view bytes);

}  // namespace kal::tabletools
