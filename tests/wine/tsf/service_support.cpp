/*
 * Prepares and undoes the surroundings in which the TSF tests run, and reports what a service
 * leaves behind. TestData copies the data folder, points the registry at the copy and records it
 * as the current folder, which ImeSettings then reads to edit config.ksc. So TestData must be made
 * before any ImeSettings and outlive it. ServiceModule reaches the module through its exports
 * without any registration, and ActiveService compares the objects alive before activation with
 * those left after release.
 */
#include "tests/wine/tsf/service_support.h"

#include <cstdio>

#include "platform/files.h"
#include "settings/settings_container.h"
#include "settings/text_settings_ime.h"
#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/module_exports.h"
#include "tests/wine/window_test_support.h"

namespace kal::wine_test::tsf {
namespace {

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();

// AnyModuleWindow knows only the classes listed here; a window of another class would go
// unnoticed.
constexpr const wchar_t* kModuleClasses[] = {L"QXKLSKIN_CAND", L"QXKLSKIN_STATUS", L"QXKLSKIN_SKBD",
                                             L"QXKLSKIN_TIPS", L"QXKLSKIN_DICT"};

std::wstring GuidText(const GUID& guid) {
  // A GUID in text form takes 38 characters with its braces, plus the terminator, so 40 is enough.
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

std::wstring& CurrentDataFolder() {
  // A function-local static is built on first use, so it does not depend on the order in which
  // globals are initialized. TestData changes it through the returned reference; others see it
  // through DataFolder as const.
  static std::wstring folder = kDataFolder;
  return folder;
}

std::wstring ReadDataLocation() {
  wchar_t value[MAX_PATH] = {};
  // Offers one character less than the buffer holds, so the last one stays zero. A value that is
  // missing, too long or not a string falls back to kDataFolder.
  DWORD size = sizeof value - sizeof(wchar_t);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kImeKey, L"DataLocation", RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS) {
    return kDataFolder;
  }
  return value;
}

}  // namespace

const std::wstring& DataFolder() { return CurrentDataFolder(); }

std::wstring ArtifactFolder() {
  const std::vector<std::wstring> given = WindowsArguments(3, "");
  return given.size() == 3 ? given[2] : std::wstring();
}

// Without a second argument every group is wanted. Otherwise the argument must equal the name
// exactly: given "keys", only Wanted("keys") is true. The name is widened byte by byte, so it has
// to be ASCII.
bool Wanted(const char* group) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  bool wanted = true;
  if (argv && argc > 2) {
    const std::wstring given = argv[2];
    wanted = given == std::wstring(group, group + strlen(group));
  }
  LocalFree(argv);
  return wanted;
}

TestData::TestData(const wchar_t* name) {
  const std::vector<std::wstring> given = WindowsArguments(1, "usage: PROGRAM DEFAULT_DATA_FOLDER");
  // Each early return leaves ready_ false, which the caller must check before running anything.
  if (given.empty()) return;
  const std::wstring folder = std::wstring(L"C:\\ProgramData\\KalidoIME3\\tsf-") + name + L"\\";
  if (CopyDataFolder(given[0], folder) < 2) return;
  // Saved before the registry is changed. An empty previous_ tells the destructor that there is
  // nothing to put back.
  previous_ = ReadDataLocation();
  if (!SetRegistryString(HKEY_LOCAL_MACHINE, kImeKey, L"DataLocation", folder)) return;
  CurrentDataFolder() = folder;
  // Built only once CurrentDataFolder names the copy; earlier, this would edit the config.ksc of
  // the default folder. It turns off frequency adjustment, so that typing does not reorder the
  // candidates between checks.
  ImeSettings fixedOrder({{u"词频调整", u"禁止调整"}});
  ready_ = fixedOrder.applied();
  fixedOrder.Keep();
}

TestData::~TestData() {
  if (previous_.empty()) return;
  SetRegistryString(HKEY_LOCAL_MACHINE, kImeKey, L"DataLocation", previous_);
  CurrentDataFolder() = kDataFolder;
}

bool Windows8OrLater() {
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&version);
#pragma GCC diagnostic pop
  // Windows 8 is version 6.2: 6.1 gives false, 6.2 and 10.0 give true. If the call fails, the
  // zeroed version gives false.
  return version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 2);
}

CLSID ServiceClsid() {
  CLSID clsid = GUID_NULL;
  CLSIDFromString(kImeGuid, &clsid);
  return clsid;
}

// A failed load leaves module_ null; the methods then return E_UNEXPECTED, so a test fails on its
// check rather than crashing.
ServiceModule::ServiceModule() { module_ = LoadLibraryW(kModuleFile); }

HRESULT ServiceModule::GetClassObject(REFCLSID clsid, REFIID iid, void** out) const {
  auto get = module_ ? Resolve<GetClassObjectFn>(module_, "DllGetClassObject") : nullptr;
  return get ? get(clsid, iid, out) : E_UNEXPECTED;
}

HRESULT ServiceModule::CanUnloadNow() const {
  auto can = module_ ? Resolve<CanUnloadNowFn>(module_, "DllCanUnloadNow") : nullptr;
  return can ? can() : E_UNEXPECTED;
}

