// CTextService: creation, interfaces, activation and deactivation, the sinks of the thread
// manager, the focused context, thread focus and compartments, and the functions.
#include "host/win32/tsf/bstr.h"
#include "host/win32/tsf/tsf_api.h"
// tsf_api.h first: the creation header needs the COM types.
#include <versionhelpers.h>

#include <algorithm>
#include <mutex>
#include <new>

#include "engine/context_resources.h"
#include "host/entry_barrier.h"
#include "host/win32/candidate_window_host.h"
#include "host/win32/dictionary_popup_host.h"
#include "host/win32/module.h"
#include "host/win32/module_windows.h"
#include "host/win32/popup_menus.h"
#include "host/win32/soft_keyboard_host.h"
#include "host/win32/status_window_host.h"
#include "host/win32/tsf/candidate_list.h"
#include "host/win32/tsf/compartments.h"
#include "host/win32/tsf/display_attributes.h"
#include "host/win32/tsf/edit_sessions.h"
#include "host/win32/tsf/lang_bar_items.h"
#include "host/win32/tsf/text_service.h"
#include "host/win32/tsf/text_service_impl.h"
#include "settings/settings_fields.h"
#include "ui/skin.h"
#include "ui/tips/win32/tip_window_win32.h"

namespace kal::host::win32::tsf {

namespace {

// The activation flags are also declared apart from the TSF headers. These checks let DoActivate
// pass the framework's flags on without translating them.
static_assert(activation_flag::kSecureMode == TF_TMF_SECUREMODE &&
              activation_flag::kUiElementEnabledOnly == TF_TMF_UIELEMENTENABLEDONLY &&
              activation_flag::kComless == TF_TMF_COMLESS &&
              activation_flag::kWow16 == TF_TMF_WOW16 &&
              activation_flag::kConsole == TF_TMF_CONSOLE &&
              activation_flag::kImmersiveMode == TF_TMF_IMMERSIVEMODE);
// The same agreement for the modifiers of preserved keys.
static_assert(preserved_modifier::kLeftControl == TF_MOD_LCONTROL &&
              preserved_modifier::kRightShift == TF_MOD_RSHIFT &&
              preserved_modifier::kAlt == TF_MOD_ALT);

// The services of the process, for windows that know only their engine context.
std::mutex g_servicesLock;
// A function-local static, so the list is built on first use. Hold g_servicesLock around each
// access, as the constructor, the destructor and FindTextService do.
std::vector<CTextService*>& Services() {
  static std::vector<CTextService*> services;
  return services;
}

}  // namespace

bool Windows8OrLater() { return IsWindows8OrGreater(); }

// Compares context addresses only. The returned pointer carries no reference and the lock is
// released on return, so it is good only while something else keeps the service alive.
CTextService* FindTextService(const engine::InputContext* context) {
  if (!context) return nullptr;
  const std::lock_guard lock(g_servicesLock);
  for (CTextService* s : Services()) {
    if (s->Session() && s->Session()->Context() == context) return s;
  }
  return nullptr;
}

// ---- creation and IUnknown -----------------------------------------------------------------

HRESULT CreateTextService(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // The service cannot be part of an aggregate, so an outer object is refused.
  if (outer) return CLASS_E_NOAGGREGATION;
  return GuardEntry<HRESULT>(E_OUTOFMEMORY, [&] {
    CTextService* service = new (std::nothrow) CTextService();
    if (!service) return E_OUTOFMEMORY;
    const HRESULT hr = service->QueryInterface(iid, out);
    // Drops the creation reference. After a successful query the caller's reference remains; after
    // E_NOINTERFACE this was the last one and the service is deleted here.
    service->Release();
    return hr;
  });
}

CTextService::CTextService() {
  const std::lock_guard lock(g_servicesLock);
  Services().push_back(this);
}

CTextService::~CTextService() {
  // Released without Deactivate: nothing may take a new reference to the service now.
  destroying_ = true;
  // Does nothing when Deactivate has already run. The list lock is taken only afterwards:
  // std::mutex is not recursive, so a FindTextService call during the teardown would otherwise
  // block on its own thread.
  DoDeactivate();
  const std::lock_guard lock(g_servicesLock);
  auto& s = Services();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

STDMETHODIMP CTextService::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Each base has its own address within the object, so each interface needs its own cast.
  // IUnknown always goes through the same base, because COM compares objects by that pointer.
  // ITfFunction is a base of both function interfaces and is answered through ITfFnConfigure.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITfTextInputProcessor) ||
      IsEqualIID(iid, IID_ITfTextInputProcessorEx)) {
    *out = static_cast<ITfTextInputProcessorEx*>(this);
  } else if (IsEqualIID(iid, IID_ITfThreadMgrEventSink)) {
    *out = static_cast<ITfThreadMgrEventSink*>(this);
  } else if (IsEqualIID(iid, IID_ITfTextEditSink)) {
    *out = static_cast<ITfTextEditSink*>(this);
  } else if (IsEqualIID(iid, IID_ITfKeyEventSink)) {
    *out = static_cast<ITfKeyEventSink*>(this);
  } else if (IsEqualIID(iid, IID_ITfCompositionSink)) {
    *out = static_cast<ITfCompositionSink*>(this);
  } else if (IsEqualIID(iid, IID_ITfDisplayAttributeProvider)) {
    *out = static_cast<ITfDisplayAttributeProvider*>(this);
  } else if (IsEqualIID(iid, IID_ITfActiveLanguageProfileNotifySink)) {
    *out = static_cast<ITfActiveLanguageProfileNotifySink*>(this);
  } else if (IsEqualIID(iid, IID_ITfThreadFocusSink)) {
    *out = static_cast<ITfThreadFocusSink*>(this);
  } else if (IsEqualIID(iid, IID_ITfCompartmentEventSink)) {
    *out = static_cast<ITfCompartmentEventSink*>(this);
  } else if (IsEqualIID(iid, IID_ITfFnConfigure) || IsEqualIID(iid, IID_ITfFunction)) {
    *out = static_cast<ITfFnConfigure*>(this);
  } else if (IsEqualIID(iid, IID_ITfFnReconversion)) {
    *out = static_cast<ITfFnReconversion*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CTextService::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) CTextService::Release() {
  const LONG refs = InterlockedDecrement(&refs_);
  // When the service is still activated, the destructor runs the whole deactivation from here.
  if (refs == 0) delete this;
  return refs;
}

// ---- the command host ----------------------------------------------------------------------

class CTextService::CommandHostImpl final : public CommandHost {
 public:
  // The reference to the service is not counted. The host is either owned by the service through
  // commandHost_ or is a local in Show, so counting would tie the service to itself.
  explicit CommandHostImpl(CTextService& service) : service_(service) {}
  bool IsTsf() const override { return true; }
  void DeliverNotices() override { service_.DeliverNotices(nullptr); }
  void ShowModeTip(std::u16string_view text) override { service_.ShowModeTip(text); }
  void RefreshLanguageBar() override { service_.RefreshLanguageBar(); }
  void StatusEmbeddingChanged() override { service_.RebuildLanguageBar(); }
  // None means that no status window was made; Hidden means that one exists but has no rectangle
  // at the moment.
  ui::StatusWindowState StatusWindow() const override {
    ImmContext* state = service_.State();
    if (!state || !state->statusWindow) return ui::StatusWindowState::None;
    return StatusWindowRect(*state) ? ui::StatusWindowState::Visible
                                    : ui::StatusWindowState::Hidden;
  }
  void ShowStatusWindow(bool show) override {
    if (ImmContext* state = service_.State()) {
      if (show) {
        // The qualification is needed: an unqualified name would find this member, which hides the
        // free function.
        win32::ShowStatusWindow(*state);
      } else {
        HideStatusWindow(*state);
      }
    }
  }
  ui::SkinPackage* Skin() override {
    ImmContext* state = service_.State();
    return state ? ContextSkin(*state) : nullptr;
  }
  // Both windows that draw with the skin are told: the candidate window reloads and the status
  // window is refreshed.
  void SkinChanged() override {
    if (ImmContext* state = service_.State()) {
      CandidateSkinReloaded(*state);
      RefreshStatusWindow(*state);
    }
  }
  // The service is held across the loop; the activation it was entered in must still be on.
  void EnterModalLoop() override {
    service_.AddRef();
    // Loops can nest, so the activation numbers form a stack, and each LeaveModalLoop must match
    // one EnterModalLoop.
    entered_.push_back(service_.activations_);
  }
  // Tells the caller whether it may go on using the activation. A loop entered in activation 3
  // gets false when the service was deactivated meanwhile, and also when it was activated again,
  // since the number is then 4.
  bool LeaveModalLoop() override {
    const uint32_t activation = entered_.empty() ? 0 : entered_.back();
    if (!entered_.empty()) entered_.pop_back();
    // Worked out before Release, which may delete the service and make its members unreadable.
    const bool same = service_.activated_ && service_.activations_ == activation;
    // The last reference may go here, this object with it.
    const ULONG left = service_.Release();
    return same && left > 0;
  }

