/*
 * Wraps dlopen so that the library stays loaded exactly as long as its object; pointers from Find
 * must not be called after that.
 */
#include <dlfcn.h>

#include "platform/module.h"

namespace kal::platform {

LoadedModule::LoadedModule(const Path& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

LoadedModule::~LoadedModule() {
  if (handle_) dlclose(handle_);
}

LoadedModule::Function LoadedModule::Find(const char* name) const {
  if (!handle_) return nullptr;
  return reinterpret_cast<Function>(dlsym(handle_, name));
}

}  // namespace kal::platform
