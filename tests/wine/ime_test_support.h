// What the input-method tests under Wine share: where the test installation puts the module and
// its data, the keyboard layout that selects it, and small text helpers.
#pragma once

#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kal::wine_test {

inline constexpr wchar_t kImeGuid[] = L"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}";
inline constexpr wchar_t kImeKey[] =
    L"Software\\KalidoIME3\\{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}";
inline constexpr wchar_t kModuleFile[] = L"kalIME.ime";
inline constexpr wchar_t kInstallFolder[] = L"C:\\Program Files\\KalidoIME3\\";
inline constexpr wchar_t kDataFolder[] = L"C:\\ProgramData\\KalidoIME3\\data\\";
// The same data with a display name longer than ImeEscape hands out.
inline constexpr wchar_t kLongNameDataFolder[] = L"C:\\ProgramData\\KalidoIME3\\long-name\\";
inline constexpr wchar_t kLongDisplayName[] =
    L"\u7AF9\u5F71\u8F93\u5165\u6CD5\u6D4B\u8BD5\u7528"
    L"\u957F\u540D\u79F0";  // 竹影输入法测试用长名称
inline constexpr wchar_t kMissingDataFolder[] = L"C:\\ProgramData\\KalidoIME3\\missing\\";
// The configuration program stand-in writes its command line here.
inline constexpr wchar_t kConfigCallFile[] = L"C:\\Program Files\\KalidoIME3\\config-call.txt";

// An input-method layout is accepted only when its language is the one of the keyboard the
// prefix runs with, so the layout is E020 followed by that language.
inline HKL ImeLayout() {
  const auto language = LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0)));
  return reinterpret_cast<HKL>(static_cast<UINT_PTR>(0xE0200000u | language));
}

inline std::wstring LayoutName(HKL layout) {
  wchar_t name[16];
  std::swprintf(name, 16, L"%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(layout)));
  return name;
}

// Where programs of this build's architecture load the module from: system32 for x64, and for
// x86 the 32-bit system folder (SysWOW64 on 64-bit Windows, else system32); with a backslash.
inline std::wstring ModuleSystemFolder() {
  wchar_t folder[MAX_PATH] = {};
#ifndef _WIN64
  if (GetSystemWow64DirectoryW(folder, MAX_PATH) > 0) return std::wstring(folder) + L"\\";
#endif
  GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder) + L"\\";
}

// A path as given on the command line: Unix paths are reached through drive Z:.
inline std::wstring WindowsPath(const wchar_t* given) {
  std::wstring path = given;
  if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// The program's first `count` arguments as Windows paths; empty, after printing `usage`, when
// fewer were given.
inline std::vector<std::wstring> WindowsArguments(int count, const char* usage) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> paths;
  if (argv && argc > count) {
    for (int i = 1; i <= count; ++i) paths.push_back(WindowsPath(argv[i]));
  } else {
    std::printf("%s\n", usage);
  }
  LocalFree(argv);
  return paths;
}

inline std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

inline bool SetRegistryString(HKEY root, const wchar_t* key, const wchar_t* name,
                              const std::wstring& value) {
  HKEY handle = nullptr;
  // The 64-bit view, as the installer writes it, also from the x86 tests under WoW64.
  if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // As the installer stores them: without the terminator.
  const LSTATUS status =
      RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() * sizeof(wchar_t)));
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

// Creates every missing folder of a path that ends in a backslash.
inline bool MakeFolders(const std::wstring& folder) {
  for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos;
       at = folder.find(L'\\', at + 1)) {
    const std::wstring part = folder.substr(0, at);
    if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  return true;
}

// Copies the files of a data folder (not the lock files the native tools leave beside them)
// into `to`, which ends in a backslash; the number copied.
inline int CopyDataFolder(const std::wstring& from, const std::wstring& to) {
  if (!MakeFolders(to)) return 0;
  int copied = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::wstring name = found.cFileName;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (name.size() > 5 && name.substr(name.size() - 5) == L".lock") continue;
    if (CopyFileW((from + L"\\" + name).c_str(), (to + name).c_str(), FALSE)) ++copied;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return copied;
}

// The command line the configuration program stand-in was started with, once it has written it
// (at most about ten seconds after `started`); empty when it never ran. Call ForgetConfigCall()
// before starting it.
inline void ForgetConfigCall() { DeleteFileW(kConfigCallFile); }
inline std::string WaitForConfigCall() {
  for (int i = 0; i < 100; ++i) {
    Sleep(100);
    HANDLE file = CreateFileW(kConfigCallFile, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    char buffer[2048];
    DWORD got = 0;
    const BOOL read = ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(file);
    if (read && got > 0) return std::string(buffer, got);
  }
  return {};
}

// Runs the thread's messages for a while.
inline void PumpMessages(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount64() < end);
}

}  // namespace kal::wine_test
