// Helpers of the Wine tests that drive Wine's notepad: finding its window, reading its text,
// sending keys and keeping a screenshot.
#pragma once

#include <windows.h>
// windows.h first: tlhelp32.h relies on its types.
#include <tlhelp32.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"

namespace kal::wine_test {

struct Found {
  DWORD process = 0;
  HWND window = nullptr;
};

inline BOOL CALLBACK FindNotepad(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (process == found->process && std::wstring(name) == L"Notepad" && IsWindowVisible(window)) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

inline std::wstring TextOf(HWND edit) {
  wchar_t text[256] = {};
  SendMessageTimeoutW(edit, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                      nullptr);
  return text;
}

inline std::wstring WaitForText(HWND edit, const std::wstring& expected, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (TextOf(edit) != expected && GetTickCount64() < end) Sleep(50);
  return TextOf(edit);
}

// One key stroke through SendInput, with the key's scan code.
inline void SendKey(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof(INPUT));
}

// Lower-case letters, digits, space and comma, pressed and released one by one.
inline void SendKeys(const char* keys) {
  for (const char* k = keys; *k; ++k) {
    const WORD key = static_cast<WORD>(*k == ' '                ? VK_SPACE
                                       : *k == ','              ? VK_OEM_COMMA
                                       : *k >= '0' && *k <= '9' ? *k
                                                                : *k - 'a' + 'A');
    SendKey(key, false);
    SendKey(key, true);
    Sleep(30);
  }
}

// The window as it is on the screen, as a 24-bit bottom-up BMP.
inline bool SaveScreenshot(HWND window, const std::wstring& file) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return SaveBmp(CaptureScreen(rect), file);
}

inline void CheckText(const char* what, const std::wstring& actual, const std::wstring& expected) {
  if (!Check(actual == expected, what, __FILE__, __LINE__)) {
    std::printf("  got '%s', want '%s'\n", Utf8(actual).c_str(), Utf8(expected).c_str());
  }
}

// The full path of the module `name` loaded in `process`, or empty when it is not loaded.
inline std::wstring LoadedModulePath(DWORD process, const std::wstring& name) {
  const HANDLE handle = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const std::unique_ptr<void, decltype(&CloseHandle)> snapshot(handle, &CloseHandle);
  std::wstring path;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Module32FirstW(handle, &entry); more && path.empty();
       more = Module32NextW(handle, &entry)) {
    if (lstrcmpiW(entry.szModule, name.c_str()) == 0) path = entry.szExePath;
  }
  return path;
}

// Wine's notepad, started by StartNotepad and ended with this object.
struct Notepad {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
  Notepad() = default;
  Notepad(const Notepad&) = delete;
  Notepad& operator=(const Notepad&) = delete;
  ~Notepad() {
    if (!process.hProcess) return;
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
};

// Starts notepad with a font that has Chinese glyphs, switches its thread to the input method
// and brings it to the front; its edit control, or null (the failure is checked).
inline HWND StartNotepad(Notepad& notepad) {
  // Notepad's own "System" font has no Chinese glyphs under the prefix's default locale; the
  // screenshot should show the text.
  SetRegistryString(HKEY_CURRENT_USER, L"Software\\Microsoft\\Notepad", L"lfFaceName",
                    L"WenQuanYi Micro Hei");
  HKEY notepadKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Notepad", 0, nullptr, 0, KEY_WRITE,
                      nullptr, &notepadKey, nullptr) == ERROR_SUCCESS) {
    const DWORD charset = GB2312_CHARSET;
    const DWORD pointSize = 160;  // tenths of a point
    RegSetValueExW(notepadKey, L"lfCharSet", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&charset),
                   sizeof(charset));
    RegSetValueExW(notepadKey, L"iPointSize", 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&pointSize), sizeof(pointSize));
    RegCloseKey(notepadKey);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  wchar_t command[] = L"notepad.exe";
  if (!KAL_CHECK(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &notepad.process))) {
    return nullptr;
  }
  WaitForInputIdle(notepad.process.hProcess, 10000);
  Found found{notepad.process.dwProcessId, nullptr};
  for (int i = 0; i < 100 && !found.window; ++i) {
    EnumWindows(FindNotepad, reinterpret_cast<LPARAM>(&found));
    if (!found.window) Sleep(50);
  }
  notepad.window = found.window;
  HWND edit = found.window ? FindWindowExW(found.window, nullptr, L"Edit", nullptr) : nullptr;
  if (!KAL_CHECK(edit != nullptr)) return nullptr;
  // The language bar's way of switching a thread of another program to a layout.
  PostMessageW(found.window, WM_INPUTLANGCHANGEREQUEST, 0, reinterpret_cast<LPARAM>(ImeLayout()));
  SetForegroundWindow(found.window);
  Sleep(300);
  return edit;
}

}  // namespace kal::wine_test
