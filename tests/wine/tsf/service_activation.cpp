// The module's text service activated on the fake host as an application's TSF would: what it
// advises and registers for each kind of activation, the language-bar items with their sink
// rules, a focus change, a failed step of activation unwinding everything, and nothing held
// after deactivation (the module can then unload).
#include <olectl.h>

#include <algorithm>

#include "platform/files.h"
#include "settings/settings_container.h"
#include "tests/wine/check.h"
#include "tests/wine/ime_test_support.h"
#include "tests/wine/tsf/service_support.h"

namespace kal::wine_test::tsf {
namespace {

size_t PreservedWith(const ThreadMgr* threadMgr, const GUID& guid) {
  size_t count = 0;
  for (const PreservedKey& key : threadMgr->preservedKeys()) {
    count += IsEqualGUID(key.guid, guid) ? 1 : 0;
  }
  return count;
}

const PreservedKey* FindPreserved(const ThreadMgr* threadMgr, const GUID& guid) {
  for (const PreservedKey& key : threadMgr->preservedKeys()) {
    if (IsEqualGUID(key.guid, guid)) return &key;
  }
  return nullptr;
}

void CheckInterfaces(const ServiceModule& module) {
  Ref<ITfTextInputProcessorEx> service = module.CreateService();
  if (!KAL_CHECK(service)) return;
  const IID answered[] = {IID_IUnknown,
                          IID_ITfTextInputProcessor,
                          IID_ITfTextInputProcessorEx,
                          IID_ITfThreadMgrEventSink,
                          IID_ITfTextEditSink,
                          IID_ITfKeyEventSink,
                          IID_ITfCompositionSink,
                          IID_ITfDisplayAttributeProvider,
                          IID_ITfActiveLanguageProfileNotifySink,
                          IID_ITfThreadFocusSink,
                          IID_ITfCompartmentEventSink,
                          IID_ITfFnConfigure,
                          IID_ITfFnReconversion};
  for (const IID& iid : answered) {
    Ref<IUnknown> answer = QueryRef<IUnknown>(service.Get(), iid);
    KAL_CHECK(answer);
  }
  Ref<IUnknown> none;
  KAL_CHECK_EQ(service->QueryInterface(IID_ITfContext, none.PutVoid()), E_NOINTERFACE);
  KAL_CHECK(!none);

  // The display attributes as the framework reads them through the service.
  auto provider =
      QueryRef<ITfDisplayAttributeProvider>(service.Get(), IID_ITfDisplayAttributeProvider);
  if (KAL_CHECK(provider)) {
    Ref<IEnumTfDisplayAttributeInfo> all;
    KAL_CHECK_EQ(provider->EnumDisplayAttributeInfo(all.Put()), S_OK);
    ITfDisplayAttributeInfo* infos[5] = {};
    ULONG fetched = 0;
    if (KAL_CHECK(all)) {
      KAL_CHECK_EQ(all->Next(5, infos, &fetched), S_FALSE);
      KAL_CHECK_EQ(fetched, 3);
    }
    const GUID order[] = {kInputAttribute, kConvertedAttribute, kNoneAttribute};
    for (ULONG i = 0; i < fetched && i < 3; ++i) {
      GUID guid = GUID_NULL;
      infos[i]->GetGUID(&guid);
      KAL_CHECK(IsEqualGUID(guid, order[i]));
      infos[i]->Release();
    }
    Ref<ITfDisplayAttributeInfo> unknown;
    KAL_CHECK_EQ(provider->GetDisplayAttributeInfo(GUID_NULL, unknown.Put()), E_INVALIDARG);
    KAL_CHECK(!unknown);
  }
}

void CheckItems(const ThreadMgr* threadMgr, const char* what) {
  const auto& items = threadMgr->langBarItems();
  // From Windows 8 on only the Chinese/English item, under the system's input-mode GUID.
  const bool modern = Windows8OrLater();
  if (modern) {
    KAL_CHECK_EQ(items.size(), 1);
  } else {
    KAL_CHECK(items.size() >= 1 && items.size() <= 5);
  }
  if (items.empty()) return;
  const LangBarEntry& first = items.front();
  KAL_CHECK(IsEqualGUID(first.info.guidItem, modern ? GUID_LBI_INPUTMODE : kOldInputModeItem));
  KAL_CHECK(IsEqualGUID(first.info.clsidService, ServiceClsid()));
  KAL_CHECK_EQ(first.info.ulSort, 1);
  KAL_CHECK((first.info.dwStyle & (TF_LBI_STYLE_BTN_BUTTON | TF_LBI_STYLE_SHOWNINTRAY)) ==
            (TF_LBI_STYLE_BTN_BUTTON | TF_LBI_STYLE_SHOWNINTRAY));
  KAL_CHECK(std::wstring(first.info.szDescription) == L"\u4E2D\u6587/\u82F1\u6587");  // 中文/英文
  for (const LangBarEntry& item : items) {
    // The one sink the language bar gave each item, under the fixed cookie.
    KAL_CHECK_EQ(item.adviseResult, S_OK);
    KAL_CHECK_EQ(item.cookie, kItemSinkCookie);
    auto source = QueryRef<ITfSource>(item.item, IID_ITfSource);
    if (!KAL_CHECK(source)) continue;
    auto* second = new ItemSink;
    DWORD cookie = 0;
    KAL_CHECK_EQ(source->AdviseSink(IID_ITfLangBarItemSink,
                                    static_cast<ITfLangBarItemSink*>(second), &cookie),
                 CONNECT_E_ADVISELIMIT);
    KAL_CHECK_EQ(source->UnadviseSink(kItemSinkCookie + 1), CONNECT_E_NOCONNECTION);
    KAL_CHECK(FAILED(source->AdviseSink(IID_ITfTextEditSink,
                                        static_cast<ITfLangBarItemSink*>(second), &cookie)));
    // Nothing of the refused sinks is kept.
    KAL_CHECK_EQ(second->refs(), 1);
    second->Release();
    auto button = QueryRef<ITfLangBarItemButton>(item.item, IID_ITfLangBarItemButton);
    if (!KAL_CHECK(button)) continue;
    // The icon at the size the language bar's buttons show.
    HICON icon = nullptr;
    KAL_CHECK_EQ(button->GetIcon(&icon), S_OK);
    ICONINFO facts = {};
    if (KAL_CHECK(icon) && KAL_CHECK(GetIconInfo(icon, &facts))) {
      BITMAP mask = {};
      GetObjectW(facts.hbmMask, sizeof mask, &mask);
      KAL_CHECK_EQ(mask.bmWidth, GetSystemMetrics(SM_CXSMICON));
      // A mask without a colour bitmap holds both halves, one above the other.
      KAL_CHECK_EQ(mask.bmHeight, GetSystemMetrics(SM_CYSMICON) * (facts.hbmColor ? 1 : 2));
      if (facts.hbmColor) DeleteObject(facts.hbmColor);
      DeleteObject(facts.hbmMask);
    }
    if (icon) DestroyIcon(icon);
  }
  std::printf("  %s: %zu language-bar item(s)\n", what, items.size());
}

// The functions an application finds on the service: its name, the settings, reconversion.
void CheckFunctions(const ActiveService& service, FakeHost& host) {
  auto configure = service.As<ITfFnConfigure>(IID_ITfFnConfigure);
  if (!KAL_CHECK(configure)) return;
  BSTR name = nullptr;
  KAL_CHECK_EQ(configure->GetDisplayName(&name), S_OK);
  // The language name of the settings: 中文(简体) - 竹影输入法.
  KAL_CHECK(name && std::wstring(name, SysStringLen(name)) ==
                        L"\u4E2D\u6587(\u7B80\u4F53) - \u7AF9\u5F71\u8F93\u5165\u6CD5");
  SysFreeString(name);
  ForgetConfigCall();
  KAL_CHECK_EQ(configure->Show(host.window, LANGIDFROMLCID(GetUserDefaultLCID()), ServiceClsid()),
               S_OK);
  const std::string called = WaitForConfigCall();
  if (!KAL_CHECK(called.find("/n {3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}") != std::string::npos)) {
    std::printf("  configuration program called with '%s'\n", called.c_str());
  }
  auto reconversion = service.As<ITfFnReconversion>(IID_ITfFnReconversion);
  if (!KAL_CHECK(reconversion)) return;
  // Nothing to reconvert, and the answer says so in every out parameter.
  auto* range = new Range(host.Focused(), 0, 0);
  auto* unset = reinterpret_cast<ITfRange*>(static_cast<UINT_PTR>(1));
  ITfRange* result = unset;
  BOOL convertible = 7;
  KAL_CHECK_EQ(reconversion->QueryRange(range, &result, &convertible), S_OK);
  KAL_CHECK(result != unset);
  KAL_CHECK(convertible == FALSE);
  if (result && result != unset) result->Release();
  range->Release();
}

size_t ComboCount() {
  auto bytes = platform::ReadFileBytes(DataFolder() + L"config.ksc");
  if (!bytes) return 0;
  const auto bound = settings::BindSettings(std::span<uint8_t>(*bytes));
  return bound ? bound->Kme().ComboCount() : 0;
}

// "禁用组合快捷键": not one key preserved, not even after a focus change.
void CheckNoComboKeys(const ServiceModule& module) {
  ImeSettings none({{u"禁用组合快捷键", u"是"}});
  if (!KAL_CHECK(none.applied())) return;
  FakeHost host;
  DocumentMgr* document = host.NewDocument();
  host.Focus(document);
  ActiveService service(module, host);
  if (!KAL_CHECK_EQ(service.Activate(0), S_OK)) return;
  KAL_CHECK(host.threadMgr->preservedKeys().empty());
  host.Focus(nullptr);
  host.Focus(document);
  KAL_CHECK(host.threadMgr->preservedKeys().empty());
  service.DeactivateAndCheck("no combination keys");
}

void CheckActivation(const ServiceModule& module, DWORD flags, const char* what) {
  FakeHost host;
  DocumentMgr* document = host.NewDocument();
  DocumentMgr* other = host.NewDocument();
  host.Focus(document);
  ActiveService service(module, host);
  if (!KAL_CHECK_EQ(service.Activate(flags), S_OK)) {
    std::printf("  %s: activation failed\n", what);
    return;
  }
  PumpMessages(50);
  ThreadMgr* threadMgr = host.threadMgr;
  Context* context = host.Focused();
  KAL_CHECK_EQ(threadMgr->sinks.Count(IID_ITfThreadMgrEventSink), 1);
  KAL_CHECK_EQ(threadMgr->sinks.Count(IID_ITfThreadFocusSink), 1);
  KAL_CHECK_EQ(threadMgr->sinks.Count(IID_ITfActiveLanguageProfileNotifySink), 1);
  KAL_CHECK_EQ(context->sinks.Count(IID_ITfTextEditSink), 1);
  KAL_CHECK(threadMgr->keySink() != nullptr);
  KAL_CHECK_EQ(threadMgr->compartments.Get(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE)->sinks.size(), 1);
  for (const GUID& attribute : {kInputAttribute, kConvertedAttribute, kNoneAttribute}) {
    KAL_CHECK(host.categories->Knows(attribute));
  }

  // The conversion mode written at activation: Chinese input, never "no conversion".
  Compartment* conversion =
      threadMgr->compartments.Get(GUID_COMPARTMENT_KEYBOARD_INPUTMODE_CONVERSION);
  KAL_CHECK_EQ(conversion->value.vt, VT_I4);
  KAL_CHECK((conversion->Value() & TF_CONVERSIONMODE_NATIVE) != 0);
  KAL_CHECK((conversion->Value() & TF_CONVERSIONMODE_NOCONVERSION) == 0);
  KAL_CHECK_EQ(threadMgr->compartments.Get(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE)->Value(), 1);

  // The shipped settings: the combinations of the key table, Shift+Space and Ctrl+., once each.
  const PreservedKey* shiftSpace = FindPreserved(threadMgr, kShiftSpaceKey);
  const PreservedKey* ctrlPeriod = FindPreserved(threadMgr, kCtrlPeriodKey);
  if (KAL_CHECK(shiftSpace)) {
    KAL_CHECK_EQ(shiftSpace->key.uVKey, VK_SPACE);
    KAL_CHECK_EQ(shiftSpace->key.uModifiers, TF_MOD_SHIFT);
    KAL_CHECK(shiftSpace->description == L"---");
  }
  if (KAL_CHECK(ctrlPeriod)) {
    KAL_CHECK_EQ(ctrlPeriod->key.uVKey, VK_OEM_PERIOD);
    KAL_CHECK_EQ(ctrlPeriod->key.uModifiers, TF_MOD_CONTROL);
  }
  // Every combination of the key table, and the two fixed keys.
  const size_t preserved = threadMgr->preservedKeys().size();
  const size_t combinations = ComboCount();
  if (preserved != combinations + 2) {
    std::printf("  %s: %zu preserved keys, %zu combinations\n", what, preserved, combinations);
  }
  KAL_CHECK_EQ(preserved, combinations + 2);
  CheckItems(threadMgr, what);

  // A focus change moves the text-edit sink and preserves the same keys again, no more.
  host.Focus(other);
  PumpMessages(20);
  KAL_CHECK_EQ(context->sinks.Count(IID_ITfTextEditSink), 0);
  KAL_CHECK_EQ(host.Focused()->sinks.Count(IID_ITfTextEditSink), 1);
  KAL_CHECK_EQ(threadMgr->preservedKeys().size(), preserved);
  KAL_CHECK_EQ(PreservedWith(threadMgr, kShiftSpaceKey), 1);
  // No focus at all, then back.
  host.Focus(nullptr);
  KAL_CHECK(host.threadMgr->FocusContext() == nullptr);
  host.Focus(document);
  KAL_CHECK_EQ(context->sinks.Count(IID_ITfTextEditSink), 1);
  KAL_CHECK_EQ(threadMgr->preservedKeys().size(), preserved);

  // Closing the keyboard changes the status; only an immersive service shows it as a tip.
  Compartment* open = threadMgr->compartments.Get(GUID_COMPARTMENT_KEYBOARD_OPENCLOSE);
  open->Set(0);
  PumpMessages(30);
  KAL_CHECK_EQ(ThreadWindowShown(L"QXKLSKIN_TIPS"), flags == TF_TMF_IMMERSIVEMODE);
  KAL_CHECK(threadMgr->itemSink->updates > 0);
  open->Set(1);
  PumpMessages(30);

  if (flags == 0) CheckFunctions(service, host);

  // The thread losing and regaining the focus.
  threadMgr->SetThreadFocus(false);
  PumpMessages(20);
  threadMgr->SetThreadFocus(true);
  PumpMessages(20);

  service.DeactivateAndCheck(what);
  for (const wchar_t* name : {L"QXKLSKIN_CAND", L"QXKLSKIN_STATUS", L"QXKLSKIN_TIPS"}) {
    KAL_CHECK(!ThreadWindowShown(name));
  }
}

void CheckFailedActivations(const ServiceModule& module) {
  const struct {
    const char* step;
    Faults faults;
  } cases[] = {
      {"thread-manager event sink", {{IID_ITfThreadMgrEventSink}}},
      {"text-edit sink", {{IID_ITfTextEditSink}}},
      {"key event sink", {{}, true}},
      {"active-profile sink", {{IID_ITfActiveLanguageProfileNotifySink}}},
      {"display-attribute GUIDs", {{}, false, true}},
      {"thread-focus sink", {{IID_ITfThreadFocusSink}}},
      {"compartment sink", {{IID_ITfCompartmentEventSink}}},
      {"preserved keys", {{}, false, false, true}},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.Focus(host.NewDocument());
    ActiveService service(module, host);
    InjectedFaults() = c.faults;
    const HRESULT activated = service.Activate(0);
    InjectedFaults() = {};
    if (activated != E_FAIL)
      std::printf("  failing %s: activation 0x%08lx\n", c.step,
                  static_cast<unsigned long>(activated));
    KAL_CHECK_EQ(activated, E_FAIL);
    PumpMessages(20);
    service.CheckReleased(c.step);
    if (AnyModuleWindow()) std::printf("  failing %s: a window of the module is left\n", c.step);
    KAL_CHECK(!AnyModuleWindow());
  }
}

// A language-bar menu as the language bar builds it from an item's InitMenu.
class MenuRecorder final : public Counted, public ITfMenu {
 public:
  MenuRecorder() : Counted("MenuRecorder") {}
  KAL_FAKE_IUNKNOWN
  STDMETHODIMP AddMenuItem(UINT id, DWORD flags, HBITMAP, HBITMAP, const WCHAR* text, ULONG length,
                           ITfMenu** submenu) override {
    if (submenu) *submenu = nullptr;
    entries.push_back({id, flags, std::wstring(text ? text : L"", text ? length : 0)});
    return S_OK;
  }
  struct Entry {
    UINT id;
    DWORD flags;
    std::wstring text;
  };
  std::vector<Entry> entries;

