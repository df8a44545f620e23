// Loads the cross-built module as IMM32 and the other programs would, resolves every export and
// checks what the entry points answer before any input context exists.
//   harness_exports [path of kalIME.ime]   (default: beside this program)
#include "host/win32/imm_api.h"
#include "tests/wine/module_exports.h"
// imm_api.h brings windows.h, which the COM and version headers need first.
#include <objbase.h>
#include <winver.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "tests/wine/check.h"

using kal::wine_test::Resolve;

namespace {

// Every name the module must export, and nothing else.
constexpr const char* kExports[] = {
    "ImeConfigure",        "ImeConversionList",   "ImeDestroy",
    "ImeEnumRegisterWord", "ImeEscape",           "ImeGetRegisterWordStyle",
    "ImeInquire",          "ImeProcessKey",       "ImeRegisterWord",
    "ImeSelect",           "ImeSetActiveContext", "ImeSetCompositionString",
    "ImeToAsciiEx",        "ImeUnregisterWord",   "NotifyIME",
    "KLITFGetObject",      "DllCanUnloadNow",     "DllGetClassObject",
    "DllRegisterServer",   "DllUnregisterServer",
};

constexpr wchar_t kGuid[] = L"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}";

using KLITFGetObjectFn = int(__cdecl*)(int type, void** out);
using FreeTableFn = void(__cdecl*)(void* table);

std::wstring DefaultModulePath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  const size_t slash = path.find_last_of(L"\\/");
  path.resize(slash == std::wstring::npos ? 0 : slash + 1);
  return path + L"kalIME.ime";
}

// Number of names in the module's export directory.
DWORD ExportedNameCount(HMODULE module) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (directory.VirtualAddress == 0) return 0;
  return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress)
      ->NumberOfNames;
}

void CheckExports(HMODULE module) {
  for (const char* name : kExports) {
    if (!GetProcAddress(module, name)) std::printf("missing export %s\n", name);
    KAL_CHECK(GetProcAddress(module, name) != nullptr);
  }
  KAL_CHECK_EQ(ExportedNameCount(module), sizeof(kExports) / sizeof(kExports[0]));
}

void CheckInquire(HMODULE module) {
  auto inquire = Resolve<decltype(&ImeInquire)>(module, "ImeInquire");
  if (!inquire) return;
  IMEINFO info;
  std::memset(&info, 0xCD, sizeof(info));
  wchar_t uiClass[16];
  std::wmemset(uiClass, L'?', 16);
  KAL_CHECK_EQ(inquire(&info, uiClass, 0), TRUE);
  KAL_CHECK_EQ(info.dwPrivateDataSize, sizeof(void*));  // the private block holds a pointer
  KAL_CHECK_EQ(info.fdwProperty, 0x000A0002);
  KAL_CHECK_EQ(info.fdwConversionCaps, 0x5A9);
  KAL_CHECK_EQ(info.fdwSentenceCaps, 0);
  KAL_CHECK_EQ(info.fdwUICaps, UI_CAP_ROTANY);
  KAL_CHECK_EQ(info.fdwSCSCaps, SCS_CAP_COMPSTR);
  KAL_CHECK_EQ(info.fdwSelectCaps, SELECT_CAP_CONVERSION);
  KAL_CHECK(std::wcscmp(uiClass, L"KALIDO3UI") == 0);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  KAL_CHECK(GetClassInfoExW(module, L"KALIDO3UI", &windowClass));
  KAL_CHECK_EQ(windowClass.style, CS_IME | CS_HREDRAW | CS_VREDRAW);
  KAL_CHECK(windowClass.cbWndExtra >= static_cast<int>(2 * sizeof(LONG_PTR)));
  // Registering again on every inquiry must not fail the inquiry.
  KAL_CHECK_EQ(inquire(&info, uiClass, IME_SYSINFO_WINLOGON), TRUE);
  // A window of the class can live and die (IMM32 makes one per context).
  HWND ui = CreateWindowExW(0, L"KALIDO3UI", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, module,
                            nullptr);
  KAL_CHECK(ui != nullptr);
  if (ui) KAL_CHECK(DestroyWindow(ui));
}

