// UTF-16 text between our std::u16string and the W functions of Win32 (same code units).
#pragma once

#include <string>
#include <string_view>

namespace kal::platform::win32 {

inline std::wstring Wide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

inline std::u16string Narrow16(std::wstring_view text) {
  return std::u16string(text.begin(), text.end());
}

}  // namespace kal::platform::win32