 protected:
  void* Interface(REFIID iid) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfMenu)) {
      return static_cast<ITfMenu*>(this);
    }
    return nullptr;
  }
};

// The soft-keyboard item's menu: thirteen layouts, a separator and the close entry; choosing a
// layout shows the soft keyboard with it, the close entry toggles it off.
void CheckSoftKeyboardMenu(const ThreadMgr* threadMgr) {
  ITfLangBarItemButton* button = nullptr;
  for (const LangBarEntry& item : threadMgr->langBarItems()) {
    if (IsEqualGUID(item.info.guidItem, kSoftKeyboardItem)) {
      button = static_cast<ITfLangBarItemButton*>(item.item);
    }
  }
  if (!KAL_CHECK(button)) return;
  auto menu = [button] {
    auto* recorder = new MenuRecorder;
    button->InitMenu(recorder);
    std::vector<MenuRecorder::Entry> entries = recorder->entries;
    KAL_CHECK_EQ(recorder->refs(), 1);
    recorder->Release();
    return entries;
  };
  std::vector<MenuRecorder::Entry> entries = menu();
  const UINT ids[] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 210, 211, 212, 213};
  if (!KAL_CHECK_EQ(entries.size(), 15)) return;
  for (size_t i = 0; i < 13; ++i) KAL_CHECK_EQ(entries[i].id, ids[i]);
  KAL_CHECK(entries[0].text == L"&1   PC \u952E\u76D8");  // &1   PC 键盘
  KAL_CHECK((entries[13].flags & TF_LBMENUF_SEPARATOR) != 0);
  KAL_CHECK_EQ(entries[14].id, 214);
  KAL_CHECK(entries[14].text == L"&C \u5173\u95ED\u8F6F\u952E\u76D8    ");  // &C 关闭软键盘

  KAL_CHECK_EQ(button->OnMenuSelect(23), S_OK);
  PumpMessages(30);
  KAL_CHECK(ThreadWindowShown(L"QXKLSKIN_SKBD"));
  entries = menu();
  KAL_CHECK(entries.size() == 15 && (entries[2].flags & TF_LBMENUF_CHECKED) != 0 &&
            (entries[0].flags & TF_LBMENUF_CHECKED) == 0);
  KAL_CHECK_EQ(button->OnMenuSelect(214), S_OK);
  PumpMessages(30);
  KAL_CHECK(!ThreadWindowShown(L"QXKLSKIN_SKBD"));
}

