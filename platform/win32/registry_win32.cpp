/*
 * Reads, writes, lists and deletes registry keys and values, turning UTF-16 names into wide
 * strings for the W functions. The writers go through CreateKey, which makes a missing key, while
 * OpenKey only opens one that exists. Failures come back as nullopt, false or an empty list
 * without the system's error code, so a caller cannot tell a missing value from a refused one.
 * Keys opened here are held by a ScopedKey for the length of one call.
 */
#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/registry.h"
#include "platform/win32/wide.h"

namespace kal::platform {

namespace {

using win32::Narrow16;
using win32::Wide;

HKEY RootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
  }
  // Reached only by a value that no case names.
  return HKEY_LOCAL_MACHINE;
}

// Owns one open key and closes it at the end of the scope, on early returns too. Copying is
// deleted because two owners would close the same handle twice.
class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() {
    if (key_) RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  // For the API to fill in. Use it once on a fresh object: a handle already held would be
  // overwritten without being closed.
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

bool OpenKey(RegistryRoot root, std::u16string_view key, REGSAM access, ScopedKey& out) {
  // The temporary wide string lives until the whole expression ends, so its pointer is valid
  // during the call.
  return RegOpenKeyExW(RootKey(root), Wide(key).c_str(), 0, access, out.Out()) == ERROR_SUCCESS;
}

// Opens the key, or creates it along with missing parents. The handle has only the right to set
// values, so it cannot be used for reading.
bool CreateKey(RegistryRoot root, std::u16string_view key, ScopedKey& out) {
  return RegCreateKeyExW(RootKey(root), Wide(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_SET_VALUE, nullptr, out.Out(), nullptr) == ERROR_SUCCESS;
}

}  // namespace

// Asks for the size first, then reads into a buffer of that size. Only REG_SZ is accepted; a
// REG_EXPAND_SZ value is refused rather than expanded. If the query reports 8 bytes for "abc" and
// its terminator, the buffer gets 8 / 2 + 2 = 6 units, the read leaves 4, and the cut at the NUL
// leaves 3.
std::optional<std::u16string> RegReadString(RegistryRoot root, std::u16string_view key,
                                            std::u16string_view name) {
  const std::wstring wideKey = Wide(key);
  const std::wstring wideName = Wide(name);
  // The value may change between the size query and the read; a few rounds settle it.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD bytes = 0;
    LSTATUS status = RegGetValueW(RootKey(root), wideKey.c_str(), wideName.c_str(),
                                  RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, nullptr, &bytes);
    if (status != ERROR_SUCCESS) return std::nullopt;
    // Room for a terminator of our own: a value stored without one is still read whole,
    // whether or not the system adds it.
    std::wstring buffer(bytes / sizeof(wchar_t) + 2, L'\0');
    DWORD capacity = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    status = RegGetValueW(RootKey(root), wideKey.c_str(), wideName.c_str(),
                          RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, buffer.data(), &capacity);
    // The value grew after the size query, so the next round asks for its size again.
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return std::nullopt;
    // The call has replaced capacity with the number of bytes it delivered.
    buffer.resize(std::min<size_t>(capacity / sizeof(wchar_t), buffer.size()));
    // Drops the terminator and whatever follows the first NUL.
    if (const auto nul = buffer.find(L'\0'); nul != std::wstring::npos) buffer.resize(nul);
    return Narrow16(buffer);
  }
  return std::nullopt;
}

