/*
 * Registers and removes the window class that routes the messages of an IME UI window to
 * UiWindowProc, under the module's instance handle.
 */
#include "host/win32/ui_class.h"

#include "host/win32/imm_api.h"
#include "host/win32/module.h"
#include "host/win32/ui_window.h"

namespace kal::host::win32 {

void RegisterUiClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  // CS_IME marks the class as an IME class, which IMM32 requires of a UI window.
  windowClass.style = CS_IME | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = UiWindowProc;
  // Slot IMMGWLP_IMC holds the input context handle, IMMGWLP_PRIVATE is ours.
  windowClass.cbWndExtra = static_cast<int>(IMMGWLP_PRIVATE + sizeof(LONG_PTR));
  windowClass.hInstance = ModuleInstance();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kUiClassName;
  RegisterClassExW(&windowClass);
}

void UnregisterUiClass() { UnregisterClassW(kUiClassName, ModuleInstance()); }

}  // namespace kal::host::win32
