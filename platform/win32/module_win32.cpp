#include <windows.h>

#include "platform/module.h"

namespace kal::platform {

// The altered search path lets the library find its own dependencies in its folder.
LoadedModule::LoadedModule(const Path& path)
    : handle_(LoadLibraryExW(path.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {}

LoadedModule::~LoadedModule() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

LoadedModule::Function LoadedModule::Find(const char* name) const {
  if (!handle_) return nullptr;
  // FARPROC to the generic function pointer type; the caller casts on to the real type.
  return reinterpret_cast<Function>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace kal::platform
