// The Win32 platform layer under Wine: file replacement, shared mappings that grow, the
// cross-process lock (with child processes of this program), the registry, folders, clock,
// clipboard and loaded libraries.
//   platform_win32                  runs the checks
//   platform_win32 --bump FILE N    child: adds 1 to the counter in FILE N times under the lock
//   platform_win32 --abandon FILE   child: takes the lock and exits holding it
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/mapped_file.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "tests/wine/check.h"

namespace kal::platform {
namespace {

std::wstring SelfPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return self;
}

// Starts this program with the arguments and returns its exit code (-1 when it did not run or
// did not end within the time).
int RunChild(const std::wstring& arguments, DWORD timeoutMs = 60000) {
  std::wstring commandLine = L"\"" + SelfPath() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> values) { return values; }

void CheckFiles(const Path& dir) {
  const Path path = dir / L"\u7801\u8868.bin";  // a non-ASCII name
  KAL_CHECK(WriteFileBytes(path, Bytes({1, 2, 3})));
  // Replacing an existing file is the common case (settings saved again).
  KAL_CHECK(WriteFileBytes(path, Bytes({4, 5})));
  const auto read = ReadFileBytes(path);
  KAL_CHECK(read && *read == Bytes({4, 5}));
  KAL_CHECK_EQ(FileSize(path).value_or(0), 2);
  KAL_CHECK(!FileExists(dir / L"none"));
}

void CheckMappedFile(const Path& dir) {
  const Path path = dir / L"t.bin";
  KAL_CHECK(WriteFileBytes(path, Bytes({1, 2, 3, 4})));
  MappedFile a, b;
  KAL_CHECK(a.Open(path));
  KAL_CHECK(b.Open(path));
  if (!a.IsOpen() || !b.IsOpen()) return;
  // Growing while another mapping of the file is alive, as another process would hold it.
  KAL_CHECK(a.Grow(8192));
  if (!a.IsOpen()) return;
  KAL_CHECK_EQ(a.Size(), 8192);
  KAL_CHECK_EQ(a.Data()[3], 4);
  KAL_CHECK_EQ(a.Data()[8191], 0);
  a.Data()[0] = 9;
  KAL_CHECK_EQ(b.Data()[0], 9);  // same pages
  KAL_CHECK_EQ(b.Size(), 4);
  KAL_CHECK_EQ(b.CurrentFileSize(), 8192);
  KAL_CHECK(b.Remap());
  KAL_CHECK_EQ(b.Size(), 8192);
  KAL_CHECK(a.Flush());
  MappedFile moved = std::move(a);
  KAL_CHECK(moved.IsOpen() && !a.IsOpen());
  moved.Close();
  moved.Close();
  b.Close();
  const auto bytes = ReadFileBytes(path);
  KAL_CHECK(bytes && bytes->size() == 8192 && (*bytes)[0] == 9);

  MappedFile m;
  KAL_CHECK(!m.Open(dir / L"none"));
  KAL_CHECK(WriteFileBytes(dir / L"empty", {}));
  KAL_CHECK(!m.Open(dir / L"empty"));
  KAL_CHECK(!m.IsOpen());
}

struct LockProbe {
  CrossProcessLock* lock;
  volatile LONG acquired;
};

DWORD WINAPI LockAndRelease(void* parameter) {
  auto* probe = static_cast<LockProbe*>(parameter);
  if (probe->lock->Lock()) {
    InterlockedExchange(&probe->acquired, 1);
    probe->lock->Unlock();
  }
  return 0;
}

// Runs LockAndRelease on a thread; true when it got the lock within the time.
bool OtherThreadAcquires(CrossProcessLock& lock, DWORD timeoutMs) {
  LockProbe probe{&lock, 0};
  HANDLE thread = CreateThread(nullptr, 0, LockAndRelease, &probe, 0, nullptr);
  if (!thread) return false;
  const bool done = WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
  if (!done) TerminateThread(thread, 1);
  CloseHandle(thread);
  return done && probe.acquired == 1;
}

void CheckLock(const Path& dir) {
  const Path path = dir / L"counter.bin";
  KAL_CHECK(WriteFileBytes(path, std::vector<uint8_t>(8, 0)));
  // Several processes bump one counter under the lock; none is lost.
  constexpr int kProcesses = 4, kRounds = 500;
  std::vector<HANDLE> children;
  for (int i = 0; i < kProcesses; ++i) {
    std::wstring commandLine =
        L"\"" + SelfPath() + L"\" --bump \"" + path.native() + L"\" " + std::to_wstring(kRounds);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (KAL_CHECK(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process))) {
      CloseHandle(process.hThread);
      children.push_back(process.hProcess);
    }
  }
  for (HANDLE child : children) {
    DWORD code = 1;
    KAL_CHECK(WaitForSingleObject(child, 60000) == WAIT_OBJECT_0);
    GetExitCodeProcess(child, &code);
    KAL_CHECK_EQ(code, 0);
    CloseHandle(child);
  }
  const auto bytes = ReadFileBytes(path);
  uint32_t total = 0;
  if (bytes && bytes->size() >= 4) std::memcpy(&total, bytes->data(), 4);
  KAL_CHECK_EQ(total, kProcesses * kRounds);

