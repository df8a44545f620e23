// The IME UI window (class KALIDO3UI): IMM32 makes one and sends it the IME messages of the
// active input context; it keeps the module's windows and hot keys in step with the context.
#pragma once

#include <windows.h>

namespace kal::host::win32 {

LRESULT CALLBACK UiWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kal::host::win32
