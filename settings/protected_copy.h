// The protected copy of config.ksc: processes that may not write the data folder get a copy
// redirected by the system under the user's Internet cache folder,
// "<cache>\Virtualized\<drive>\ProgramData\KalidoIME3\<GUID>\<build>.<data version>\config.ksc".
// When the configuration program closes with OK it refreshes the first such copy from the live
// container so that those processes see the same settings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace kal::settings {

// The path of the protected copy for one drive letter; nothing unless the GUID text is in
// registry form.
std::optional<platform::Path> ProtectedCopyPath(std::u16string_view cacheFolder, char16_t drive,
                                                std::u16string_view guidText, uint32_t build,
                                                uint32_t dataVersion);

// "<cache>\Virtualized\<drive>\ProgramData\KalidoIME3\" for drives c to y: the folders the
// uninstaller removes.
std::optional<platform::Path> VirtualizedFolder(std::u16string_view cacheFolder, char16_t drive);

enum class ProtectedCopyResult {
  NoCacheFolder,  // the cache folder does not exist
  NoCopy,         // no drive c..y has a copy
  Refreshed,      // the first copy found was resized if needed and overwritten
  Skipped,        // the first copy found could not be opened, resized or written
  BadInput,       // the GUID text is not in registry form or the live container has no SoftGroup
};

// Looks for the copy on drives c to y in order and refreshes only the first that exists: resized
// to the live size when it differs, then the whole live container copied into it.
ProtectedCopyResult RefreshProtectedCopy(const platform::Path& cacheFolder,
                                         std::u16string_view guidText,
                                         std::span<const uint8_t> liveContainer);

}  // namespace kal::settings
