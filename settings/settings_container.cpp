#include "settings/settings_container.h"

#include "settings/field_access.h"

namespace kal::settings {

namespace L = layout;

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool NameMatches(const uint8_t* section, std::string_view name) {
  const char* field = reinterpret_cast<const char*>(section + L::kSectionName);
  size_t length = 0;
  while (length < L::kSectionNameSize && field[length] != '\0') ++length;
  if (length != name.size()) return false;
  for (size_t i = 0; i < length; ++i) {
    if (LowerAscii(field[i]) != LowerAscii(name[i])) return false;
  }
  return true;
}

// Offset of the wanted section inside the container, or nothing.
std::optional<size_t> FindSectionOffset(std::span<const uint8_t> container, std::string_view name,
                                        size_t groupSize) {
  const size_t fileSize = container.size();
  if (fileSize < L::kContainerHeaderSize) return std::nullopt;
  const uint8_t* base = container.data();
  const uint32_t count = LoadU32(base, L::kSectionCount);
  if (count > L::kMaxSections) return std::nullopt;
  if (groupSize < L::kSectionHeaderSize) groupSize = L::kSectionHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t offset = LoadU32(base, L::kSectionOffsets + 4 * i);
    if (offset < L::kContainerHeaderSize || offset + L::kSectionHeaderSize > fileSize) continue;
    const uint8_t* section = base + offset;
    if (!NameMatches(section, name)) continue;
    // The first section of that name decides: when it cannot hold the group the group is missing.
    const uint64_t sectionSize = LoadU32(section, L::kSectionSize);
    if (sectionSize < groupSize || offset + sectionSize > fileSize) return std::nullopt;
    return static_cast<size_t>(offset);
  }
  return std::nullopt;
}

}  // namespace

const uint8_t* FindGroup(std::span<const uint8_t> container, std::string_view name,
                         size_t groupSize) {
  const auto offset = FindSectionOffset(container, name, groupSize);
  return offset ? container.data() + *offset : nullptr;
}

uint8_t* FindGroup(std::span<uint8_t> container, std::string_view name, size_t groupSize) {
  const auto offset = FindSectionOffset(container, name, groupSize);
  return offset ? container.data() + *offset : nullptr;
}

std::optional<Settings> BindSettings(std::span<uint8_t> container) {
  uint8_t* soft = FindGroup(container, L::kSoftSectionName, L::soft::kSize);
  uint8_t* ime = FindGroup(container, L::kImeSectionName, L::ime::kSize);
  uint8_t* kme = FindGroup(container, L::kKmeSectionName, L::kme::kSize);
  uint8_t* skin = FindGroup(container, L::kSkinSectionName, L::skin::kSize);
  if (!soft || !ime || !kme || !skin) return std::nullopt;
  return Settings(soft, ime, kme, skin);
}

std::optional<Settings> BindSettings(store::CodeTable& config) {
  if (config.IsEmpty()) return std::nullopt;
  return BindSettings(std::span<uint8_t>(config.view, config.size));
}

std::optional<Settings> BindSettings(store::Store& store) {
  if (!store.config) return std::nullopt;
  return BindSettings(*store.config);
}

}  // namespace kal::settings
