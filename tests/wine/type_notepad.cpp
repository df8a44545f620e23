// Wine's notepad with the input method: its thread is switched to the input method's layout,
// keys come from SendInput and (after READY) from xdotool, and the text must come out in
// Chinese. A screenshot of the notepad window is left as an artifact. Built for x86, the test
// starts the 32-bit notepad under WoW64, which must load the x86 module from the 32-bit system
// folder.
//   type_notepad SCREENSHOT.bmp   the --on-ready command types "sf " with xdotool
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/notepad_support.h"

int main() {
  using namespace kal::wine_test;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const std::wstring screenshot = argc > 1 ? WindowsPath(argv[1]) : L"notepad.bmp";
  LocalFree(argv);

  Notepad notepad;
  const HWND edit = StartNotepad(notepad);
  if (KAL_CHECK(edit != nullptr)) {
    SendKeys("wqvb trnt ,");
    CheckText("SendInput into notepad", WaitForText(edit, L"\u4F60\u597D\u6211\uFF0C", 5000),
              L"\u4F60\u597D\u6211\uFF0C");  // 你好我，

    // Notepad runs as this program does: in the 64-bit prefix, under WoW64 exactly when this
    // is the x86 build.
    BOOL notepadWow64 = FALSE;
    KAL_CHECK(IsWow64Process(notepad.process.hProcess, &notepadWow64));
#ifdef _WIN64
    KAL_CHECK(!notepadWow64);
#else
    KAL_CHECK(notepadWow64);
#endif
    const std::wstring loaded = LoadedModulePath(notepad.process.dwProcessId, kModuleFile);
    const std::wstring installed = ModuleSystemFolder() + kModuleFile;
    if (!KAL_CHECK(lstrcmpiW(loaded.c_str(), installed.c_str()) == 0)) {
      std::printf("  notepad loaded '%s', want '%s'\n", Utf8(loaded).c_str(),
                  Utf8(installed).c_str());
    }

    std::printf("READY\n");
    std::fflush(stdout);
    CheckText("xdotool into notepad", WaitForText(edit, L"\u4F60\u597D\u6211\uFF0C\u6751", 15000),
              L"\u4F60\u597D\u6211\uFF0C\u6751");  // 你好我，村
    Sleep(200);
    KAL_CHECK(SaveScreenshot(notepad.window, screenshot));
    std::printf("screenshot: %s\n", Utf8(screenshot).c_str());
  }
  return Finish();
}
