#include <windows.h>
// windows.h first: shlobj.h relies on its types.
#include <shlobj.h>

#include "platform/files.h"

namespace kal::platform {

namespace {

std::optional<Path> ShellFolder(int csidl) {
  // The CSIDL form needs only shell32 (the known-folder form allocates with COM).
  wchar_t buffer[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
    return std::nullopt;
  }
  if (buffer[0] == L'\0') return std::nullopt;
  return Path(buffer);
}

}  // namespace

std::optional<Path> SpecialFolder(Folder folder) {
  switch (folder) {
    case Folder::Temp: {
      wchar_t buffer[MAX_PATH + 1] = {};
      const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
      if (length == 0 || length > MAX_PATH) return std::nullopt;
      // Without the trailing separator, as the other folders (but keep "C:\").
      Path path(buffer);
      if (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
      return path;
    }
    case Folder::Documents:
      return ShellFolder(CSIDL_PERSONAL);
    case Folder::AppData:
      return ShellFolder(CSIDL_APPDATA);
    case Folder::System:
      return ShellFolder(CSIDL_SYSTEM);
    case Folder::ProgramFiles:
      return ShellFolder(CSIDL_PROGRAM_FILES);
  }
  return std::nullopt;
}

}  // namespace kal::platform
