#include "host/win32/popup_menus.h"

#include "host/command_dispatcher.h"
#include "host/win32/imc_lock.h"
#include "host/win32/message_queue.h"
#include "host/win32/module_windows.h"
#include "host/win32/notice_delivery.h"
#include "ui/menu/win32/popup_menu_win32.h"

namespace kal::host::win32 {

namespace {

// The IMM32 side of the UI commands: the session's notices become the standard sequences
// (a conversion-mode change writes the context's mode and queues IMN_SETCONVERSIONMODE), and a
// changed open status is written into the context and announced.
class ImmCommandHost final : public CommandHost {
 public:
  explicit ImmCommandHost(ImmContext& state) : state_(state) {}

  void DeliverNotices() override {
    SyncOpenStatus();
    win32::DeliverNotices(state_, state_.imc);
  }
  // The skin menu reloads the skin the context's windows share.
  ui::SkinPackage* Skin() override { return ContextSkin(state_); }
  void SkinChanged() override {
    CandidateSkinReloaded(state_);
    RefreshStatusWindow(state_);
  }

 private:
  void SyncOpenStatus() {
    bool changed = false;
    {
      ImcLock context(state_.imc);
      if (!context) return;
      const BOOL open = state_.session.OpenStatus() ? TRUE : FALSE;
      changed = context->fOpen != open;
      context->fOpen = open;
    }
    if (changed) QueueImeNotify(state_.imc, IMN_SETOPENSTATUS);
  }

  ImmContext& state_;
};

ImmContext* StateOf(engine::InputContext& context) { return FindImmContextOfEngine(&context); }

}  // namespace

bool RunUiCommand(ImmContext& state, const engine::UiCommand& command) {
  if (state.textServiceCommands) {
    return DispatchUiCommand(state.session, command, *state.textServiceCommands);
  }
  ImmCommandHost host(state);
  return DispatchUiCommand(state.session, command, host);
}

bool RunUiCommand(engine::InputContext& context, const engine::UiCommand& command) {
  ImmContext* state = StateOf(context);
  return state != nullptr && RunUiCommand(*state, command);
}

bool ShowPopupMenu(ImmContext& state, ui::MenuKind kind, int slot, HWND owner, bool* gone) {
  if (gone) *gone = false;
  engine::InputContext* context = state.session.Context();
  if (context == nullptr) return false;
  ImmCommandHost immHost(state);
  CommandHost& host = state.textServiceCommands ? *state.textServiceCommands : immHost;
  const std::vector<ui::MenuEntry> menu =
      ui::BuildPopupMenu(kind, *context, MenuSituationFor(state.session, kind, host, slot));
  if (menu.empty()) return false;
  if (!owner) owner = state.applicationWindow;
  POINT at{};
  GetCursorPos(&at);
  host.EnterModalLoop();
  const int id = ui::win32::TrackMenuData(owner, menu, at);
  // The menu ran its own message loop: the context or the text service may have gone
  // meanwhile, and then `state` and `host` are not to be touched.
  const bool tsf = &host != &immHost;
  if (!host.LeaveModalLoop() || (!tsf && FindImmContext(state.imc) != &state)) {
    if (gone) *gone = true;
    return false;
  }
  if (id == 0) return false;
  const ui::MenuEntry* entry = ui::FindMenuEntry(menu, id);
  return entry != nullptr && RunMenuEntry(state.session, *entry, host);
}

bool ShowPopupMenu(engine::InputContext& context, ui::MenuKind kind, int slot, HWND owner) {
  ImmContext* state = StateOf(context);
  return state != nullptr && ShowPopupMenu(*state, kind, slot, owner);
}

}  // namespace kal::host::win32
