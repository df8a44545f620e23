/*
 * Turns UTF-16 text into UTF-8, with one function counting the bytes and another appending them to
 * a buffer. Both walk the text through NextCodePoint, so the counted length and the bytes written
 * agree even for broken surrogates. PrefixUnits works on units alone and returns a view into the
 * caller's text.
 */
#include "tabletools/utf8_append.h"

namespace kal::tabletools {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code point at text[i]; advances i past it.
uint32_t NextCodePoint(std::u16string_view text, size_t& i) {
  const char16_t c = text[i++];
  if (IsHigh(c) && i < text.size() && IsLow(text[i])) {
    // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((c - 0xD800u) << 10) + (text[i++] - 0xDC00u);
  }
  if (IsHigh(c) || IsLow(c)) return 0xFFFD;
  return c;
}

}  // namespace

size_t Utf8Length(std::u16string_view text) {
  size_t bytes = 0;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodePoint(text, i);
    // These limits must stay the same as the branches of AppendUtf8, or the length no longer
    // matches the output.
    bytes += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  }
  return bytes;
}

void AppendUtf8(std::vector<uint8_t>& out, std::u16string_view text) {
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodePoint(text, i);
    if (cp < 0x80) {
      out.push_back(static_cast<uint8_t>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<uint8_t>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<uint8_t>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<uint8_t>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
    }
  }
}

std::u16string_view PrefixUnits(std::u16string_view text, size_t maxUnits) {
  if (text.size() <= maxUnits) return text;
  size_t n = maxUnits;
  // text[n] is in range because text is longer than maxUnits here; a leading pair cut at maxUnits
  // 1 leaves an empty view.
  if (n > 0 && IsHigh(text[n - 1]) && IsLow(text[n])) --n;
  return text.substr(0, n);
}

}  // namespace kal::tabletools
