// UTF-8 / UTF-16 conversion used everywhere text crosses from code tables to programs.
#pragma once

#include <string>
#include <string_view>

namespace kal::platform {

// Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
bool IsValidUtf8(std::string_view bytes);

}  // namespace kal::platform
