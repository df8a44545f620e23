/*
 * Finds named sections inside a container of raw bytes and hands out pointers to them only after
 * their bounds are checked. Lookups go from FindGroup to FindSectionOffset, which walks the offset
 * table through SettingsContainer and compares names. BindSettings does this for the four groups
 * and gathers the pointers into one Settings. Nothing is copied or owned, so the results point
 * into the caller's bytes.
 */
#include "settings/settings_container.h"

#include <algorithm>
#include <cstring>

#include "settings/field_access.h"

namespace kal::settings {

namespace L = layout;

namespace {

// Only A to Z change, whatever the locale; other bytes compare exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Stops at the field's end as well, so a name stored without a NUL is not read into the group
// behind it.
size_t NameLength(const uint8_t* section) {
  size_t length = 0;
  while (length < L::kSectionNameSize && section[L::kSectionName + length] != 0) ++length;
  return length;
}

bool NameMatches(const uint8_t* section, std::string_view name) {
  const char* field = reinterpret_cast<const char*>(section + L::kSectionName);
  const size_t length = NameLength(section);
  // Comparing lengths first keeps a stored name from matching one that is merely its beginning.
  if (length != name.size()) return false;
  for (size_t i = 0; i < length; ++i) {
    if (LowerAscii(field[i]) != LowerAscii(name[i])) return false;
  }
  return true;
}

// Offset of the wanted section inside the container, or nothing.
std::optional<size_t> FindSectionOffset(std::span<const uint8_t> container, std::string_view name,
                                        size_t groupSize) {
  const SettingsContainer file{container};
  const size_t count = file.SectionCount();
  // A request smaller than a header still demands a whole header.
  if (groupSize < L::kSectionHeaderSize) groupSize = L::kSectionHeaderSize;
  for (size_t i = 0; i < count; ++i) {
    const auto offset = file.SectionOffset(i);
    // A bad offset drops this one entry; the later sections are still searched.
    if (!offset) continue;
    const uint8_t* section = container.data() + *offset;
    if (!NameMatches(section, name)) continue;
    // The first section of that name decides: when it cannot hold the group the group is missing.
    const uint64_t sectionSize = LoadU32(section, L::kSectionSize);
    // The sum is taken in 64 bits, so a huge stored size cannot wrap round and appear to fit.
    if (sectionSize < groupSize || *offset + sectionSize > container.size()) return std::nullopt;
    return *offset;
  }
  return std::nullopt;
}

}  // namespace

void WriteSectionHeader(uint8_t* section, const SectionHeader& header) {
  if (section == nullptr) return;
  StoreU32(section, L::kSectionSize, header.size);
  StoreU8(section, L::kSectionType, header.type);
  // Clearing the field first and copying at most one byte less than its size leaves a closing NUL:
  // a 40-character name is cut to 30.
  std::memset(section + L::kSectionName, 0, L::kSectionNameSize);
  std::memcpy(section + L::kSectionName, header.name.data(),
              std::min(header.name.size(), L::kSectionNameSize - 1));
}

size_t SettingsContainer::SectionCount() const {
  if (bytes.size() < L::kContainerHeaderSize) return 0;
  const uint32_t count = LoadU32(bytes.data(), L::kSectionCount);
  // A count above the limit empties the container; it is not cut down to 32.
  return count > L::kMaxSections ? 0 : count;
}

std::optional<size_t> SettingsContainer::SectionOffset(size_t index) const {
  // This check also keeps the read of the four-byte table entry inside the container header.
  if (index >= SectionCount()) return std::nullopt;
  const uint64_t offset = LoadU32(bytes.data(), L::kSectionOffsets + 4 * index);
  // Offset 0xFFFFFFF0 plus 36 is 0x100000014 here and fails; in 32 bits it would wrap to 0x14 and
  // pass.
  if (offset < L::kContainerHeaderSize || offset + L::kSectionHeaderSize > bytes.size()) {
    return std::nullopt;
  }
  return static_cast<size_t>(offset);
}

std::optional<SectionHeader> SettingsContainer::Section(size_t index) const {
  const auto offset = SectionOffset(index);
  if (!offset) return std::nullopt;
  const uint8_t* section = bytes.data() + *offset;
  SectionHeader header;
  header.size = LoadU32(section, L::kSectionSize);
  header.type = LoadU8(section, L::kSectionType);
  header.name.assign(reinterpret_cast<const char*>(section + L::kSectionName), NameLength(section));
  return header;
}

const uint8_t* FindGroup(std::span<const uint8_t> container, std::string_view name,
                         size_t groupSize) {
  const auto offset = FindSectionOffset(container, name, groupSize);
  return offset ? container.data() + *offset : nullptr;
}

// The writable twin shares the search, so both overloads accept and refuse the same sections.
uint8_t* FindGroup(std::span<uint8_t> container, std::string_view name, size_t groupSize) {
  const auto offset = FindSectionOffset(container, name, groupSize);
  return offset ? container.data() + *offset : nullptr;
}

std::optional<Settings> BindSettings(std::span<uint8_t> container) {
  uint8_t* soft = FindGroup(container, L::kSoftSectionName, L::soft::kSize);
  uint8_t* ime = FindGroup(container, L::kImeSectionName, L::ime::kSize);
  uint8_t* kme = FindGroup(container, L::kKmeSectionName, L::kme::kSize);
  uint8_t* skin = FindGroup(container, L::kSkinSectionName, L::skin::kSize);
  // One missing group refuses the whole container, so a Settings returned from here has four
  // non-null pointers.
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
