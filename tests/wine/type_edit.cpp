// Real keystrokes through the system into a standard EDIT control with the input method's
// layout active: first SendInput from this program, then (after printing READY) keys that
// xdotool types into the X display. Needs the test installation (ime_install).
//   type_edit   the --on-ready command of the test types "lgyi wq " with xdotool
#include <windows.h>
// windows.h first: imm.h relies on its types.
#include <imm.h>

#include <cstdio>
#include <string>

#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"

namespace kal::wine_test {
namespace {

HWND g_edit = nullptr;

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFOCUS) {
    SetFocus(g_edit);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring EditText() {
  wchar_t text[256] = {};
  GetWindowTextW(g_edit, text, 256);
  return text;
}

UINT VirtualKeyOf(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<UINT>(c - 'a' + 'A');
  if (c == ' ') return VK_SPACE;
  if (c == ',') return VK_OEM_COMMA;
  return 0;
}

void SendKeys(const char* keys) {
  for (const char* k = keys; *k; ++k) {
    INPUT input[2] = {};
    for (INPUT& i : input) {
      i.type = INPUT_KEYBOARD;
      i.ki.wVk = static_cast<WORD>(VirtualKeyOf(*k));
      i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(i.ki.wVk, MAPVK_VK_TO_VSC));
    }
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    PumpMessages(20);
  }
}

// Waits until the control shows `expected` (or the time is up); the text once it settles.
std::wstring WaitForText(const std::wstring& expected, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (EditText() != expected && GetTickCount64() < end) PumpMessages(50);
  PumpMessages(100);
  return EditText();
}

void CheckText(const char* what, const std::wstring& actual, const std::wstring& expected) {
  if (!Check(actual == expected, what, __FILE__, __LINE__)) {
    std::printf("  got '%s', want '%s'\n", Utf8(actual).c_str(), Utf8(expected).c_str());
  }
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  const HKL layout = ImeLayout();
  ActivateKeyboardLayout(layout, 0);
  if (!KAL_CHECK(GetKeyboardLayout(0) == layout)) return Finish();

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = MainProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KalTypeEdit";
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassW(&windowClass);
  HWND main = CreateWindowExW(0, L"KalTypeEdit", L"kal-type-edit", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              20, 20, 420, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  g_edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                           10, 10, 380, 28, main, nullptr, windowClass.hInstance, nullptr);
  SetForegroundWindow(main);
  SetFocus(g_edit);
  PumpMessages(200);
  // Wine makes the IME's UI window when the open status is set.
  if (HIMC imc = ImmGetContext(g_edit)) {
    ImmSetOpenStatus(imc, FALSE);
    ImmSetOpenStatus(imc, TRUE);
    ImmReleaseContext(g_edit, imc);
  }

  SendKeys("wqvb trnt sf ,");
  CheckText("SendInput", WaitForText(L"\u4F60\u597D\u6211\u6751\uFF0C", 3000),
            L"\u4F60\u597D\u6211\u6751\uFF0C");  // 你好我村，

  SetWindowTextW(g_edit, L"");
  SetForegroundWindow(main);
  SetFocus(g_edit);
  PumpMessages(100);
  std::printf("READY\n");
  std::fflush(stdout);
  CheckText("xdotool", WaitForText(L"\u56FD\u4F60", 15000), L"\u56FD\u4F60");  // 国你

  DestroyWindow(main);
  return Finish();
}
