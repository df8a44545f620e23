#include <algorithm>
#include <cstdint>

#include "platform/text.h"
#include "store/changes.h"

namespace kal::store {

namespace {

enum class MarkerEffect { Order, Class, User, Secondary, Auxiliary, Pin, Delete };

struct Marker {
  std::u16string_view text;
  MarkerEffect effect;
};

// Looked for in this order; each one found cuts the text at its position, so a marker is seen
// only when it stands in front of every marker listed before it.
constexpr Marker kMarkers[] = {
    {u"#序", MarkerEffect::Order},     {u"#类", MarkerEffect::Class},
    {u"#用", MarkerEffect::User},      {u"#次", MarkerEffect::Secondary},
    {u"#辅", MarkerEffect::Auxiliary}, {u"#固", MarkerEffect::Pin},
    {u"#删", MarkerEffect::Delete},
};

constexpr uint32_t kClassMin = 1;
constexpr uint32_t kClassMax = 16;

// A decimal number as the C library reads one: optional sign, then digits; 0 without digits.
// Saturates far beyond any value that matters.
int64_t ReadNumber(std::u16string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t{1} << 40);
  }
  return negative ? -value : value;
}

}  // namespace

ParsedCode ParseMarkers(std::u16string_view codeText) {
  ParsedCode parsed{codeText, 0};
  for (const Marker& marker : kMarkers) {
    const size_t at = parsed.code.find(marker.text);
    if (at == std::u16string_view::npos) continue;
    const std::u16string_view after = parsed.code.substr(at + marker.text.size());
    uint32_t& flags = parsed.flags;
    switch (marker.effect) {
      case MarkerEffect::Order:
        // Low 16 bits of the number (two's complement for a negative one).
        flags = WithOrderValue(flags, static_cast<uint32_t>(ReadNumber(after)));
        break;
      case MarkerEffect::Class: {
        const int64_t n = std::clamp<int64_t>(ReadNumber(after), kClassMin, kClassMax);
        flags = WithCategory(flags, kCategoryClassFirst - 1 + static_cast<uint32_t>(n));
        break;
      }
      case MarkerEffect::User:
        flags = WithCategory(flags, kCategoryUser);
        break;
      case MarkerEffect::Secondary:
        flags = WithCategory(flags, kCategorySecondary);
        break;
      case MarkerEffect::Auxiliary:
        flags = WithCategory(flags, kCategoryAuxiliary);
        break;
      case MarkerEffect::Pin:
        flags |= kPinnedFlag;
        break;
      case MarkerEffect::Delete:
        flags |= kDeletedFlag;
        break;
    }
    parsed.code = parsed.code.substr(0, at);
  }
  return parsed;
}

std::optional<RecordBytes> MakeEntryFromParts(uint32_t flags, Key code,
                                              std::span<const uint8_t> phrase) {
  if (code.empty() || code.size() > kMaxPackedBytes || phrase.empty() ||
      phrase.size() > kMaxPackedBytes) {
    return std::nullopt;
  }
  RecordBytes record(kFlagsSize + 1 + code.size() + 1 + phrase.size());
  StoreU32(record.data(), flags);
  record[kFlagsSize] = uint8_t(code.size());
  std::copy(code.begin(), code.end(), record.begin() + kFlagsSize + 1);
  record[kFlagsSize + 1 + code.size()] = uint8_t(phrase.size());
  std::copy(phrase.begin(), phrase.end(), record.begin() + kFlagsSize + 2 + code.size());
  return record;
}

std::optional<RecordBytes> MakeEntry(std::u16string_view codeText, std::u16string_view phraseText,
                                     Packer packer) {
  if (packer == nullptr) packer = PackCode;
  const ParsedCode parsed = ParseMarkers(codeText);
  const size_t needed = packer(parsed.code, nullptr, 0);
  if (needed == 0 || needed > kMaxPackedBytes) return std::nullopt;
  uint8_t packed[kMaxPackedBytes + 1];
  const size_t written = packer(parsed.code, packed, sizeof packed);
  // A packer of our callers' must still keep to the contract before its bytes are used.
  if (written == 0 || written > kMaxPackedBytes || packed[0] != written) return std::nullopt;
  const std::string phrase = platform::Utf16ToUtf8(phraseText);
  return MakeEntryFromParts(
      parsed.flags, Key(packed + 1, written),
      std::span(reinterpret_cast<const uint8_t*>(phrase.data()), phrase.size()));
}

}  // namespace kal::store
