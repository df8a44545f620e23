// The window classes of the module's own windows: candidate window, status bar, soft keyboard,
// tip window and dictionary popup. Registered at process attach in that order, stopping at the
// first that fails (the windows also register their class on first use, which is then a no-op);
// removed when the module is unloaded.
#pragma once

#include <windows.h>

namespace kal::host::win32 {

// False when a class could not be registered; those after it were not tried.
bool RegisterModuleWindowClasses(HINSTANCE instance);
void UnregisterModuleWindowClasses(HINSTANCE instance);

}  // namespace kal::host::win32