void CheckServiceTable(HMODULE module) {
  auto getObject = Resolve<KLITFGetObjectFn>(module, "KLITFGetObject");
  if (!getObject) return;
  // Unknown types: return 1 and leave the caller's pointer as it was.
  for (int type : {0, 4, 5, -1, 1000}) {
    void* table = nullptr;
    KAL_CHECK_EQ(getObject(type, &table), 1);
    KAL_CHECK(table == nullptr);
    void* sentinel = &table;
    void* untouched = sentinel;
    KAL_CHECK_EQ(getObject(type, &untouched), 1);
    KAL_CHECK(untouched == sentinel);
  }
  // Known types: a table when the service exists, freed through its slot 0.
  for (int type : {1, 2, 3}) {
    void* table = nullptr;
    KAL_CHECK_EQ(getObject(type, &table), 1);
    if (!table) continue;
    auto freeTable = reinterpret_cast<FreeTableFn>(static_cast<void**>(table)[0]);
    KAL_CHECK(freeTable != nullptr);
    if (freeTable) freeTable(table);
  }
}

// Before any context is selected, every entry point declines (null context) or gives the value
// it always gives.
void CheckNotHandled(HMODULE module) {
  BYTE keys[256] = {};
  DWORD word = 0;
  if (auto f = Resolve<decltype(&ImeConversionList)>(module, "ImeConversionList")) {
    KAL_CHECK_EQ(f(nullptr, L"a", nullptr, 0, GCL_CONVERSION), 0);
  }
  if (auto f = Resolve<decltype(&ImeRegisterWord)>(module, "ImeRegisterWord")) {
    KAL_CHECK_EQ(f(L"a", IME_REGWORD_STYLE_EUDC, L"b"), FALSE);
  }
  if (auto f = Resolve<decltype(&ImeUnregisterWord)>(module, "ImeUnregisterWord")) {
    KAL_CHECK_EQ(f(L"a", IME_REGWORD_STYLE_EUDC, L"b"), FALSE);
  }
  if (auto f = Resolve<decltype(&ImeGetRegisterWordStyle)>(module, "ImeGetRegisterWordStyle")) {
    KAL_CHECK_EQ(f(0, nullptr), 0);
  }
  if (auto f = Resolve<decltype(&ImeEnumRegisterWord)>(module, "ImeEnumRegisterWord")) {
    KAL_CHECK_EQ(f(nullptr, nullptr, 0, nullptr, nullptr), 0);
  }
  if (auto f = Resolve<decltype(&ImeSetCompositionString)>(module, "ImeSetCompositionString")) {
    KAL_CHECK_EQ(f(nullptr, SCS_SETSTR, L"a", 2, nullptr, 0), FALSE);
  }
  if (auto f = Resolve<decltype(&ImeDestroy)>(module, "ImeDestroy")) KAL_CHECK_EQ(f(0), TRUE);
  if (auto f = Resolve<decltype(&ImeSetActiveContext)>(module, "ImeSetActiveContext")) {
    KAL_CHECK_EQ(f(nullptr, TRUE), TRUE);
  }
  if (auto f = Resolve<decltype(&ImeEscape)>(module, "ImeEscape")) {
    KAL_CHECK_EQ(f(nullptr, 0x7777, &word), 0);  // no such subfunction
  }
  if (auto f = Resolve<decltype(&ImeSelect)>(module, "ImeSelect")) {
    KAL_CHECK_EQ(f(nullptr, TRUE), FALSE);
  }
  if (auto f = Resolve<decltype(&ImeProcessKey)>(module, "ImeProcessKey")) {
    KAL_CHECK_EQ(f(nullptr, 'A', 0x001E0001, keys), FALSE);
  }
  if (auto f = Resolve<decltype(&ImeToAsciiEx)>(module, "ImeToAsciiEx")) {
    alignas(TRANSMSGLIST) BYTE buffer[sizeof(TRANSMSGLIST) + 8 * sizeof(TRANSMSG)] = {};
    auto* list = reinterpret_cast<LPTRANSMSGLIST>(buffer);
    list->uMsgCount = 8;
    KAL_CHECK_EQ(f('A', 0x1E, keys, list, 0, nullptr), 0);
  }
  if (auto f = Resolve<decltype(&NotifyIME)>(module, "NotifyIME")) {
    KAL_CHECK_EQ(f(nullptr, NI_COMPOSITIONSTR, CPS_CONVERT, 0), FALSE);
  }
}

