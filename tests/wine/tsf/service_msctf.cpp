// The module under Wine's own TSF (msctf), as far as Wine carries a text service: the COM
// registration the installer writes, the language profile, the thread manager activating the
// service (language profile first, as Wine needs), the service on Wine's thread manager with
// keys handed to its key sink directly (Wine's keystroke manager does not deliver them, and its
// contexts have no compositions), and deactivation releasing the module.
#include <olectl.h>
#include <textstor.h>

#include <algorithm>

#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/tsf/service_support.h"

namespace kal::wine_test::tsf {
namespace {

// A plain-text document for Wine's contexts: one string and a selection, locks granted at once.
class TextStore final : public Counted, public ITextStoreACP {
 public:
  // The window is borrowed, not owned. It must outlive the store, since GetTextExt, GetScreenExt
  // and GetWnd use it at whatever moment the text service asks for a position.
  explicit TextStore(HWND window) : Counted("TextStore"), window_(window) {}
  ~TextStore() override {
    // Covers a context that goes away without calling UnadviseSink; after UnadviseSink the pointer
    // is null and nothing is released twice.
    if (sink_) sink_->Release();
  }
  KAL_FAKE_IUNKNOWN

  STDMETHODIMP AdviseSink(REFIID iid, IUnknown* sink, DWORD) override {
    // One sink at a time: a second call is refused even for the same sink, until UnadviseSink
    // clears it. The mask is ignored. QueryInterface leaves a reference in sink_, which
    // UnadviseSink or the destructor gives back.
    if (!IsEqualIID(iid, IID_ITextStoreACPSink) || !sink) return E_INVALIDARG;
    if (sink_) return CONNECT_E_ADVISELIMIT;
    return sink->QueryInterface(IID_ITextStoreACPSink, reinterpret_cast<void**>(&sink_));
  }
  STDMETHODIMP UnadviseSink(IUnknown*) override {
    if (!sink_) return CONNECT_E_NOCONNECTION;
    sink_->Release();
    sink_ = nullptr;
    return S_OK;
  }
  STDMETHODIMP RequestLock(DWORD flags, HRESULT* result) override {
    if (!sink_ || !result) return E_UNEXPECTED;
    // A request made from inside OnLockGranted cannot be granted or queued here. The refusal
    // travels in *result, while the method itself still succeeds.
    if (locked_) {
      *result = TS_E_SYNCHRONOUS;
      return S_OK;
    }
    // The flag is set only around the callback, so a nested request sees it. The mask strips
    // TS_LF_SYNC: flags of 7 (synchronous, read and write) reach the sink as 6. The lock ends when
    // the callback returns.
    locked_ = true;
    *result = sink_->OnLockGranted(flags & TS_LF_READWRITE);
    locked_ = false;
    return S_OK;
  }
  STDMETHODIMP GetStatus(TS_STATUS* status) override {
    if (!status) return E_INVALIDARG;
    status->dwDynamicFlags = 0;
    // Positions count every character of the text, and GetText accordingly reports plain runs
    // only.
    status->dwStaticFlags = TS_SS_NOHIDDENTEXT;
    return S_OK;
  }
  STDMETHODIMP QueryInsert(LONG start, LONG end, ULONG, LONG* resultStart,
                           LONG* resultEnd) override {
    // Every range is accepted as asked, neither widened nor clamped; SetText does the clamping
    // when the insertion comes.
    if (!resultStart || !resultEnd) return E_INVALIDARG;
    *resultStart = start;
    *resultEnd = end;
    return S_OK;
  }
  STDMETHODIMP GetSelection(ULONG, ULONG count, TS_SELECTION_ACP* selection,
                            ULONG* fetched) override {
    if (!selection || !fetched) return E_INVALIDARG;
    *fetched = 0;
    // There is a single selection, so the index is ignored and at most one entry is filled,
    // however large the caller's array. A count of 0 succeeds with nothing fetched.
    if (count == 0) return S_OK;
    selection[0].acpStart = start_;
    selection[0].acpEnd = end_;
    selection[0].style.ase = TS_AE_END;
    selection[0].style.fInterimChar = FALSE;
    *fetched = 1;
    return S_OK;
  }
  STDMETHODIMP SetSelection(ULONG count, const TS_SELECTION_ACP* selection) override {
    if (count == 0 || !selection) return E_INVALIDARG;
    // Only the first range is used. The end is clamped against the new start, so the range never
    // runs backwards: with three characters of text, 5..2 becomes 3..3.
    const LONG size = static_cast<LONG>(text.size());
    start_ = std::clamp(selection[0].acpStart, 0L, size);
    end_ = std::clamp(selection[0].acpEnd, start_, size);
    return S_OK;
  }
  STDMETHODIMP GetText(LONG start, LONG end, WCHAR* plain, ULONG plainMax, ULONG* plainGot,
                       TS_RUNINFO* runs, ULONG runMax, ULONG* runGot, LONG* next) override {
    const LONG size = static_cast<LONG>(text.size());
    // An end of -1 means the end of the text. With five characters, start 1, end -1 and room for
    // 2, end becomes 5, count is 2 and next is 3, from where the caller can go on reading.
    if (end < 0 || end > size) end = size;
    start = std::clamp(start, 0L, end);
    const LONG count = std::min<LONG>(end - start, static_cast<LONG>(plainMax));
    if (plain && count > 0) std::copy_n(text.c_str() + start, count, plain);
    if (plainGot) *plainGot = static_cast<ULONG>(std::max(count, 0L));
    if (runGot) *runGot = 0;
    // One plain run covers exactly the characters counted above. When nothing was counted there is
    // no run, and *runGot keeps its 0.
    if (runs && runMax > 0 && count > 0) {
      runs[0].uCount = static_cast<ULONG>(count);
      runs[0].type = TS_RT_PLAIN;
      if (runGot) *runGot = 1;
    }
    if (next) *next = start + std::max(count, 0L);
    return S_OK;
  }
  STDMETHODIMP SetText(DWORD, LONG start, LONG end, const WCHAR* with, ULONG count,
                       TS_TEXTCHANGE* change) override {
    const LONG size = static_cast<LONG>(text.size());
    // Both ends are clamped first because wstring::replace throws when the start lies past the end
    // of the text. Replacing 1..3 of "abcd" with "X" gives "aXd", a change of {1, 3, 2} and an
    // empty selection at 2.
    start = std::clamp(start, 0L, size);
    end = std::clamp(end, start, size);
    text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), with ? with : L"",
                 with ? count : 0);
    if (change) *change = {start, end, start + static_cast<LONG>(count)};
    start_ = end_ = start + static_cast<LONG>(count);
    return S_OK;
  }
  STDMETHODIMP GetFormattedText(LONG, LONG, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP GetEmbedded(LONG, REFGUID, REFIID, IUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP QueryInsertEmbedded(const GUID*, const FORMATETC*, BOOL* insertable) override {
    if (insertable) *insertable = FALSE;
    return S_OK;
  }
  STDMETHODIMP InsertEmbedded(DWORD, LONG, LONG, IDataObject*, TS_TEXTCHANGE*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP InsertTextAtSelection(DWORD flags, const WCHAR* with, ULONG count, LONG* start,
                                     LONG* end, TS_TEXTCHANGE* change) override {
    // A query changes nothing: it answers with the range that an insertion would replace, which is
    // the current selection.
    if (flags & TS_IAS_QUERYONLY) {
      if (start) *start = start_;
      if (end) *end = end_;
      return S_OK;
    }
    // Kept before SetText, which moves start_ and end_ behind the new text. With 2..4 selected and
    // three characters inserted, the caller gets 2..5 while the selection becomes 5..5.
    const LONG from = start_;
    TS_TEXTCHANGE made = {};
    SetText(0, start_, end_, with, count, &made);
    if (change) *change = made;
    if (start) *start = from;
    if (end) *end = from + static_cast<LONG>(count);
    return S_OK;
  }
  STDMETHODIMP InsertEmbeddedAtSelection(DWORD, IDataObject*, LONG*, LONG*,
                                         TS_TEXTCHANGE*) override {
    return E_NOTIMPL;
  }
  // Attribute requests are accepted but nothing is remembered; RetrieveRequestedAttrs then hands
  // back zero values, so the caller sees a document without attributes.
  STDMETHODIMP RequestSupportedAttrs(DWORD, ULONG, const TS_ATTRID*) override { return S_OK; }
  STDMETHODIMP RequestAttrsAtPosition(LONG, ULONG, const TS_ATTRID*, DWORD) override {
    return S_OK;
  }
  STDMETHODIMP RequestAttrsTransitioningAtPosition(LONG, ULONG, const TS_ATTRID*, DWORD) override {
    return S_OK;
  }
  STDMETHODIMP FindNextAttrTransition(LONG, LONG halt, ULONG, const TS_ATTRID*, DWORD, LONG* next,
                                      BOOL* found, LONG* offset) override {
    // With no attributes there is no transition, so the search reports that it went as far as the
    // caller's limit without finding one.
    if (next) *next = halt;
    if (found) *found = FALSE;
    if (offset) *offset = 0;
    return S_OK;
  }
  STDMETHODIMP RetrieveRequestedAttrs(ULONG, TS_ATTRVAL*, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    return S_OK;
  }
  STDMETHODIMP GetEndACP(LONG* end) override {
    if (!end) return E_INVALIDARG;
    *end = static_cast<LONG>(text.size());
    return S_OK;
  }
  STDMETHODIMP GetActiveView(TsViewCookie* view) override {
    // The document has one view with a fixed cookie. The methods that take a cookie ignore it.
    if (!view) return E_INVALIDARG;
    *view = 1;
    return S_OK;
  }
  STDMETHODIMP GetACPFromPoint(TsViewCookie, const POINT*, DWORD, LONG* at) override {
    if (at) *at = 0;
    return S_OK;
  }
  STDMETHODIMP GetTextExt(TsViewCookie, LONG start, LONG end, RECT* rect, BOOL* clipped) override {
    if (!rect || !clipped) return E_INVALIDARG;
    // Text is laid out as one line of cells 16 wide and 20 high, starting at client point (20,
    // 40). The range 2..5 starts at x = 52 and is 48 wide; an empty range still gets one cell, so
    // a caret has a rectangle. TSF wants screen coordinates, hence ClientToScreen.
    POINT origin = {20 + 16 * start, 40};
    ClientToScreen(window_, &origin);
    *rect = {origin.x, origin.y, origin.x + 16 * std::max(end - start, 1L), origin.y + 20};
    *clipped = FALSE;
    return S_OK;
  }
  STDMETHODIMP GetScreenExt(TsViewCookie, RECT* rect) override {
    if (!rect) return E_INVALIDARG;
    GetWindowRect(window_, rect);
    return S_OK;
  }
  STDMETHODIMP GetWnd(TsViewCookie, HWND* window) override {
    if (!window) return E_INVALIDARG;
    *window = window_;
    return S_OK;
  }

  // Public so that the test can read the document after the keys without going through a lock.
  std::wstring text;

 protected:
  // Both identifiers give the same pointer, as COM identity requires. Anything else the context
  // asks for, such as a composition sink, is answered with null.
  void* Interface(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITextStoreACP)) {
      return static_cast<ITextStoreACP*>(this);
    }
    return nullptr;
  }

 private:
  HWND window_;
  // Holds a reference taken by AdviseSink; null means that no one is advised, and RequestLock then
  // fails.
  ITextStoreACPSink* sink_ = nullptr;
  bool locked_ = false;
  // Selection as character positions in text. SetSelection keeps 0 <= start_ <= end_ <= length,
  // and SetText collapses both to the end of what it inserted.
  LONG start_ = 0;
  LONG end_ = 0;
};

// ServiceClsid parses the same string, so the registry key and the CLSID passed to COM cannot
// drift apart.
std::wstring ClsidText() { return kImeGuid; }

// What the installer writes for COM: the in-process server and its threading model.
bool RegisterServer() {
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring key = L"Software\\Classes\\CLSID\\" + ClsidText() + L"\\InprocServer32";
  // The null value name writes the key's default value, where COM looks for the server's path.
  // "Apartment" matches the apartment that main enters, so the objects are created in it directly,
  // without a proxy.
  return SetRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), nullptr,
                           std::wstring(system) + L"\\" + kModuleFile) &&
         SetRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), L"ThreadingModel", L"Apartment");
}

