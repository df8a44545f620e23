// The soft keyboard from the status bar, in an EDIT of this program, with xdotool's clicks and
// keys (after READY): a click on the bar's soft-keyboard button opens the keyboard beside the
// bar (the button shows its "on" image); a right click on the button gives the soft-keyboard
// menu, whose "&2" is the Greek layout; "q", "1" and Shift+Q typed on the real keyboard give α,
// 1 (no Greek letter there: the key is the application's) and Α, and a click on the soft
// keyboard's W gives β (the key wears the hover frame once the mouse moves on it); the
// button again closes the keyboard ("off" image) and "wq " is Chinese again. Then a right click
// on the bar gives the main menu, whose "上屏选项(&O)" > "英文标点(&Y)" makes "," English and
// the punctuation button show its English image. Focus and foreground never move. Screenshots
// are left as artifacts.
//   status_soft_keyboard MODULE.ime SCREENSHOT.bmp CLICK-FILE GO-FILE
// The script waits for GO-FILE before it clicks the button the second time.
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/status_bar_support.h"
#include "tests/wine/window_test_support.h"
#include "ui/skin.h"
#include "ui/soft_keyboard/soft_keyboard.h"
#include "ui/soft_keyboard/win32/soft_keyboard_window.h"
#include "ui/status_bar/status_bar.h"
#include "ui/status_bar/win32/status_window_win32.h"

