// Typing Wubi codes into Wine's notepad as a user does, through the installed module: the
// candidate window comes up at notepad's caret (screenshot with pixel checks), the third
// candidate is picked with its digit and PageDown pages before a pick; the page of "kt" is on
// the screen pixel for pixel as the module's own drawing of its candidates and hints.
// Then (xdotool, after READY) a click picks the third candidate, a right click on the window's
// background opens the main menu, whose "上屏选项(&O)" > "英文标点(&Y)" makes the comma
// English. Typing never moves the focus or the foreground window. Screenshots are kept as
// artifacts.
//   use_notepad MODULE.ime SCREENSHOT.bmp CLICK-FILE MENU-FILE
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/candidate_support.h"
#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/notepad_support.h"

namespace kal::wine_test {
namespace {

// The caret of notepad's thread, in screen coordinates.
bool CaretOf(HWND window, RECT* caret) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndCaret) {
    return false;
  }
  *caret = info.rcCaret;
  MapWindowPoints(info.hwndCaret, nullptr, reinterpret_cast<POINT*>(caret), 2);
  return true;
}

// Pixels that are not the black root behind the layered window.
int DrawnPixels(const ScreenCapture& shot) {
  int drawn = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      int bgr[3];
      shot.At(x, y, bgr);
      if (bgr[0] + bgr[1] + bgr[2] > 60) ++drawn;
    }
  }
  return drawn;
}

