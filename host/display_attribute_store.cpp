/*
 * Converts display attribute records to and from a fixed little-endian byte form and keeps the
 * user's overrides in the registry. TraitsOf links a kind to its value name and default, which
 * both the read and the write go through. Nothing is cached, so a read goes to the registry and
 * sees the latest stored value.
 */
#include "host/display_attribute_store.h"

#include "platform/registry.h"

namespace kal::host {

namespace {

// Input and None: no colours, dotted underline. Converted: solid underline, the colour values
// white with colour type none (so unused by the framework).
constexpr DisplayAttributeRecord kInputDefault{.lineStyle = 2, .attribute = 0};
constexpr DisplayAttributeRecord kConvertedDefault{
    .backgroundValue = 0x00FFFFFF, .lineStyle = 1, .lineValue = 0x00FFFFFF, .attribute = 1};

const DisplayAttributeTraits kInput{u"TextService Display Attribute Input",
                                    u"DisplayAttributeInput", kInputDefault};
const DisplayAttributeTraits kConverted{u"TextService Display Attribute Converted",
                                        u"DisplayAttributeConverted", kConvertedDefault};
// Shares its look with Input but has its own registry value, so overriding one leaves the other
// alone.
const DisplayAttributeTraits kNone{u"TextService Display Attribute None", u"DisplayAttributeNone",
                                   kInputDefault};

// This order is the stored layout. It must match the member order that DecodeDisplayAttribute
// fills, or overrides would be read into the wrong fields.
std::array<uint32_t, 9> Fields(const DisplayAttributeRecord& r) {
  return {r.textType, r.textValue, r.backgroundType, r.backgroundValue, r.lineStyle,
          r.bold,     r.lineType,  r.lineValue,      r.attribute};
}

}  // namespace

const DisplayAttributeTraits& TraitsOf(DisplayAttributeKind kind) {
  switch (kind) {
    case DisplayAttributeKind::Input:
      return kInput;
    case DisplayAttributeKind::Converted:
      return kConverted;
    case DisplayAttributeKind::None:
      return kNone;
  }
  // Reached only by a value outside the three enumerators.
  return kInput;
}

std::array<uint8_t, kDisplayAttributeBytes> EncodeDisplayAttribute(
    const DisplayAttributeRecord& record) {
  std::array<uint8_t, kDisplayAttributeBytes> bytes{};
  size_t at = 0;
  for (uint32_t field : Fields(record)) {
    // Low byte first, whatever the machine's own byte order: 0x00FFFFFF is stored as FF FF FF 00.
    for (int shift = 0; shift < 32; shift += 8) bytes[at++] = static_cast<uint8_t>(field >> shift);
  }
  return bytes;
}

std::optional<DisplayAttributeRecord> DecodeDisplayAttribute(std::span<const uint8_t> data) {
  if (data.size() != kDisplayAttributeBytes) return std::nullopt;
  std::array<uint32_t, 9> f{};
  for (size_t i = 0; i < f.size(); ++i) {
    // Goes from the high byte down, shifting each one in. Field 4, the line style, comes from
    // bytes 16 to 19, and 02 00 00 00 there gives 2.
    for (int b = 3; b >= 0; --b) f[i] = (f[i] << 8) | data[i * 4 + static_cast<size_t>(b)];
  }
  return DisplayAttributeRecord{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
}

DisplayAttributeRecord ReadDisplayAttribute(DisplayAttributeKind kind) {
  const DisplayAttributeTraits& traits = TraitsOf(kind);
  const auto data =
      platform::RegReadBinary(platform::RegistryRoot::CurrentUser, kDisplayAttributeKey,
                              traits.registryValue, kDisplayAttributeBytes);
  if (data) {
    // An override replaces the default as a whole; the two are not merged field by field.
    if (auto stored = DecodeDisplayAttribute(*data)) return *stored;
  }
  return traits.defaults;
}

bool WriteDisplayAttribute(DisplayAttributeKind kind, const DisplayAttributeRecord& record) {
  const auto bytes = EncodeDisplayAttribute(record);
  return platform::RegWriteBinary(platform::RegistryRoot::CurrentUser, kDisplayAttributeKey,
                                  TraitsOf(kind).registryValue, bytes);
}

}  // namespace kal::host
