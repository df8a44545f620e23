// A shared library loaded by path for as long as the object lives (LoadLibraryExW with the
// library's own folder searched first on Windows, dlopen on POSIX).
#pragma once

#include "platform/files.h"

namespace kal::platform {

class LoadedModule {
 public:
  // Empty when the library cannot be loaded.
  explicit LoadedModule(const Path& path);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  // The exported function of that name, or null; the caller casts it to the export's real type.
  using Function = void (*)();
  Function Find(const char* name) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace kal::platform
