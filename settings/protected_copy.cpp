/*
 * Builds the paths under which the system keeps redirected copies of the settings container, and
 * brings one existing copy up to date with the live bytes. RefreshProtectedCopy checks its inputs,
 * takes the build and data version from the live container and asks ProtectedCopyPath for one
 * candidate per drive. The first candidate that exists goes to OverwriteWith and ends the search,
 * whether or not the write succeeds. VirtualizedFolder shares the path building but stops above
 * the GUID folder.
 */
#include "settings/protected_copy.h"

#include <cstring>
#include <initializer_list>
#include <system_error>

#include "platform/mapped_file.h"
#include "settings/guid_text.h"
#include "settings/install_locations.h"
#include "settings/settings_container.h"

namespace kal::settings {

namespace {

constexpr char16_t kFirstDrive = u'c';
constexpr char16_t kLastDrive = u'y';

// Wider than the c to y search range: both letter cases pass, and the letter enters the path in
// the case given.
bool IsDriveLetter(char16_t drive) {
  return (drive >= u'a' && drive <= u'z') || (drive >= u'A' && drive <= u'Z');
}

// The cache folder text and the parts joined with the separator the folder uses.
std::u16string Join(std::u16string_view folder, std::initializer_list<std::u16string_view> parts,
                    bool trailingSeparator) {
  std::u16string text = WithTrailingSeparator(folder);
  const char16_t separator = text.back();
  for (size_t i = 0; i < parts.size(); ++i) {
    // The folder text already ends in a separator, so only the second and later parts get one in
    // front.
    if (i) text.push_back(separator);
    text.append(parts.begin()[i]);
  }
  if (trailingSeparator) text.push_back(separator);
  return text;
}

// Puts each digit in front of the earlier ones: 154 grows as "4", "54", "154". The loop body runs
// once even for 0, which gives "0" and not an empty text.
std::u16string Decimal(uint32_t value) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value);
  return text;
}

bool OverwriteWith(const platform::Path& path, std::span<const uint8_t> live) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return false;
  // The size is settled before mapping, because copying into a mapping cannot lengthen or shorten
  // the file.
  if (size != live.size()) {
    std::filesystem::resize_file(path, live.size(), error);
    if (error) return false;
  }
  platform::MappedFile copy;
  // The size is checked again on the mapping, since another process may change the file after the
  // resize and the copy below writes live.size() bytes.
  if (!copy.Open(path) || copy.Size() != live.size()) return false;
  std::memcpy(copy.Data(), live.data(), live.size());
  const bool flushed = copy.Flush();
  copy.Close();
  return flushed;
}

}  // namespace

std::optional<platform::Path> ProtectedCopyPath(std::u16string_view cacheFolder, char16_t drive,
                                                std::u16string_view guidText, uint32_t build,
                                                uint32_t dataVersion) {
  // The path uses the normalized GUID text, not the caller's spelling.
  const auto guid = NormalizeGuidText(guidText);
  if (!guid || !IsDriveLetter(drive) || cacheFolder.empty()) return std::nullopt;
  const std::u16string driveText(1, drive);
  const std::u16string versions = Decimal(build) + u"." + Decimal(dataVersion);
  return platform::PathFromUtf16(Join(
      cacheFolder,
      {u"Virtualized", driveText, u"ProgramData", u"KalidoIME3", *guid, versions, u"config.ksc"},
      false));
}

std::optional<platform::Path> VirtualizedFolder(std::u16string_view cacheFolder, char16_t drive) {
  if (!IsDriveLetter(drive) || cacheFolder.empty()) return std::nullopt;
  const std::u16string driveText(1, drive);
  return platform::PathFromUtf16(
      Join(cacheFolder, {u"Virtualized", driveText, u"ProgramData", u"KalidoIME3"}, true));
}

ProtectedCopyResult RefreshProtectedCopy(const platform::Path& cacheFolder,
                                         std::u16string_view guidText,
                                         std::span<const uint8_t> liveContainer) {
  std::error_code error;
  if (cacheFolder.empty() || !std::filesystem::is_directory(cacheFolder, error)) {
    return ProtectedCopyResult::NoCacheFolder;
  }
  // Asking for the full group size makes a truncated group count as bad input before its build and
  // version are read.
  const uint8_t* soft = FindGroup(liveContainer, layout::kSoftSectionName, layout::soft::kSize);
  if (!soft || !NormalizeGuidText(guidText)) return ProtectedCopyResult::BadInput;
  const SoftGroup group(soft);
  const std::u16string folder = platform::PathToUtf16(cacheFolder);
  for (char16_t drive = kFirstDrive; drive <= kLastDrive; ++drive) {
    const auto path =
        ProtectedCopyPath(folder, drive, guidText, group.Get(soft_field::kBuildNumber),
                          group.Get(soft_field::kDataVersion));
    if (!path || !platform::FileExists(*path)) continue;
    return OverwriteWith(*path, liveContainer) ? ProtectedCopyResult::Refreshed
                                               : ProtectedCopyResult::Skipped;
  }
  return ProtectedCopyResult::NoCopy;
}

}  // namespace kal::settings
