/*
 * Whole-file reads and writes plus small std::filesystem wrappers, with no state kept between
 * calls. The filesystem calls take a std::error_code, so a missing file or refused access comes
 * back as false or nothing instead of an exception.
 */
#include "platform/files.h"

#include <fstream>
#include <system_error>

#include "platform/text.h"

namespace kal::platform {

std::optional<std::vector<uint8_t>> ReadFileBytes(const Path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // An empty file yields an empty vector, not nothing; a read that ends short of size fails.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

bool WriteFileBytes(const Path& path, std::span<const uint8_t> bytes) {
  Path temp = path;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    if (!bytes.empty()) out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Flushing brings a late write error, such as a full disk, into the check below, before the
    // rename can replace the good file. The scope then closes the stream, since Windows does not
    // normally rename an open file.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

bool FileExists(const Path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<uint64_t> FileSize(const Path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  return size;
}

bool RemoveFile(const Path& path) {
  std::error_code ec;
  // Also false when there was nothing to remove.
  return std::filesystem::remove(path, ec) && !ec;
}

bool CreateDirectories(const Path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Tests the outcome, because create_directories returns false for a folder that already exists.
  return std::filesystem::is_directory(path, ec);
}

bool CopyFileReplacing(const Path& from, const Path& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

Path PathFromUtf16(std::u16string_view text) {
#ifdef _WIN32
  return Path(std::wstring(text.begin(), text.end()));
#else
  return Path(Utf16ToUtf8(text));
#endif
}

std::u16string PathToUtf16(const Path& path) {
#ifdef _WIN32
  const std::wstring& w = path.native();
  return std::u16string(w.begin(), w.end());
#else
  return Utf8ToUtf16(path.native());
#endif
}

}  // namespace kal::platform