// Before Windows 8: the four other items join the Chinese/English one while the status bar is
// embedded in the language bar; otherwise the module's own status window stands in for them.
void CheckOldWindowsItems(const ServiceModule& module) {
  if (!KAL_CHECK(!Windows8OrLater())) return;
  const DWORD button = TF_LBI_STYLE_BTN_BUTTON | TF_LBI_STYLE_SHOWNINTRAY;
  const DWORD menu = TF_LBI_STYLE_BTN_MENU | TF_LBI_STYLE_SHOWNINTRAY;
  const struct {
    const char16_t* embedded;
    std::vector<std::pair<GUID, DWORD>> items;
    bool statusWindow;
  } cases[] = {
      {u"是",
       {{kOldInputModeItem, button},
        {kWidthItem, button},
        {kPunctuationItem, button},
        {kSoftKeyboardItem, menu},
        {kOptionItem, menu}},
       false},
      {u"否", {{kOldInputModeItem, button | TF_LBI_STYLE_BTN_MENU}}, true},
  };
  for (const auto& c : cases) {
    ImeSettings settings({{u"是否嵌入状态栏窗口", c.embedded}});
    if (!KAL_CHECK(settings.applied())) continue;
    FakeHost host;
    host.Focus(host.NewDocument());
    ActiveService service(module, host);
    if (!KAL_CHECK_EQ(service.Activate(0), S_OK)) continue;
    PumpMessages(50);
    const auto& items = host.threadMgr->langBarItems();
    KAL_CHECK_EQ(items.size(), c.items.size());
    for (const auto& [guid, style] : c.items) {
      size_t found = 0;
      for (const LangBarEntry& item : items) {
        if (!IsEqualGUID(item.info.guidItem, guid)) continue;
        ++found;
        KAL_CHECK_EQ(item.info.dwStyle, style);
        KAL_CHECK_EQ(item.cookie, kItemSinkCookie);
      }
      KAL_CHECK_EQ(found, 1);
    }
    KAL_CHECK_EQ(ThreadWindowShown(L"QXKLSKIN_STATUS"), c.statusWindow);
    if (c.statusWindow) {
      // The own status window follows the thread's focus.
      host.threadMgr->SetThreadFocus(false);
      PumpMessages(30);
      KAL_CHECK(!ThreadWindowShown(L"QXKLSKIN_STATUS"));
      host.threadMgr->SetThreadFocus(true);
      PumpMessages(30);
      KAL_CHECK(ThreadWindowShown(L"QXKLSKIN_STATUS"));
    } else {
      // Embedded, the items stand for the status window: hidden with the thread's focus
      // through their sinks, the Chinese/English item kept.
      for (const bool focused : {false, true}) {
        const int updates = host.threadMgr->itemSink->updates;
        host.threadMgr->SetThreadFocus(focused);
        KAL_CHECK_EQ(host.threadMgr->itemSink->updates, updates + 4);
        KAL_CHECK((host.threadMgr->itemSink->lastFlags & TF_LBI_STATUS) != 0);
        for (const LangBarEntry& item : items) {
          DWORD status = 0xFFFF;
          KAL_CHECK_EQ(item.item->GetStatus(&status), S_OK);
          const bool inputMode = IsEqualGUID(item.info.guidItem, kOldInputModeItem);
          KAL_CHECK_EQ(status, !focused && !inputMode ? TF_LBI_STATUS_HIDDEN : 0);
        }
      }
    }
    service.DeactivateAndCheck("before Windows 8");
    KAL_CHECK(!ThreadWindowShown(L"QXKLSKIN_STATUS"));
  }
}

