// Full-width forms of ASCII text, as full-width mode outputs punctuation, English commits and
// spaces.
#pragma once

#include <string_view>

namespace kal::engine {

// The full-width form of one unit: the space becomes U+3000, the printable ASCII characters
// 0x21..0x7E their forms at U+FF01..U+FF5E. Every other unit (control characters, DEL, text
// that is already wide) is returned unchanged.
constexpr char16_t FullWidthOf(char16_t unit) {
  if (unit == u' ') return u'\u3000';
  if (unit >= 0x21 && unit <= 0x7E) return static_cast<char16_t>(unit + 0xFEE0);
  return unit;
}

// In place over text[0..length).
void ToFullWidth(char16_t* text, int length);

}  // namespace kal::engine
