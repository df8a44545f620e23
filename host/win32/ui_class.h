// The IME UI window class that IMM32 creates one window of per input context.
#pragma once

#include <windows.h>

namespace kal::host::win32 {

inline constexpr wchar_t kUiClassName[] = L"KALIDO3UI";

// Registers the class with the module instance; a class that already exists is left as it is.
void RegisterUiClass();
// Removes the class so that no window of it can outlive the module's code.
void UnregisterUiClass();

}  // namespace kal::host::win32
