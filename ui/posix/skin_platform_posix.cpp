// POSIX side of the skin code, for the tools and tests: the folder in the order readdir gives,
// and the built-in package from the file the build generates (KALIME_BUILTIN_SKIN overrides it).
#include <cstdlib>
#include <system_error>

#include "ui/skin.h"

#ifndef KAL_BUILTIN_SKIN_FILE
#define KAL_BUILTIN_SKIN_FILE ""
#endif

namespace kal::ui {

std::vector<std::u16string> ListSkinFolder(const platform::Path& folder) {
  std::vector<std::u16string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    names.push_back(platform::PathToUtf16(it->path().filename()));
  }
  return names;
}

std::span<const uint8_t> BuiltInSkinPackage() {
  static const std::vector<uint8_t> bytes = [] {
    const char* override = std::getenv("KALIME_BUILTIN_SKIN");
    const platform::Path file = override && *override ? override : KAL_BUILTIN_SKIN_FILE;
    auto read = platform::ReadFileBytes(file);
    return read ? std::move(*read) : std::vector<uint8_t>{};
  }();
  return bytes;
}

settings::AnsiDecoder SystemAnsiDecoder() { return nullptr; }

}  // namespace kal::ui
