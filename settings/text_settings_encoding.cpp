/*
 * Turns the raw bytes of a settings text into UTF-16 and back, keeping no state between calls.
 * Decoding tests for marks first and judges the content only when none is found. Encoding writes a
 * single form, which the first test of decoding recognises.
 */
#include "settings/text_settings_encoding.h"

#include <algorithm>

#include "platform/text.h"

namespace kal::settings {

namespace {

std::u16string DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // The bound on i + 1 keeps the second read inside the span: 5 bytes give two units, and 0 or 1
  // byte gives none.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const uint8_t first = bytes[i];
    const uint8_t second = bytes[i + 1];
    text.push_back(
        static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
  }
  return text;
}

std::string_view AsChars(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::u16string DecodeSettingsText(std::span<const uint8_t> bytes, AnsiDecoder ansi) {
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    return platform::Utf8ToUtf16(AsChars(bytes.subspan(3)));
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    return DecodeUtf16(bytes.subspan(2), false);
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    return DecodeUtf16(bytes.subspan(2), true);
  }
  const std::string_view chars = AsChars(bytes);
  if (platform::IsValidUtf8(chars)) return platform::Utf8ToUtf16(chars);
  if (ansi != nullptr) return ansi(chars);
  // Widening cannot fail: an invalid lone E9 becomes U+00E9.
  return std::u16string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> EncodeSettingsText(std::u16string_view text) {
  const std::string utf8 = platform::Utf16ToUtf8(text);
  // Empty text still encodes to the 3 bytes of the mark.
  std::vector<uint8_t> bytes(3 + utf8.size());
  bytes[0] = 0xEF;
  bytes[1] = 0xBB;
  bytes[2] = 0xBF;
  std::copy(utf8.begin(), utf8.end(), bytes.begin() + 3);
  return bytes;
}

}  // namespace kal::settings
