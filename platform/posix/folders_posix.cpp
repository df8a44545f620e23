/*
 * Derives the per-user folders from environment variables read on each call; nothing is created or
 * checked for existence.
 */
#include <cstdlib>

#include "platform/files.h"

namespace kal::platform {

std::optional<Path> SpecialFolder(Folder folder) {
  const char* home = std::getenv("HOME");
  switch (folder) {
    case Folder::Temp: {
      const char* tmp = std::getenv("TMPDIR");
      // An empty TMPDIR counts as unset.
      return Path(tmp && *tmp ? tmp : "/tmp");
    }
    case Folder::Documents:
      if (!home) return std::nullopt;
      return Path(home) / "Documents";
    case Folder::AppData:
      if (!home) return std::nullopt;
      return Path(home) / ".local" / "share";
    case Folder::System:
    case Folder::ProgramFiles:
      // These two have no counterpart here, so callers must handle an empty result.
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kal::platform
