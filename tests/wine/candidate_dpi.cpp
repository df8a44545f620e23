// The candidate window at 200 %: with the display at 192 DPI a DPI-aware program gets the
// window at twice the skin's size, exactly as the portable layout gives it for the skin scaled
// to 192 DPI and the same fonts. The parent sets the DPI, runs itself as the child that types,
// and puts the DPI back.
//   candidate_dpi MODULE.ime [--child]
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdio>
#include <string>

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

// One executable plays two roles that meet only through the registry and an exit code. The parent
// writes LogPixels before starting the child, because the child reads the DPI from its own screen
// DC and stops early if it is not kDpi. The child then builds a window with an EDIT, types through
// the input method while pumping messages, and compares the candidate window's rectangle with a
// layout computed in the same process. Its result returns as the exit code, which the parent
// checks after writing 96.
constexpr wchar_t kDpiKey[] = L"Control Panel\\Desktop";
constexpr DWORD kDpi = 192;

// Null until Child creates the EDIT, so a WM_SETFOCUS during creation of the main window focuses
// nothing; Child sets the focus itself afterwards.
HWND g_edit = nullptr;

// Hands the focus on to the EDIT whenever the main window receives it, so typed keys reach the
// control.
LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFOCUS) {
    SetFocus(g_edit);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Runs at least one pass, even for 0 milliseconds. Typed keys depend on it: the input method
// handles a key inside TranslateMessage, so a plain Sleep would leave the composition and its
// window unmade.
void Pump(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (GetTickCount64() < end);
}

// Writes the per-user value and reports failure of either step; the key is closed whether or not
// the write succeeded.
bool SetLogPixels(DWORD dpi) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kDpiKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const bool ok = RegSetValueExW(key, L"LogPixels", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

int Child(const std::wstring& module) {
  // Must come before the DPI is read and windows are made: a process that is not DPI-aware is told
  // 96 whatever the display is set to.
  SetProcessDPIAware();
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (!KAL_CHECK_EQ(dpi, kDpi)) return Finish();

  const HKL layout = ImeLayout();
  ActivateKeyboardLayout(layout, 0);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = MainProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KalCandidateDpi";
  RegisterClassW(&windowClass);
  HWND main =
      CreateWindowExW(0, L"KalCandidateDpi", L"kal-candidate-dpi", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      20, 20, 420, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  g_edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                           10, 10, 380, 28, main, nullptr, windowClass.hInstance, nullptr);
  SetForegroundWindow(main);
  SetFocus(g_edit);
  Pump(200);
  if (HIMC imc = ImmGetContext(g_edit)) {
    // Closing first makes the opening a real change of status, even if the context was already
    // open.
    ImmSetOpenStatus(imc, FALSE);
    ImmSetOpenStatus(imc, TRUE);
    ImmReleaseContext(g_edit, imc);
  }
  // A code no other test commits (its page keeps the shipped order); cancelled at the end.
  SendKeys("ty");
  Pump(500);
  HWND candidate =
      WaitForProcessWindow(GetCurrentProcessId(), ui::win32::kCandidateClassName, 2000);
  ui::SkinPackage skin;
  if (KAL_CHECK(candidate != nullptr) && KAL_CHECK(ReadModuleSkin(module, &skin))) {
    // Scaled before the fonts are chosen, so that both the skin's measures and the font sizes are
    // those for 192 DPI.
    const ui::SkinPackage big = ui::ScaleSkinForDpi(skin, kDpi);
    ui::CandidateWindowInput in;
    in.state.composition = u"ty";
    in.state.compositionCursor = 2;
    // These must match the page the module shows for "ty", since the expected width is measured
    // from the words and hints.
    const char16_t* words[] = {u"入", u"篇", u"往", u"笔记本", u"稿"};
    const char16_t* hints[] = {u"", u"na", u"g", u"sg", u"m"};
    in.state.onPage = in.state.candidateCount = 5;
    for (int i = 0; i < 5; ++i) {
      in.state.slots[i].text = words[i];
      in.state.slots[i].hint = hints[i];
    }
    ui::win32::GdiTextPainter painter;
    painter.SetFonts(
        ui::ChooseCandidateFonts(big.description.text, nullptr, ui::Arrangement::Horizontal));
    const ui::CandidateWindowLayout expected = ui::LayoutCandidateWindow(in, big, painter);
    RECT rect{};
    GetWindowRect(candidate, &rect);
    KAL_CHECK_EQ(rect.right - rect.left, expected.width);
    KAL_CHECK_EQ(rect.bottom - rect.top, expected.height);
    std::printf("window at %u DPI: %ld x %ld\n", static_cast<unsigned>(kDpi),
                rect.right - rect.left, rect.bottom - rect.top);
  }
  // Sent even when the checks above failed, so the composition is cancelled rather than committed;
  // the pump afterwards lets it be handled before the window goes.
  INPUT escape[2] = {};
  for (INPUT& i : escape) {
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = VK_ESCAPE;
  }
  escape[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, escape, sizeof(INPUT));
  Pump(200);
  DestroyWindow(main);
  return Finish();
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 2) {
    std::printf("usage: candidate_dpi MODULE.ime [--child]\n");
    return 2;
  }
  const std::wstring module = WindowsPath(argv[1]);
  const bool child = argc > 2 && std::wstring(argv[2]) == L"--child";
  // Frees the whole argument block, so the module path and the child flag are taken out of it
  // first.
  LocalFree(argv);
  if (child) return Child(module);

  if (!KAL_CHECK(SetLogPixels(kDpi))) return Finish();
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Both paths are quoted so that one with spaces stays a single argument for the child.
  std::wstring command = L"\"" + std::wstring(self) + L"\" \"" + module + L"\" --child";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // Starts as a failure, so a child that never started fails the last check. One still running
  // after the 60-second wait does too, since its code is then STILL_ACTIVE, not 0.
  DWORD code = 1;
  if (KAL_CHECK(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &process))) {
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // Reached whether the child passed, failed or did not start, so 192 DPI does not carry over to
  // later programs.
  KAL_CHECK(SetLogPixels(96));
  KAL_CHECK_EQ(code, 0u);
  return Finish();
}
