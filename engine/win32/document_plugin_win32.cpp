/*
 * Runs a plug-in library on one document: loads the library, looks up its lexhook_read export,
 * calls it with the document's path and unloads the library on return. The result tells whether
 * the call was made, not what the plug-in answered.
 */
#include <windows.h>

#include <string>

#include "engine/commands/document_plugin.h"

namespace kal::engine {

namespace {

using ReadFunction = int(__cdecl*)(const wchar_t* documentPath, unsigned int* reserved);

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::wstring& path)
      : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {}
  ~LoadedLibrary() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would free the same module twice.
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  HMODULE Get() const { return module_; }

 private:
  HMODULE module_;
};

}  // namespace

bool ReadDocumentThroughPlugin(const platform::Path& plugin, const platform::Path& document) {
  const LoadedLibrary library(plugin.wstring());
  if (!library.Get()) return false;
  // FARPROC to the export's real type, through the generic function pointer type.
  const auto read = reinterpret_cast<ReadFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library.Get(), "lexhook_read")));
  if (!read) return false;
  const std::wstring path = document.wstring();
  unsigned int reserved = 0;
  read(path.c_str(), &reserved);
  return true;
}

}  // namespace kal::engine
