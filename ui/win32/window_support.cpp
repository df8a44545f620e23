/*
 * Looks up the usable screen area around a point, and registers or unregisters window classes,
 * with a flag owned by the caller carrying the state between calls.
 */
#include "ui/win32/window_support.h"

namespace kal::ui::win32 {

SkinRect WorkAreaAt(SkinPoint point) {
  RECT area{};
  MONITORINFO info{};
  // GetMonitorInfoW requires cbSize to be set before the call.
  info.cbSize = sizeof(info);
  HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
  if (monitor && GetMonitorInfoW(monitor, &info)) {
    area = info.rcWork;
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  return {area.left, area.top, area.right, area.bottom};
}

bool RegisterWindowClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC proc,
                             bool& registered) {
  if (registered) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_IME | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = proc;
  windowClass.cbWndExtra = kModuleWindowExtraBytes;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  // The error code is read only when registration returned 0, straight after the call that set it.
  registered = RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

void UnregisterWindowClassOnce(HINSTANCE instance, const wchar_t* name, bool& registered) {
  if (registered) UnregisterClassW(name, instance);
  // Clearing the flag lets a later RegisterWindowClassOnce register the class again.
  registered = false;
}

}  // namespace kal::ui::win32