// Adding, enabling, activating and listing the profile must all use the same language, or they
// would not meet the same profile.
LANGID Language() { return LANGIDFROMLCID(GetUserDefaultLCID()); }

// Matches on the service's CLSID alone. A failed or missing enumerator counts as not listed, which
// is also what Run expects after Unregister.
bool ProfileListed(ITfInputProcessorProfiles* profiles, LANGID language) {
  Ref<IEnumTfLanguageProfiles> all;
  if (FAILED(profiles->EnumLanguageProfiles(language, all.Put())) || !all) return false;
  TF_LANGUAGEPROFILE profile;
  ULONG fetched = 0;
  bool found = false;
  while (all->Next(1, &profile, &fetched) == S_OK && fetched == 1) {
    found = found || IsEqualCLSID(profile.clsid, ServiceClsid());
  }
  return found;
}

// What is registered here stays in place for the two checks that follow; Run takes it away at the
// end.
void CheckRegistration(ITfInputProcessorProfiles* profiles) {
  const CLSID clsid = ServiceClsid();
  const wchar_t name[] = L"\u7AF9\u5F71\u8F93\u5165\u6CD5";  // 竹影输入法
  KAL_CHECK_EQ(profiles->Register(clsid), S_OK);
  // The service's CLSID doubles as the profile GUID, here and wherever the profile is enabled or
  // activated. The 5 is the length of the name without its terminator; a changed name needs a
  // changed count.
  KAL_CHECK_EQ(profiles->AddLanguageProfile(clsid, Language(), clsid, name, 5, nullptr, 0, 0),
               S_OK);
  KAL_CHECK_EQ(profiles->EnableLanguageProfile(clsid, Language(), clsid, TRUE), S_OK);
  KAL_CHECK(ProfileListed(profiles, Language()));
  Ref<ITfCategoryMgr> categories;
  if (KAL_CHECK_EQ(CoCreateInstance(CLSID_TF_CategoryMgr, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITfCategoryMgr, categories.PutVoid()),
                   S_OK)) {
    KAL_CHECK_EQ(categories->RegisterCategory(clsid, GUID_TFCAT_TIP_KEYBOARD, clsid), S_OK);
  }
}

