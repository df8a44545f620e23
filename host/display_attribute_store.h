// The three display attributes of the text service without COM: their descriptions, registry
// value names and defaults, and the per-user overrides under HKCU "Software\Kalido Text Service",
// each a 36-byte value laid out as the platform's TF_DISPLAYATTRIBUTE (nine little-endian 32-bit
// fields). Any value of another length, or none, gives the default.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kal::host {

// Field for field the platform's TF_DISPLAYATTRIBUTE: colour types 0 none, 1 system colour,
// 2 COLORREF; line styles 0 none, 1 solid, 2 dot, 3 dash, 4 squiggle; attribute 0 input,
// 1 target converted.
struct DisplayAttributeRecord {
  uint32_t textType = 0;
  uint32_t textValue = 0;
  uint32_t backgroundType = 0;
  uint32_t backgroundValue = 0;
  uint32_t lineStyle = 0;
  uint32_t bold = 0;
  uint32_t lineType = 0;
  uint32_t lineValue = 0;
  uint32_t attribute = 0;
  friend bool operator==(const DisplayAttributeRecord&, const DisplayAttributeRecord&) = default;
};

inline constexpr size_t kDisplayAttributeBytes = 36;
static_assert(sizeof(DisplayAttributeRecord) == kDisplayAttributeBytes);

enum class DisplayAttributeKind { Input, Converted, None };
inline constexpr std::array<DisplayAttributeKind, 3> kDisplayAttributeKinds = {
    DisplayAttributeKind::Input, DisplayAttributeKind::Converted, DisplayAttributeKind::None};

inline constexpr std::u16string_view kDisplayAttributeKey = u"Software\\Kalido Text Service";

struct DisplayAttributeTraits {
  std::u16string_view description;
  std::u16string_view registryValue;
  DisplayAttributeRecord defaults;
};
const DisplayAttributeTraits& TraitsOf(DisplayAttributeKind kind);

std::array<uint8_t, kDisplayAttributeBytes> EncodeDisplayAttribute(
    const DisplayAttributeRecord& record);
// Nothing unless the data is exactly 36 bytes.
std::optional<DisplayAttributeRecord> DecodeDisplayAttribute(std::span<const uint8_t> data);

// The user's override, else the default.
DisplayAttributeRecord ReadDisplayAttribute(DisplayAttributeKind kind);
// Stores the override; false when the key cannot be opened or the value not written.
bool WriteDisplayAttribute(DisplayAttributeKind kind, const DisplayAttributeRecord& record);

}  // namespace kal::host
