// The registry. On Windows it is the real one; elsewhere a small file-backed store under a
// folder (KALIME_REGISTRY_DIR, else $HOME/.kalime/registry) so that the same code finds
// "DataLocation" and friends on every platform.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kal::platform {

enum class RegistryRoot { LocalMachine, CurrentUser, ClassesRoot };

// Reads a string value; nothing when the key or value is missing or is not a string.
// A stored terminator is dropped.
std::optional<std::u16string> RegReadString(RegistryRoot root, std::u16string_view key,
                                            std::u16string_view name);
// Writes a REG_SZ value, creating the key. When withTerminator is false the stored data has no
// trailing NUL (readers must terminate).
bool RegWriteString(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                    std::u16string_view value, bool withTerminator = true);
std::optional<uint32_t> RegReadDword(RegistryRoot root, std::u16string_view key,
                                     std::u16string_view name);
bool RegWriteDword(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                   uint32_t value);
// Reads the raw data of a value of any type into a buffer of `limit` bytes: nothing when the key
// or value is missing or the data does not fit.
std::optional<std::vector<uint8_t>> RegReadBinary(RegistryRoot root, std::u16string_view key,
                                                  std::u16string_view name, size_t limit);
// Writes a REG_BINARY value, creating the key.
bool RegWriteBinary(RegistryRoot root, std::u16string_view key, std::u16string_view name,
                    std::span<const uint8_t> data);
bool RegDeleteValue(RegistryRoot root, std::u16string_view key, std::u16string_view name);
// Deletes the key with all its subkeys and values.
bool RegDeleteTree(RegistryRoot root, std::u16string_view key);
bool RegKeyExists(RegistryRoot root, std::u16string_view key);
std::vector<std::u16string> RegListSubkeys(RegistryRoot root, std::u16string_view key);

}  // namespace kal::platform
