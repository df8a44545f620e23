// Stands in for the configuration program in the test installation: writes the command line it
// was started with (UTF-8) to the file the tests read, then exits.
#include <windows.h>

#include <string>

#include "tests/wine/ime_test_support.h"

int main() {
  const std::string line = kal::wine_test::Utf8(GetCommandLineW());
  HANDLE file = CreateFileW(kal::wine_test::kConfigCallFile, GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
