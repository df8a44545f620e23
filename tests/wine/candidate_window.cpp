// The candidate window in Wine's notepad: typing the Wubi code "wq" through the installed
// module shows a QXKLSKIN_CAND window with the window styles that keep it from taking the focus,
// at the size the portable layout gives for the same page and fonts, with the skin's colours
// on the screen (the background's premultiplied colour over the black root, the
// first-candidate highlight). Clicks (xdotool, after READY) on the next-page button and then
// on the first candidate of the second page commit that candidate. The screenshot is left as
// an artifact.
//   candidate_window MODULE.ime SCREENSHOT.bmp CLICK-FILE
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/wine/candidate_support.h"
#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/notepad_support.h"
#include "ui/candidate_window/candidate_window.h"
#include "ui/candidate_window/win32/candidate_window_win32.h"
#include "ui/skin.h"

namespace kal::wine_test {
namespace {

// The pages the default Wubi data gives for "wq", as the module shows them (shipped settings).
ui::CandidateWindowInput WqPage(int page) {
  const char16_t* words[2][5] = {{u"你", u"您", u"低", u"像", u"你的"},
                                 {u"你们", u"你我", u"俱乐部", u"爸", u"父母"}};
  const char16_t* hints[2][5] = {{u"", u"in", u"a", u"j", u"rq"},
                                 {u"wu", u"tr", u"uk", u"c", u"xg"}};
  ui::CandidateWindowInput in = FivePage(u"wq", words[page], hints[page], 10);
  in.state.firstPage = page == 0;
  in.state.lastPage = false;
  return in;
}

bool Near(const int actual[3], const int expected[3]) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(actual[i] - expected[i]) > 2) return false;
  }
  return true;
}

void CheckPixel(const char* what, const ScreenCapture& shot, int x, int y, const int want[3]) {
  int got[3];
  shot.At(x, y, got);
  if (!Check(Near(got, want), what, __FILE__, __LINE__)) {
    std::printf("  at (%d,%d) got bgr %d,%d,%d, want %d,%d,%d\n", x, y, got[0], got[1], got[2],
                want[0], want[1], want[2]);
  }
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  namespace ui = kal::ui;
  const std::vector<std::wstring> arguments =
      WindowsArguments(3, "usage: candidate_window MODULE.ime SCREENSHOT.bmp CLICK-FILE");
  if (arguments.empty()) return 2;
  const std::wstring& module = arguments[0];
  const std::wstring& screenshot = arguments[1];
  const std::wstring& clickFile = arguments[2];

  ui::SkinPackage skin;
  KAL_CHECK(ReadModuleSkin(module, &skin));

  Notepad notepad;
  const HWND edit = StartNotepad(notepad);
  const DWORD process = notepad.process.dwProcessId;
  if (edit) {
    HWND foreground = GetForegroundWindow();
    KAL_CHECK(foreground == notepad.window);

    SendKeys("wq");
    // Wine's EDIT shows the composition in its text: "wq" is in once both keys went through.
    WaitForText(edit, L"wq", 5000);
    Sleep(300);
    HWND candidate = WaitForCandidateWindow(process, true, 5000);
    if (KAL_CHECK(candidate != nullptr)) {
      wchar_t title[64] = {};
      GetWindowTextW(candidate, title, 64);
      KAL_CHECK(std::wstring(title) == ui::win32::kCandidateWindowTitle);
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(candidate, GWL_STYLE));
      const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(candidate, GWL_EXSTYLE));
      KAL_CHECK_EQ(style & (WS_POPUP | WS_DISABLED | WS_CHILD), WS_POPUP | WS_DISABLED);
      KAL_CHECK_EQ(exStyle & ui::win32::kCandidateExStyle, ui::win32::kCandidateExStyle);
      KAL_CHECK(GetForegroundWindow() == foreground);
      KAL_CHECK(GetFocus() == nullptr || GetFocus() != candidate);

      // The same page laid out here with the same fonts gives the window's size and places.
      const ui::CandidateWindowLayout layout = LayoutOf(skin, WqPage(0));
      RECT rect{};
      GetWindowRect(candidate, &rect);
      KAL_CHECK_EQ(rect.right - rect.left, layout.width);
      KAL_CHECK_EQ(rect.bottom - rect.top, layout.height);

      Sleep(200);
      const ScreenCapture shot = CaptureScreen(rect);
      KAL_CHECK(SaveBmp(shot, screenshot));
      std::printf("screenshot: %s\n", Utf8(screenshot).c_str());
      if (KAL_CHECK(!layout.Hidden() && shot.width == layout.width)) {
        // Background right of the page, inside the right margin: premultiplied over black.
        const ui::CandidateLayout& l = layout.metrics;
        const ui::SkinImage stretched =
            ui::StretchImage(*layout.background, layout.width, layout.height, l.stretchX1,
                             l.stretchX2, l.stretchY1, l.stretchY2);
        const int bx = layout.width - l.rightMargin / 2;
        const int by = layout.height / 2;
        const uint8_t* p = &stretched.pixels[(static_cast<size_t>(by) * layout.width + bx) * 4];
        const int background[3] = {p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255};
        CheckPixel("background colour", shot, bx, by, background);
        // The first candidate's highlight, at its top-left corner (the border keeps text off).
        const ui::SkinColor first = skin.description.text.firstBackground;
        const int highlight[3] = {(first >> 16) & 0xFF, (first >> 8) & 0xFF, first & 0xFF};
        CheckPixel("first-candidate highlight", shot, layout.highlight[0].left,
                   layout.highlight[0].top, highlight);

        // The next-page button, then the first candidate of the second page.
        const ui::WindowItem& next = layout.buttons[ui::kNextButton].item;
        KAL_CHECK_EQ(next.state, ui::kItemNormal);
        const ui::CandidateWindowLayout second = LayoutOf(skin, WqPage(1));
        const ui::WindowItem& word = second.slots[0].word;
        WritePoints(clickFile, {ItemCentre(rect, next), ItemCentre(rect, word)});
      }
      std::printf("READY\n");
      std::fflush(stdout);
      const std::wstring committed = WaitForText(edit, L"\u4F60\u4EEC", 10000);  // 你们
      if (!KAL_CHECK(committed == L"\u4F60\u4EEC")) {
        std::printf("  notepad holds '%s'\n", Utf8(committed).c_str());
        RECT now{};
        GetWindowRect(candidate, &now);
        std::wstring after = screenshot;
        after.insert(after.size() - 4, L"_after");
        SaveBmp(CaptureScreen(now), after);
      }
      KAL_CHECK(WaitForCandidateWindow(process, false, 3000) == nullptr);
      KAL_CHECK(GetForegroundWindow() == foreground);
    }
  }
  return Finish();
}
