// The module's own instance handle, kept from process attach.
#pragma once

#include <windows.h>

namespace kal::host::win32 {

HINSTANCE ModuleInstance();

}  // namespace kal::host::win32
