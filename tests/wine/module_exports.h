// An export of a loaded module, as the function type the test calls it with.
#pragma once

#include <windows.h>

namespace kal::wine_test {

template <class Function>
Function Resolve(HMODULE module, const char* name) {
  // Through void(*)() so that the cast between function types is explicit.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace kal::wine_test
