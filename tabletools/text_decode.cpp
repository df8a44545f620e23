/*
 * Chooses the encoding of a table file and converts it to UTF-16. Byte-order marks are tested
 * first and are stripped from the result. Unmarked text is tried as UTF-8 before GBK, which has no
 * validity check here and replaces what it cannot map.
 */
#include "tabletools/text_decode.h"

#include <string_view>

#include "platform/text.h"
#include "tabletools/gbk.h"

namespace kal::tabletools {

namespace {

std::u16string DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian) {
  // An odd last byte is dropped: 5 bytes give 2 units. Surrogates are copied without checking that
  // they pair up.
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t a = bytes[2 * i];
    const uint8_t b = bytes[2 * i + 1];
    // The bytes 2D 4E give 0x4E2D in little-endian order and 0x2D4E in big-endian order.
    out[i] = static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  return out;
}

bool HasNonAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<uint8_t>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

std::u16string DecodeTableText(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    const auto rest = bytes.subspan(3);
    return platform::Utf8ToUtf16(
        std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    return DecodeUtf16(bytes.subspan(2), false);
  }
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    return DecodeUtf16(bytes.subspan(2), true);
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Pure ASCII text goes on to the GBK decoder, which returns it unchanged, so the choice makes no
  // difference there.
  if (HasNonAscii(text) && platform::IsValidUtf8(text)) return platform::Utf8ToUtf16(text);
  return DecodeGbk(text);
}

std::optional<std::u16string> ReadTableText(const platform::Path& path) {
  auto bytes = platform::ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return DecodeTableText(*bytes);
}

}  // namespace kal::tabletools