// Activated while another application has the focus: the embedded items start hidden and show
// when the thread gains it.
void CheckItemsMadeWithoutFocus(const ServiceModule& module) {
  FakeHost host;
  host.Focus(host.NewDocument());
  host.threadMgr->threadFocus = false;
  ActiveService service(module, host);
  if (!KAL_CHECK_EQ(service.Activate(0), S_OK)) return;
  const auto& items = host.threadMgr->langBarItems();
  KAL_CHECK_EQ(items.size(), 5);
  for (const bool focused : {false, true}) {
    if (focused) host.threadMgr->SetThreadFocus(true);
    for (const LangBarEntry& item : items) {
      DWORD status = 0xFFFF;
      KAL_CHECK_EQ(item.item->GetStatus(&status), S_OK);
      const bool inputMode = IsEqualGUID(item.info.guidItem, kOldInputModeItem);
      KAL_CHECK_EQ(status, !focused && !inputMode ? TF_LBI_STATUS_HIDDEN : 0);
    }
  }
  service.DeactivateAndCheck("items made without the thread's focus");
}

// The soft-keyboard item of Windows 7 with the status bar embedded (the shipped settings).
void CheckSoftKeyboardItem(const ServiceModule& module) {
  if (!KAL_CHECK(!Windows8OrLater())) return;
  FakeHost host;
  host.Focus(host.NewDocument());
  ActiveService service(module, host);
  if (!KAL_CHECK_EQ(service.Activate(0), S_OK)) return;
  PumpMessages(30);
  CheckSoftKeyboardMenu(host.threadMgr);
  service.DeactivateAndCheck("soft-keyboard item");
}