// GetModuleHandleW adds no reference, so asking does not itself keep the module loaded.
bool ModuleLoaded() { return GetModuleHandleW(kModuleFile) != nullptr; }

// Wine activates the profile's service itself when the thread manager starts (the profile
// activated first: Wine 8 lists the client only after its thread manager's Activate).
void CheckActivatedByWine(ITfInputProcessorProfiles* profiles) {
  const CLSID clsid = ServiceClsid();
  Ref<ITfThreadMgr> threadMgr;
  if (!KAL_CHECK_EQ(CoCreateInstance(CLSID_TF_ThreadMgr, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_ITfThreadMgr, threadMgr.PutVoid()),
                    S_OK)) {
    return;
  }
  KAL_CHECK_EQ(profiles->ActivateLanguageProfile(clsid, Language(), clsid), S_OK);
  TfClientId client = TF_CLIENTID_NULL;
  KAL_CHECK_EQ(threadMgr->Activate(&client), S_OK);
  PumpMessages(30);
  KAL_CHECK(ModuleLoaded());
  // The service advised its key sink as the foreground one.
  auto keys = QueryRef<ITfKeystrokeMgr>(threadMgr.Get(), IID_ITfKeystrokeMgr);
  // Starts as GUID_NULL so that a failing GetForeground, whose result is not checked, cannot pass
  // for a match.
  CLSID foreground = GUID_NULL;
  if (KAL_CHECK(keys)) {
    keys->GetForeground(&foreground);
    KAL_CHECK(IsEqualCLSID(foreground, clsid));
  }
  // It set the keyboard open on Wine's compartments.
  auto compartments = QueryRef<ITfCompartmentMgr>(threadMgr.Get(), IID_ITfCompartmentMgr);
  Ref<ITfCompartment> open;
  if (compartments) compartments->GetCompartment(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, open.Put());
  // VariantInit leaves VT_EMPTY, so a missing compartment or a failed GetValue fails the next
  // check instead of reading an uninitialized value.
  VARIANT value;
  VariantInit(&value);
  if (KAL_CHECK(open)) open->GetValue(&value);
  KAL_CHECK(value.vt == VT_I4 && value.lVal == 1);
  KAL_CHECK_EQ(threadMgr->Deactivate(), S_OK);
  // Deactivated with the thread manager: its key sink is gone.
  foreground = GUID_NULL;
  if (keys) keys->GetForeground(&foreground);
  KAL_CHECK(!IsEqualCLSID(foreground, clsid));
  // Every interface taken from the thread manager is dropped before the manager itself, so that
  // nothing here holds the module when Run asks whether it can unload.
  keys.Reset();
  open.Reset();
  compartments.Reset();
  threadMgr.Reset();
  PumpMessages(30);
}

