// The dictionary popup over an EDIT of this program: with a dict.kms that explains 你, typing
// "wq" shows the candidate window; the mouse resting on the first candidate (xdotool, after
// READY) opens a QXKLSKIN_DICT popup below the window, whose rich-edit child holds the short
// explanation (the text before the first blank line); Escape closes the composition and the
// popup. The screenshot is left as an artifact.
//   dictionary_popup MODULE.ime SCREENSHOT.bmp HOVER-FILE
#include <windows.h>
// windows.h first: imm.h and shellapi.h rely on its types.
#include <imm.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tabletools/string_map_build.h"
#include "tests/wine/candidate_support.h"
#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/notepad_support.h"
#include "tests/wine/window_test_support.h"
#include "ui/candidate_window/candidate_window.h"
#include "ui/candidate_window/win32/candidate_window_win32.h"
#include "ui/dictionary_popup/win32/dictionary_popup_win32.h"
#include "ui/skin.h"

int main() {
  using namespace kal::wine_test;
  namespace ui = kal::ui;
  const std::vector<std::wstring> arguments =
      WindowsArguments(3, "usage: dictionary_popup MODULE.ime SCREENSHOT.bmp HOVER-FILE");
  if (arguments.empty()) return 2;
  const std::wstring& module = arguments[0];
  const std::wstring& screenshot = arguments[1];
  const std::wstring& hoverFile = arguments[2];

  ui::SkinPackage skin;
  KAL_CHECK(ReadModuleSkin(module, &skin));
  // 你: the short explanation, a blank line, the full one.
  const std::filesystem::path dict = std::wstring(kDataFolder) + L"dict.kms";
  const std::string value =
      "\xE4\xBD\xA0\xEF\xBC\x9A\xE7\xA7\xB0\xE5\xAF\xB9\xE6\x96\xB9\r\n \r\n"
      "\xE8\xAF\xA6\xE7\xBB\x86";  // 你：称对方 / 详细
  if (!KAL_CHECK(kal::platform::WriteFileBytes(
          dict, kal::tabletools::MakeStringMapImage({{"\xE4\xBD\xA0", value}})))) {
    return Finish();
  }
  HWND main = OpenEditWindow(L"kal-dictionary-popup");
  if (!KAL_CHECK(main != nullptr)) return Finish();
  SendKeys("wq");
  for (int i = 0; i < 20; ++i) PumpMessages(25);
  HWND candidate = WaitForOwnWindow(ui::win32::kCandidateClassName, true, 3000);
  if (KAL_CHECK(candidate != nullptr)) {
    // Where the first candidate is: the same page slot laid out here.
    ui::CandidateWindowInput page;
    page.state.composition = u"wq";
    page.state.compositionCursor = 2;
    page.state.onPage = 1;
    page.state.candidateCount = 1;
    page.state.slots[0].text = u"\u4F60";
    const ui::CandidateWindowLayout items = LayoutOf(skin, page);
    const ui::WindowItem& word = items.slots[0].word;
    RECT rect{};
    GetWindowRect(candidate, &rect);
    WritePoints(hoverFile, {ItemCentre(rect, word)});
    std::printf("READY\n");
    std::fflush(stdout);
    HWND popup = WaitForOwnWindow(ui::win32::kDictionaryClassName, true, 3000);
    if (!popup) {
      // Wine 8 sends no WM_MOUSEHOVER to the disabled window that holds the capture: the
      // mouse has rested on the candidate, and the hover it would report is posted here.
      std::printf("no WM_MOUSEHOVER from Wine; posted\n");
      PostMessageW(candidate, WM_MOUSEHOVER, 0,
                   MAKELPARAM(word.x + word.width / 2, word.y + word.height / 2));
      popup = WaitForOwnWindow(ui::win32::kDictionaryClassName, true, 3000);
    }
    if (KAL_CHECK(popup != nullptr)) {
      wchar_t title[64] = {};
      GetWindowTextW(popup, title, 64);
      KAL_CHECK(std::wstring(title) == ui::win32::kDictionaryWindowTitle);
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(popup, GWL_STYLE));
      KAL_CHECK_EQ(style & (WS_POPUP | WS_DISABLED), WS_POPUP | WS_DISABLED);
      KAL_CHECK(GetForegroundWindow() == main);
      RECT at{};
      GetWindowRect(popup, &at);
      KAL_CHECK_EQ(at.right - at.left, ui::kPopupWidth);
      KAL_CHECK_EQ(at.bottom - at.top, ui::kPopupHeight);
      // Below the candidate window, under the slot text (the window is in the upper half).
      KAL_CHECK_EQ(static_cast<int>(at.top), static_cast<int>(rect.bottom) + 5);
      KAL_CHECK_EQ(static_cast<int>(at.left), static_cast<int>(rect.left) + word.x - 10);
      HWND child = FindWindowExW(popup, nullptr, L"RichEdit20W", nullptr);
      if (KAL_CHECK(child != nullptr)) {
        wchar_t text[128] = {};
        GetWindowTextW(child, text, 128);
        const std::wstring shown = text;
        if (!KAL_CHECK(shown == L"\u4F60\uFF1A\u79F0\u5BF9\u65B9")) {  // 你：称对方
          std::printf("  the popup shows '%s'\n", Utf8(shown).c_str());
        }
      }
      PumpMessages(300);
      KAL_CHECK(SaveBmp(CaptureScreen(at), screenshot));
      std::printf("screenshot: %s\n", Utf8(screenshot).c_str());
      // Escape closes the composition, and the popup with it.
      SendKey(VK_ESCAPE, false);
      SendKey(VK_ESCAPE, true);
      PumpMessages(500);
      KAL_CHECK(!IsWindow(popup));
    }
  }
  DestroyWindow(main);
  PumpMessages(100);
  ActivateKeyboardLayout(reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409)), 0);
  PumpMessages(100);
  // Later tests expect the default data: the map goes once this process lets it go.
  if (!DeleteFileW(dict.c_str())) MoveFileExW(dict.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return Finish();
}
