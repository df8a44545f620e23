// Whole-file helpers and folders. Paths are std::filesystem::path so that the Windows build
// keeps full UTF-16 names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kal::platform {

using Path = std::filesystem::path;

// Reads the whole file; nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const Path& path);

// Writes through a temporary file beside the target and renames it over the target, so a
// failure never leaves a half-written file behind.
bool WriteFileBytes(const Path& path, std::span<const uint8_t> bytes);

bool FileExists(const Path& path);
std::optional<uint64_t> FileSize(const Path& path);
bool RemoveFile(const Path& path);
bool CreateDirectories(const Path& path);
bool CopyFileReplacing(const Path& from, const Path& to);

enum class Folder {
  Temp,       // the user's temporary folder
  Documents,  // the user's documents
  AppData,    // per-user application data
  System,     // the system folder (system32 on Windows)
  ProgramFiles,
};
// Nothing when the folder is unknown on this platform.
std::optional<Path> SpecialFolder(Folder folder);

// Path conversions between UTF-8 / UTF-16 text and paths.
Path PathFromUtf16(std::u16string_view text);
std::u16string PathToUtf16(const Path& path);

}  // namespace kal::platform
