// The service's key path: the key test of the host session on the advised context, the taken
// keys performed in a read/write edit session, and the preserved keys. No key is ever logged.
#include "engine/context_resources.h"
#include "engine/keys/ui_commands.h"
#include "host/entry_barrier.h"
#include "host/win32/candidate_window_host.h"
#include "host/win32/key_input.h"
#include "host/win32/tsf/edit_sessions.h"
#include "host/win32/tsf/lang_bar_items.h"
#include "host/win32/tsf/text_service_impl.h"
#include "settings/settings_fields.h"
#include "ui/tips/win32/tip_window_win32.h"

namespace kal::host::win32::tsf {

namespace cmd = engine::ui_command;

// Only the loss of foreground does anything. The candidate window goes, while candidate_ and the
// session's composition are left as they are.
STDMETHODIMP CTextService::OnSetFocus(BOOL foreground) {
  return GuardEntry<HRESULT>(S_OK, [&] {
    if (!foreground && candidate_ && state_) DestroyCandidateWindow(*state_);
    return S_OK;
  });
}

// Answers whether the session wants the key, for the key callbacks in HandleKey. It is more than a
// query: it may end compositions elsewhere and deliver notices, so HandleKey remembers the answer
// instead of asking twice for one key.
bool CTextService::TestKey(ITfContext* context, const KeyEvent& event) {
  // Only the focused context is served, and nothing while it is disabled.
  if (!state_ || !state_->session.Context() || context != advisedContext_.Get()) return false;
  if (IsDisabled()) return false;
  // A key released while another modifier is still down belongs to a combination. With Ctrl and
  // Shift held, releasing Shift first must not count as a lone tap of Shift, so the pending tap is
  // dropped and the session never sees this release.
  if (event.keyUp && OtherModifiersHeld(event, LiveModifiers())) {
    HostSession::ForgetModifierTap();
    return false;
  }
  // One composition across contexts: one still open elsewhere ends (its code with it) before
  // this context's key is tested.
  if (!event.keyUp) {
    for (const auto& slot : compositions_.All()) {
      if (slot.context && slot.context != context) {
        // The session finishes its code first, then the document's composition is asked to end.
        // Key releases skip this loop, so letting go of a key ends nothing in another context.
        state_->session.CompleteComposition();
        RequestEndComposition(slot.context);
      }
    }
  }
  const bool taken = state_->session.TestKey(event, LiveModifiers(), KeyTime());
  // The test itself can leave notices, so they are delivered even when the key is not taken. Such
  // a key gets no edit session of its own that would carry them.
  DeliverNotices(context);
  return taken;
}

void CTextService::AfterCapsLock(bool) {
  // The session applied "Capslock转英文标点" in its test; the composition ends with the switch
  // and the items show the new state.
  const engine::InputContext* c = state_ ? state_->session.Context() : nullptr;
  // Only with the setting on and a composition open in the advised context is there something to
  // end. The compartments and items below are brought up to date in either case.
  if (c && engine::Ime(*c).Has(settings::ime_field::kCapsLockEnglishPunct) && advisedContext_ &&
      CompositionOf(advisedContext_.Get())) {
    state_->session.CompleteComposition();
    RequestEndComposition(advisedContext_.Get());
  }
  WriteConversionCompartment();
  RefreshLanguageBar();
}

// Serves all four key callbacks. A test stores its answer in the tested and taken flags, and the
// real event uses it up. For example, TestDown sets testedDown_ and takenDown_ to true; Down then
// reads true, clears testedDown_ and starts the key handler without testing again.
HRESULT CTextService::HandleKey(KeyStep step, ITfContext* context, WPARAM wParam, LPARAM lParam,
                                BOOL* eaten) {
  if (!eaten) return E_INVALIDARG;
  *eaten = FALSE;
  return GuardEntry<HRESULT>(S_OK, [&] {
    // Bit 31 of lParam marks a release in key messages, and it is forced on here for the two Up
    // steps: 0x001E0001 becomes 0x801E0001. The comparison relies on KeyStep listing both Down
    // steps before both Up steps.
    const KeyEvent event = NormalizeServiceKey(
        KeyEventFromMessage(static_cast<UINT>(wParam),
                            lParam | (step >= KeyStep::TestUp ? LPARAM(0x80000000) : LPARAM(0))));
    const bool capsLock = event.virtualKey == vk::kCapsLock;
    bool taken = false;
    switch (step) {
      case KeyStep::TestDown:
        // skipNext_ works once. Whichever of TestDown and Down comes first clears it and returns
        // with *eaten still FALSE; the Up steps do not look at it.
        if (skipNext_) {
          skipNext_ = false;
          testedDown_ = testedUp_ = false;
          return S_OK;
        }
        taken = TestKey(context, event);
        testedDown_ = true;
        takenDown_ = taken;
        // A declined key need not come back as OnKeyDown, so the Caps Lock change is handled
        // already at the test.
        if (capsLock && !taken) AfterCapsLock(LiveModifiers().capsLock);
        break;
      case KeyStep::Down:
        if (skipNext_) {
          skipNext_ = false;
          return S_OK;
        }
        if (testedDown_) {
          taken = takenDown_;
          testedDown_ = false;
        } else {
          // An application may send the key without a test before it, so the test is made up for
          // here.
          taken = TestKey(context, event);
        }
        if (taken) {
          // *eaten follows the test's answer alone. StartKeyHandler returns nothing, so a refused
          // edit session does not turn the key back into an untaken one.
          StartKeyHandler(context, &event, 0);
        } else if (capsLock) {
          AfterCapsLock(LiveModifiers().capsLock);
        }
        break;
      case KeyStep::TestUp:
        taken = TestKey(context, event);
        testedUp_ = true;
        takenUp_ = taken;
        break;
      case KeyStep::Up:
        if (testedUp_) {
          taken = takenUp_;
          testedUp_ = false;
        } else {
          taken = TestKey(context, event);
        }
        if (taken) StartKeyHandler(context, &event, 0);
        break;
    }
    *eaten = taken ? TRUE : FALSE;
    return S_OK;
  });
}

STDMETHODIMP CTextService::OnTestKeyDown(ITfContext* context, WPARAM wParam, LPARAM lParam,
                                         BOOL* eaten) {
  return HandleKey(KeyStep::TestDown, context, wParam, lParam, eaten);
}

STDMETHODIMP CTextService::OnKeyDown(ITfContext* context, WPARAM wParam, LPARAM lParam,
                                     BOOL* eaten) {
  return HandleKey(KeyStep::Down, context, wParam, lParam, eaten);
}

STDMETHODIMP CTextService::OnTestKeyUp(ITfContext* context, WPARAM wParam, LPARAM lParam,
                                       BOOL* eaten) {
  return HandleKey(KeyStep::TestUp, context, wParam, lParam, eaten);
}

STDMETHODIMP CTextService::OnKeyUp(ITfContext* context, WPARAM wParam, LPARAM lParam, BOOL* eaten) {
  return HandleKey(KeyStep::Up, context, wParam, lParam, eaten);
}

// With an event the session performs that key; with a null event it runs hotKeyAction, which is
// how OnPreservedKey comes in. A null context falls back to the advised one, and without either
// nothing happens.
void CTextService::StartKeyHandler(ITfContext* context, const KeyEvent* event,
                                   uint64_t hotKeyAction) {
  if (!state_) return;
  if (tip_) tip_->Destroy();
  ITfContext* target = context ? context : advisedContext_.Get();
  if (!target) return;
  // One composition across contexts: a key elsewhere ends the other one first.
  for (const auto& slot : compositions_.All()) {
    if (slot.context && slot.context != target) RequestEndComposition(slot.context);
  }
  std::function<void()> work;
  HostSession* session = &state_->session;
  if (event) {
    // The key and the modifiers are copied because the work runs inside the edit session, which
    // may be granted after this call returns. By then HandleKey's local event is gone and the live
    // modifiers may have changed.
    const KeyEvent key = *event;
    const ModifierState modifiers = LiveModifiers();
    work = [session, key, modifiers] { session->PerformKey(key, modifiers); };
  } else {
    work = [session, hotKeyAction] { session->RunHotKeyAction(hotKeyAction); };
  }
  auto* edit =
      new (std::nothrow) CKeyHandlerEditSession(this, target, std::move(work), std::nullopt);
  RequestEditSession(*this, target, edit, true);
}

// ---- preserved keys ------------------------------------------------------------------------

bool CTextService::PreserveKeys() {
  // The old registrations go first, since preserved_ is the only record of them and is overwritten
  // below. The new set depends on settings and on the disabled and open states, so it has to be
  // rebuilt when these change.
  UnpreserveKeys();
  if (!state_ || !state_->session.Context() || !threadMgr_) return true;
  const engine::InputContext& c = *state_->session.Context();
  const auto ime = engine::Ime(c);
  preserved_ = PreservedKeys(engine::Kme(c), ime.Has(settings::ime_field::kNoComboKeys),
                             IsDisabled(), !IsOpen());
  ComPtr<ITfKeystrokeMgr> keys;
  if (FAILED(
          threadMgr_->QueryInterface(IID_ITfKeystrokeMgr, reinterpret_cast<void**>(keys.Put()))) ||
      !keys) {
    // Nothing was registered, so the list must not claim otherwise to UnpreserveKeys or
    // OnPreservedKey.
    preserved_.clear();
    return false;
  }
  static constexpr wchar_t kDescription[] = L"---";
  bool all = true;
  std::vector<PreservedKey> kept;
  for (const PreservedKey& key : preserved_) {
    const TF_PRESERVEDKEY k{key.virtualKey, key.modifiers};
    // The 3 is the length of the description in characters. Only accepted keys are kept: if the
    // second of three is refused, preserved_ ends with two entries and the result is false.
    if (SUCCEEDED(keys->PreserveKey(clientId_, ToGuid(key.guid), &k, kDescription, 3))) {
      kept.push_back(key);
    } else {
      all = false;
    }
  }
  preserved_ = std::move(kept);
  return all;
}

// Each key is withdrawn with the same GUID, key and modifiers it was registered with. The list is
// emptied even when the keystroke manager cannot be had, so a second call does nothing.
void CTextService::UnpreserveKeys() {
  if (preserved_.empty()) return;
  ComPtr<ITfKeystrokeMgr> keys;
  if (threadMgr_) {
    threadMgr_->QueryInterface(IID_ITfKeystrokeMgr, reinterpret_cast<void**>(keys.Put()));
  }
  if (keys) {
    for (const PreservedKey& key : preserved_) {
      TF_PRESERVEDKEY k{key.virtualKey, key.modifiers};
      keys->UnpreserveKey(ToGuid(key.guid), &k);
    }
  }
  preserved_.clear();
}

STDMETHODIMP CTextService::OnPreservedKey(ITfContext* context, REFGUID guid, BOOL* eaten) {
  if (!eaten) return E_INVALIDARG;
  *eaten = FALSE;
  return GuardEntry<HRESULT>(S_OK, [&] {
    if (!state_ || !state_->session.Context()) return S_OK;
    ServiceGuid g{guid.Data1, guid.Data2, guid.Data3, {}};
    for (size_t i = 0; i < 8; ++i) g.data4[i] = guid.Data4[i];
    const std::optional<PreservedKey> key = FindPreservedKey(preserved_, g);
    // A GUID that is not in preserved_ is left uneaten.
    if (!key) return S_OK;
    const engine::InputContext& c = *state_->session.Context();
    // The modifiers of this combination are still down; their release must not be read as a tap.
    HostSession::ForgetModifierTap();
    switch (key->kind) {
      case PreservedKind::ShiftSpace:
        // The current mode bit picks the opposite command, so repeated presses toggle. Unlike
        // Combination, the two toggles leave *eaten FALSE.
        RunCommand({(c.modes & engine::kModeFullWidth) ? cmd::kFullWidthOff : cmd::kFullWidthOn});
        break;
      case PreservedKind::CtrlPeriod:
        RunCommand({(c.modes & engine::kModeEnglishPunctuation) ? cmd::kChinesePunctuation
                                                                : cmd::kEnglishPunctuation});
        break;
      case PreservedKind::Combination:
        StartKeyHandler(context, nullptr, key->action);
        *eaten = TRUE;
        break;
    }
    return S_OK;
  });
}

}  // namespace kal::host::win32::tsf
