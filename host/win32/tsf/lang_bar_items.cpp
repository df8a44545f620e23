/*
 * Gives the language bar its buttons and turns clicks and menu choices into engine commands.
 * CreateLangBarItem picks a class by kind, but the behaviour sits in the shared base, which
 * switches on the kind in OnClick, InitMenu and OnMenuSelect. The icon and the open/close text are
 * asked from the service at each call, so the bar has to be told through Notify when to fetch them
 * again. The service pointer is not counted: Detach clears it, and each method that uses it tests
 * it first.
 */
#include "host/win32/tsf/lang_bar_items.h"

#include <olectl.h>

#include <new>
#include <string>

#include "engine/input_context.h"
#include "engine/keys/ui_commands.h"
#include "host/entry_barrier.h"
#include "host/win32/module.h"
#include "host/win32/tsf/bstr.h"
#include "host/win32/tsf/text_service_impl.h"
#include "settings/guid_text.h"
#include "ui/soft_keyboard/soft_keyboard.h"

namespace kal::host::win32::tsf {

namespace cmd = engine::ui_command;

GUID ToGuid(const ServiceGuid& g) {
  GUID out{g.data1, g.data2, g.data3, {}};
  for (size_t i = 0; i < 8; ++i) out.Data4[i] = g.data4[i];
  return out;
}

namespace {

// The parsed bytes are copied straight over the CLSID, so ParseGuidText has to deliver them in the
// memory layout of a GUID. Text that does not parse leaves the CLSID all zero.
CLSID ServiceClsid() {
  CLSID clsid{};
  if (const auto bytes = settings::ParseGuidText(engine::kImeGuidText)) {
    memcpy(&clsid, bytes->data(), sizeof(clsid));
  }
  return clsid;
}

}  // namespace

CLangBarItem::CLangBarItem(CTextService* service, const LangBarItemSpec& spec)
    : service_(service), spec_(spec) {
  info_.clsidService = ServiceClsid();
  info_.guidItem = ToGuid(spec.guid);
  info_.dwStyle = spec.style;
  info_.ulSort = 1;
  // One place is kept for the terminator: with TF_LBI_DESC_MAXLEN at 32, a description of 40 units
  // is cut to 31 and the zero goes to index 31.
  const size_t n = std::min<size_t>(spec.description.size(), TF_LBI_DESC_MAXLEN - 1);
  for (size_t i = 0; i < n; ++i) info_.szDescription[i] = spec.description[i];
  info_.szDescription[n] = 0;
}

CLangBarItem::~CLangBarItem() = default;

STDMETHODIMP CLangBarItem::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // IUnknown is always answered through the button base. Both bases derive from IUnknown, and COM
  // identity needs the same pointer for each such query.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfLangBarItem) ||
      IsEqualIID(iid, IID_ITfLangBarItemButton)) {
    *out = static_cast<ITfLangBarItemButton*>(this);
  } else if (IsEqualIID(iid, IID_ITfSource)) {
    *out = static_cast<ITfSource*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CLangBarItem::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) CLangBarItem::Release() {
  const LONG refs = InterlockedDecrement(&refs_);
  if (refs == 0) delete this;
  return refs;
}

STDMETHODIMP CLangBarItem::GetInfo(TF_LANGBARITEMINFO* info) {
  if (!info) return E_INVALIDARG;
  *info = info_;
  return S_OK;
}

STDMETHODIMP CLangBarItem::GetStatus(DWORD* status) {
  if (!status) return E_INVALIDARG;
  *status = hidden_ ? TF_LBI_STATUS_HIDDEN : 0;
  return S_OK;
}

// Only the open/close item has a text that follows the state. After Detach it falls back to its
// fixed description like the others.
std::u16string CLangBarItem::Text() const {
  if (spec_.kind == LangBarItemKind::OpenClose && service_) return service_->StatusText();
  return std::u16string(spec_.description);
}

STDMETHODIMP CLangBarItem::GetTooltipString(BSTR* text) {
  if (!text) return E_INVALIDARG;
  *text = nullptr;
  return GuardEntry<HRESULT>(E_FAIL, [&] {
    *text = NewString(Text());
    return *text ? S_OK : E_OUTOFMEMORY;
  });
}

STDMETHODIMP CLangBarItem::GetText(BSTR* text) { return GetTooltipString(text); }