void Tap(WORD key) {
  SendKey(key, false);
  SendKey(key, true);
  Sleep(60);
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  namespace ui = kal::ui;
  const std::vector<std::wstring> arguments =
      WindowsArguments(4, "usage: use_notepad MODULE.ime SCREENSHOT.bmp CLICK-FILE MENU-FILE");
  if (arguments.empty()) return 2;
  const std::wstring& module = arguments[0];
  const std::wstring& screenshot = arguments[1];
  const std::wstring& clickFile = arguments[2];
  const std::wstring& menuFile = arguments[3];
  ui::SkinPackage skin;
  KAL_CHECK(ReadModuleSkin(module, &skin));

  Notepad notepad;
  const HWND edit = StartNotepad(notepad);
  if (!KAL_CHECK(edit != nullptr)) return Finish();
  const DWORD process = notepad.process.dwProcessId;
  const HWND foreground = GetForegroundWindow();
  KAL_CHECK(foreground == notepad.window);

  // "ks": 呆 呵呵 呵 呵护 叮 on the first page; codes no other test commits, so that the order
  // the frequency adjustment leaves behind does not reach other tests.
  SendKeys("ks");
  WaitForText(edit, L"ks", 5000);
  HWND candidate = WaitForCandidateWindow(process, true, 5000);
  if (KAL_CHECK(candidate != nullptr)) {
    Sleep(300);
    RECT window{};
    GetWindowRect(candidate, &window);
    RECT caret{};
    if (KAL_CHECK(CaretOf(edit, &caret))) {
      // Below the caret line and starting at the caret (the skin may shift it a little left).
      KAL_CHECK(window.top >= caret.top);
      KAL_CHECK(window.top <= caret.bottom + 40);
      KAL_CHECK(window.left <= caret.left + 8 && window.left >= caret.left - 60);
      std::printf("caret (%ld,%ld)-(%ld,%ld), window (%ld,%ld)-(%ld,%ld)\n", caret.left, caret.top,
                  caret.right, caret.bottom, window.left, window.top, window.right, window.bottom);
    }
    const ScreenCapture shot = CaptureScreen(window);
    KAL_CHECK(SaveBmp(shot, Artifact(screenshot, L"candidates")));
    // Drawn: most of the window is the skin, not the black root.
    KAL_CHECK(DrawnPixels(shot) > shot.width * shot.height / 2);
    KAL_CHECK(GetForegroundWindow() == foreground);
  }
  SendKeys("3");
  CheckText("third candidate by its digit", WaitForText(edit, L"\u5475", 5000), L"\u5475");  // 呵
  KAL_CHECK(WaitForCandidateWindow(process, false, 3000) == nullptr);

  // "kh": PageDown, then 1 takes the first of the second page (跳).
  SendKeys("kh");
  WaitForText(edit, L"\u5475kh", 5000);
  Tap(VK_NEXT);
  SendKeys("1");
  CheckText("first of the second page", WaitForText(edit, L"\u5475\u8DF3", 5000), L"\u5475\u8DF3");

  // With the mouse: "kt" gives 呼 吃 哦 川 响; a click on the third commits 哦.
  const std::wstring before = L"\u5475\u8DF3";
  SendKeys("kt");
  candidate = WaitForCandidateWindow(process, true, 5000);
  const char16_t* kt[5] = {u"\u547C", u"\u5403", u"\u54E6", u"\u5DDD", u"\u54CD"};
  const char16_t* ktHints[5] = {u"", u"n", u"r", u"hh", u"m"};
  if (KAL_CHECK(candidate != nullptr)) {
    Sleep(200);
    RECT rect{};
    GetWindowRect(candidate, &rect);
    const ui::CandidateWindowLayout layout = LayoutOf(skin, FivePage(u"kt", kt, ktHints, 10));
    KAL_CHECK_EQ(rect.right - rect.left, layout.width);
    // Pixel for pixel the page as the module draws it: these candidates, hints and places.
    const int differing = DifferingPagePixels(rect, skin, FivePage(u"kt", kt, ktHints, 10));
    if (!KAL_CHECK_EQ(differing, 0)) std::printf("  %d pixels differ\n", differing);
    KAL_CHECK(SaveBmp(CaptureScreen(rect), Artifact(screenshot, L"kt")));
    const ui::WindowItem& third = layout.slots[2].word;
    KAL_CHECK(WritePoints(clickFile, {ItemCentre(rect, third)}));
  }
  std::printf("READY\n");
  std::fflush(stdout);
  CheckText("third candidate by a click", WaitForText(edit, before + L"\u54E6", 10000),
            before + L"\u54E6");

  // A right click on the background: the main menu, and English punctuation from it.
  SendKeys("ky");
  candidate = WaitForCandidateWindow(process, true, 5000);
  const char16_t* ky[5] = {u"\u561B", u"\u54FC", u"\u5537", u"\u4E2D\u6587\u7248", u"\u54B3"};
  const char16_t* kyHints[5] = {u"", u"b", u"c", u"th", u"nw"};
  if (KAL_CHECK(candidate != nullptr)) {
    Sleep(200);
    RECT rect{};
    GetWindowRect(candidate, &rect);
    const ui::CandidateWindowLayout layout = LayoutOf(skin, FivePage(u"ky", ky, kyHints, 10));
    KAL_CHECK(WritePoints(clickFile + L".tmp",
                          {{rect.left + layout.width - layout.metrics.rightMargin / 2,
                            rect.top + layout.height / 2}}));
    // Whole, so that the script never reads half a line.
    MoveFileExW((clickFile + L".tmp").c_str(), menuFile.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  HWND menu = WaitForProcessWindow(process, L"#32768", 8000);
  if (KAL_CHECK(menu != nullptr)) {
    Sleep(300);
    RECT rect{};
    GetWindowRect(menu, &rect);
    KAL_CHECK(SaveBmp(CaptureScreen(rect), Artifact(screenshot, L"menu")));
    const ULONGLONG end = GetTickCount64() + 8000;
    while (IsWindow(menu) && IsWindowVisible(menu) && GetTickCount64() < end) Sleep(50);
    KAL_CHECK(!IsWindowVisible(menu));
  }
  Sleep(300);
  SendKeys(",");
  CheckText("English comma after the menu", WaitForText(edit, before + L"\u54E6\u561B,", 5000),
            before + L"\u54E6\u561B,");

  KAL_CHECK(GetForegroundWindow() == foreground);
  KAL_CHECK(GetWindowThreadProcessId(GetForegroundWindow(), nullptr) ==
            GetWindowThreadProcessId(notepad.window, nullptr));
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (KAL_CHECK(GetGUIThreadInfo(GetWindowThreadProcessId(notepad.window, nullptr), &info))) {
    KAL_CHECK(info.hwndFocus == edit);
  }
  KAL_CHECK(SaveScreenshot(notepad.window, screenshot));
  std::printf("screenshot: %s\n", Utf8(screenshot).c_str());
  return Finish();
}
