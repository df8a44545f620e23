// The soft keyboard in Wine's notepad: "软键盘切换" twice (on F12 for the test) turns on the Greek
// layout, typed keys give Greek letters, the window sits at the work area's corner, and (after
// READY) xdotool clicks its keys: A, the Shift latch and A again, a press on Q released on W
// (nothing), a right click and the menu's Russian entry, a click on Q, a drag past the screen's
// corner and the close button. A screenshot of the keyboard is left as an artifact.
//   soft_keyboard_notepad SCREENSHOT.bmp
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "settings/key_code.h"
#include "settings/key_names.h"
#include "settings/key_table.h"
#include "settings/settings_container.h"
#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/notepad_support.h"

namespace kal::wine_test {
namespace {

// "软键盘切换" is bound to Shift+Esc, a combination that the input method registers as a hot
// key through its UI window, which Wine makes only for ImmSetOpenStatus. F12 gets the action as
// a plain key instead; the settings are put back at the end.
class SoftKeyboardOnF12 {
 public:
  SoftKeyboardOnF12() {
    auto bytes = platform::ReadFileBytes(path_);
    if (!KAL_CHECK(bytes.has_value())) return;
    original_ = *bytes;
    const auto bound = settings::BindSettings(std::span<uint8_t>(*bytes));
    if (!KAL_CHECK(bound.has_value())) return;
    const settings::KeyCode f12 = settings::ParseKeyName(u"键F12");
    KAL_CHECK(settings::SetBinding(bound->WriteKme(), f12, settings::kActionSoftKeyboard));
    KAL_CHECK(platform::WriteFileBytes(path_, *bytes));
  }
  ~SoftKeyboardOnF12() {
    if (!original_.empty()) platform::WriteFileBytes(path_, original_);
  }
  SoftKeyboardOnF12(const SoftKeyboardOnF12&) = delete;
  SoftKeyboardOnF12& operator=(const SoftKeyboardOnF12&) = delete;

 private:
  std::wstring path_ = std::wstring(kDataFolder) + L"config.ksc";
  std::vector<uint8_t> original_;
};

HWND WaitForKeyboard(bool shown, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    HWND keyboard = FindWindowW(L"QXKLSKIN_SKBD", nullptr);
    const bool visible = keyboard && IsWindowVisible(keyboard);
    if (visible == shown || GetTickCount64() >= end) return visible ? keyboard : nullptr;
    Sleep(50);
  }
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const std::wstring screenshot = argc > 1 ? WindowsPath(argv[1]) : L"soft_keyboard.bmp";
  LocalFree(argv);

  SoftKeyboardOnF12 binding;
  Notepad notepad;
  const HWND edit = StartNotepad(notepad);
  if (!edit) return Finish();

  SendKey(VK_F12, false);  // off -> PC keyboard
  SendKey(VK_F12, true);
  SendKey(VK_F12, false);  // -> Greek
  SendKey(VK_F12, true);
  Sleep(100);
  SendKeys("qw");
  CheckText("typed keys on the Greek layout", WaitForText(edit, L"\u03B1\u03B2", 5000),
            L"\u03B1\u03B2");  // αβ

  HWND keyboard = WaitForKeyboard(true, 5000);
  if (KAL_CHECK(keyboard != nullptr)) {
    RECT rect{};
    GetWindowRect(keyboard, &rect);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("soft keyboard at %ld,%ld-%ld,%ld, work area %ld,%ld-%ld,%ld\n", rect.left,
                rect.top, rect.right, rect.bottom, work.left, work.top, work.right, work.bottom);
    KAL_CHECK(rect.right - rect.left == 440 && rect.bottom - rect.top == 169);
    KAL_CHECK(rect.right == work.right && rect.bottom == work.bottom);
    KAL_CHECK(GetForegroundWindow() == notepad.window);

    // The clicks below expect the keyboard at the corner of a 1280 x 800 screen.
    std::printf("READY\n");
    std::fflush(stdout);
    // κ from A, then the latch and Κ from Shift+A; Q pressed and released on W sends nothing.
    CheckText("clicked keys", WaitForText(edit, L"\u03B1\u03B2\u03BA\u039A", 15000),
              L"\u03B1\u03B2\u03BA\u039A");
    Sleep(600);
    CheckText("press on Q, release on W", TextOf(edit), L"\u03B1\u03B2\u03BA\u039A");
    KAL_CHECK(SaveScreenshot(keyboard, screenshot));
    std::printf("screenshot: %s\n", Utf8(screenshot).c_str());

    // The menu's Russian entry, then a click on Q: the Shift latch is still on.
    const std::wstring russian = L"\u03B1\u03B2\u03BA\u039A\u0410";  // αβκΚА
    CheckText("menu entry and a click", WaitForText(edit, russian, 15000), russian);
    // Dragged by its title strip past the top-left corner, it stops inside the work area.
    RECT moved{};
    const ULONGLONG end = GetTickCount64() + 10000;
    do {
      Sleep(50);
      GetWindowRect(keyboard, &moved);
    } while ((moved.left != work.left || moved.top != work.top) && GetTickCount64() < end);
    std::printf("dragged to %ld,%ld\n", moved.left, moved.top);
    KAL_CHECK(moved.left == work.left && moved.top == work.top);
    // The close button switches the soft keyboard off: typing is Chinese again.
    KAL_CHECK(WaitForKeyboard(false, 15000) == nullptr);
    SendKeys("wqvb ");
    CheckText("after closing", WaitForText(edit, russian + L"\u4F60\u597D", 5000),
              russian + L"\u4F60\u597D");  // 你好
  }
  return Finish();
}
