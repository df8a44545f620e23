// How long a key takes from the system's call of ImeToAsciiEx to the candidate window updated,
// in this program's own EDIT with the input method active: TranslateMessage of the key runs
// ImeToAsciiEx, which lays out, draws and puts the window on screen before it returns. Prints
// the first show (the window made) and the median and largest of later updates; checks only
// that the window came up in this process.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/notepad_support.h"
#include "ui/candidate_window/win32/candidate_window_win32.h"

namespace kal::wine_test {
namespace {

HWND g_edit = nullptr;
std::vector<double> g_keyTimes;  // milliseconds per key message translated

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFOCUS) {
    SetFocus(g_edit);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

double Now() {
  LARGE_INTEGER counter{};
  LARGE_INTEGER frequency{};
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Pump(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      const bool key = msg.message == WM_KEYDOWN && msg.wParam == VK_PROCESSKEY;
      const double start = key ? Now() : 0;
      TranslateMessage(&msg);
      if (key) g_keyTimes.push_back(Now() - start);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (GetTickCount64() < end);
}

// One key at a time, each fully handled before the next.
void Type(const char* keys) {
  for (const char* k = keys; *k; ++k) {
    const char one[2] = {*k, 0};
    SendKeys(one);
    Pump(60);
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
  windowClass.lpszClassName = L"KalCandidateTiming";
  RegisterClassW(&windowClass);
  HWND main = CreateWindowExW(0, L"KalCandidateTiming", L"kal-candidate-timing",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 420, 100, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
  g_edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                           10, 10, 380, 28, main, nullptr, windowClass.hInstance, nullptr);
  SetForegroundWindow(main);
  SetFocus(g_edit);
  Pump(200);
  if (HIMC imc = ImmGetContext(g_edit)) {
    ImmSetOpenStatus(imc, FALSE);
    ImmSetOpenStatus(imc, TRUE);
    ImmReleaseContext(g_edit, imc);
  }

  // The first key of the first composition makes the window; later keys update it.
  Type("w");
  const double first = g_keyTimes.empty() ? -1 : g_keyTimes.front();
  const bool shown = WaitForProcessWindow(GetCurrentProcessId(),
                                          kal::ui::win32::kCandidateClassName, 1000) != nullptr;
  KAL_CHECK(shown);
  g_keyTimes.clear();
  for (int round = 0; round < 8; ++round) Type("qvb trnt sf w");
  Type(" ");
  std::vector<double> times = g_keyTimes;
  std::sort(times.begin(), times.end());
  KAL_CHECK(!times.empty());
  if (!times.empty()) {
    std::printf(
        "ImeToAsciiEx to window updated: first show %.2f ms; %zu keys: median %.2f ms, "
        "90th percentile %.2f ms, largest %.2f ms\n",
        first, times.size(), times[times.size() / 2], times[times.size() * 9 / 10], times.back());
  }
  DestroyWindow(main);
  return Finish();
}