namespace kal::wine_test {
namespace {

void ExpectText(const char* what, const std::wstring& expected) {
  const std::wstring typed = WaitForText(expected, 15000);
  if (!Check(typed == expected, what, __FILE__, __LINE__)) {
    std::printf("  the edit holds '%s', want '%s'\n", Utf8(typed).c_str(), Utf8(expected).c_str());
  }
}

// The soft keyboard of this thread once it is shown (`shown`) or gone, while the messages run.
HWND WaitForKeyboard(bool shown, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    HWND keyboard = FindWindowW(ui::win32::kSoftKeyboardClassName, nullptr);
    const bool visible = keyboard && IsWindowVisible(keyboard);
    if (visible == shown || GetTickCount64() >= end) return visible ? keyboard : nullptr;
    PumpMessages(50);
  }
}

bool Same(const int bgr[3], int red, int green, int blue) {
  return bgr[0] == blue && bgr[1] == green && bgr[2] == red;
}

// The raised hover frame round the key: light at its top-left pixel, dark at its bottom-right.
bool HoverFrameOn(HWND keyboard, const ui::Rect& key) {
  RECT window{};
  GetWindowRect(keyboard, &window);
  const ScreenCapture shot = CaptureScreen(window);
  int topLeft[3];
  int bottomRight[3];
  shot.At(key.left, key.top, topLeft);
  shot.At(key.right - 1, key.bottom - 1, bottomRight);
  return Same(topLeft, 255, 255, 200) && Same(bottomRight, 83, 83, 83);
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  namespace ui = kal::ui;
  const std::vector<std::wstring> arguments = WindowsArguments(
      4, "usage: status_soft_keyboard MODULE.ime SCREENSHOT.bmp CLICK-FILE GO-FILE");
  if (arguments.empty()) return 2;
  const std::wstring& module = arguments[0];
  const std::wstring& screenshot = arguments[1];
  const std::wstring& clickFile = arguments[2];
  const std::wstring& goFile = arguments[3];
  DeleteFileW(goFile.c_str());

  ui::SkinPackage skin;
  KAL_CHECK(ReadModuleSkin(module, &skin));
  HWND main = OpenEditWindow(L"kal-status-soft-keyboard");
  if (!KAL_CHECK(main != nullptr)) return Finish();
  HWND uiWindow = WaitForOwnWindow(L"KALIDO3UI", false, 2000);
  if (!KAL_CHECK(uiWindow != nullptr)) return Finish();
  SendMessageW(uiWindow, WM_IME_NOTIFY, IMN_OPENSTATUSWINDOW, 0);
  HWND bar = WaitForOwnWindow(ui::win32::kStatusClassName, true, 3000);
  if (!KAL_CHECK(bar != nullptr)) return Finish();
  RECT barRect{};
  GetWindowRect(bar, &barRect);
  const ui::StatusWindowLayout items = ui::LayoutStatusWindow({}, skin);
  const ui::WindowItem& button = items.items[ui::kStatusSoftKeyboard].item;
  KAL_CHECK(button.Shown());
  // The soft-keyboard button as the skin draws it for the soft keyboard on or off, with the
  // mouse over it or not.
  auto showsButton = [&](bool on, bool hovered) {
    ui::StatusBarState state;
    state.softKeyboard = on;
    ui::ItemMarks marks;
    if (hovered) marks.hover = ui::kStatusSoftKeyboardId;
    return ShowsStatusItem(barRect, skin, state, marks, ui::kStatusSoftKeyboard);
  };
  PumpMessages(200);
  KAL_CHECK(showsButton(false, false));

  // Where the keyboard has to open: beside the bar, inside the work area.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const ui::Point place =
      ui::PlaceSoftKeyboard(ui::Rect{barRect.left, barRect.top, barRect.right, barRect.bottom},
                            ui::Rect{work.left, work.top, work.right, work.bottom});
  const ui::Rect keyW = ui::SoftKeyRect(16);
  const ui::WindowItem& menuButton = items.items[ui::kStatusMenu].item;
  KAL_CHECK(menuButton.Shown());
  KAL_CHECK(WritePoints(
      clickFile, {ItemCentre(barRect, button),
                  {place.x + (keyW.left + keyW.right) / 2, place.y + (keyW.top + keyW.bottom) / 2},
                  ItemCentre(barRect, menuButton)}));
  std::printf("READY\n");
  std::fflush(stdout);

  HWND keyboard = WaitForKeyboard(true, 10000);
  if (KAL_CHECK(keyboard != nullptr)) {
    RECT rect{};
    GetWindowRect(keyboard, &rect);
    std::printf("bar at %ld,%ld-%ld,%ld, soft keyboard at %ld,%ld-%ld,%ld\n", barRect.left,
                barRect.top, barRect.right, barRect.bottom, rect.left, rect.top, rect.right,
                rect.bottom);
    KAL_CHECK_EQ(rect.left, place.x);
    KAL_CHECK_EQ(rect.top, place.y);
    KAL_CHECK_EQ(rect.right - rect.left, ui::kSoftKeyboardWidth);
    KAL_CHECK_EQ(rect.bottom - rect.top, ui::kSoftKeyboardHeight);
    KAL_CHECK(showsButton(true, true) || showsButton(true, false));
  }

  // The menu's Greek layout, then a real key and a soft key.
  ExpectText("q, 1 and Shift+Q on the Greek layout", L"\u03B11\u0391");  // α1Α
  ExpectText("W clicked on the soft keyboard", L"\u03B11\u0391\u03B2");
  if (keyboard) {
    const ULONGLONG end = GetTickCount64() + 3000;
    while (!HoverFrameOn(keyboard, keyW) && GetTickCount64() < end) PumpMessages(50);
    KAL_CHECK(HoverFrameOn(keyboard, keyW));
    RECT rect{};
    GetWindowRect(keyboard, &rect);
    KAL_CHECK(SaveBmp(CaptureScreen(rect), Artifact(screenshot, L"greek")));
  }
  // The menu cleared the mouse-over state and the mouse went on to the keyboard.
  KAL_CHECK(showsButton(true, false));
  KAL_CHECK(SaveBmp(CaptureScreen(barRect), Artifact(screenshot, L"bar_on")));
  KAL_CHECK(WritePoints(goFile, {}));

  // The button once more: the keyboard goes, the button shows "off" again, typing is Chinese.
  KAL_CHECK(WaitForKeyboard(false, 10000) == nullptr);
  ExpectText("Chinese after closing", L"\u03B11\u0391\u03B2\u4F60");  // 你
  // The mouse rests on it, but under Wine the bar may lose the mouse-over state when the
  // keyboard goes: either look of "off" will do.
  KAL_CHECK(showsButton(false, true) || showsButton(false, false));

  // The main menu from a right click on the bar, and English punctuation from it.
  ui::StatusBarState englishPunctuation;
  englishPunctuation.englishPunctuation = true;
  KAL_CHECK(!ShowsStatusItem(barRect, skin, englishPunctuation, {}, ui::kStatusPunctuation));
  ExpectText("English comma after the main menu", L"\u03B11\u0391\u03B2\u4F60,");
  KAL_CHECK(ShowsStatusItem(barRect, skin, englishPunctuation, {}, ui::kStatusPunctuation));
  KAL_CHECK(SaveBmp(CaptureScreen(barRect), Artifact(screenshot, L"bar_menu")));
  KAL_CHECK(GetForegroundWindow() == main);
  KAL_CHECK(GetFocus() == g_edit);
  DestroyWindow(main);
  return Finish();
}
