// File-backed registry: every key is a folder, every value a file named by the hex form of its
// UTF-8 name, holding a 4-byte type (1 = string, 4 = dword) and the raw data as Windows stores
// it (UTF-16 LE for strings; 3 = binary). Key names compare case-insensitively as on Windows.
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace kal::platform {

namespace {

constexpr uint32_t kTypeString = 1;
constexpr uint32_t kTypeBinary = 3;
constexpr uint32_t kTypeDword = 4;

// The environment is read on each call, so a changed variable redirects the store at once. Empty
// variables count as unset.
Path RegistryBase() {
  if (const char* dir = std::getenv("KALIME_REGISTRY_DIR"); dir && *dir) return Path(dir);
  const char* home = std::getenv("HOME");
  return Path(home && *home ? home : "/tmp") / ".kalime" / "registry";
}

const char* RootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::LocalMachine:
      return "HKLM";
    case RegistryRoot::CurrentUser:
      return "HKCU";
    case RegistryRoot::ClassesRoot:
      return "HKCR";
  }
  return "HKLM";
}

// Maps a key to its folder by splitting at backslashes: under CurrentUser, "Software\Test" becomes
// HKCU/software/test below the base. An empty key gives the root's own folder, and a segment that
// cannot be a plain folder name gives nothing.
std::optional<Path> KeyFolder(RegistryRoot root, std::u16string_view key) {
  Path folder = RegistryBase() / RootName(root);
  std::u16string segment;
  auto flush = [&]() -> bool {
    // Leading, trailing and doubled backslashes produce empty segments, which are skipped.
    if (segment.empty()) return true;
    std::string utf8 = Utf16ToUtf8(segment);
    // These names would move to another place in the tree instead of naming a subkey, and a
    // segment starting with a slash would replace the whole path in the append below.
    if (utf8 == "." || utf8 == ".." || utf8.find('/') != std::string::npos) return false;
    for (char& c : utf8) {
      // Only A to Z are folded; other letters keep their case and so stay distinct.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    folder /= utf8;
    segment.clear();
    return true;
  };
  for (char16_t c : key) {
    if (c == u'\\') {
      if (!flush()) return std::nullopt;
    } else {
      segment.push_back(c);
    }
  }
  // The last segment has no backslash after it, so it is appended here.
  if (!flush()) return std::nullopt;
  return folder;
}

// Hex allows characters in value names that a file name cannot hold, such as a slash. "Ab" is
// lowered to "ab" and becomes "v_6162". With an empty name the prefix alone remains, which still
// names a file rather than the key's folder.
std::string HexName(std::u16string_view name) {
  static const char* digits = "0123456789abcdef";
  std::string utf8 = Utf16ToUtf8(name);
  for (char& c : utf8) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::string out = "v_";
  for (unsigned char c : utf8) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Splits the stored file into type and data. The type is set only on success, and a file too short
// to hold it counts as missing.
std::optional<std::vector<uint8_t>> ReadValue(RegistryRoot root, std::u16string_view key,
                                              std::u16string_view name, uint32_t& type) {
  auto folder = KeyFolder(root, key);
  if (!folder) return std::nullopt;
  auto bytes = ReadFileBytes(*folder / HexName(name));
  if (!bytes || bytes->size() < 4) return std::nullopt;
  std::memcpy(&type, bytes->data(), 4);
  bytes->erase(bytes->begin(), bytes->begin() + 4);
  return bytes;
}

// Creates the key's folder first, since WriteFileBytes does not. Type and data go out in one
// buffer, so they are replaced together.
bool WriteValue(RegistryRoot root, std::u16string_view key, std::u16string_view name, uint32_t type,
                const std::vector<uint8_t>& data) {
  auto folder = KeyFolder(root, key);
  if (!folder || !CreateDirectories(*folder)) return false;
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &type, 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return WriteFileBytes(*folder / HexName(name), bytes);
}

}  // namespace

std::optional<std::u16string> RegReadString(RegistryRoot root, std::u16string_view key,
                                            std::u16string_view name) {
  uint32_t type = 0;
  auto data = ReadValue(root, key, name, type);
  if (!data || type != kTypeString) return std::nullopt;
  // Two bytes make one unit, so an odd last byte is dropped: 5 bytes give 2 units.
  std::u16string text(data->size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>((*data)[2 * i] | ((*data)[2 * i + 1] << 8));
  }
  // Cuts at the first NUL, which removes the terminator and whatever follows it.
  if (const auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  return text;
}

bool RegWriteString(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                    std::u16string_view value, bool withTerminator) {
  std::vector<uint8_t> data;
  data.reserve(value.size() * 2 + 2);
  for (char16_t c : value) {
    // Low byte first: 0x4E2D is stored as 2D 4E.
    data.push_back(static_cast<uint8_t>(c & 0xFF));
    data.push_back(static_cast<uint8_t>(c >> 8));
  }
  // The choice shows only in the raw data: "ab" takes 6 bytes with the terminator and 4 without,
  // while RegReadString returns the same text for both.
  if (withTerminator) {
    data.push_back(0);
    data.push_back(0);
  }
  return WriteValue(root, key, name, kTypeString, data);
}

std::optional<uint32_t> RegReadDword(RegistryRoot root, std::u16string_view key,
                                     std::u16string_view name) {
  uint32_t type = 0;
  auto data = ReadValue(root, key, name, type);
  // The type alone is not enough; the copy below needs exactly 4 bytes.
  if (!data || type != kTypeDword || data->size() != 4) return std::nullopt;
  uint32_t value = 0;
  std::memcpy(&value, data->data(), 4);
  return value;
}

bool RegWriteDword(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                   uint32_t value) {
  std::vector<uint8_t> data(4);
  std::memcpy(data.data(), &value, 4);
  return WriteValue(root, key, name, kTypeDword, data);
}

std::optional<std::vector<uint8_t>> RegReadBinary(RegistryRoot root, std::u16string_view key,
                                                  std::u16string_view name, size_t limit) {
  uint32_t type = 0;
  auto data = ReadValue(root, key, name, type);
  // The stored type is ignored. The limit counts the data without its 4-byte type, and data of
  // exactly that size still fits.
  if (!data || data->size() > limit) return std::nullopt;
  return data;
}

bool RegWriteBinary(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                    std::span<const uint8_t> data) {
  return WriteValue(root, key, name, kTypeBinary, std::vector<uint8_t>(data.begin(), data.end()));
}

bool RegDeleteValue(RegistryRoot root, std::u16string_view key, std::u16string_view name) {
  auto folder = KeyFolder(root, key);
  return folder && RemoveFile(*folder / HexName(name));
}

bool RegDeleteTree(RegistryRoot root, std::u16string_view key) {
  auto folder = KeyFolder(root, key);
  // A key that is empty or only backslashes resolves to the root folder itself, which must not be
  // wiped.
  if (!folder || *folder == RegistryBase() / RootName(root)) return false;
  std::error_code ec;
  // A missing key removes 0 entries and gives false. On error remove_all returns the largest
  // uintmax_t, which is above 0, so ec must be checked too.
  return std::filesystem::remove_all(*folder, ec) > 0 && !ec;
}

bool RegKeyExists(RegistryRoot root, std::u16string_view key) {
  auto folder = KeyFolder(root, key);
  std::error_code ec;
  return folder && std::filesystem::is_directory(*folder, ec);
}

std::vector<std::u16string> RegListSubkeys(RegistryRoot root, std::u16string_view key) {
  std::vector<std::u16string> names;
  auto folder = KeyFolder(root, key);
  if (!folder) return names;
  std::error_code ec;
  // If the folder cannot be opened, the iterator starts at its end and the list stays empty.
  // Values are files and are skipped; names come back in the lower case KeyFolder stored, in no
  // set order.
  for (const auto& entry : std::filesystem::directory_iterator(*folder, ec)) {
    if (entry.is_directory()) names.push_back(Utf8ToUtf16(entry.path().filename().string()));
  }
  return names;
}

}  // namespace kal::platform
