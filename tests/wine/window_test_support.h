// What the Wine tests of the module's windows share: a window of the test's own with an EDIT
// that has the input method selected and open, waits that pump its messages, and the module's
// built-in skin.
#pragma once

#include <windows.h>
// windows.h first: imm.h relies on its types.
#include <imm.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "tests/wine/ime_test_support.h"
#include "ui/candidate_window/candidate_window.h"
#include "ui/skin.h"

namespace kal::wine_test {

inline HWND g_edit = nullptr;

inline LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETFOCUS) {
    SetFocus(g_edit);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

inline std::wstring EditText() {
  wchar_t text[256] = {};
  GetWindowTextW(g_edit, text, 256);
  return text;
}

inline std::wstring WaitForText(const std::wstring& expected, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (EditText() != expected && GetTickCount64() < end) PumpMessages(50);
  PumpMessages(100);
  return EditText();
}

struct ThreadWindow {
  const wchar_t* className;
  bool visibleOnly = false;
  HWND found = nullptr;
};

inline BOOL CALLBACK MatchClass(HWND window, LPARAM data) {
  auto* want = reinterpret_cast<ThreadWindow*>(data);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (std::wstring(name) == want->className && (!want->visibleOnly || IsWindowVisible(window))) {
    want->found = window;
    return FALSE;
  }
  return TRUE;
}

// A window of this thread with that class (hidden ones too unless `visibleOnly`), waited for
// while the messages are pumped; with 0 milliseconds only looked for, without waiting.
inline HWND WaitForOwnWindow(const wchar_t* className, bool visibleOnly, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  ThreadWindow want{className, visibleOnly};
  do {
    EnumThreadWindows(GetCurrentThreadId(), MatchClass, reinterpret_cast<LPARAM>(&want));
    if (!want.found && milliseconds > 0) PumpMessages(50);
  } while (!want.found && GetTickCount64() < end);
  return want.found;
}

// The screen point at the middle of `item` of the window at `window`.
inline POINT ItemCentre(const RECT& window, const ui::WindowItem& item) {
  return {window.left + item.x + item.width / 2, window.top + item.y + item.height / 2};
}

// The points the test script clicks or rests the mouse on, as "x y x y ..." on one line.
inline bool WritePoints(const std::wstring& file, std::initializer_list<POINT> points) {
  FILE* out = _wfopen(file.c_str(), L"w");
  if (!out) return false;
  const char* separator = "";
  for (const POINT& p : points) {
    std::fprintf(out, "%s%d %d", separator, static_cast<int>(p.x), static_cast<int>(p.y));
    separator = " ";
  }
  std::fprintf(out, "\n");
  return std::fclose(out) == 0;
}

// The module's built-in skin, read from its resource.
inline bool ReadModuleSkin(const std::wstring& module, ui::SkinPackage* skin) {
  HMODULE file = LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!file) return false;
  bool ok = false;
  if (HRSRC resource = FindResourceW(file, MAKEINTRESOURCEW(1), L"COL")) {
    HGLOBAL loaded = LoadResource(file, resource);
    const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    const DWORD size = SizeofResource(file, resource);
    ok = data &&
         ui::ReadSkinPackage({data, size}, ui::kBuiltInSkinPath, skin).status == ui::kSkinLoaded;
  }
  FreeLibrary(file);
  return ok;
}

// A top-level window titled `title` with an EDIT (g_edit) that has the focus, on the input
// method's layout with its open status set (Wine makes the IME's UI window then). Null when the
// layout cannot be activated.
inline HWND OpenEditWindow(const wchar_t* title) {
  const HKL layout = ImeLayout();
  ActivateKeyboardLayout(layout, 0);
  if (GetKeyboardLayout(0) != layout) return nullptr;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = MainProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KalWindowTest";
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassW(&windowClass);
  HWND main = CreateWindowExW(0, L"KalWindowTest", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                              420, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  g_edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                           10, 10, 380, 28, main, nullptr, windowClass.hInstance, nullptr);
  SetForegroundWindow(main);
  SetFocus(g_edit);
  PumpMessages(200);
  if (HIMC imc = ImmGetContext(g_edit)) {
    ImmSetOpenStatus(imc, FALSE);
    ImmSetOpenStatus(imc, TRUE);
    ImmReleaseContext(g_edit, imc);
  }
  return main;
}

}  // namespace kal::wine_test
