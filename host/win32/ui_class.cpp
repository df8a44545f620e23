#include "host/win32/ui_class.h"

#include "host/win32/module.h"
#include "platform/imm_api.h"

namespace kal::host::win32 {

namespace {

bool IsImeMessage(UINT message) {
  return (message >= WM_IME_STARTCOMPOSITION && message <= WM_IME_KEYLAST) ||
         (message >= WM_IME_SETCONTEXT && message <= WM_IME_KEYUP);
}

// The UI window must not hand IME messages to the default procedure: that would route them
// back to the default IME window. Until the windows exist, IME messages are simply taken.
LRESULT CALLBACK UiWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsImeMessage(message)) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RegisterUiClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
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
