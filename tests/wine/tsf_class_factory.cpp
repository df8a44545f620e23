// The module as COM loads it: DllGetClassObject, the class factory and the module-wide count
// that decides DllCanUnloadNow, the window classes registered at load, and the display
// attributes that the framework asks the text service for, with their per-user overrides.
//   tsf_class_factory <path of kalIME.ime>
#include <cstring>
#include <cwchar>
#include <string>

#include "host/win32/tsf/tsf_api.h"
#include "tests/wine/check.h"
#include "tests/wine/module_exports.h"

using kal::wine_test::Resolve;

namespace {

// Drives the module through its raw exports, without CoCreateInstance, and checks what a caller
// can observe from outside. main loads it once and hands the resolved exports to the checks in
// turn. They share one module-wide count, so a reference kept by one check would make the unload
// answers of later ones fail. The display attribute checks also share a per-user registry key,
// which is cleared before and after them. The window classes are looked up first while the module
// is loaded and last when it has been freed.
const CLSID kTextService = {
    0x3c7a1f52, 0x9b64, 0x4e0d, {0xa8, 0x15, 0x62, 0xf0, 0xc4, 0xd9, 0xb7, 0xe3}};
const GUID kInput = {0x5b0e7c21, 0x4a9d, 0x4f3b, {0x8e, 0x61, 0x2d, 0x7a, 0x9c, 0x04, 0xb1, 0xe5}};
const GUID kConverted = {
    0x6c1f8d32, 0x5bae, 0x4a4c, {0x9f, 0x72, 0x3e, 0x8b, 0xad, 0x15, 0xc2, 0xf6}};
const GUID kNone = {0x7d2a9e43, 0x6cbf, 0x4b5d, {0xa0, 0x83, 0x4f, 0x9c, 0xbe, 0x26, 0xd3, 0x07}};
// Relative to HKEY_CURRENT_USER. The display attribute checks delete the whole key, so whatever
// the current user had stored there is lost after a run.
constexpr wchar_t kOverrideKey[] = L"Software\\Kalido Text Service";

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using PlainFn = HRESULT(STDAPICALLTYPE*)();

// The checks call these pointers without testing them, so main verifies the whole set before the
// first check runs.
struct Module {
  HMODULE handle = nullptr;
  GetClassObjectFn getClassObject = nullptr;
  PlainFn canUnloadNow = nullptr;
  PlainFn registerServer = nullptr;
  PlainFn unregisterServer = nullptr;
};

// A failed load returns with every member null, which main reports together with unresolved
// exports.
Module Load(const std::wstring& path) {
  Module m;
  m.handle = LoadLibraryW(path.c_str());
  if (!m.handle) return m;
  m.getClassObject = Resolve<GetClassObjectFn>(m.handle, "DllGetClassObject");
  m.canUnloadNow = Resolve<PlainFn>(m.handle, "DllCanUnloadNow");
  m.registerServer = Resolve<PlainFn>(m.handle, "DllRegisterServer");
  m.unregisterServer = Resolve<PlainFn>(m.handle, "DllUnregisterServer");
  return m;
}

// The module count as the factory reports it: AddRef answers the new count plus one.
long ModuleCount(IClassFactory* factory) {
  // With a count of 1, AddRef raises it to 2 and answers 3, and 3 - 2 gives back 1. Release undoes
  // the step, so measuring leaves the count as it was; the caller must hold a reference of its own
  // meanwhile.
  const ULONG answered = factory->AddRef();
  factory->Release();
  return static_cast<long>(answered) - 2;
}

// The caller owns the returned reference and must release it, because each one raises the module
// count by one. Null means that the request failed.
IClassFactory* GetFactory(const Module& m) {
  void* out = nullptr;
  if (FAILED(m.getClassObject(kTextService, IID_IClassFactory, &out))) return nullptr;
  return static_cast<IClassFactory*>(out);
}

// Walks the count from -1 up and back to -1, so the steps depend on each other: every expected
// number includes the references still held from the lines above. It expects that nothing has
// taken a reference since the load.
void CheckFactoryCounts(const Module& m) {
  KAL_CHECK_EQ(m.canUnloadNow(), S_OK);  // the count starts below zero

  // Only IClassFactory or IUnknown of our class; anything else is "class not available".
  const IID other[] = {IID_ITfTextInputProcessor, IID_IDispatch};
  for (const IID& iid : other) {
    // The variable's own address serves as a non-null value, so the null check below proves that
    // the failed call cleared it.
    void* out = &out;
    KAL_CHECK_EQ(m.getClassObject(kTextService, iid, &out), CLASS_E_CLASSNOTAVAILABLE);
    KAL_CHECK(out == nullptr);
  }
  // The refused requests must not have counted: a single leaked reference would raise -1 to 0 and
  // turn this answer into S_FALSE.
  KAL_CHECK_EQ(m.canUnloadNow(), S_OK);

  IClassFactory* first = GetFactory(m);
  void* second = nullptr;
  KAL_CHECK_EQ(m.getClassObject(kTextService, IID_IUnknown, &second), S_OK);
  if (!KAL_CHECK(first != nullptr && second != nullptr)) return;
  // Both requests must answer one shared factory object, not one object per call.
  KAL_CHECK(static_cast<void*>(first) == second);
  KAL_CHECK_EQ(ModuleCount(first), 1);  // -1 + two references
  KAL_CHECK_EQ(m.canUnloadNow(), S_FALSE);
  // Back to 0, with only first held. The failing CreateInstance calls below must leave it there.
  static_cast<IUnknown*>(second)->Release();

  // CreateInstance: the out pointer is checked, then cleared, aggregation refused.
  KAL_CHECK_EQ(first->CreateInstance(nullptr, IID_ITfTextInputProcessor, nullptr), E_INVALIDARG);
  void* out = &out;
  KAL_CHECK_EQ(first->CreateInstance(first, IID_ITfTextInputProcessor, &out),
               CLASS_E_NOAGGREGATION);
  KAL_CHECK(out == nullptr);
  // An interface the text service does not answer leaves no object behind.
  out = &out;
  KAL_CHECK_EQ(first->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
  KAL_CHECK(out == nullptr);
  // Still only first: neither the refused calls nor a service object made and dropped on the way
  // has changed the count.
  KAL_CHECK_EQ(ModuleCount(first), 0);

  // A live text service counts; so does a server lock.
  out = nullptr;
  KAL_CHECK_EQ(first->CreateInstance(nullptr, IID_ITfTextInputProcessorEx, &out), S_OK);
  // 0 for the factory plus 1 for the service; the lock then makes it 2.
  KAL_CHECK_EQ(ModuleCount(first), 1);
  KAL_CHECK_EQ(first->LockServer(TRUE), S_OK);
  KAL_CHECK_EQ(ModuleCount(first), 2);
  // From 2, releasing the factory gives 1 and releasing the service gives 0. No pointer is held
  // any more, yet 0 is not below zero, so the module must still refuse to unload.
  first->Release();
  if (out) static_cast<IUnknown*>(out)->Release();
  KAL_CHECK_EQ(m.canUnloadNow(), S_FALSE);  // the lock still holds the module

  // The lock's release takes the count below zero: the factory goes, a new one comes on demand.
  IClassFactory* again = GetFactory(m);
  // The lock has to be undone through a newly fetched factory, as the test gave up its own pointer
  // above. The fetch makes the count 1 and LockServer(FALSE) brings it to 0.
  if (!KAL_CHECK(again != nullptr)) return;
  KAL_CHECK_EQ(again->LockServer(FALSE), S_OK);
  KAL_CHECK_EQ(ModuleCount(again), 0);
  // The count falls from 0 to -1, and Release answers the new count plus one, hence 0.
  KAL_CHECK_EQ(again->Release(), 0u);
  KAL_CHECK_EQ(m.canUnloadNow(), S_OK);
  IClassFactory* later = GetFactory(m);
  KAL_CHECK(later != nullptr);
  if (later) {
    KAL_CHECK_EQ(ModuleCount(later), 0);
    later->Release();
  }
  KAL_CHECK_EQ(m.canUnloadNow(), S_OK);
}

// Threads that take and drop the factory at once: each last release deletes it while another
// thread may be asking for it again. Every request must get a live factory that creates.
struct Race {
  // The race object lives on the stack of CheckFactoryUnderThreads, which waits for its threads
  // without a time limit before it returns. Workers share the failure tally and change it only
  // with interlocked increments.
  const Module* module;
  LONG failures = 0;
};

// Each round takes one factory, creates one service and drops both, so a thread ends with no
// references. Failures are only tallied here; the starting thread checks the total.
DWORD WINAPI TakeAndDrop(void* parameter) {
  auto* race = static_cast<Race*>(parameter);
  for (int round = 0; round < 2000; ++round) {
    IClassFactory* factory = GetFactory(*race->module);
    if (!factory) {
      InterlockedIncrement(&race->failures);
      continue;
    }
    void* out = nullptr;
    if (factory->CreateInstance(nullptr, IID_ITfTextInputProcessor, &out) != S_OK || !out) {
      InterlockedIncrement(&race->failures);
    } else {
      // The service goes before the factory, so the round's last reference is the factory's. When
      // no other thread holds one, that release takes the count below zero, which is the moment
      // the test wants to hit.
      static_cast<IUnknown*>(out)->Release();
    }
    factory->Release();
  }
  return 0;
}

// Four threads of 2000 rounds make 8000 requests. Afterwards the count must be back at -1, which
// shows that no reference was lost or released twice in the race.
void CheckFactoryUnderThreads(const Module& m) {
  Race race{&m};
  HANDLE threads[4] = {};
  for (HANDLE& thread : threads) {
    thread = CreateThread(nullptr, 0, TakeAndDrop, &race, 0, nullptr);
  }
  for (HANDLE thread : threads) {
    if (!KAL_CHECK(thread != nullptr)) continue;
    // The plain read of failures below is sound only because every started thread has ended by
    // then.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  KAL_CHECK_EQ(race.failures, 0);
  KAL_CHECK_EQ(m.canUnloadNow(), S_OK);
}

// Subkey count and last write time of the keys a registration would touch.
struct KeyState {
  // False both for a missing key and for one that cannot be opened or queried.
  bool exists = false;
  DWORD subkeys = 0;
  DWORD values = 0;
  FILETIME written{};
};

// A key that cannot be opened yields the all-zero default state, so a key missing both before and
// after compares as unchanged.
KeyState StateOf(HKEY root, const wchar_t* path) {
  KeyState state;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return state;
  state.exists =
      RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &state.subkeys, nullptr, nullptr,
                       &state.values, nullptr, nullptr, nullptr, &state.written) == ERROR_SUCCESS;
  RegCloseKey(key);
  return state;
}

// The counts alone would miss a value that is overwritten in place; the write time is compared to
// catch that.
bool Same(const KeyState& a, const KeyState& b) {
  return a.exists == b.exists && a.subkeys == b.subkeys && a.values == b.values &&
         CompareFileTime(&a.written, &b.written) == 0;
}

void CheckRegistrationExportsChangeNothing(const Module& m) {
  const struct {
    HKEY root;
    const wchar_t* path;
  } keys[] = {
      {HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID"},
      {HKEY_CURRENT_USER, L"Software\\Classes\\CLSID"},
      {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\CTF\\TIP"},
      {HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}"},
  };
  // One slot for each row of keys; the loops below run over the same four.
  KeyState before[4];
  for (int i = 0; i < 4; ++i) before[i] = StateOf(keys[i].root, keys[i].path);
  KAL_CHECK_EQ(m.registerServer(), S_OK);
  KAL_CHECK_EQ(m.unregisterServer(), S_OK);
  // Ends on a registration, so that anything it writes is still there to be compared and not
  // already removed by the unregister call.
  KAL_CHECK_EQ(m.registerServer(), S_OK);
  for (int i = 0; i < 4; ++i) KAL_CHECK(Same(before[i], StateOf(keys[i].root, keys[i].path)));
  // Together with the comparison above, this means the class key is absent after the calls as
  // well.
  KAL_CHECK(!before[3].exists);
}

// Run with loaded true, it also checks the properties of each class; with false, it only expects
// the lookup to fail. The handle then just serves as a lookup key, since the module behind it is
// gone.
void CheckWindowClasses(HMODULE module, bool loaded) {
  const wchar_t* names[] = {L"QXKLSKIN_CAND", L"QXKLSKIN_STATUS", L"QXKLSKIN_SKBD",
                            L"QXKLSKIN_TIPS", L"QXKLSKIN_DICT"};
  for (const wchar_t* name : names) {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    const bool exists = GetClassInfoExW(module, name, &info) != FALSE;
    if (exists != loaded) std::printf("class %ls: exists %d\n", name, exists);
    KAL_CHECK(exists == loaded);
    if (!exists) continue;
    KAL_CHECK_EQ(info.style, 0x10003u);
    KAL_CHECK_EQ(info.cbWndExtra, 12);
    KAL_CHECK_EQ(info.cbClsExtra, 0);
    KAL_CHECK(info.hCursor == LoadCursorW(nullptr, IDC_ARROW));
    KAL_CHECK(info.hIcon == nullptr && info.hbrBackground == nullptr);
  }
}

// --- Display attributes -------------------------------------------------------------------

std::wstring Description(ITfDisplayAttributeInfo* info) {
  // The string belongs to the caller, so it is copied by its stored length and then freed. A
  // failure gives an empty text, which matches none of the expected descriptions.
  BSTR text = nullptr;
  if (FAILED(info->GetDescription(&text)) || !text) return L"";
  std::wstring result(text, SysStringLen(text));
  SysFreeString(text);
  return result;
}

GUID GuidOf(ITfDisplayAttributeInfo* info) {
  GUID guid{};
  info->GetGUID(&guid);
  return guid;
}

// The zeroed remainder counts too: SameAttribute compares the whole structure, so the colour types
// must be TF_CT_NONE and the colour values 0.
TF_DISPLAYATTRIBUTE Dotted() {
  TF_DISPLAYATTRIBUTE a{};
  a.lsStyle = TF_LS_DOT;
  a.bAttr = TF_ATTR_INPUT;
  return a;
}

TF_DISPLAYATTRIBUTE ConvertedDefault() {
  TF_DISPLAYATTRIBUTE a{};
  // The colour types stay TF_CT_NONE, so these values select no colour, but the comparison still
  // requires them.
  a.crBk.cr = 0x00FFFFFF;
  a.lsStyle = TF_LS_SOLID;
  a.crLine.cr = 0x00FFFFFF;
  a.bAttr = TF_ATTR_TARGET_CONVERTED;
  return a;
}

bool SameAttribute(const TF_DISPLAYATTRIBUTE& a, const TF_DISPLAYATTRIBUTE& b) {
  // Comparing bytes works because the structure has no padding: three colours of 8 bytes and three
  // 4-byte fields make 36.
  return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Asks the provider for an information object on every call, so the result reflects what is stored
// and not the state of an object the test already holds.
TF_DISPLAYATTRIBUTE Read(ITfDisplayAttributeProvider* provider, const GUID& guid) {
  TF_DISPLAYATTRIBUTE a;
  // The fill pattern matches no attribute expected here, so a failed lookup cannot pass for a
  // default.
  std::memset(&a, 0xAB, sizeof(a));
  ITfDisplayAttributeInfo* info = nullptr;
  if (SUCCEEDED(provider->GetDisplayAttributeInfo(guid, &info)) && info) {
    KAL_CHECK_EQ(info->GetAttributeInfo(&a), S_OK);
    info->Release();
  }
  return a;
}

void StoreRaw(const wchar_t* name, const void* data, DWORD size) {
  HKEY key = nullptr;
  KAL_CHECK_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kOverrideKey, 0, nullptr, 0, KEY_SET_VALUE,
                               nullptr, &key, nullptr),
               ERROR_SUCCESS);
  if (!key) return;
  RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

// With no buffer given, RegGetValueW reports just the size. Missing values and values of another
// type both give 0.
DWORD StoredSize(const wchar_t* name) {
  DWORD type = 0, size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kOverrideKey, name, RRF_RT_ANY, &type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return 0;
  }
  return type == REG_BINARY ? size : 0;
}

void CheckEnumerator(ITfDisplayAttributeProvider* provider) {
  IEnumTfDisplayAttributeInfo* items = nullptr;
  KAL_CHECK_EQ(provider->EnumDisplayAttributeInfo(nullptr), E_INVALIDARG);
  KAL_CHECK_EQ(provider->EnumDisplayAttributeInfo(&items), S_OK);
  if (!items) return;

  ITfDisplayAttributeInfo* got[5] = {};
  ULONG fetched = 99;
  // Asking for zero items succeeds and must leave the array untouched.
  KAL_CHECK_EQ(items->Next(0, got, &fetched), S_OK);
  KAL_CHECK(got[0] == nullptr);
  // Five are asked for and three exist: a short result is S_FALSE, but the three delivered objects
  // are still owned by the caller.
  KAL_CHECK_EQ(items->Next(5, got, &fetched), S_FALSE);
  KAL_CHECK_EQ(fetched, 3u);
  const struct {
    GUID guid;
    const wchar_t* description;
  } expected[] = {{kInput, L"TextService Display Attribute Input"},
                  {kConverted, L"TextService Display Attribute Converted"},
                  {kNone, L"TextService Display Attribute None"}};
  for (int i = 0; i < 3 && got[i]; ++i) {
    KAL_CHECK(IsEqualGUID(GuidOf(got[i]), expected[i].guid));
    KAL_CHECK(Description(got[i]) == expected[i].description);
    got[i]->Release();
  }
  KAL_CHECK(got[3] == nullptr);
  KAL_CHECK_EQ(items->Next(1, got, &fetched), S_FALSE);  // at the end
  KAL_CHECK_EQ(fetched, 0u);

  // Skip moves by its count and reports running past the end; Clone keeps the position.
  KAL_CHECK_EQ(items->Reset(), S_OK);
  KAL_CHECK_EQ(items->Skip(1), S_OK);
  IEnumTfDisplayAttributeInfo* copy = nullptr;
  // The copy is taken at position 1. The original skips on to 2 and yields the third item, while
  // the copy must still yield the second, so the two positions are independent.
  KAL_CHECK_EQ(items->Clone(&copy), S_OK);
  KAL_CHECK_EQ(items->Skip(1), S_OK);
  KAL_CHECK_EQ(items->Next(1, got, &fetched), S_OK);
  if (got[0]) {
    KAL_CHECK(IsEqualGUID(GuidOf(got[0]), kNone));
    got[0]->Release();
  }
  if (copy) {
    ITfDisplayAttributeInfo* next = nullptr;
    KAL_CHECK_EQ(copy->Next(1, &next, nullptr), S_OK);
    if (next) {
      KAL_CHECK(IsEqualGUID(GuidOf(next), kConverted));
      next->Release();
    }
    // The copy stands at 2 with one item left, so skipping five runs out and leaves it at the end.
    KAL_CHECK_EQ(copy->Skip(5), S_FALSE);
    KAL_CHECK_EQ(copy->Next(1, &next, &fetched), S_FALSE);
    KAL_CHECK_EQ(fetched, 0u);
    copy->Release();
  }
  items->Release();
}

void CheckAttributeOverrides(ITfDisplayAttributeProvider* provider) {
  // Any non-null value: a failed call must clear it.
  auto* info = reinterpret_cast<ITfDisplayAttributeInfo*>(&provider);
  // Differs from kInput in the last byte only, so a lookup that compared just part of the GUID
  // would be caught.
  const GUID unknown = {0x5b0e7c21, 0x4a9d, 0x4f3b, {0x8e, 0x61, 0x2d, 0x7a, 0x9c, 0x04, 0xb1, 0}};
  KAL_CHECK_EQ(provider->GetDisplayAttributeInfo(unknown, &info), E_INVALIDARG);
  KAL_CHECK(info == nullptr);
  KAL_CHECK_EQ(provider->GetDisplayAttributeInfo(kInput, nullptr), E_INVALIDARG);

  // No overrides: the defaults.
  KAL_CHECK(SameAttribute(Read(provider, kInput), Dotted()));
  KAL_CHECK(SameAttribute(Read(provider, kNone), Dotted()));
  KAL_CHECK(SameAttribute(Read(provider, kConverted), ConvertedDefault()));

  // What one object stores, a new object for the same GUID reads; the others keep theirs.
  TF_DISPLAYATTRIBUTE chosen{};
  chosen.crText.type = TF_CT_COLORREF;
  chosen.crText.cr = RGB(200, 0, 0);
  chosen.crBk.type = TF_CT_SYSCOLOR;
  chosen.crBk.nIndex = COLOR_HIGHLIGHT;
  chosen.lsStyle = TF_LS_SQUIGGLE;
  chosen.fBoldLine = TRUE;
  chosen.crLine.type = TF_CT_COLORREF;
  chosen.crLine.cr = RGB(0, 0, 200);
  chosen.bAttr = TF_ATTR_CONVERTED;
  info = nullptr;
  KAL_CHECK_EQ(provider->GetDisplayAttributeInfo(kInput, &info), S_OK);
  if (!info) return;
  KAL_CHECK_EQ(info->SetAttributeInfo(&chosen), S_OK);
  KAL_CHECK_EQ(StoredSize(L"DisplayAttributeInput"), 36u);
  KAL_CHECK(SameAttribute(Read(provider, kInput), chosen));
  KAL_CHECK(SameAttribute(Read(provider, kNone), Dotted()));
  KAL_CHECK_EQ(info->Reset(), S_OK);
  // Reset has to undo the stored override as well, since Read goes through a separate request.
  KAL_CHECK(SameAttribute(Read(provider, kInput), Dotted()));
  KAL_CHECK_EQ(info->GetAttributeInfo(nullptr), E_INVALIDARG);
  info->Release();

  // Values of another length than 36 bytes are not attributes.
  const BYTE bytes[40] = {2, 0, 0, 0, 0xC8};
  // One byte short, one byte long, the whole buffer and an empty value; each must fall back to the
  // default.
  const DWORD sizes[] = {35, 37, 40, 0};
  for (DWORD size : sizes) {
    StoreRaw(L"DisplayAttributeConverted", bytes, size);
    KAL_CHECK(SameAttribute(Read(provider, kConverted), ConvertedDefault()));
  }
  // Written past SetAttributeInfo, this shows that the stored form is the plain bytes of the
  // structure.
  StoreRaw(L"DisplayAttributeConverted", &chosen, 36);
  KAL_CHECK(SameAttribute(Read(provider, kConverted), chosen));
}

void CheckDisplayAttributes(const Module& m) {
  // Leftovers from an earlier run would replace the defaults that are checked first. A missing key
  // is no problem, as the result is ignored.
  RegDeleteTreeW(HKEY_CURRENT_USER, kOverrideKey);
  IClassFactory* factory = GetFactory(m);
  if (!KAL_CHECK(factory != nullptr)) return;
  void* out = nullptr;
  KAL_CHECK_EQ(factory->CreateInstance(nullptr, IID_ITfDisplayAttributeProvider, &out), S_OK);
  // The provider's own reference keeps the module in use from here on.
  factory->Release();
  auto* provider = static_cast<ITfDisplayAttributeProvider*>(out);
  if (!KAL_CHECK(provider != nullptr)) return;
  CheckEnumerator(provider);
  CheckAttributeOverrides(provider);
  provider->Release();
  // Every information object and enumerator counted into the module, and all are gone.
  KAL_CHECK_EQ(m.canUnloadNow(), S_OK);
  RegDeleteTreeW(HKEY_CURRENT_USER, kOverrideKey);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: tsf_class_factory <kalIME.ime>\n");
    return 2;
  }
  wchar_t path[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path, MAX_PATH);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Module m = Load(path);
  if (!KAL_CHECK(m.handle && m.getClassObject && m.canUnloadNow && m.registerServer &&
                 m.unregisterServer)) {
    std::printf("cannot load %ls (error %lu)\n", path, GetLastError());
    return kal::wine_test::Finish();
  }
  CheckWindowClasses(m.handle, true);
  CheckFactoryCounts(m);
  CheckFactoryUnderThreads(m);
  CheckRegistrationExportsChangeNothing(m);
  CheckDisplayAttributes(m);
  // Unloading takes the classes along (their procedures would be unmapped).
  const HMODULE handle = m.handle;
  KAL_CHECK(FreeLibrary(handle));
  CheckWindowClasses(handle, false);
  CoUninitialize();
  return kal::wine_test::Finish();
}