  // The name comes from the full path, case-insensitively: another spelling of the same file
  // waits for the holder.
  CrossProcessLock holder(path);
  std::wstring upper = path.native();
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  CrossProcessLock other{Path(upper)};
  KAL_CHECK(holder.Lock());
  KAL_CHECK(holder.Lock());  // once per object: still one Unlock releases it
  KAL_CHECK(!OtherThreadAcquires(other, 300));
  holder.Unlock();
  KAL_CHECK(OtherThreadAcquires(other, 5000));

  // A holder that dies leaves the lock abandoned, which counts as acquired.
  KAL_CHECK_EQ(RunChild(L"--abandon \"" + path.native() + L"\""), 0);
  KAL_CHECK(OtherThreadAcquires(holder, 5000));
}

void CheckRegistry() {
  const std::wstring pid = std::to_wstring(GetCurrentProcessId());
  const std::u16string key =
      u"Software\\kalIME-platform-test-" + std::u16string(pid.begin(), pid.end());
  const std::u16string sub = key + u"\\{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}";
  constexpr auto root = RegistryRoot::CurrentUser;
  KAL_CHECK(!RegReadString(root, sub, u"IMEName"));
  KAL_CHECK(RegWriteString(root, sub, u"IMEName", u"\u7AF9\u5F71\u8F93\u5165\u6CD5", false));
  KAL_CHECK(RegReadString(root, sub, u"imename") == u"\u7AF9\u5F71\u8F93\u5165\u6CD5");
  KAL_CHECK(RegWriteString(root, sub, u"InstallLocation", u"C:\\kal\\"));
  KAL_CHECK(RegReadString(root, sub, u"InstallLocation") == u"C:\\kal\\");
  KAL_CHECK(RegWriteString(root, sub, u"Empty", u"", false));
  KAL_CHECK(RegReadString(root, sub, u"Empty") == u"");
  KAL_CHECK(RegWriteDword(root, sub, u"Features", 0x100));
  KAL_CHECK_EQ(RegReadDword(root, sub, u"Features").value_or(0), 0x100);
  KAL_CHECK(!RegReadString(root, sub, u"Features"));  // wrong type
  KAL_CHECK(!RegReadDword(root, sub, u"IMEName"));

  // Raw values as other writers leave them: an odd byte count, text after a terminator.
  HKEY raw = nullptr;
  const std::wstring wideSub(sub.begin(), sub.end());
  if (KAL_CHECK(RegOpenKeyExW(HKEY_CURRENT_USER, wideSub.c_str(), 0, KEY_SET_VALUE, &raw) ==
                ERROR_SUCCESS)) {
    const wchar_t odd[] = L"ab";
    RegSetValueExW(raw, L"Odd", 0, REG_SZ, reinterpret_cast<const BYTE*>(odd), 3);
    const wchar_t inner[] = L"a\0b";
    RegSetValueExW(raw, L"Inner", 0, REG_SZ, reinterpret_cast<const BYTE*>(inner), 6);
    RegCloseKey(raw);
  }
  KAL_CHECK(RegReadString(root, sub, u"Odd") == u"a");
  KAL_CHECK(RegReadString(root, sub, u"Inner") == u"a");

  const auto subkeys = RegListSubkeys(root, key);
  KAL_CHECK(subkeys.size() == 1 && subkeys[0] == u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}");
  KAL_CHECK(RegDeleteValue(root, sub, u"Features"));
  KAL_CHECK(!RegReadDword(root, sub, u"Features"));
  KAL_CHECK(!RegDeleteValue(root, sub, u"Features"));
  KAL_CHECK(!RegDeleteTree(root, u""));
  KAL_CHECK(!RegDeleteTree(root, u"\\"));
  KAL_CHECK(RegKeyExists(root, sub));
  KAL_CHECK(RegDeleteTree(root, key));
  KAL_CHECK(!RegKeyExists(root, key));
  KAL_CHECK(!RegReadString(root, sub, u"IMEName"));
}

