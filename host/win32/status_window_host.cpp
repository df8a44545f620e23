/*
 * Keeps one context's status bar: a host object held by the context's state owns the UI window and
 * answers its callbacks. Creating, showing and refreshing start from the engine context, whose
 * modes become the bar's state and summary text, and do nothing without it. Clicks travel the
 * other way, through the command dispatcher or a popup menu, and the bar is then redrawn from the
 * modes they left. The window can be absent while the host stays, so both are tested before use.
 */
#include "host/win32/status_window_host.h"

#include <memory>

#include "engine/context_resources.h"
#include "host/win32/candidate_window_host.h"
#include "host/win32/module.h"
#include "host/win32/notice_delivery.h"
#include "host/win32/popup_menus.h"
#include "ui/status_bar/win32/status_window_win32.h"

namespace kal::host::win32 {

namespace {

// The low bit of GetKeyState is the toggle, the high bit the key being held: 0x0001 gives true,
// while holding the key with the lock off leaves the low bit clear and gives false.
bool CapsLockOn() { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

}  // namespace

struct StatusWindowHost final : ui::win32::StatusWindowOwner {
  explicit StatusWindowHost(ImmContext& owner) : state(owner) {}

  // Clicks go through the dispatcher like the menus' entries, so that the mode buttons rewrite
  // the context's conversion mode and announce it.
  void RunCommand(int command, int a, int b) override {
    RunUiCommand(state, engine::UiCommand{command, a, b});
    RefreshStatusWindow(state);
    RefreshCandidateWindow(state);
  }
  void OpenMenu(ui::StatusMenu menu, POINT) override {
    if (menu == ui::StatusMenu::None) return;
    // The application's window owns the menu: the bar is disabled. The menu's loop may end
    // the context (and this host with it).
    bool gone = false;
    ShowPopupMenu(
        state,
        menu == ui::StatusMenu::SoftKeyboard ? ui::MenuKind::SoftKeyboard : ui::MenuKind::Main, 0,
        nullptr, &gone);
    if (!gone) RefreshStatusWindow(state);
  }
  void SavePosition(ui::SkinPoint position) override {
    if (const engine::InputContext* context = state.session.Context()) {
      ui::WriteStatusPosition(engine::SettingsOf(*context).WriteSkin(), position);
    }
  }
  // WM_USER + 100 (a skin change): laid out again unless the context is disabled.
  void Refresh() override {
    const engine::InputContext* context = state.session.Context();
    if (!context || (context->modes & engine::kModeDisabled)) return;
    // A hidden bar stays hidden, since ShowStatusWindow would bring it up; it gets the new skin
    // from LayOut when it is next shown.
    if (window && window->Visible()) ShowStatusWindow(state);
  }

  ImmContext& state;
  std::unique_ptr<ui::win32::StatusWindow> window;
};

namespace {

// Lays the bar out for the context; false when there is no bar to show.
bool LayOut(ImmContext& state) {
  const engine::InputContext* context = state.session.Context();
  if (!context || !state.statusWindow || !state.statusWindow->window) return false;
  const ui::SkinPackage* skin = ContextSkin(state);
  if (!skin) return false;
  const ui::SkinPoint saved = ui::ReadStatusPosition(engine::SettingsOf(*context).Skin());
  return state.statusWindow->window->Layout(
      *skin, ui::StatusStateFromContext(*context, CapsLockOn()), saved);
}

}  // namespace

void CreateStatusWindow(ImmContext& state) {
  if (!state.session.Context()) return;
  if (!state.statusWindow) state.statusWindow = std::make_shared<StatusWindowHost>(state);
  StatusWindowHost& host = *state.statusWindow;
  if (!host.window) {
    auto window = std::make_unique<ui::win32::StatusWindow>(ModuleInstance(), host);
    // The host takes the window only once Create has succeeded, so after a failure its pointer is
    // still null and the next ShowStatusWindow tries again.
    if (!window->Create(state.applicationWindow, false)) return;
    host.window = std::move(window);
  }
  LayOut(state);
}

void ShowStatusWindow(ImmContext& state) {
  if (!state.statusWindow || !state.statusWindow->window) CreateStatusWindow(state);
  const engine::InputContext* context = state.session.Context();
  // CreateStatusWindow reports no failure, so LayOut's false also covers a bar that could not be
  // made; past this test the window pointer is valid.
  if (!context || !LayOut(state)) return;
  state.statusWindow->window->Show(engine::StatusSummaryText(*context));
}

void HideStatusWindow(ImmContext& state) {
  if (state.statusWindow && state.statusWindow->window) state.statusWindow->window->Hide();
}

void RefreshStatusWindow(ImmContext& state) {
  const engine::InputContext* context = state.session.Context();
  if (!context || !state.statusWindow || !state.statusWindow->window) return;
  state.statusWindow->window->Refresh(ui::StatusStateFromContext(*context, CapsLockOn()),
                                      engine::StatusSummaryText(*context));
}

void DestroyStatusWindow(ImmContext& state) {
  // Only the window goes: the host stays in the state, and CreateStatusWindow puts a new window
  // into it.
  if (state.statusWindow) state.statusWindow->window.reset();
}

std::optional<RECT> StatusWindowRect(const ImmContext& state) {
  if (!state.statusWindow || !state.statusWindow->window) return std::nullopt;
  const HWND bar = state.statusWindow->window->Handle();
  RECT rect{};
  if (!bar || !IsWindowVisible(bar) || !GetWindowRect(bar, &rect)) return std::nullopt;
  return rect;
}

}  // namespace kal::host::win32
