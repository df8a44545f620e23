// The container config.ksc: a table of up to 32 section offsets, each section a 36-byte header
// (size, type, name) followed by one group. Groups are found by name, so the order of the
// sections does not matter.
//
// The file is shared and may be damaged or hostile: a section is taken only when its header lies
// inside the file, after the offset table, and the group's fixed size fits both in the size its
// header claims and in the file. A group that fails the check counts as missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/settings_groups.h"
#include "store/code_table.h"

namespace kal::settings {

// The 36-byte header in front of every group: the section's whole size, its group type and its
// ASCII name.
struct SectionHeader {
  uint32_t size = 0;
  uint8_t type = 0;  // layout::GroupType
  std::string name;  // at most 30 characters are stored (the field keeps a NUL)
};

// Writes the header at the start of a section: size, type, and the name NUL-padded to the end of
// its field.
void WriteSectionHeader(uint8_t* section, const SectionHeader& header);

// The container as a whole: the section count, the offset table and the sections. A view over
// bytes owned elsewhere (the shared mapping or a private copy).
struct SettingsContainer {
  std::span<const uint8_t> bytes;

  // The stored count; 0 when it is above 32 or the file is too short for the offset table.
  size_t SectionCount() const;
  // The offset of section `index` when its header lies inside the file after the offset table.
  std::optional<size_t> SectionOffset(size_t index) const;
  // The header of section `index`, read from inside the file.
  std::optional<SectionHeader> Section(size_t index) const;
};

// The start of the first section whose name equals `name` (ASCII, letter case ignored), or null
// when there is none or that section cannot hold `groupSize` bytes. A container whose section
// count is above 32 or whose header does not fit in the file has no sections.
const uint8_t* FindGroup(std::span<const uint8_t> container, std::string_view name,
                         size_t groupSize = layout::kSectionHeaderSize);
uint8_t* FindGroup(std::span<uint8_t> container, std::string_view name,
                   size_t groupSize = layout::kSectionHeaderSize);

// The four groups of one opened container. Reading goes through the views; changing a field
// through the writers. The pointers stay valid while the mapping they were bound to is open.
class Settings {
 public:
  Settings() = default;
  Settings(uint8_t* soft, uint8_t* ime, uint8_t* kme, uint8_t* skin)
      : soft_(soft), ime_(ime), kme_(kme), skin_(skin) {}

  bool IsBound() const { return soft_ && ime_ && kme_ && skin_; }

  SoftGroup Soft() const { return SoftGroup(soft_); }
  ImeGroup Ime() const { return ImeGroup(ime_); }
  KmeGroup Kme() const { return KmeGroup(kme_); }
  SkinGroup Skin() const { return SkinGroup(skin_); }

  SoftGroupWriter WriteSoft() const { return SoftGroupWriter(soft_); }
  ImeGroupWriter WriteIme() const { return ImeGroupWriter(ime_); }
  KmeGroupWriter WriteKme() const { return KmeGroupWriter(kme_); }
  SkinGroupWriter WriteSkin() const { return SkinGroupWriter(skin_); }

 private:
  uint8_t* soft_ = nullptr;
  uint8_t* ime_ = nullptr;
  uint8_t* kme_ = nullptr;
  uint8_t* skin_ = nullptr;
};

// Finds the four groups by name; nothing unless all four are present and sound.
std::optional<Settings> BindSettings(std::span<uint8_t> container);
// The same over config.ksc as the store opened it (shared mapping or private copy). The views
// stay valid while the table stays open and is not remapped.
std::optional<Settings> BindSettings(store::CodeTable& config);
std::optional<Settings> BindSettings(store::Store& store);

}  // namespace kal::settings
