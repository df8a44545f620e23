/*
 * Converts a GUID between its braced text and 16 bytes in Windows memory order. Parsing runs
 * normalization first, so its digit loop sees only well-formed text. Formatting applies the
 * matching byte order, so its output parses back to the same bytes.
 */
#include "settings/guid_text.h"

namespace kal::settings {

namespace {

// Positions of the dashes inside "{8-4-4-4-12}".
constexpr size_t kGuidTextLength = 38;
// Counted with the brace at 0: 1 + 8 digits gives 9, then a dash and four digits give 14, 19 and
// 24.
bool IsDashPosition(size_t i) { return i == 9 || i == 14 || i == 19 || i == 24; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::u16string> NormalizeGuidText(std::u16string_view text) {
  // Size is tested first because front() and back() are undefined on an empty view.
  if (text.size() != kGuidTextLength || text.front() != u'{' || text.back() != u'}') {
    return std::nullopt;
  }
  std::u16string out(text);
  for (size_t i = 1; i + 1 < kGuidTextLength; ++i) {
    if (IsDashPosition(i)) {
      if (text[i] != u'-') return std::nullopt;
    } else if (HexValue(text[i]) < 0) {
      return std::nullopt;
    } else if (text[i] >= u'a') {
      out[i] = static_cast<char16_t>(text[i] - u'a' + u'A');
    }
  }
  return out;
}

std::optional<GuidBytes> ParseGuidText(std::u16string_view text) {
  const auto normal = NormalizeGuidText(text);
  if (!normal) return std::nullopt;
  // The 32 digits in text order.
  uint8_t digits[16];
  size_t n = 0;
  for (size_t i = 1; i + 1 < kGuidTextLength; i += 1) {
    if (IsDashPosition(i)) continue;
    const int high = HexValue((*normal)[i]);
    const int low = HexValue((*normal)[i + 1]);
    digits[n++] = static_cast<uint8_t>(high * 16 + low);
    // With the loop's own step this moves two digits on. Groups have even lengths, so a pair never
    // straddles a dash.
    ++i;
  }
  // Data1 (4 bytes), Data2, Data3 are stored little-endian; Data4 in order.
  GuidBytes guid{};
  // Text starting "3C7A1F52" gives digits 3C 7A 1F 52, stored as 52 1F 7A 3C.
  guid[0] = digits[3];
  guid[1] = digits[2];
  guid[2] = digits[1];
  guid[3] = digits[0];
  guid[4] = digits[5];
  guid[5] = digits[4];
  guid[6] = digits[7];
  guid[7] = digits[6];
  for (size_t i = 8; i < 16; ++i) guid[i] = digits[i];
  return guid;
}

std::u16string FormatGuidText(const GuidBytes& guid) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // Reversing a field twice restores it, so the parser's permutation serves here too.
  const uint8_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::u16string text = u"{";
  for (size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back(u'-');
    const uint8_t byte = guid[order[i]];
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  text.push_back(u'}');
  return text;
}

}  // namespace kal::settings