 private:
  CTextService& service_;
  std::vector<uint32_t> entered_;  // the activation of each open modal loop, innermost last
};

bool CTextService::RunCommand(const engine::UiCommand& command) {
  // After deactivation commandHost_ still exists while state_ does not, so both are tested.
  if (!state_ || !commandHost_) return false;
  return DispatchUiCommand(state_->session, command, *commandHost_);
}

bool CTextService::ShowMenu(ui::MenuKind kind, POINT offScreen) {
  if (!state_) return false;
  // A menu needs an owner window: without the view's window a text-less tip far off-screen
  // serves, and goes again afterwards.
  std::unique_ptr<ui::win32::TipWindow> stand;
  HWND owner = FocusWindow();
  if (!owner) {
    stand = std::make_unique<ui::win32::TipWindow>(ModuleInstance());
    if (stand->Show(ui::kTipNoTimer, nullptr, immersive_, {offScreen.x, offScreen.y}, u"")) {
      owner = stand->Handle();
    }
  }
  AddRef();  // the menu runs its own message loop: the service stays until it returns
  const bool ran = ShowPopupMenu(*state_, kind, 1, owner);
  if (stand) stand->Destroy();
  // The service may be deleted here, so the result is already in a local and no member is touched
  // afterwards.
  Release();
  return ran;
}

// ---- activation ----------------------------------------------------------------------------

STDMETHODIMP CTextService::Activate(ITfThreadMgr* threadMgr, TfClientId clientId) {
  return ActivateEx(threadMgr, clientId, 0);
}

STDMETHODIMP CTextService::ActivateEx(ITfThreadMgr* threadMgr, TfClientId clientId, DWORD flags) {
  return GuardEntry<HRESULT>(E_FAIL, [&] {
    const HRESULT hr = DoActivate(threadMgr, clientId, flags);
    // Activation can stop halfway. DoDeactivate can undo any part of it because each of its steps
    // tests its own cookie, flag or pointer.
    if (FAILED(hr)) DoDeactivate();
    return hr;
  });
}

// *cookie is written only on success. A cookie field that still holds kNoCookie therefore means
// that nothing is advised, which UnadviseSource relies on.
bool CTextService::AdviseSource(IUnknown* source, REFIID iid, IUnknown* sink, DWORD* cookie) {
  if (!source) return false;
  ComPtr<ITfSource> s;
  if (FAILED(source->QueryInterface(IID_ITfSource, reinterpret_cast<void**>(s.Put()))) || !s) {
    return false;
  }
  DWORD c = kNoCookie;
  if (FAILED(s->AdviseSink(iid, sink, &c))) return false;
  *cookie = c;
  return true;
}

// The cookie is cleared even when the source is null or no longer offers ITfSource, so a second
// call does nothing.
void CTextService::UnadviseSource(IUnknown* source, DWORD* cookie) {
  if (*cookie == kNoCookie) return;
  if (source) {
    ComPtr<ITfSource> s;
    if (SUCCEEDED(source->QueryInterface(IID_ITfSource, reinterpret_cast<void**>(s.Put()))) && s) {
      s->UnadviseSink(*cookie);
    }
  }
  *cookie = kNoCookie;
}

HRESULT CTextService::DoActivate(ITfThreadMgr* threadMgr, TfClientId clientId, DWORD flags) {
  if (!threadMgr || activated_) return E_FAIL;
  // Set before anything can fail, because DoDeactivate returns at once while this is false and
  // would leave a partial activation standing.
  activated_ = true;
  threadMgr_ = ComPtr<ITfThreadMgr>(threadMgr);
  clientId_ = clientId;

  // 1. The engine.
  {
    auto state = CreateImmContext(engine::kTextServiceHostProfile);
    if (!state) return E_FAIL;
    state_ = std::move(state);
  }
  // Gives each activation its own number, by which LeaveModalLoop tells this one from an earlier
  // one.
  ++activations_;
  // Kept across deactivation: a menu still open holds the service and asks it afterwards.
  if (!commandHost_) commandHost_ = std::make_unique<CommandHostImpl>(*this);
  state_->textServiceCommands = commandHost_.get();
  engine::InputContext& c = *state_->session.Context();

  // 2 and 3. The starting modes.
  const auto ime = engine::Ime(c);
  const bool initialState =
      ime.Has(settings::ime_field::kFeatures, settings::layout::features::kCustomInitialMode);
  // Stays 0 when the compartment is empty or unreadable; the result of the read is not needed for
  // that reason.
  LONG compartmentMode = 0;
  ReadCompartment(threadMgr, GUID_COMPARTMENT_KEYBOARD_INPUTMODE_CONVERSION, &compartmentMode);
  const ActivationModes modes = InitialActivationModes(
      Windows8OrLater(), initialState, ime.Get(settings::ime_field::kConversionMode),
      static_cast<uint32_t>(compartmentMode));
  // Both compartments are written before the open/close sink is advised further down, so these
  // writes do not come back through OnChange, which would clear the English mode.
  WriteCompartment(threadMgr, GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, modes.open ? 1 : 0, clientId);
  // 4. The conversion compartment; the session's mode flags follow.
  WriteCompartment(threadMgr, GUID_COMPARTMENT_KEYBOARD_INPUTMODE_CONVERSION,
                   static_cast<LONG>(modes.conversionMode), clientId);
  // The session receives the same values as the compartments, so the two start out in agreement.
  state_->session.SetConversionMode(modes.conversionMode);
  state_->session.SetOpenStatus(modes.open);
  c.pending = engine::PendingKey{};

  // 5. Flags.
  activationFlags_ = KeptActivationFlags(flags);
  immersive_ = IsImmersiveActivation(flags);

  // 6. Sinks, in order; the caller unwinds everything on a failure.
  if (!AdviseSource(threadMgr, IID_ITfThreadMgrEventSink, static_cast<ITfThreadMgrEventSink*>(this),
                    &threadMgrCookie_)) {
    return E_FAIL;
  }
  {
    ComPtr<ITfDocumentMgr> focus;
    if (SUCCEEDED(threadMgr->GetFocus(focus.Put())) && focus) {
      AdviseTextEditSink(focus.Get());
      // Tells two cases apart when no sink was advised: a focused document without a context is
      // accepted, while one that has a context on top but refused the sink fails the activation.
      if (!advisedContext_ && textEditCookie_ == kNoCookie) {
        ComPtr<ITfContext> top;
        if (SUCCEEDED(focus->GetTop(top.Put())) && top) return E_FAIL;
      }
    }
  }
  {
    ComPtr<ITfKeystrokeMgr> keys;
    if (FAILED(
            threadMgr->QueryInterface(IID_ITfKeystrokeMgr, reinterpret_cast<void**>(keys.Put()))) ||
        !keys ||
        FAILED(keys->AdviseKeyEventSink(clientId, static_cast<ITfKeyEventSink*>(this), TRUE))) {
      return E_FAIL;
    }
    // The key sink has no cookie: it is removed by client id, so a flag records that there is
    // something to remove.
    keySinkAdvised_ = true;
  }
  if (!AdviseSource(threadMgr, IID_ITfActiveLanguageProfileNotifySink,
                    static_cast<ITfActiveLanguageProfileNotifySink*>(this), &profileCookie_)) {
    return E_FAIL;
  }
  if (!RegisterAttributes()) return E_FAIL;
  if (!AdviseSource(threadMgr, IID_ITfThreadFocusSink, static_cast<ITfThreadFocusSink*>(this),
                    &threadFocusCookie_)) {
    return E_FAIL;
  }
  {
    const ComPtr<ITfCompartment> openClose =
        FindCompartment(threadMgr, GUID_COMPARTMENT_KEYBOARD_OPENCLOSE);
    if (!openClose) return E_FAIL;
    // This source is kept, unlike the thread manager's, which is queried again when needed: the
    // sink has to be unadvised at the compartment that gave the cookie.
    compartmentSource_ = openClose.As<ITfSource>(IID_ITfSource);
    if (!compartmentSource_ ||
        FAILED(compartmentSource_->AdviseSink(IID_ITfCompartmentEventSink,
                                              static_cast<ITfCompartmentEventSink*>(this),
                                              &compartmentCookie_))) {
      // Puts both members back to "not advised" before failing, so that the unwinding does not
      // unadvise a sink that was never accepted.
      compartmentCookie_ = kNoCookie;
      compartmentSource_.Reset();
      return E_FAIL;
    }
  }
  if (!PreserveKeys()) return E_FAIL;
  UpdateStatusIndicator();
  AddLangBarItems();
  return S_OK;
}

// Exchanges the three GUIDs for atoms. The display-attribute property of a text range holds such
// an atom, not the GUID itself. The chain stops at the first failure, and one missing atom fails
// the activation.
bool CTextService::RegisterAttributes() {
  ComPtr<ITfCategoryMgr> categories;
  if (FAILED(CoCreateInstance(CLSID_TF_CategoryMgr, nullptr, CLSCTX_INPROC_SERVER,
                              IID_ITfCategoryMgr, reinterpret_cast<void**>(categories.Put()))) ||
      !categories) {
    return false;
  }
  return SUCCEEDED(categories->RegisterGUID(kDisplayAttributeInput, &inputAtom_)) &&
         SUCCEEDED(categories->RegisterGUID(kDisplayAttributeConverted, &convertedAtom_)) &&
         SUCCEEDED(categories->RegisterGUID(kDisplayAttributeNone, &noneAtom_));
}

void CTextService::AdviseTextEditSink(ITfDocumentMgr* focus) {
  // One context is watched at a time, so the old sink goes first. If the new one cannot be
  // advised, the context stays empty and the cookie stays kNoCookie, which DoActivate checks.
  UnadviseTextEditSink();
  if (!focus) return;
  ComPtr<ITfContext> top;
  if (FAILED(focus->GetTop(top.Put())) || !top) return;
  DWORD cookie = kNoCookie;
  if (AdviseSource(top.Get(), IID_ITfTextEditSink, static_cast<ITfTextEditSink*>(this), &cookie)) {
    advisedContext_ = top;
    textEditCookie_ = cookie;
  }
}

void CTextService::UnadviseTextEditSink() {
  // The context is the source of the sink, so it must still be held here and is dropped only
  // afterwards.
  UnadviseSource(advisedContext_.Get(), &textEditCookie_);
  advisedContext_.Reset();
}

// ---- deactivation --------------------------------------------------------------------------

STDMETHODIMP CTextService::Deactivate() {
  return GuardEntry<HRESULT>(S_OK, [&] {
    DoDeactivate();
    return S_OK;
  });
}

void CTextService::DestroyWindows() {
  if (tip_) tip_->Destroy();
  tip_.reset();
  // The tip belongs to the service and goes in any case; the two windows below belong to the state
  // and need it.
  if (!state_) return;
  DestroyDictionaryPopup(*state_);
  DestroySoftKeyboard(*state_);
}

void CTextService::DoDeactivate() {
  // Makes a repeated call harmless, such as the destructor's after a regular Deactivate.
  if (!activated_) return;
  // Cleared before the teardown, so that a nested call returns at once and a menu still open gets
  // false from LeaveModalLoop.
  activated_ = false;
  // The session saves the initial state when the settings ask for it (on deselection).
  if (state_) state_->session.Deselect();
  DestroyWindows();
  // Open compositions are ended in their documents before their references go.
  if (!destroying_) {
    // Skipped in the destructor, where the count is already 0: an edit session would raise it to
    // 1, and its Release would bring it back to 0 and delete the service a second time.
    for (const auto& slot : compositions_.All()) {
      if (slot.context) RequestEndComposition(slot.context);
    }
  }
  EndCandidateElement();
  UnadviseTextEditSink();
  UnadviseSource(threadMgr_.Get(), &profileCookie_);
  if (compartmentSource_ && compartmentCookie_ != kNoCookie) {
    compartmentSource_->UnadviseSink(compartmentCookie_);
  }
  // Reset whether or not a sink was advised, so the next activation starts from a known state.
  compartmentCookie_ = kNoCookie;
  compartmentSource_.Reset();
  UnadviseSource(threadMgr_.Get(), &threadFocusCookie_);
  UnadviseSource(threadMgr_.Get(), &threadMgrCookie_);
  RemoveLangBarItems();
  if (state_) DestroyStatusWindow(*state_);
  if (keySinkAdvised_ && threadMgr_) {
    ComPtr<ITfKeystrokeMgr> keys;
    if (SUCCEEDED(threadMgr_->QueryInterface(IID_ITfKeystrokeMgr,
                                             reinterpret_cast<void**>(keys.Put()))) &&
        keys) {
      keys->UnadviseKeyEventSink(clientId_);
    }
  }
  keySinkAdvised_ = false;
  UnpreserveKeys();
  // Compositions still open belong to their contexts: the references go.
  for (const auto& slot : compositions_.All()) {
    if (slot.composition) {
      // Copied out before Remove, so that the slot is not read once its entry is gone. Two
      // references end here: the composition's, and that of the context Remove returns.
      ITfComposition* composition = slot.composition;
      ITfContext* context = compositions_.Remove(composition);
      composition->Release();
      if (context) context->Release();
    }
  }
  if (state_) {
    DestroyCandidateWindow(*state_);
    state_->textServiceCommands = nullptr;
  }
  // Dropped late, because the unadvise steps above still go through the thread manager; the key
  // sink also needs the client id, which is cleared next.
  threadMgr_.Reset();
  clientId_ = TF_CLIENTID_NULL;
  // Last of all, since the window teardown above works on this state.
  state_.reset();
}

// ---- thread manager, text edit, thread focus, compartments ----------------------------------

STDMETHODIMP CTextService::OnSetFocus(ITfDocumentMgr* focus, ITfDocumentMgr*) {
  return GuardEntry<HRESULT>(S_OK, [&] {
    if (!state_) return S_OK;
    // Runs for a null focus too; what differs without a document is handled further down.
    state_->session.Activate(true);
    // The new focus first: whether it is disabled decides the preserved keys.
    AdviseTextEditSink(focus);
    PreserveKeys();
    // Another process may have chosen another skin meanwhile.
    if (const engine::InputContext* c = state_->session.Context()) {
      ui::SkinPackage* skin = ContextSkin(*state_);
      // The windows are told only when the skin was really reloaded, so an ordinary focus change
      // does not redraw them for it.
      if (skin && ui::ReloadSkinIfChanged(ui::ContextSkinSources(*c), skin) && commandHost_) {
        commandHost_->SkinChanged();
      }
    }
    state_->applicationWindow = FocusWindow();
    if (focus) {
      RefreshCandidateWindow(*state_);
      FollowSoftKeyboard(*state_);
      if (state_->statusWindow) win32::ShowStatusWindow(*state_);
    } else {
      // No document has the focus: the candidate window and soft keyboard are destroyed, but the
      // status window is only hidden, so the branch above can show it again with the next
      // document.
      DestroyCandidateWindow(*state_);
      DestroySoftKeyboard(*state_);
      HideStatusWindow(*state_);
    }
    return S_OK;
  });
}

// Ends a composition when the selection leaves it, for example when the user clicks elsewhere in
// the text. Edits that do not change the selection, or happen in a context without a composition,
// are not examined.
STDMETHODIMP CTextService::OnEndEdit(ITfContext* context, TfEditCookie ec, ITfEditRecord* record) {
  return GuardEntry<HRESULT>(S_OK, [&] {
    if (!record) return S_OK;
    BOOL selectionChanged = FALSE;
    ITfComposition* composition = CompositionOf(context);
    if (composition && SUCCEEDED(record->GetSelectionStatus(&selectionChanged)) &&
        selectionChanged) {
      TF_SELECTION selection{};
      ULONG fetched = 0;
      ComPtr<ITfRange> range;
      if (SUCCEEDED(context->GetSelection(ec, TF_DEFAULT_SELECTION, 1, &selection, &fetched)) &&
          fetched == 1) {
        ComPtr<ITfRange> selected;
        *selected.Put() = selection.range;  // takes the reference GetSelection gave
        if (SUCCEEDED(composition->GetRange(range.Put())) && range) {
          // Both results start at 0, so a comparison that fails counts as still inside.
          LONG start = 0, end = 0;
          selected->CompareStart(ec, range.Get(), TF_ANCHOR_START, &start);
          selected->CompareEnd(ec, range.Get(), TF_ANCHOR_END, &end);
          // With a composition over positions 10 to 14, a caret at 12 gives start > 0 and end < 0
          // and stays; a caret at 14 gives end 0 and stays too. A caret at 8 gives start < 0, one
          // at 20 gives end > 0, and either ends the composition.
          if (start < 0 || end > 0) {
            // The engine finishes first, then the document's composition is ended in an edit
            // session of its own.
            if (state_) state_->session.CompleteComposition();
            RequestEndComposition(context);
          }
        }
      }
    }
    ComPtr<IEnumTfRanges> updates;
    if (SUCCEEDED(record->GetTextAndPropertyUpdates(TF_GTP_INCL_TEXT, nullptr, 0, updates.Put())) &&
        updates) {
      ITfRange* r = nullptr;
      while (updates->Next(1, &r, nullptr) == S_OK) {
        if (r) r->Release();
        r = nullptr;
      }
    }
    return S_OK;
  });
}

STDMETHODIMP CTextService::OnSetThreadFocus() {
  return GuardEntry<HRESULT>(S_OK, [&] {
    // Shows the status window only if there already is one; gaining the focus does not create it.
    if (state_ && state_->statusWindow) win32::ShowStatusWindow(*state_);
    ShowEmbeddedItems(true);
    return S_OK;
  });
}

STDMETHODIMP CTextService::OnKillThreadFocus() {
  return GuardEntry<HRESULT>(S_OK, [&] {
    if (!state_) return S_OK;
    HideStatusWindow(*state_);
    ShowEmbeddedItems(false);
    // A composition left open in the watched context is finished when the thread loses the focus,
    // in the same order as in OnEndEdit: engine first, then document.
    if (advisedContext_ && CompositionOf(advisedContext_.Get())) {
      state_->session.CompleteComposition();
      RequestEndComposition(advisedContext_.Get());
    }
    return S_OK;
  });
}

STDMETHODIMP CTextService::OnChange(REFGUID compartment) {
  return GuardEntry<HRESULT>(S_OK, [&] {
    // Other compartments are ignored; only the open/close one drives the session.
    if (!state_ || !IsEqualGUID(compartment, GUID_COMPARTMENT_KEYBOARD_OPENCLOSE)) return S_OK;
    engine::InputContext* c = state_->session.Context();
    if (!c) return S_OK;
    const bool open = IsOpen();
    // The session is told only of a real difference, so a change it already knows is not applied
    // again.
    if (open != state_->session.OpenStatus()) state_->session.SetOpenStatus(open);
    // Done for each open/close change, even one the session already knew: input returns to Chinese
    // and the punctuation toggles start afresh.
    c->modes &= ~engine::kModeEnglish;
    engine::ResetPunctuationToggles();
    // Comes after the changes above, so that the document and the language bar show the state they
    // lead to.
    DeliverNotices(nullptr);
    RefreshLanguageBar();
    PreserveKeys();
    return S_OK;
  });
}

// ---- display attributes and functions ------------------------------------------------------

STDMETHODIMP CTextService::EnumDisplayAttributeInfo(IEnumTfDisplayAttributeInfo** out) {
  // A null `out` is answered by the called function with E_INVALIDARG; the same holds for
  // GetDisplayAttributeInfo.
  return GuardEntry<HRESULT>(E_OUTOFMEMORY, [&] { return CreateDisplayAttributeEnumerator(out); });
}

STDMETHODIMP CTextService::GetDisplayAttributeInfo(REFGUID guid, ITfDisplayAttributeInfo** out) {
  return GuardEntry<HRESULT>(E_OUTOFMEMORY, [&] { return CreateDisplayAttributeInfo(guid, out); });
}

STDMETHODIMP CTextService::GetDisplayName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  *name = nullptr;
  return GuardEntry<HRESULT>(E_FAIL, [&] {
    const engine::InputContext* c = state_ ? state_->session.Context() : nullptr;
    // The name is read from the settings of the engine context, so it can be given only while the
    // service is activated.
    if (!c) return E_FAIL;
    *name = NewString(engine::Soft(*c).Text(settings::soft_field::kLanguageName));
    return *name ? S_OK : E_OUTOFMEMORY;
  });
}