void CheckComServer(HMODULE module) {
  using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
  using PlainFn = HRESULT(STDAPICALLTYPE*)();
  if (auto canUnload = Resolve<PlainFn>(module, "DllCanUnloadNow")) {
    KAL_CHECK_EQ(canUnload(), S_OK);  // nothing referenced yet
  }
  if (auto getClassObject = Resolve<GetClassObjectFn>(module, "DllGetClassObject")) {
    const CLSID foreign = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    void* object = &object;
    KAL_CHECK_EQ(getClassObject(foreign, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    KAL_CHECK(object == nullptr);
  }
  for (const char* name : {"DllRegisterServer", "DllUnregisterServer"}) {
    if (auto f = Resolve<PlainFn>(module, name)) KAL_CHECK_EQ(f(), S_OK);
  }
}

void CheckResources(HMODULE module, const std::wstring& path) {
  wchar_t guid[40] = {};
  KAL_CHECK_EQ(LoadStringW(module, 1, guid, 40), 38);
  KAL_CHECK(std::wcscmp(guid, kGuid) == 0);
  // IMM32 installs only files that declare themselves input-method drivers.
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  KAL_CHECK(size > 0);
  if (size == 0) return;
  std::string block(size, '\0');
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  KAL_CHECK(GetFileVersionInfoW(path.c_str(), 0, size, block.data()) &&
            VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  if (!fixed) return;
  KAL_CHECK_EQ(fixed->dwFileType, VFT_DRV);
  KAL_CHECK_EQ(fixed->dwFileSubtype, VFT2_DRV_INPUTMETHOD);
}

// IMM32's own loader accepts the file as an input method and reads what ImeInquire reports.
// Last: IMM32 keeps the module loaded from here on.
void CheckImmLoadsIt(const std::wstring& path) {
  HKL layout = ImmInstallIMEW(path.c_str(), L"kalIME");
  KAL_CHECK(layout != nullptr);
  if (!layout) return;
  KAL_CHECK(ImmIsIME(layout));
  KAL_CHECK_EQ(ImmGetProperty(layout, IGP_PROPERTY), 0x000A0002);
  KAL_CHECK_EQ(ImmGetProperty(layout, IGP_CONVERSION), 0x5A9);
  KAL_CHECK_EQ(ImmGetProperty(layout, IGP_SELECT), SELECT_CAP_CONVERSION);
}

}  // namespace

int main(int argc, char** argv) {
  std::wstring path = DefaultModulePath();
  if (argc > 1) {
    wchar_t given[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, given, MAX_PATH);
    path = given;
  }
  HMODULE module = LoadLibraryW(path.c_str());
  if (!KAL_CHECK(module != nullptr)) {
    std::printf("cannot load %ls (error %lu)\n", path.c_str(), GetLastError());
    return kal::wine_test::Finish();
  }
  CheckExports(module);
  CheckInquire(module);
  CheckServiceTable(module);
  CheckNotHandled(module);
  CheckComServer(module);
  CheckResources(module, path);

  // Unloading takes the UI class along; a second load registers it afresh and its windows work.
  KAL_CHECK(FreeLibrary(module));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  KAL_CHECK(!GetClassInfoExW(module, L"KALIDO3UI", &windowClass));
  module = LoadLibraryW(path.c_str());
  KAL_CHECK(module != nullptr);
  if (module) {
    CheckInquire(module);
    KAL_CHECK(FreeLibrary(module));
  }
  CheckImmLoadsIt(path);
  return kal::wine_test::Finish();
}
