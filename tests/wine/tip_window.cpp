// The tip window: a mode tip shown without a caret sits 74 pixels from the right of the work
// area and 64 from its bottom, is a disabled popup tool window sized to its text, does not take
// the focus, stays three more seconds when shown again, and is gone about three seconds after
// the last show. A screenshot is left as an artifact.
//   tip_window SCREENSHOT.bmp
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"
#include "ui/tips/win32/tip_window_win32.h"

int main() {
  using namespace kal::wine_test;
  namespace ui = kal::ui;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 2) {
    std::printf("usage: tip_window SCREENSHOT.bmp\n");
    return 2;
  }
  const std::wstring screenshot = WindowsPath(argv[1]);
  LocalFree(argv);

  HWND main = CreateWindowExW(0, L"STATIC", L"kal-tip-owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                              20, 300, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(main);
  PumpMessages(200);
  ui::win32::TipWindow tip(GetModuleHandleW(nullptr));
  const ULONGLONG shown = GetTickCount64();
  KAL_CHECK(tip.ShowModeTip(main, false, nullptr, u"\u5168"));  // 全
  HWND window = tip.Handle();
  if (KAL_CHECK(window != nullptr)) {
    KAL_CHECK(IsWindowVisible(window));
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    KAL_CHECK(std::wstring(name) == ui::win32::kTipClassName);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    KAL_CHECK_EQ(style & (WS_POPUP | WS_DISABLED), WS_POPUP | WS_DISABLED);
    KAL_CHECK(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    KAL_CHECK(GetForegroundWindow() == main);
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT rect{};
    GetWindowRect(window, &rect);
    KAL_CHECK_EQ(static_cast<int>(rect.left), static_cast<int>(area.right) - 74);
    KAL_CHECK_EQ(static_cast<int>(rect.top), static_cast<int>(area.bottom) - 64);
    // The text's extent in a 20-pixel font, plus 20 and 10.
    KAL_CHECK(rect.right - rect.left > 20 && rect.right - rect.left < 60);
    KAL_CHECK(rect.bottom - rect.top >= 28 && rect.bottom - rect.top <= 34);
    PumpMessages(300);
    KAL_CHECK(SaveBmp(CaptureScreen(rect), screenshot));

    // Shown again after two seconds: still there three seconds after the first show.
    PumpMessages(1700);
    tip.Show(ui::kTipSelfClosing, main, false, {rect.left, rect.top}, u"\u534A");  // 半
    PumpMessages(1800);
    KAL_CHECK(tip.Handle() != nullptr && IsWindowVisible(tip.Handle()));
    // Gone about three seconds after the last show.
    const ULONGLONG end = GetTickCount64() + 3000;
    while (tip.Handle() && GetTickCount64() < end) PumpMessages(50);
    KAL_CHECK(tip.Handle() == nullptr);
    KAL_CHECK(!IsWindow(window));
    const ULONGLONG lasted = GetTickCount64() - shown;
    std::printf("the tip lasted %llu ms\n", static_cast<unsigned long long>(lasted));
    KAL_CHECK(lasted >= 4500 && lasted <= 6500);
  }
  DestroyWindow(main);
  return Finish();
}