STDMETHODIMP CTextService::Show(HWND, LANGID, REFGUID) {
  return GuardEntry<HRESULT>(E_FAIL, [&] {
    if (state_) return RunCommand({engine::ui_command::kConfigMain}) ? S_OK : E_FAIL;
    // Not activated: a context of its own for the one command.
    auto state = CreateImmContext(engine::kTextServiceHostProfile);
    if (!state) return E_FAIL;
    // Without state_ the host's status-window and skin methods have nothing to work on: each tests
    // State() first and then does nothing or answers None or null.
    CommandHostImpl host(*this);
    return DispatchUiCommand(state->session, {engine::ui_command::kConfigMain}, host) ? S_OK
                                                                                      : E_FAIL;
  });
}

// Reconversion is not offered: the call succeeds, but with no range and with *convertible FALSE.
// Either out pointer may be null.
STDMETHODIMP CTextService::QueryRange(ITfRange*, ITfRange** newRange, BOOL* convertible) {
  if (newRange) *newRange = nullptr;
  if (convertible) *convertible = FALSE;
  return S_OK;
}

// Success with a null list, in keeping with QueryRange, so a caller has to test the pointer as
// well as the result.
STDMETHODIMP CTextService::GetReconversion(ITfRange*, ITfCandidateList** candidates) {
  if (candidates) *candidates = nullptr;
  return S_OK;
}

STDMETHODIMP CTextService::Reconvert(ITfRange*) { return S_OK; }

}  // namespace kal::host::win32::tsf