// Returns an empty Ref on failure, with the code already printed; callers test the Ref.
Ref<ITfTextInputProcessorEx> ServiceModule::CreateService() const {
  Ref<IClassFactory> factory;
  const HRESULT got = GetClassObject(ServiceClsid(), IID_IClassFactory, factory.PutVoid());
  Ref<ITfTextInputProcessorEx> service;
  if (FAILED(got) || !factory) {
    std::printf("  no class factory: 0x%08lx\n", static_cast<unsigned long>(got));
    return service;
  }
  const HRESULT made =
      factory->CreateInstance(nullptr, IID_ITfTextInputProcessorEx, service.PutVoid());
  if (FAILED(made)) std::printf("  CreateInstance: 0x%08lx\n", static_cast<unsigned long>(made));
  return service;
}

HRESULT ActiveService::Activate(DWORD flags) {
  // Taken before the service exists, so that whatever it causes to be created or kept shows up as
  // a change in CheckReleased.
  baseline_ = LiveObjects();
  service_ = module_.CreateService();
  if (!service_) return E_FAIL;
  return service_->ActivateEx(host_.threadMgr, host_.threadMgr->client, flags);
}

void ActiveService::DeactivateAndCheck(const char* what) {
  if (!service_) return;
  KAL_CHECK_EQ(service_->Deactivate(), S_OK);
  CheckReleased(what);
}

void ActiveService::CheckReleased(const char* what) {
  // Messages are pumped first so that posted cleanup can run. The sinks are checked while the
  // service is still held, as Deactivate alone must remove them; the service is released before
  // objects are compared, because anything it holds may go only with it.
  PumpMessages(50);
  const std::string left = host_.threadMgr->Leftovers();
  if (!left.empty()) std::printf("  %s: still advised after Deactivate:\n%s", what, left.c_str());
  KAL_CHECK(left.empty());
  service_.Reset();
  const std::string changed = DescribeChanges(baseline_, LiveObjects());
  if (!changed.empty()) std::printf("  %s: objects not given back:\n%s", what, changed.c_str());
  KAL_CHECK(changed.empty());
}

ImeSettings::ImeSettings(std::initializer_list<Line> lines) {
  const platform::Path file = DataFolder() + L"config.ksc";
  auto bytes = platform::ReadFileBytes(file);
  if (!bytes) return;
  // Copied before binding, since the settings are edited in place in bytes and the destructor
  // needs the untouched content.
  original_ = *bytes;
  const auto bound = settings::BindSettings(std::span<uint8_t>(*bytes));
  if (!bound) return;
  applied_ = true;
  for (const auto& [key, value] : lines) {
    if (!settings::ApplyImeSetting(bound->WriteIme(), key, value)) {
      std::printf("  setting not applied: %s\n",
                  Utf8(std::wstring(key.begin(), key.end())).c_str());
      applied_ = false;
    }
  }
  // All or nothing: one setting that cannot be applied keeps the whole file from being written.
  applied_ = applied_ && platform::WriteFileBytes(file, *bytes);
}

ImeSettings::~ImeSettings() {
  // Empty when the file could not be read, so it is not overwritten with nothing.
  if (original_.empty()) return;
  platform::WriteFileBytes(DataFolder() + L"config.ksc", original_);
}

bool ThreadWindowShown(const wchar_t* className) {
  return WaitForOwnWindow(className, true, 0) != nullptr;
}

// When no window is found, rect is left untouched, so it is valid only after true.
bool ShownWindowRect(const wchar_t* className, RECT* rect) {
  HWND window = WaitForOwnWindow(className, true, 0);
  return window && GetWindowRect(window, rect);
}

bool AnyModuleWindow() {
  for (const wchar_t* name : kModuleClasses) {
    if (WaitForOwnWindow(name, false, 0) != nullptr) return true;
  }
  return false;
}

std::string Narrow(const std::wstring& text) { return Utf8(text); }

void CheckText(const Context* context, const std::wstring& want, const char* what) {
  const bool same = context->text() == want;
  if (!same) {
    std::printf("  %s: text '%s', want '%s'\n", what, Utf8(context->text()).c_str(),
                Utf8(want).c_str());
  }
  // The file and line passed on are those of this helper, so the text in what must identify the
  // calling check.
  Check(same, what, __FILE__, __LINE__);
}

void CheckAttributes(const Context* context, const GUID& want, const char* what) {
  const std::vector<GUID> guids = context->AttributeGuids();
  bool same = true;
  // A context without attributes passes, since there is none that differs; a test that needs one
  // present has to check that itself.
  for (const GUID& guid : guids) same = same && IsEqualGUID(guid, want);
  if (!same) {
    std::printf("  %s: attributes", what);
    for (const GUID& guid : guids) std::printf(" %s", Utf8(GuidText(guid)).c_str());
    std::printf(", want %s\n", Utf8(GuidText(want)).c_str());
  }
  Check(same, what, __FILE__, __LINE__);
}

}  // namespace kal::wine_test::tsf
