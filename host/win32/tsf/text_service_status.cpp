// The service's modes as the user sees them: the compartments, the status indicator with its
// immersive tips, the language-bar items and the status window.
#include <atomic>

#include "engine/context_resources.h"
#include "host/win32/candidate_window_host.h"
#include "host/win32/module.h"
#include "host/win32/status_window_host.h"
#include "host/win32/tsf/compartments.h"
#include "host/win32/tsf/lang_bar_items.h"
#include "host/win32/tsf/text_service_impl.h"
#include "settings/settings_fields.h"
#include "ui/tips/win32/tip_window_win32.h"

namespace kal::host::win32::tsf {

namespace {

// The state last shown, for the whole process (none at first).
std::atomic<int> g_lastStatusState{-1};

}  // namespace

// Either compartment of the advised context being nonzero disables the service. Without an advised
// context, or when a value cannot be read, it counts as enabled.
bool CTextService::IsDisabled() const {
  if (!advisedContext_) return false;
  LONG value = 0;
  if (ReadCompartment(advisedContext_.Get(), GUID_COMPARTMENT_KEYBOARD_DISABLED, &value) &&
      value != 0) {
    return true;
  }
  value = 0;
  return ReadCompartment(advisedContext_.Get(), GUID_COMPARTMENT_EMPTYCONTEXT, &value) &&
         value != 0;
}

// The open state is read from the thread manager and not from the context, so it holds for the
// whole thread. An unreadable value counts as closed.
bool CTextService::IsOpen() const {
  LONG value = 0;
  return threadMgr_ &&
         ReadCompartment(threadMgr_.Get(), GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, &value) &&
         value != 0;
}

void CTextService::WriteConversionCompartment() {
  if (!state_ || !threadMgr_) return;
  WriteCompartment(threadMgr_.Get(), GUID_COMPARTMENT_KEYBOARD_INPUTMODE_CONVERSION,
                   static_cast<LONG>(state_->session.ConversionMode()), clientId_);
  const bool open = state_->session.OpenStatus();
  // The session decides and the compartment follows. The open state is written only when it
  // differs, which spares the compartment's listeners a change that is none: with the session open
  // and the compartment at 0, 1 is written; at 1, nothing.
  if (open != IsOpen()) {
    WriteCompartment(threadMgr_.Get(), GUID_COMPARTMENT_KEYBOARD_OPENCLOSE, open ? 1 : 0,
                     clientId_);
  }
}

ItemIconFacts CTextService::IconFacts() const {
  ItemIconFacts facts;
  const engine::InputContext* c = state_ ? state_->session.Context() : nullptr;
  if (!c) return facts;
  StatusFacts s;
  s.disabled = IsDisabled();
  s.open = IsOpen();
  // The low bit of GetKeyState is the toggle, the high bit tells whether the key is down. Only the
  // toggle matters here.
  s.capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
  s.english = (c->modes & engine::kModeEnglish) != 0;
  facts.state = StatusIndicatorState(s);
  facts.fullWidth = (c->modes & engine::kModeFullWidth) != 0;
  facts.englishPunctuation = (c->modes & engine::kModeEnglishPunctuation) != 0;
  return facts;
}

std::u16string CTextService::StatusText() const {
  const engine::InputContext* c = state_ ? state_->session.Context() : nullptr;
  if (!c) return u"中文/英文";
  return engine::StatusSummaryText(*c);
}

// Copies the computed state into the context's mode bits. Both bits are cleared first, so at most
// one of Disabled and Closed is set afterwards and none stays behind from an earlier state.
void CTextService::UpdateStatusIndicator() {
  if (!state_ || !state_->session.Context()) return;
  engine::InputContext& c = *state_->session.Context();
  c.modes &= ~(engine::kModeDisabled | engine::kModeClosed);
  const StatusState state = IconFacts().state;
  if (state == StatusState::Disabled) c.modes |= engine::kModeDisabled;
  if (state == StatusState::Closed) c.modes |= engine::kModeClosed;
  // The exchange runs even when no tip is due, so the record stays current. As it is shared by the
  // process, a second thread's service reaching the same state shows no tip again.
  const int previous = g_lastStatusState.exchange(static_cast<int>(state));
  if (previous != static_cast<int>(state) && immersive_) {
    ShowModeTip(StatusIndicatorText(state));
  }
}

HWND CTextService::FocusWindow() const {
  if (!advisedContext_) return nullptr;
  ComPtr<ITfContextView> view;
  if (FAILED(advisedContext_->GetActiveView(view.Put())) || !view) return nullptr;
  HWND window = nullptr;
  if (FAILED(view->GetWnd(&window))) return nullptr;
  return window;
}

void CTextService::ShowModeTip(std::u16string_view text) {
  if (!state_ || text.empty()) return;
  // The tip window is made on first use and the object is kept; StartKeyHandler destroys only its
  // window when a key is performed.
  if (!tip_) tip_ = std::make_unique<ui::win32::TipWindow>(ModuleInstance());
  HWND window = FocusWindow();
  POINT caret{};
  // GetCaretPos gives client coordinates, so they are converted to the screen. If there is no
  // window or a call fails, a null caret is passed.
  const bool haveCaret = window && GetCaretPos(&caret) && ClientToScreen(window, &caret);
  tip_->ShowModeTip(window, immersive_, haveCaret ? &caret : nullptr, text);
}

void CTextService::RefreshLanguageBar() {
  // This comes first because it changes the mode bits, which the items and windows refreshed below
  // should already find updated.
  UpdateStatusIndicator();
  if (!state_) return;
  const engine::InputContext* c = state_->session.Context();
  const bool embedded = c && engine::Ime(*c).Has(settings::ime_field::kEmbedStatusWindow);
  for (CLangBarItem* item : items_) {
    // The open/close item is told of changes in both layouts. The other items are notified only
    // while they stand in for the status window.
    if (item->Kind() == LangBarItemKind::OpenClose) {
      item->Notify(TF_LBI_ICON | TF_LBI_TEXT | TF_LBI_TOOLTIP);
    } else if (embedded) {
      item->Notify(item->Kind() == LangBarItemKind::Options ? TF_LBI_ICON | TF_LBI_STATUS
                                                            : TF_LBI_ICON);
    }
  }
  if (!embedded && state_->statusWindow) {
    RefreshStatusWindow(*state_);
    RefreshCandidateWindow(*state_);
  }
}

void CTextService::ShowEmbeddedItems(bool shown) {
  for (CLangBarItem* item : items_) {
    if (item->Kind() != LangBarItemKind::OpenClose) item->SetHidden(!shown);
  }
}

void CTextService::AddLangBarItems() {
  if (!state_ || !state_->session.Context() || !threadMgr_) return;
  const engine::InputContext& c = *state_->session.Context();
  const auto ime = engine::Ime(c);
  const bool embedded = ime.Has(settings::ime_field::kEmbedStatusWindow);
  ComPtr<ITfLangBarItemMgr> manager;
  threadMgr_->QueryInterface(IID_ITfLangBarItemMgr, reinterpret_cast<void**>(manager.Put()));
  // Made while the thread has no focus, the embedded items start hidden as its window would.
  BOOL focused = TRUE;
  // If the focus cannot be asked for, the thread is taken as focused, so the items are not hidden
  // by mistake.
  if (FAILED(threadMgr_->IsThreadFocus(&focused))) focused = TRUE;
  for (const LangBarItemSpec& spec :
       LangBarItems(Windows8OrLater(), embedded, ime.Get(settings::ime_field::kVisibility))) {
    CLangBarItem* item = CreateLangBarItem(this, spec);
    if (!item) continue;
    // Hidden before it is added, so the item does not flash up in an unfocused thread.
    if (!focused && spec.kind != LangBarItemKind::OpenClose) item->SetHidden(true);
    if (manager && SUCCEEDED(manager->AddItem(item))) {
      items_.push_back(item);
    } else {
      // A refused item, or any item when there is no manager, is given up at once. Items in items_
      // keep their reference until RemoveLangBarItems.
      item->Detach();
      item->Release();
    }
  }
  // Not embedded: the module's own status window, unless the flags or the settings forbid it.
  if (!embedded && activationFlags_ == 0 && !ime.Has(settings::ime_field::kHideStatusWindow)) {
    state_->applicationWindow = FocusWindow();
    CreateStatusWindow(*state_);
    win32::ShowStatusWindow(*state_);
  }
}

void CTextService::RemoveLangBarItems() {
  ComPtr<ITfLangBarItemMgr> manager;
  if (threadMgr_) {
    threadMgr_->QueryInterface(IID_ITfLangBarItemMgr, reinterpret_cast<void**>(manager.Put()));
  }
  for (CLangBarItem* item : items_) {
    if (manager) manager->RemoveItem(item);
    // Detach comes before Release because the language bar may still hold the item after this
    // reference is gone. Both run even without a manager.
    item->Detach();
    item->Release();
  }
  items_.clear();
}

// Everything is torn down before it is built again, since the settings may have moved the status
// between embedded items and the separate window. The final refresh brings the new items and
// window to the current modes.
void CTextService::RebuildLanguageBar() {
  RemoveLangBarItems();
  if (state_) DestroyStatusWindow(*state_);
  AddLangBarItems();
  RefreshLanguageBar();
}

}  // namespace kal::host::win32::tsf