// What the timer saw while the Chinese/English item's menu was open.
struct MenuWatch {
  ActiveService* service = nullptr;
  LONG ownerAt = -1000;  // where the text-less owner tip stands, on both axes
  bool menuOpen = false;
  bool ownerOffScreen = false;
};
MenuWatch g_menuWatch;

// Inside the menu's loop: the application deactivates and releases the service (it is closing),
// then the user picks the first entry.
void CALLBACK DeactivateDuringMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (!menu) return;
  KillTimer(nullptr, id);
  g_menuWatch.menuOpen = true;
  // The view has no window: a text-less tip far off-screen owns the menu while it is open.
  HWND owner = FindWindowW(L"QXKLSKIN_TIPS", nullptr);
  RECT at = {};
  // The system keeps a window's position within 16 bits: −1000000 stands at −32768.
  const LONG expected = std::max<LONG>(g_menuWatch.ownerAt, -32768);
  g_menuWatch.ownerOffScreen =
      owner && GetWindowRect(owner, &at) && at.left == expected && at.top == expected;
  g_menuWatch.service->DeactivateAndCheck("deactivated while its menu is open");
  for (WPARAM key : {VK_DOWN, VK_RETURN}) {
    PostMessageW(menu, WM_KEYDOWN, key, 0);
    PostMessageW(menu, WM_KEYUP, key, 0xC0000000);
  }
}