// Where the input method is installed is one set of machine values for the modules of both
// architectures: written and read in the 64-bit view, never in the Wow6432Node copy a 32-bit
// program would see by default.
void CheckMachineView() {
  const std::wstring pid = std::to_wstring(GetCurrentProcessId());
  const std::wstring wideKey = L"Software\\kalIME-platform-view-" + pid;
  const std::u16string key(wideKey.begin(), wideKey.end());
  constexpr auto root = RegistryRoot::LocalMachine;
  const auto opens = [&](REGSAM view) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wideKey.c_str(), 0, KEY_QUERY_VALUE | view, &raw) !=
        ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(raw);
    return true;
  };
  KAL_CHECK(RegWriteString(root, key, u"InstallLocation", u"C:\\kal\\"));
  KAL_CHECK(opens(KEY_WOW64_64KEY));
  KAL_CHECK(!opens(KEY_WOW64_32KEY));

  // A value the installer left in the 64-bit view is what the module reads.
  HKEY raw = nullptr;
  if (KAL_CHECK(RegOpenKeyExW(HKEY_LOCAL_MACHINE, wideKey.c_str(), 0,
                              KEY_SET_VALUE | KEY_WOW64_64KEY, &raw) == ERROR_SUCCESS)) {
    const wchar_t data[] = L"D:\\data\\";
    RegSetValueExW(raw, L"DataLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                   sizeof(data));
    const DWORD features = 7;
    RegSetValueExW(raw, L"Features", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&features),
                   sizeof(features));
    RegCloseKey(raw);
  }
  KAL_CHECK(RegReadString(root, key, u"DataLocation") == u"D:\\data\\");
  KAL_CHECK_EQ(RegReadDword(root, key, u"Features").value_or(0), 7);
  KAL_CHECK(RegKeyExists(root, key));
  KAL_CHECK(RegDeleteTree(root, key));
  KAL_CHECK(!opens(KEY_WOW64_64KEY));
  KAL_CHECK(!RegKeyExists(root, key));
}

void CheckFoldersAndClock() {
  for (Folder folder :
       {Folder::Temp, Folder::Documents, Folder::AppData, Folder::System, Folder::ProgramFiles}) {
    const auto path = SpecialFolder(folder);
    KAL_CHECK(path && !path->empty() && path->is_absolute());
  }
  const auto temp = SpecialFolder(Folder::Temp);
  KAL_CHECK(temp && temp->has_filename());  // no trailing separator
  // Only the direction is checked: how far the clock moves over a sleep depends on the host.
  const uint64_t before = MonotonicMilliseconds();
  Sleep(20);
  KAL_CHECK(MonotonicMilliseconds() >= before);
  KAL_CHECK(MillisecondsSinceBoot() > 0);
  KAL_CHECK(UnixTimeSeconds() > 1700000000);
  const LocalTime now = CurrentLocalTime();
  KAL_CHECK(now.year >= 2024 && now.month >= 1 && now.month <= 12 && now.day >= 1 &&
            now.day <= 31 && now.weekday >= 0 && now.weekday <= 6);
}

void CheckDesktop() {
  auto desktop = MakeSystemDesktop();
  const std::u16string text = u"\u4F60\u597D kal";
  KAL_CHECK(desktop->WriteClipboardText(text));
  KAL_CHECK(desktop->ReadClipboardText() == text);
}

int BumpChild(const wchar_t* file, int rounds) {
  MappedFile mapping;
  CrossProcessLock lock{Path(file)};
  if (!mapping.Open(Path(file))) return 2;
  for (int i = 0; i < rounds; ++i) {
    ScopedLock guard(lock);
    if (!guard.Held()) return 3;
    volatile uint32_t* counter = reinterpret_cast<uint32_t*>(mapping.Data());
    const uint32_t value = *counter;
    if (i % 64 == 0) Sleep(0);
    *counter = value + 1;
  }
  return 0;
}

// A system library by its full path, one of its exports, and a library that is not there.
void CheckModule(const Path& dir) {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const LoadedModule kernel(Path(system) / L"kernel32.dll");
  KAL_CHECK(kernel.Loaded());
  KAL_CHECK(kernel.Find("GetTickCount") != nullptr);
  KAL_CHECK(kernel.Find("kal_no_such_export") == nullptr);
  const LoadedModule missing(dir / L"none.dll");
  KAL_CHECK(!missing.Loaded());
  KAL_CHECK(missing.Find("GetTickCount") == nullptr);
}

int AbandonChild(const wchar_t* file) {
  static CrossProcessLock lock{Path(file)};
  if (!lock.Lock()) return 2;
  TerminateProcess(GetCurrentProcess(), 0);  // still holding it, no clean-up of any kind
  return 4;
}

}  // namespace
}  // namespace kal::platform

int main() {
  using namespace kal::platform;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc >= 4 && std::wcscmp(argv[1], L"--bump") == 0) {
    return BumpChild(argv[2], std::wcstol(argv[3], nullptr, 10));
  }
  if (argc >= 3 && std::wcscmp(argv[1], L"--abandon") == 0) return AbandonChild(argv[2]);

  const auto temp = SpecialFolder(Folder::Temp);
  if (!KAL_CHECK(temp.has_value())) return kal::wine_test::Finish();
  const Path dir = *temp / (L"kal-platform-test-" + std::to_wstring(GetCurrentProcessId()));
  KAL_CHECK(CreateDirectories(dir));
  CheckFiles(dir);
  CheckMappedFile(dir);
  CheckLock(dir);
  CheckRegistry();
  CheckMachineView();
  CheckFoldersAndClock();
  CheckDesktop();
  CheckModule(dir);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return kal::wine_test::Finish();
}
