// Installs the input method into the Wine prefix the way the installer will: the module in
// the system folder of its architecture, the program folder (with a stand-in configuration
// program), the data folder, the input method's registry key and a keyboard layout whose "Ime File"
// is the module.
//   ime_install MODULE DATA_FOLDER FAKE_CONFIG
// DATA_FOLDER is a folder made by `kalime init`. A second copy of it gets a long display name
// for the ImeEscape tests.
#include <windows.h>
// windows.h first: shellapi.h and imm.h rely on its types.
#include <imm.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "settings/settings_container.h"
#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"

namespace kal::wine_test {
namespace {

constexpr wchar_t kLayoutsKey[] = L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\";

bool SetDisplayName(const std::wstring& folder, const std::wstring& name) {
  const platform::Path file = folder + L"config.ksc";
  auto bytes = platform::ReadFileBytes(file);
  if (!bytes) return false;
  const auto bound = settings::BindSettings(std::span<uint8_t>(*bytes));
  if (!bound) return false;
  bound->WriteSoft().SetText(settings::soft_field::kDisplayName,
                             std::u16string(name.begin(), name.end()));
  return platform::WriteFileBytes(file, *bytes);
}

}  // namespace
}  // namespace kal::wine_test

int main() {
  using namespace kal::wine_test;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc < 4) {
    std::printf("usage: ime_install MODULE DATA_FOLDER FAKE_CONFIG\n");
    return 2;
  }
  const std::wstring module = WindowsPath(argv[1]);
  const std::wstring data = WindowsPath(argv[2]);
  const std::wstring fakeConfig = WindowsPath(argv[3]);

  KAL_CHECK(CopyFileW(module.c_str(), (ModuleSystemFolder() + kModuleFile).c_str(), FALSE));
  KAL_CHECK(MakeFolders(kInstallFolder));
  KAL_CHECK(
      CopyFileW(fakeConfig.c_str(), (std::wstring(kInstallFolder) + L"config.exe").c_str(), FALSE));
  // main.kmg and config.ksc at least.
  KAL_CHECK(CopyDataFolder(data, kDataFolder) >= 2);
  KAL_CHECK(CopyDataFolder(data, kLongNameDataFolder) >= 2);
  KAL_CHECK(SetDisplayName(kLongNameDataFolder, kLongDisplayName));

  KAL_CHECK(SetRegistryString(HKEY_LOCAL_MACHINE, kImeKey, L"IMEName", L"kalIME"));
  KAL_CHECK(SetRegistryString(HKEY_LOCAL_MACHINE, kImeKey, L"InstallLocation", kInstallFolder));
  KAL_CHECK(SetRegistryString(HKEY_LOCAL_MACHINE, kImeKey, L"DataLocation", kDataFolder));

  // A Chinese Windows has 宋体; the prefix's one CJK font stands in for it, so the windows of
  // the later tests show their candidates.
  KAL_CHECK(SetRegistryString(HKEY_LOCAL_MACHINE,
                              L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
                              L"\u5B8B\u4F53", L"WenQuanYi Micro Hei"));

  const HKL layout = ImeLayout();
  const std::wstring layoutKey = std::wstring(kLayoutsKey) + LayoutName(layout);
  KAL_CHECK(SetRegistryString(HKEY_LOCAL_MACHINE, layoutKey.c_str(), L"Ime File", kModuleFile));
  KAL_CHECK(SetRegistryString(HKEY_LOCAL_MACHINE, layoutKey.c_str(), L"Layout Text",
                              L"\u7AF9\u5F71\u8F93\u5165\u6CD5"));
  KAL_CHECK(SetRegistryString(HKEY_LOCAL_MACHINE, layoutKey.c_str(), L"Layout File", L"kbdus.dll"));

  wchar_t found[MAX_PATH] = {};
  KAL_CHECK(ImmGetIMEFileNameW(layout, found, MAX_PATH) > 0);
  KAL_CHECK(ImmIsIME(layout));
  std::printf("layout %s: %s, module in %s\n", Utf8(LayoutName(layout)).c_str(),
              Utf8(found).c_str(), Utf8(ModuleSystemFolder()).c_str());
  LocalFree(argv);
  return Finish();
}