// The item's menu outlives the service: after the menu nothing of the service is touched, and
// every reference it held across the menu is given back.
void CheckMenuOutlivesService(const ServiceModule& module) {
  FakeHost host;
  host.Focus(host.NewDocument());
  host.Focused()->window = nullptr;
  ActiveService service(module, host);
  if (!KAL_CHECK_EQ(service.Activate(0), S_OK)) return;
  PumpMessages(30);
  const auto& items = host.threadMgr->langBarItems();
  if (!KAL_CHECK(!items.empty())) return;
  // The language bar holds the item across its call.
  auto button = QueryRef<ITfLangBarItemButton>(items.front().item, IID_ITfLangBarItemButton);
  if (!KAL_CHECK(button)) return;
  // From Windows 8 on the item's right click opens the main menu; before, the item is a menu
  // button whose language-bar menu is the main menu, and a right click opens nothing.
  const bool modern = Windows8OrLater();
  if (!modern) {
    g_menuWatch = MenuWatch{&service};
    const UINT_PTR probe = SetTimer(nullptr, 0, 100, DeactivateDuringMenu);
    KAL_CHECK_EQ(button->OnClick(TF_LBI_CLK_RIGHT, POINT{0, 0}, nullptr), S_OK);
    PumpMessages(150);
    KAL_CHECK(!g_menuWatch.menuOpen);
    KillTimer(nullptr, probe);
  }
  g_menuWatch = MenuWatch{&service, modern ? -1000 : -1000000};
  SetTimer(nullptr, 0, 100, DeactivateDuringMenu);
  if (modern) {
    KAL_CHECK_EQ(button->OnClick(TF_LBI_CLK_RIGHT, POINT{0, 0}, nullptr), S_OK);
  } else {
    // The test's own menu: not one of the objects whose references the service must give back.
    struct : ITfMenu {
      STDMETHODIMP QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      STDMETHODIMP_(ULONG) AddRef() override { return 2; }
      STDMETHODIMP_(ULONG) Release() override { return 1; }
      STDMETHODIMP AddMenuItem(UINT, DWORD, HBITMAP, HBITMAP, const WCHAR*, ULONG,
                               ITfMenu** submenu) override {
        if (submenu) *submenu = nullptr;
        return S_OK;
      }
    } menu;
    KAL_CHECK_EQ(button->InitMenu(&menu), S_OK);
  }
  KAL_CHECK(g_menuWatch.menuOpen);
  KAL_CHECK(g_menuWatch.ownerOffScreen);
  button.Reset();
  PumpMessages(30);
  KAL_CHECK(!AnyModuleWindow());
}

