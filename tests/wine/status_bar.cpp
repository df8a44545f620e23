// The status bar over an EDIT of this program: selecting the module and opening the status
// window shows a QXKLSKIN_STATUS window with the styles that keep it from taking the focus, the
// size of the skin's "bar.png", inside the work area, at the place saved in the settings. Clicks
// (xdotool, after READY) on the full/half button, on it again, then on the Chinese/English
// button switch the modes, so that "1", "1" and "wq " typed after them commit "１1wq " and the
// Chinese/English button changes its image. The screenshots are left as artifacts.
//   status_bar MODULE.ime SCREENSHOT.bmp CLICK-FILE
#include <windows.h>
// windows.h first: commctrl.h, imm.h and shellapi.h rely on its types.
#include <commctrl.h>
#include <imm.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "settings/settings_container.h"
#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/status_bar_support.h"
#include "tests/wine/window_test_support.h"
#include "ui/skin.h"
#include "ui/status_bar/status_bar.h"
#include "ui/status_bar/win32/status_window_win32.h"

namespace kal::wine_test {
namespace {

// The screen under an item, to tell its images apart.
std::vector<BYTE> ItemPixels(const RECT& bar, const ui::WindowItem& item) {
  RECT r{bar.left + item.x, bar.top + item.y, bar.left + item.x + item.width,
         bar.top + item.y + item.height};
  return CaptureScreen(r).pixels;
}

std::optional<ui::SkinPoint> SavedPosition() {
  const std::optional<std::vector<uint8_t>> config =
      platform::ReadFileBytes(std::filesystem::path(std::wstring(kDataFolder) + L"config.ksc"));
  if (!config) return std::nullopt;
  std::vector<uint8_t> bytes = *config;
  const std::optional<settings::Settings> bound = settings::BindSettings(bytes);
  if (!bound) return std::nullopt;
  return ui::ReadStatusPosition(bound->Skin());
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  namespace ui = kal::ui;
  const std::vector<std::wstring> arguments =
      WindowsArguments(3, "usage: status_bar MODULE.ime SCREENSHOT.bmp CLICK-FILE");
  if (arguments.empty()) return 2;
  const std::wstring& module = arguments[0];
  const std::wstring& screenshot = arguments[1];
  const std::wstring& clickFile = arguments[2];

  ui::SkinPackage skin;
  KAL_CHECK(ReadModuleSkin(module, &skin));
  HWND main = OpenEditWindow(L"kal-status-bar");
  if (!KAL_CHECK(main != nullptr)) return Finish();
  HWND uiWindow = WaitForOwnWindow(L"KALIDO3UI", false, 2000);
  if (!KAL_CHECK(uiWindow != nullptr)) return Finish();
  SendMessageW(uiWindow, WM_IME_NOTIFY, IMN_OPENSTATUSWINDOW, 0);
  HWND bar = WaitForOwnWindow(ui::win32::kStatusClassName, true, 3000);
  if (KAL_CHECK(bar != nullptr)) {
    wchar_t title[64] = {};
    GetWindowTextW(bar, title, 64);
    KAL_CHECK(std::wstring(title) == ui::win32::kStatusWindowTitle);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(bar, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(bar, GWL_EXSTYLE));
    KAL_CHECK_EQ(style & (WS_POPUP | WS_DISABLED | WS_CHILD), WS_POPUP | WS_DISABLED);
    const DWORD wantEx = ui::win32::kStatusExStyle | WS_EX_LAYERED;
    KAL_CHECK_EQ(exStyle & wantEx, wantEx);
    KAL_CHECK(GetForegroundWindow() == main);
    KAL_CHECK(GetFocus() == g_edit);

    const ui::StatusWindowLayout items = ui::LayoutStatusWindow({}, skin);
    RECT rect{};
    GetWindowRect(bar, &rect);
    KAL_CHECK_EQ(rect.right - rect.left, items.width);
    KAL_CHECK_EQ(rect.bottom - rect.top, items.height);
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    KAL_CHECK(rect.left >= area.left && rect.top >= area.top && rect.right <= area.right &&
              rect.bottom <= area.bottom);
    // The place the bar took is saved in the settings that every process shares.
    const std::optional<ui::SkinPoint> saved = SavedPosition();
    if (KAL_CHECK(saved.has_value())) {
      KAL_CHECK_EQ(saved->x, static_cast<int>(rect.left));
      KAL_CHECK_EQ(saved->y, static_cast<int>(rect.top));
    }

    // The tooltip, owned by the bar, holds the status text as the module builds it.
    HWND tooltip = nullptr;
    while ((tooltip = FindWindowExW(nullptr, tooltip, TOOLTIPS_CLASSW, nullptr)) != nullptr) {
      if (GetWindow(tooltip, GW_OWNER) == bar) break;
    }
    if (KAL_CHECK(tooltip != nullptr)) {
      wchar_t text[256] = {};
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof(tool);
      tool.lpszText = text;
      KAL_CHECK(SendMessageW(tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)) != 0);
      // 当前状态：中文，半角，中文标点，简体\r\n输入方案：主码+辅码码表
      const std::wstring want =
          L"\u5F53\u524D\u72B6\u6001\uFF1A\u4E2D\u6587\uFF0C\u534A\u89D2\uFF0C\u4E2D\u6587"
          L"\u6807\u70B9\uFF0C\u7B80\u4F53\r\n\u8F93\u5165\u65B9\u6848\uFF1A\u4E3B\u7801+"
          L"\u8F85\u7801\u7801\u8868";
      if (!KAL_CHECK(std::wstring(text) == want))
        std::printf("  tooltip '%s'\n", Utf8(text).c_str());
    }

    PumpMessages(200);
    KAL_CHECK(SaveBmp(CaptureScreen(rect), screenshot));
    std::printf("screenshot: %s\n", Utf8(screenshot).c_str());
    const ui::WindowItem& fullHalf = items.items[ui::kStatusFullHalf].item;
    const ui::WindowItem& chinese = items.items[ui::kStatusChineseEnglish].item;
    KAL_CHECK(fullHalf.Shown());
    KAL_CHECK(chinese.Shown());
    const std::vector<BYTE> chineseBefore = ItemPixels(rect, chinese);
    KAL_CHECK(ShowsStatusItem(rect, skin, {}, {}, ui::kStatusChineseEnglish));
    WritePoints(clickFile, {ItemCentre(rect, fullHalf), ItemCentre(rect, chinese)});
    std::printf("READY\n");
    std::fflush(stdout);
    // The xdotool clicks and keys take about three seconds. Under Wine 8 the later ones are
    // lost when the EDIT is read while they arrive, so they are awaited first.
    PumpMessages(5000);
    const std::wstring want = L"\uFF111wq ";  // １1wq
    const std::wstring typed = WaitForText(want, 15000);
    if (!KAL_CHECK(typed == want)) std::printf("  the edit holds '%s'\n", Utf8(typed).c_str());
    // The Chinese/English button shows the English image now.
    PumpMessages(300);
    KAL_CHECK(ItemPixels(rect, chinese) != chineseBefore);
    // Exactly the skin's English image, under the mouse that clicked it (Wine may have
    // dropped the mouse-over state by now).
    ui::StatusBarState english;
    english.english = true;
    KAL_CHECK(ShowsStatusItem(rect, skin, english, {ui::kHitNothing, ui::kHitNothing},
                              ui::kStatusChineseEnglish) ||
              ShowsStatusItem(rect, skin, english, {ui::kStatusChineseEnglishId, ui::kHitNothing},
                              ui::kStatusChineseEnglish));
    std::wstring after = screenshot;
    after.insert(after.size() - 4, L"_english");
    SaveBmp(CaptureScreen(rect), after);
    KAL_CHECK(GetForegroundWindow() == main);
  }
  DestroyWindow(main);
  return Finish();
}