// The service on Wine's thread manager, made by the test, its keys given straight to its sink.
void CheckKeysOnWine() {
  Ref<ITfThreadMgr> threadMgr;
  if (!KAL_CHECK_EQ(CoCreateInstance(CLSID_TF_ThreadMgr, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_ITfThreadMgr, threadMgr.PutVoid()),
                    S_OK)) {
    return;
  }
  // This identifier is the test's own and owns the context below; the service gets a separate one
  // from GetClientId.
  TfClientId own = TF_CLIENTID_NULL;
  KAL_CHECK_EQ(threadMgr->Activate(&own), S_OK);
  auto manager = QueryRef<ITfKeystrokeMgr>(threadMgr.Get(), IID_ITfKeystrokeMgr);
  CLSID foreground = GUID_NULL;
  if (manager) manager->GetForeground(&foreground);
  // Shows that Wine started no instance of its own, so a key sink found later can only come from
  // the service made here.
  KAL_CHECK(!IsEqualCLSID(foreground, ServiceClsid()));
  // Through COM and the registration: the module's in-process server.
  Ref<ITfTextInputProcessor> service;
  const HRESULT made = CoCreateInstance(ServiceClsid(), nullptr, CLSCTX_INPROC_SERVER,
                                        IID_ITfTextInputProcessor, service.PutVoid());
  KAL_CHECK_EQ(made, S_OK);
  auto clients = QueryRef<ITfClientId>(threadMgr.Get(), IID_ITfClientId);
  TfClientId client = TF_CLIENTID_NULL;
  if (clients) clients->GetClientId(ServiceClsid(), &client);
  Ref<ITfDocumentMgr> document;
  threadMgr->CreateDocumentMgr(document.Put());
  // The raw pointer keeps its own reference until the end of the function, which is why the text
  // can still be read after the keys, whatever the context does.
  auto* store = new TextStore(DocumentWindow());
  Ref<ITfContext> context;
  TfEditCookie ec = 0;
  if (document) {
    // The context has to be on the document's stack before the document gets the focus, so that
    // the service finds it there when it is activated.
    document->CreateContext(own, 0, static_cast<ITextStoreACP*>(store), context.Put(), &ec);
    if (context) document->Push(context.Get());
    threadMgr->SetFocus(document.Get());
  }
  // Wine does not list a client it did not activate itself, so the service may refuse to start
  // here; then it must have undone every step.
  const HRESULT activated = service ? service->Activate(threadMgr.Get(), client) : E_FAIL;
  std::printf("  the service on Wine's thread manager, activated by the test: 0x%08lx\n",
              static_cast<unsigned long>(activated));
  if (service && FAILED(activated)) {
    // A refused activation must leave neither a foreground key sink nor any of the module's
    // windows. Deactivate is not called on this path.
    foreground = GUID_NULL;
    if (manager) manager->GetForeground(&foreground);
    KAL_CHECK(!IsEqualCLSID(foreground, ServiceClsid()));
    KAL_CHECK(!AnyModuleWindow());
  }
  if (service && SUCCEEDED(activated)) {
    auto keys = QueryRef<ITfKeyEventSink>(service.Get(), IID_ITfKeyEventSink);
    if (KAL_CHECK(keys) && context) {
      // Wine's context has no composition: the keys must do no harm, then deactivation cleans up.
      for (UINT vk : {static_cast<UINT>('W'), static_cast<UINT>('Q'), static_cast<UINT>(VK_SPACE),
                      static_cast<UINT>('W'), static_cast<UINT>(VK_ESCAPE)}) {
        // Builds what WM_KEYDOWN would carry: a repeat count of 1 in the low word and the scan
        // code from bit 16. Scan code 0x11 gives 0x00110001.
        const LPARAM lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
        BOOL eaten = FALSE;
        // Follows the keystroke manager's protocol: the key is offered first and delivered only
        // when the service wants it. For the release, bits 30 and 31 are added, turning 0x00110001
        // into 0xC0110001.
        keys->OnTestKeyDown(context.Get(), vk, lParam, &eaten);
        if (eaten) keys->OnKeyDown(context.Get(), vk, lParam, &eaten);
        keys->OnTestKeyUp(context.Get(), vk, lParam | static_cast<LPARAM>(0xC0000000u), &eaten);
        PumpMessages(10);
      }
      std::printf("  document under Wine's TSF after the keys: '%s'\n", Utf8(store->text).c_str());
    }
    KAL_CHECK_EQ(service->Deactivate(), S_OK);
  }
  service.Reset();
  // The document is emptied and loses the focus before its references go, and the thread manager
  // is deactivated after that. The store is released last, since the context may call it until
  // then.
  if (document) document->Pop(TF_POPF_ALL);
  threadMgr->SetFocus(nullptr);
  context.Reset();
  document.Reset();
  manager.Reset();
  threadMgr->Deactivate();
  threadMgr.Reset();
  store->Release();
}