STDMETHODIMP CLangBarItem::GetIcon(HICON* icon) {
  if (!icon) return E_INVALIDARG;
  *icon = nullptr;
  return GuardEntry<HRESULT>(E_FAIL, [&] {
    // A detached item still answers, with the icon for default facts.
    const ItemIconFacts facts = service_ ? service_->IconFacts() : ItemIconFacts{};
    const int id = LangBarItemIcon(spec_.kind, facts);
    // The framework owns the icon it is given. The language bar's buttons show small icons;
    // without the resource the item shows none.
    *icon = static_cast<HICON>(LoadImageW(ModuleInstance(), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON),
                                          GetSystemMetrics(SM_CYSMICON), 0));
    return S_OK;
  });
}

STDMETHODIMP CLangBarItem::OnClick(TfLBIClick click, POINT, const RECT*) {
  // A menu runs its own message loop, in which the item may be removed and released.
  const ComPtr<CLangBarItem> hold(this);
  return GuardEntry<HRESULT>(S_OK, [&] {
    // Without a service, a session or an engine context a click does nothing, yet it is answered
    // with S_OK.
    if (!service_ || !service_->Session() || !service_->Session()->Context()) return S_OK;
    const engine::InputContext& c = *service_->Session()->Context();
    const bool disabled = service_->IsDisabled();
    switch (spec_.kind) {
      case LangBarItemKind::OpenClose:
        // A right click asks for the menu; any other click switches between Chinese and English,
        // except while the icon state is caps lock.
        if (click == TF_LBI_CLK_RIGHT) {
          // Before Windows 8 the item is a menu button: the language bar asks for its menu.
          if (Windows8OrLater()) service_->ShowMenu(ui::MenuKind::Main, POINT{-1000, -1000});
        } else if (service_->IconFacts().state != StatusState::CapsLock) {
          // The command names the mode to go to, not a toggle: with kModeEnglish set, Chinese
          // input is requested. The width and punctuation items below work the same way.
          const bool english = (c.modes & engine::kModeEnglish) != 0;
          service_->RunCommand({english ? cmd::kChineseInput : cmd::kEnglishInput});
        }
        break;
      case LangBarItemKind::Width:
        if (!disabled) {
          const bool full = (c.modes & engine::kModeFullWidth) != 0;
          service_->RunCommand({full ? cmd::kFullWidthOff : cmd::kFullWidthOn});
        }
        break;
      case LangBarItemKind::Punctuation:
        // Unlike the width item, which takes either button, this one reacts to the left button
        // only.
        if (!disabled && click == TF_LBI_CLK_LEFT) {
          const bool english = (c.modes & engine::kModeEnglishPunctuation) != 0;
          service_->RunCommand({english ? cmd::kChinesePunctuation : cmd::kEnglishPunctuation});
        }
        break;
      // These two work through their menus, which InitMenu provides, so a click itself has no
      // effect.
      case LangBarItemKind::SoftKeyboard:
      case LangBarItemKind::Options:
        break;
    }
    return S_OK;
  });
}

STDMETHODIMP CLangBarItem::InitMenu(ITfMenu* menu) {
  // ShowMenu below runs a message loop in which the item may be released, so it is held here as in
  // OnClick.
  const ComPtr<CLangBarItem> hold(this);
  return GuardEntry<HRESULT>(S_OK, [&] {
    if (!service_ || !menu) return S_OK;
    switch (spec_.kind) {
      case LangBarItemKind::SoftKeyboard: {
        // Returning before any AddMenuItem leaves the menu empty while the service is disabled.
        if (service_->IsDisabled()) return S_OK;
        const engine::InputContext* c =
            service_->Session() ? service_->Session()->Context() : nullptr;
        // Layouts count from 1, so 0 checks no entry when there is no context.
        const int active = c ? c->softKeyboardLayout : 0;
        for (int layout = 1; layout <= 13; ++layout) {
          const std::u16string_view text = ui::SoftKeyboardMenuText(layout);
          // AddMenuItem takes the length beside the pointer, so the view needs no terminating
          // zero. The id made here is turned back into the layout in OnMenuSelect.
          menu->AddMenuItem(SoftKeyboardMenuId(layout), layout == active ? TF_LBMENUF_CHECKED : 0,
                            nullptr, nullptr, reinterpret_cast<const WCHAR*>(text.data()),
                            static_cast<ULONG>(text.size()), nullptr);
        }
        menu->AddMenuItem(0, TF_LBMENUF_SEPARATOR, nullptr, nullptr, L"", 0, nullptr);
        static constexpr wchar_t kClose[] = L"&C 关闭软键盘    ";
        menu->AddMenuItem(kSoftKeyboardCloseItem, 0, nullptr, nullptr, kClose,
                          static_cast<ULONG>(wcslen(kClose)), nullptr);
        break;
      }
      case LangBarItemKind::OpenClose:
      case LangBarItemKind::Options:
        // The main menu stands in for a language-bar menu.
        service_->ShowMenu(ui::MenuKind::Main, POINT{-1000000, -1000000});
        break;
      default:
        break;
    }
    return S_OK;
  });
}

