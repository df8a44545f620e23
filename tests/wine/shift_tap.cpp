// The shipped right-Shift tap ("输入法打开/关闭") in an EDIT of this program, with real keys from
// xdotool (after READY): a tap after "wq" commits the code as typed (the shipped settings) and
// closes the input method, so "wq " then reaches the EDIT as typed, the conversion mode says no
// conversion and the status bar's Chinese/English button shows its closed image; a right Shift held
// for a second, and right Shift used as a modifier for "a", change nothing; a second tap opens it
// again ("wq " gives 你, the button is as before) and a tap of the unbound left Shift does nothing.
// Screenshots of the bar are left as artifacts.
//
// Wine 8 never hands a key-up to the input method: its user32 calls ImmProcessKey for key-downs
// only, and TranslateMessage calls ImmTranslateMessage only for WM_KEYDOWN. Windows does both
// for key-ups too (the module does not ask to ignore them), so this program's message loop does
// that part itself: ImmProcessKey on every key-up and, when the module takes it, the key-up as
// VK_PROCESSKEY through ImmTranslateMessage. Everything else is Wine's own path.
//   shift_tap MODULE.ime SCREENSHOT.bmp
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/win32/imm_api.h"
#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/status_bar_support.h"
#include "tests/wine/window_test_support.h"
#include "ui/skin.h"
#include "ui/status_bar/win32/status_window_win32.h"

// The system side of IMM32, exported by imm32 but declared by no header of mingw's.
extern "C" BOOL WINAPI ImmProcessKey(HWND window, HKL layout, UINT virtualKey, LPARAM lParam,
                                     DWORD hotKey);
extern "C" BOOL WINAPI ImmTranslateMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace kal::wine_test {
namespace {

// Dispatches the thread's messages one at a time, key-ups as Windows routes them, until `done`
// holds after one of them (checked before the first too) or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (!done()) {
    if (GetTickCount64() >= end) return false;
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    if (message.message == WM_KEYUP || message.message == WM_SYSKEYUP) {
      if (ImmProcessKey(message.hwnd, GetKeyboardLayout(0), static_cast<UINT>(message.wParam),
                        message.lParam, 0)) {
        message.wParam = VK_PROCESSKEY;
        ImmTranslateMessage(message.hwnd, message.message, message.wParam, message.lParam);
      }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

// Waits for the EDIT to hold `expected`, stopping at the message that makes it so: the keys
// after it stay queued, so the state checked next is the one that text was typed in.
void ExpectText(const char* what, const std::wstring& expected) {
  if (!Check(PumpUntil([&] { return EditText() == expected; }, 15000), what, __FILE__, __LINE__)) {
    std::printf("  the edit holds '%s', want '%s'\n", Utf8(EditText()).c_str(),
                Utf8(expected).c_str());
  }
}

bool NoConversion() {
  DWORD conversion = 0;
  DWORD sentence = 0;
  HIMC imc = ImmGetContext(g_edit);
  if (!imc) return false;
  ImmGetConversionStatus(imc, &conversion, &sentence);
  ImmReleaseContext(g_edit, imc);
  return (conversion & IME_CMODE_NOCONVERSION) != 0;
}

// The bytes of the composition string the application would read now.
LONG CompositionBytes() {
  HIMC imc = ImmGetContext(g_edit);
  if (!imc) return -1;
  const LONG bytes = ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0);
  ImmReleaseContext(g_edit, imc);
  return bytes;
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  namespace ui = kal::ui;
  const std::vector<std::wstring> arguments =
      WindowsArguments(2, "usage: shift_tap MODULE.ime SCREENSHOT.bmp");
  if (arguments.empty()) return 2;
  const std::wstring& module = arguments[0];
  const std::wstring& screenshot = arguments[1];

  ui::SkinPackage skin;
  KAL_CHECK(ReadModuleSkin(module, &skin));
  HWND main = OpenEditWindow(L"kal-shift-tap");
  if (!KAL_CHECK(main != nullptr)) return Finish();
  // Windows hands key-ups to the module, and so taps, only when it does not ask to ignore them.
  KAL_CHECK((ImmGetProperty(ImeLayout(), IGP_PROPERTY) & IME_PROP_IGNORE_UPKEYS) == 0);
  HWND uiWindow = WaitForOwnWindow(L"KALIDO3UI", false, 2000);
  if (!KAL_CHECK(uiWindow != nullptr)) return Finish();
  SendMessageW(uiWindow, WM_IME_NOTIFY, IMN_OPENSTATUSWINDOW, 0);
  HWND bar = WaitForOwnWindow(ui::win32::kStatusClassName, true, 3000);
  KAL_CHECK(bar != nullptr);
  RECT barRect{};
  if (bar) GetWindowRect(bar, &barRect);
  // The Chinese/English button as the skin draws it open and closed (the mouse is elsewhere).
  auto showsButton = [&](bool closed) {
    ui::StatusBarState state;
    state.closed = closed;
    return ShowsStatusItem(barRect, skin, state, {}, ui::kStatusChineseEnglish);
  };
  PumpMessages(200);
  KAL_CHECK(showsButton(false));
  KAL_CHECK(!NoConversion());

  // xdotool is given right Shift by its key code 62: by its name it would press left Shift
  // with it, as it does for a key that needs Shift.
  std::printf("READY\n");
  std::fflush(stdout);

  ExpectText("the code committed by the tap, then typed while closed", L"wqwq ");
  KAL_CHECK(NoConversion());
  KAL_CHECK_EQ(CompositionBytes(), 0);
  // No other pump after READY: every key-up has to go the way Windows routes it.
  KAL_CHECK(showsButton(true));
  KAL_CHECK(SaveBmp(CaptureScreen(barRect), Artifact(screenshot, L"closed")));

  // Held for a second, then used as the modifier of "a": no tap either time.
  ExpectText("after a held right Shift and right Shift+A", L"wqwq aA");
  KAL_CHECK(NoConversion());

  ExpectText("typed after the second tap", L"wqwq aA\u4F60");  // 你
  KAL_CHECK(!NoConversion());
  KAL_CHECK(showsButton(false));
  KAL_CHECK(SaveBmp(CaptureScreen(barRect), Artifact(screenshot, L"open")));

  ExpectText("left Shift is bound to nothing", L"wqwq aA\u4F60\u4F60");
  KAL_CHECK(!NoConversion());
  KAL_CHECK(GetForegroundWindow() == main);
  KAL_CHECK(GetFocus() == g_edit);
  DestroyWindow(main);
  return Finish();
}