void Run() {
  KAL_CHECK(RegisterServer());
  Ref<ITfInputProcessorProfiles> profiles;
  if (!KAL_CHECK_EQ(CoCreateInstance(CLSID_TF_InputProcessorProfiles, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_ITfInputProcessorProfiles, profiles.PutVoid()),
                    S_OK)) {
    return;
  }
  CheckRegistration(profiles.Get());
  // Before the profile is activated, so that Wine starts no instance of its own beside it.
  CheckKeysOnWine();
  CheckActivatedByWine(profiles.Get());
  // The prefix is shared: what the installer would leave is taken away again.
  Ref<ITfCategoryMgr> categories;
  if (SUCCEEDED(CoCreateInstance(CLSID_TF_CategoryMgr, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_ITfCategoryMgr, categories.PutVoid()))) {
    categories->UnregisterCategory(ServiceClsid(), GUID_TFCAT_TIP_KEYBOARD, ServiceClsid());
  }
  KAL_CHECK_EQ(profiles->Unregister(ServiceClsid()), S_OK);
  KAL_CHECK(!ProfileListed(profiles.Get(), Language()));
  profiles.Reset();
  const std::wstring server = L"Software\\Classes\\CLSID\\" + ClsidText();
  // Takes the whole CLSID key, including the InprocServer32 subkey that RegisterServer wrote.
  KAL_CHECK_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, server.c_str()), ERROR_SUCCESS);
  // Nothing of the module is referenced any more: COM may unload it.
  if (HMODULE module = GetModuleHandleW(kModuleFile)) {
    using CanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();
    // The step through void (*)() keeps GCC from warning about a cast between unlike function
    // types. The result is compared with S_OK because the refusal, S_FALSE, is a success code too.
    auto can = reinterpret_cast<CanUnloadNowFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
    KAL_CHECK(can && can() == S_OK);
  }
}

}  // namespace
}  // namespace kal::wine_test::tsf

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    // The inner scope ends the test data before CoUninitialize and Finish, so its destructor has
    // put the data location back by the time the result is reported.
    kal::wine_test::tsf::TestData data(L"msctf");
    if (KAL_CHECK(data.ready())) kal::wine_test::tsf::Run();
  }
  CoUninitialize();
  return kal::wine_test::Finish();
}