// The same from the module's own status window (before Windows 8, not embedded): its right
// click opens the main menu, and the bar and its context go with the service meanwhile.
void CheckStatusMenuOutlivesService(const ServiceModule& module) {
  ImeSettings settings({{u"是否嵌入状态栏窗口", u"否"}});
  if (!KAL_CHECK(settings.applied())) return;
  FakeHost host;
  host.Focus(host.NewDocument());
  ActiveService service(module, host);
  if (!KAL_CHECK_EQ(service.Activate(0), S_OK)) return;
  PumpMessages(30);
  HWND bar = FindWindowW(L"QXKLSKIN_STATUS", nullptr);
  if (!KAL_CHECK(bar)) return;
  g_menuWatch = MenuWatch{&service};
  SetTimer(nullptr, 0, 100, DeactivateDuringMenu);
  SendMessageW(bar, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
  KAL_CHECK(g_menuWatch.menuOpen);
  PumpMessages(30);
  KAL_CHECK(!AnyModuleWindow());
}

void Run() {
  ServiceModule module;
  if (!KAL_CHECK(module.loaded())) return;
  CheckInterfaces(module);
  KAL_CHECK_EQ(module.CanUnloadNow(), S_OK);
  const struct {
    DWORD flags;
    const char* what;
  } activations[] = {
      {0, "flags 0"},
      {TF_TMF_UIELEMENTENABLEDONLY, "UI-element-only"},
      {TF_TMF_IMMERSIVEMODE, "immersive"},
      {TF_TMF_SECUREMODE, "secure"},
  };
  if (Wanted("activation")) {
    for (const auto& a : activations) CheckActivation(module, a.flags, a.what);
    CheckFailedActivations(module);
    CheckNoComboKeys(module);
    if (!Windows8OrLater()) CheckOldWindowsItems(module);
    CheckMenuOutlivesService(module);
    if (!Windows8OrLater()) CheckStatusMenuOutlivesService(module);
    if (!Windows8OrLater()) CheckItemsMadeWithoutFocus(module);
  }
  if (Wanted("softkeyboard")) CheckSoftKeyboardItem(module);
  // Every object of the module released: it may unload.
  KAL_CHECK_EQ(module.CanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace kal::wine_test::tsf

namespace kal::wine_test::tsf {
namespace {

// Runs this program again as another Windows version (Wine's per-program setting) and gives its
// result.
int RunAs(const std::wstring& version) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 2;
  const std::wstring data = argv[1];
  const std::wstring group = argc > 4 ? argv[4] : L"";
  LocalFree(argv);
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring name = self;
  name = name.substr(name.find_last_of(L"\\/") + 1);
  const std::wstring key = L"Software\\Wine\\AppDefaults\\" + name;
  if (!SetRegistryString(HKEY_CURRENT_USER, key.c_str(), L"Version", version)) return 2;
  std::wstring command = L"\"" + std::wstring(self) + L"\" \"" + data + L"\" " + group;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  DWORD code = 2;
  if (CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  return static_cast<int>(code);
}

}  // namespace
}  // namespace kal::wine_test::tsf

//   service_activation DEFAULT_DATA [GROUP | as VERSION [GROUP]]
// A group ("activation", "softkeyboard") runs only its checks; with "as win7" (a Wine version
// name) they run in a child under that version.
int main(int argc, char** argv) {
  using namespace kal::wine_test::tsf;
  if (argc > 3 && std::string(argv[2]) == "as") {
    const std::string version = argv[3];
    return RunAs(std::wstring(version.begin(), version.end()));
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    TestData data(L"activation");
    if (KAL_CHECK(data.ready())) Run();
  }
  CoUninitialize();
  return kal::wine_test::Finish();
}