STDMETHODIMP CLangBarItem::OnMenuSelect(UINT id) {
  return GuardEntry<HRESULT>(S_OK, [&] {
    if (!service_ || spec_.kind != LangBarItemKind::SoftKeyboard) return S_OK;
    // A result of 0 means that the id belongs to no layout, and the close entry is tried next.
    if (const int layout = SoftKeyboardLayoutOfMenuId(id)) {
      service_->RunCommand({cmd::kSoftKeyboard, layout, 1});
    } else if (id == kSoftKeyboardCloseItem) {
      // Without the explicit flag: closes an open soft keyboard, reopens a closed one.
      service_->RunCommand({cmd::kSoftKeyboard, 0, 0});
    }
    return S_OK;
  });
}

// Accepts one ITfLangBarItemSink at a time. *cookie is cleared first, so a refused caller does not
// keep a stale value.
STDMETHODIMP CLangBarItem::AdviseSink(REFIID iid, IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_INVALIDARG;
  *cookie = 0;
  if (!IsEqualIID(iid, IID_ITfLangBarItemSink)) return CONNECT_E_CANNOTCONNECT;
  if (sink_) return CONNECT_E_ADVISELIMIT;
  if (!sink) return E_INVALIDARG;
  ComPtr<ITfLangBarItemSink> held;
  if (FAILED(sink->QueryInterface(IID_ITfLangBarItemSink, reinterpret_cast<void**>(held.Put()))) ||
      !held) {
    return E_NOINTERFACE;
  }
  // The copy adds a reference of its own and `held` drops the queried one on return, which leaves
  // exactly one in sink_.
  sink_ = held;
  *cookie = kLangBarSinkCookie;
  return S_OK;
}

STDMETHODIMP CLangBarItem::UnadviseSink(DWORD cookie) {
  // With at most one sink a constant cookie is enough, but it is valid only while a sink is set: a
  // second unadvise gets CONNECT_E_NOCONNECTION.
  if (cookie != kLangBarSinkCookie || !sink_) return CONNECT_E_NOCONNECTION;
  sink_.Reset();
  return S_OK;
}

void CLangBarItem::Notify(DWORD flags) {
  if (sink_) sink_->OnUpdate(flags);
}

void CLangBarItem::SetHidden(bool hidden) {
  if (hidden_ == hidden) return;
  // Stored before the notice, because the bar may answer it by calling GetStatus, which reads this
  // flag.
  hidden_ = hidden;
  Notify(TF_LBI_STATUS);
}

// The item comes back with its creation reference, which the caller owns. The allocation does not
// throw, so null means either no memory or a kind outside the enumeration.
CLangBarItem* CreateLangBarItem(CTextService* service, const LangBarItemSpec& spec) {
  switch (spec.kind) {
    case LangBarItemKind::OpenClose:
      return new (std::nothrow) CLangBarItemButton_Openclose(service, spec);
    case LangBarItemKind::Width:
      return new (std::nothrow) CLanguageBar_Quanban(service, spec);
    case LangBarItemKind::Punctuation:
      return new (std::nothrow) CLanguageBar_Cnen(service, spec);
    case LangBarItemKind::SoftKeyboard:
      return new (std::nothrow) CLanguageBar_SoftKBD(service, spec);
    case LangBarItemKind::Options:
      return new (std::nothrow) CLangBarItemButton_Option(service, spec);
  }
  return nullptr;
}

}  // namespace kal::host::win32::tsf
