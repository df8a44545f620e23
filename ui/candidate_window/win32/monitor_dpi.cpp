// The DPI of the monitor under a point, as the calling thread sees it. The functions of
// Windows 8.1 and 10 are looked up at run time (and declared here: mingw's headers lack them
// for the Windows 7 target).
#include "ui/candidate_window/win32/candidate_window_win32.h"

namespace kal::ui::win32 {

namespace {

using DpiContext = void*;  // DPI_AWARENESS_CONTEXT
using GetThreadDpiAwarenessContextFn = DpiContext(WINAPI*)();
using GetAwarenessFromDpiAwarenessContextFn = int(WINAPI*)(DpiContext);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

constexpr int kUnaware = 0;
constexpr int kSystemAware = 1;
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

template <typename Fn>
Fn Lookup(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (!handle) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

int Awareness() {
  static const auto getContext =
      Lookup<GetThreadDpiAwarenessContextFn>(L"user32.dll", "GetThreadDpiAwarenessContext");
  static const auto getAwareness = Lookup<GetAwarenessFromDpiAwarenessContextFn>(
      L"user32.dll", "GetAwarenessFromDpiAwarenessContext");
  if (getContext && getAwareness) return getAwareness(getContext());
  return IsProcessDPIAware() ? kSystemAware : kUnaware;
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

}  // namespace

int WindowDpiAt(SkinPoint point) {
  const int awareness = Awareness();
  if (awareness == kUnaware) return kBaseDpi;
  if (awareness == kSystemAware) return SystemDpi();
  // Only an application that loaded shcore itself asks for per-monitor DPI; the module loads
  // nothing into it.
  static const auto getDpiForMonitor =
      Lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0;
  UINT y = 0;
  HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
  if (getDpiForMonitor && monitor && SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) &&
      y > 0) {
    return static_cast<int>(y);
  }
  return SystemDpi();
}

}  // namespace kal::ui::win32
