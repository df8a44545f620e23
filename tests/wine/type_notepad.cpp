// Wine's notepad with the input method: its thread is switched to the input method's layout,
// keys come from SendInput and (after READY) from xdotool, and the text must come out in
// Chinese. A screenshot of the notepad window is left as an artifact.
//   type_notepad SCREENSHOT.bmp   the --on-ready command types "sf " with xdotool
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/check.h"
#include "tests/wine/desktop_support.h"
#include "tests/wine/ime_test_support.h"

namespace kal::wine_test {
namespace {

std::wstring TextOf(HWND edit) {
  wchar_t text[256] = {};
  SendMessageTimeoutW(edit, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                      nullptr);
  return text;
}

std::wstring WaitForText(HWND edit, const std::wstring& expected, DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (TextOf(edit) != expected && GetTickCount64() < end) Sleep(50);
  return TextOf(edit);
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
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const std::wstring screenshot = argc > 1 ? WindowsPath(argv[1]) : L"notepad.bmp";
  LocalFree(argv);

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
  PROCESS_INFORMATION process{};
  wchar_t command[] = L"notepad.exe";
  if (!KAL_CHECK(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &process))) {
    return Finish();
  }
  WaitForInputIdle(process.hProcess, 10000);
  Found found{process.dwProcessId, nullptr};
  found.window = WaitForProcessWindow(process.dwProcessId, L"Notepad", 5000);
  HWND edit = found.window ? FindWindowExW(found.window, nullptr, L"Edit", nullptr) : nullptr;
  if (KAL_CHECK(edit != nullptr)) {
    // The language bar's way of switching a thread of another program to a layout.
    PostMessageW(found.window, WM_INPUTLANGCHANGEREQUEST, 0, reinterpret_cast<LPARAM>(ImeLayout()));
    SetForegroundWindow(found.window);
    Sleep(300);

    SendKeys("wqvb trnt ,");
    CheckText("SendInput into notepad", WaitForText(edit, L"\u4F60\u597D\u6211\uFF0C", 5000),
              L"\u4F60\u597D\u6211\uFF0C");  // 你好我，

    std::printf("READY\n");
    std::fflush(stdout);
    CheckText("xdotool into notepad", WaitForText(edit, L"\u4F60\u597D\u6211\uFF0C\u6751", 15000),
              L"\u4F60\u597D\u6211\uFF0C\u6751");  // 你好我，村
    Sleep(200);
    KAL_CHECK(SaveScreenshot(found.window, screenshot));
    std::printf("screenshot: %s\n", Utf8(screenshot).c_str());
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 5000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return Finish();
}
