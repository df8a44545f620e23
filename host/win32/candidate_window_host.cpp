#include "host/win32/candidate_window_host.h"

#include <memory>

#include "host/win32/caret_position.h"
#include "host/win32/dictionary_popup_host.h"
#include "host/win32/imc_lock.h"
#include "host/win32/module.h"
#include "host/win32/notice_delivery.h"
#include "host/win32/popup_menus.h"
#include "ui/candidate_window/win32/candidate_window_win32.h"

namespace kal::host::win32 {

struct CandidateWindowHost final : ui::win32::CandidateWindowOwner {
  explicit CandidateWindowHost(ImmContext& owner) : state(owner) {}

  // Buttons and clicks go through the dispatcher like the menus' entries, so that the mode
  // buttons rewrite the context's conversion mode as the menus do.
  void RunCommand(int command, int slot) override {
    RunUiCommand(state, engine::UiCommand{command, slot, 0});
  }
  void OpenMenu(ui::MenuRequest menu, int slot, POINT) override {
    if (menu == ui::MenuRequest::None) return;
    const ui::MenuKind kind =
        menu == ui::MenuRequest::Candidate ? ui::MenuKind::Candidate : ui::MenuKind::Main;
    // The application's window owns the menu: the candidate window is disabled.
    ShowPopupMenu(state, kind, slot, nullptr);
  }
  void Refresh() override { ShowCandidateWindow(state); }
  void StoreFixedPosition(ui::SkinPoint position) override {
    if (const engine::InputContext* context = state.session.Context()) {
      ui::StoreFixedPosition(*context, position);
    }
  }
  void Dictionary(ui::DictionaryRequest request, int slot) override {
    if (request == ui::DictionaryRequest::StartCloseTimer) {
      StartDictionaryCloseTimer(state);
    } else if (request != ui::DictionaryRequest::None && window && slot >= 1 &&
               slot <= ui::kCandidateSlots) {
      RECT r{};
      GetWindowRect(window->Handle(), &r);
      const ui::WindowItem& word = window->Layout().slots[slot - 1].word;
      ShowDictionaryPopup(state, slot, {r.left, r.top, r.right, r.bottom}, {word.x, word.y});
    }
  }
  bool DictionaryOpen() const override { return DictionaryPopupOpen(state); }

  ImmContext& state;
  ui::SkinPackage skin;
  bool skinTried = false;
  std::unique_ptr<ui::win32::CandidateWindow> window;
};

namespace {

CandidateWindowHost& HostOf(ImmContext& state) {
  if (!state.candidateWindow) state.candidateWindow = std::make_shared<CandidateWindowHost>(state);
  return *state.candidateWindow;
}

void ShowNow(ImmContext& state, const engine::InputContext& context) {
  CandidateWindowHost& host = HostOf(state);
  if (!ContextSkin(state)) return;
  if (!host.window) {
    host.window = std::make_unique<ui::win32::CandidateWindow>(ModuleInstance(), host);
  }
  const ui::CandidateWindowInput input = ui::CandidateInputFromContext(
      context, ui::CandidateHostFacts{state.textServiceCommands != nullptr});
  const std::optional<ui::CustomFonts> custom = ui::CustomFontsFromContext(context);
  ui::win32::CandidateScreenFacts facts;
  facts.application = state.applicationWindow;
  facts.caret = {state.caretPoint.x, state.caretPoint.y};
  if (state.caretBox.cx > 0 && state.caretBox.cy > 0) {
    facts.caretBox = {state.caretBox.cx, state.caretBox.cy};
  }
  if (state.caretHeight > 0) {
    // The window goes below the area the application keeps clear, not over it.
    facts.caret.y = state.caretTop;
    facts.caretBox.y = state.caretHeight;
  }
  facts.storedFixed = ui::StoredFixedPosition(context);
  host.window->Show(input, host.skin, custom ? &*custom : nullptr, facts);
}

void ShowFor(ImmContext& state) {
  const engine::InputContext* context = state.session.Context();
  if (!context) return;
  if (!(state.windowState & window_state::kCaretPositionKnown)) {
    // Applications that keep the composition themselves (an EDIT under Wine) never pass the
    // caret notification on to the UI window: read the caret here.
    ImcLock imc(state.imc);
    if (imc) ReadCaretPosition(state, *imc);
  }
  // Association shows no dictionary: the popup goes when it begins.
  if (context->modes & engine::kModeAssociation) DestroyDictionaryPopup(state);
  if (!(state.windowState & window_state::kCaretPositionKnown)) {
    if (context->modes & engine::kModeAssociation) DestroyCandidateWindow(state);
    return;
  }
  const bool wanted = state.candidatesAllowed &&
                      ((state.windowState & window_state::kCandidateWindowWanted) ||
                       context->candidates.onPage > 0 || context->composition.length > 0);
  if (wanted) {
    ShowNow(state, *context);
  } else if (state.candidateWindow && state.candidateWindow->window) {
    state.candidateWindow->window->Hide();
  }
}

// The windows run inside the application's entry calls: nothing may escape from them.
template <typename F>
void Guarded(F f) {
  try {
    f();
  } catch (...) {
  }
}

}  // namespace

ui::SkinPackage* ContextSkin(ImmContext& state) {
  const engine::InputContext* context = state.session.Context();
  if (!context) return nullptr;
  CandidateWindowHost& host = HostOf(state);
  if (!host.skinTried) {
    host.skinTried = true;
    ui::LoadSkin(*context, &host.skin);
  }
  return host.skin.Loaded() ? &host.skin : nullptr;
}

void LoadCandidateSkin(ImmContext& state) {
  Guarded([&] { ContextSkin(state); });
}

void ShowCandidateWindow(ImmContext& state) {
  Guarded([&] { ShowFor(state); });
}

void RefreshCandidateWindow(ImmContext& state) {
  if (state.candidateWindow && state.candidateWindow->window &&
      state.candidateWindow->window->Visible()) {
    ShowCandidateWindow(state);
  }
}

void CandidateSkinReloaded(ImmContext& state) {
  // The window drops its shape and DPI-scaled copy of the old skin before it lays out again.
  if (state.candidateWindow && state.candidateWindow->window) {
    if (HWND handle = state.candidateWindow->window->Handle()) {
      SendMessageW(handle, ui::win32::kRelayoutMessage, 0, 0);
    }
  }
}

void DestroyCandidateWindow(ImmContext& state) {
  // Only the window goes: this may run inside the window's own mouse handling (a click that
  // commits closes the composition), so the object that handles it stays.
  if (state.candidateWindow && state.candidateWindow->window) {
    state.candidateWindow->window->Destroy();
  }
}

}  // namespace kal::host::win32