bool RegWriteString(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                    std::u16string_view value, bool withTerminator) {
  ScopedKey handle;
  if (!CreateKey(root, key, handle)) return false;
  std::wstring data = Wide(value);
  // Registry sizes are in bytes, not units: "ab" is 4 bytes, or 6 with its terminator.
  // RegReadString reads both forms alike.
  DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  if (withTerminator) bytes += sizeof(wchar_t);  // c_str() provides it
  return RegSetValueExW(handle.Get(), Wide(name).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
}

// The type filter makes a value of another type fail instead of being reinterpreted.
std::optional<uint32_t> RegReadDword(RegistryRoot root, std::u16string_view key,
                                     std::u16string_view name) {
  DWORD value = 0;
  DWORD bytes = sizeof(value);
  if (RegGetValueW(RootKey(root), Wide(key).c_str(), Wide(name).c_str(), RRF_RT_REG_DWORD, nullptr,
                   &value, &bytes) != ERROR_SUCCESS ||
      bytes != sizeof(value)) {
    return std::nullopt;
  }
  return value;
}

bool RegWriteDword(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                   uint32_t value) {
  ScopedKey handle;
  if (!CreateKey(root, key, handle)) return false;
  const DWORD data = value;
  return RegSetValueExW(handle.Get(), Wide(name).c_str(), 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
}

// Reads a value of at most limit bytes. The buffer is allocated at the full limit up front and
// trimmed afterwards, so a large limit costs memory even for a short value.
std::optional<std::vector<uint8_t>> RegReadBinary(RegistryRoot root, std::u16string_view key,
                                                  std::u16string_view name, size_t limit) {
  ScopedKey handle;
  if (!OpenKey(root, key, KEY_QUERY_VALUE, handle)) return std::nullopt;
  std::vector<uint8_t> data(limit);
  // Holds the room on the way in and the value's length on the way out. With a limit of 0 the null
  // buffer turns the call into a size query that succeeds, and the comparison with data.size()
  // then refuses a value that is not empty.
  DWORD bytes = static_cast<DWORD>(data.size());
  // Too long a value answers ERROR_MORE_DATA and is not read.
  if (RegQueryValueExW(handle.Get(), Wide(name).c_str(), nullptr, nullptr,
                       data.empty() ? nullptr : data.data(), &bytes) != ERROR_SUCCESS ||
      bytes > data.size()) {
    return std::nullopt;
  }
  data.resize(bytes);
  return data;
}

bool RegWriteBinary(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                    std::span<const uint8_t> data) {
  ScopedKey handle;
  if (!CreateKey(root, key, handle)) return false;
  return RegSetValueExW(handle.Get(), Wide(name).c_str(), 0, REG_BINARY,
                        data.empty() ? nullptr : data.data(),
                        static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

// False also when the key or the value is already gone, so it need not mean that something is
// left.
bool RegDeleteValue(RegistryRoot root, std::u16string_view key, std::u16string_view name) {
  ScopedKey handle;
  if (!OpenKey(root, key, KEY_SET_VALUE, handle)) return false;
  return RegDeleteValueW(handle.Get(), Wide(name).c_str()) == ERROR_SUCCESS;
}

bool RegDeleteTree(RegistryRoot root, std::u16string_view key) {
  // An empty name would empty the whole root.
  if (key.find_first_not_of(u'\\') == std::u16string_view::npos) return false;
  return RegDeleteTreeW(RootKey(root), Wide(key).c_str()) == ERROR_SUCCESS;
}

// A key that exists but may not be opened for querying counts as absent.
bool RegKeyExists(RegistryRoot root, std::u16string_view key) {
  ScopedKey handle;
  return OpenKey(root, key, KEY_QUERY_VALUE, handle);
}

std::vector<std::u16string> RegListSubkeys(RegistryRoot root, std::u16string_view key) {
  std::vector<std::u16string> names;
  ScopedKey handle;
  if (!OpenKey(root, key, KEY_ENUMERATE_SUB_KEYS, handle)) return names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];  // key names are at most 255 characters
    // Goes in as the room including the terminator and comes out as the length without it, so it
    // must be set again for each key.
    DWORD length = 256;
    const LSTATUS status =
        RegEnumKeyExW(handle.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // The normal end of the list and a real error both stop here, and the names found so far are
    // returned.
    if (status != ERROR_SUCCESS) break;
    names.push_back(Narrow16(std::wstring_view(name, length)));
  }
  return names;
}

}  // namespace kal::platform
