// The text service object before any framework activates it, and the module's icons: every
// interface the framework asks for answers with the one object, the functions set their
// out-parameters without an engine, a failed activation leaves nothing behind, and the
// language-bar icons are in the module at both sizes.
//   tsf_service_object <path of kalIME.ime>
#include <initializer_list>

#include "host/win32/tsf/tsf_api.h"
#include "tests/wine/check.h"
#include "tests/wine/module_exports.h"

using kal::wine_test::Resolve;

namespace {

// Creates one text service through the module's class factory and queries it directly, with no
// thread manager or engine behind it. main passes the same object to the interface check and then
// to the function check, and each releases what it queried. Once main has dropped its own
// reference, the module must report that it can be unloaded, which exposes a reference leaked on
// the way. The icons are loaded last and need only the module, which stays loaded until the
// process ends.
const CLSID kTextService = {
    0x3c7a1f52, 0x9b64, 0x4e0d, {0xa8, 0x15, 0x62, 0xf0, 0xc4, 0xd9, 0xb7, 0xe3}};

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using PlainFn = HRESULT(STDAPICALLTYPE*)();

void CheckInterfaces(IUnknown* service) {
  using namespace kal::host::win32::tsf;
  struct Row {
    // Only for the message that tells which interface is missing.
    const char* name;
    const IID* iid;
  };
  const Row rows[] = {
      {"ITfTextInputProcessor", &IID_ITfTextInputProcessor},
      {"ITfTextInputProcessorEx", &IID_ITfTextInputProcessorEx},
      {"ITfThreadMgrEventSink", &IID_ITfThreadMgrEventSink},
      {"ITfTextEditSink", &IID_ITfTextEditSink},
      {"ITfKeyEventSink", &IID_ITfKeyEventSink},
      {"ITfCompositionSink", &IID_ITfCompositionSink},
      {"ITfDisplayAttributeProvider", &IID_ITfDisplayAttributeProvider},
      {"ITfActiveLanguageProfileNotifySink", &IID_ITfActiveLanguageProfileNotifySink},
      {"ITfThreadFocusSink", &IID_ITfThreadFocusSink},
      {"ITfCompartmentEventSink", &IID_ITfCompartmentEventSink},
      {"ITfFnConfigure", &IID_ITfFnConfigure},
      {"ITfFnReconversion", &IID_ITfFnReconversion},
  };
  // COM guarantees a stable pointer only for IUnknown; other interfaces of one object may have
  // different addresses. Identity is therefore compared through IUnknown and not between the
  // answers themselves.
  IUnknown* identity = nullptr;
  KAL_CHECK_EQ(service->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  for (const Row& row : rows) {
    IUnknown* answer = nullptr;
    const HRESULT hr = service->QueryInterface(*row.iid, reinterpret_cast<void**>(&answer));
    if (!KAL_CHECK(hr == S_OK && answer != nullptr)) {
      std::printf("  no %s\n", row.name);
      // Goes on with the next row, so one run lists every missing interface.
      continue;
    }
    // The same object behind every interface.
    IUnknown* back = nullptr;
    answer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back));
    KAL_CHECK(back == identity);
    if (back) back->Release();
    answer->Release();
  }
  // Starts non-null, so the check below proves that the refusal cleared it.
  void* none = &none;
  KAL_CHECK_EQ(service->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
  KAL_CHECK(none == nullptr);
  if (identity) identity->Release();
}

// Each call gets out-parameters holding wrong values beforehand; an untouched one is then
// distinguishable from one that was set to null or FALSE.
void CheckFunctionsWithoutEngine(IUnknown* service) {
  using namespace kal::host::win32::tsf;
  ITfFnReconversion* reconversion = nullptr;
  if (!KAL_CHECK(SUCCEEDED(service->QueryInterface(IID_ITfFnReconversion,
                                                   reinterpret_cast<void**>(&reconversion))))) {
    return;
  }
  // Out-parameters are set on every path.
  BSTR name = SysAllocString(L"stale");
  // GetDisplayName overwrites name without taking over the old string, so this second pointer is
  // what lets the test free it.
  BSTR stale = name;
  const HRESULT named = reconversion->GetDisplayName(&name);
  // A failure must leave null, and a success must deliver a new string, not the stale pointer.
  KAL_CHECK(FAILED(named) ? name == nullptr : name != nullptr && name != stale);
  SysFreeString(stale);
  if (SUCCEEDED(named)) SysFreeString(name);
  // The variable's own address is merely a non-null marker; it is compared and never dereferenced.
  ITfRange* range = reinterpret_cast<ITfRange*>(&range);
  BOOL convertible = TRUE;
  // A null range is no error: the answer is S_OK with no range and nothing convertible.
  KAL_CHECK_EQ(reconversion->QueryRange(nullptr, &range, &convertible), S_OK);
  KAL_CHECK(range == nullptr);
  KAL_CHECK(convertible == FALSE);
  ITfCandidateList* list = reinterpret_cast<ITfCandidateList*>(&list);
  KAL_CHECK_EQ(reconversion->GetReconversion(nullptr, &list), S_OK);
  KAL_CHECK(list == nullptr);
  reconversion->Release();

  ITfTextInputProcessorEx* processor = nullptr;
  if (KAL_CHECK(SUCCEEDED(service->QueryInterface(IID_ITfTextInputProcessorEx,
                                                  reinterpret_cast<void**>(&processor))))) {
    // Without a thread manager activation must fail, and the Deactivate that follows must still
    // succeed with nothing to undo. A reference kept by the failed attempt would show up in main's
    // unload check.
    KAL_CHECK_EQ(processor->ActivateEx(nullptr, 1, 0), E_FAIL);
    KAL_CHECK_EQ(processor->Deactivate(), S_OK);
    processor->Release();
  }
}

void CheckIcons(HMODULE module) {
  const int ids[] = {102, 103, 104, 105, 106, 107, 108, 109, 122, 123, 124};
  for (int id : ids) {
    for (int size : {16, 32}) {
      HICON icon = static_cast<HICON>(
          LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
      if (!KAL_CHECK(icon != nullptr)) std::printf("  icon %d at %d missing\n", id, size);
      // Loaded without LR_SHARED, so each handle belongs to the test and has to be destroyed.
      if (icon) DestroyIcon(icon);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: tsf_service_object <kalIME.ime>\n");
    return 2;
  }
  wchar_t path[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path, MAX_PATH);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HMODULE module = LoadLibraryW(path);
  const auto getClassObject = Resolve<GetClassObjectFn>(module, "DllGetClassObject");
  const auto canUnloadNow = Resolve<PlainFn>(module, "DllCanUnloadNow");
  if (!KAL_CHECK(module && getClassObject && canUnloadNow)) return kal::wine_test::Finish();

  IClassFactory* factory = nullptr;
  if (KAL_CHECK_EQ(
          getClassObject(kTextService, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
          S_OK)) {
    IUnknown* service = nullptr;
    KAL_CHECK_EQ(factory->CreateInstance(nullptr, IID_ITfTextInputProcessorEx,
                                         reinterpret_cast<void**>(&service)),
                 S_OK);
    // The service holds the module by itself, so the factory can go before the service is used.
    factory->Release();
    if (service) {
      CheckInterfaces(service);
      CheckFunctionsWithoutEngine(service);
      service->Release();
    }
  }
  // Every object of the module is gone again.
  KAL_CHECK_EQ(canUnloadNow(), S_OK);
  CheckIcons(module);
  CoUninitialize();
  return kal::wine_test::Finish();
}
