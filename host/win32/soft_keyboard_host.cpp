#include "host/win32/soft_keyboard_host.h"

#include "host/command_dispatcher.h"
#include "host/win32/key_injection.h"
#include "host/win32/module_windows.h"
#include "host/win32/notice_delivery.h"
#include "host/win32/status_window_host.h"

namespace kal::host::win32 {

void ImmSoftKeyboard::RunSoftKeyboardCommand(int layout, bool explicitFlag) {
  state_.session.RunWindowCommand(ui::kSoftKeyboardCommand, layout, explicitFlag ? 1 : 0);
  if (state_.textServiceCommands) {
    state_.textServiceCommands->DeliverNotices();
  } else {
    DeliverNotices(state_, state_.imc);
  }
}

void ImmSoftKeyboard::SendSoftKeyboardKeys(std::span<const platform::KeyStroke> keys) {
  InjectKeyStrokes(keys);
}

void FollowSoftKeyboard(ImmContext& state) {
  engine::InputContext* context = state.session.Context();
  if (!context) return;
  if (!(context->modes & engine::kModeSoftKeyboard)) {
    DestroySoftKeyboard(state);
    return;
  }
  if (!state.softKeyboard) state.softKeyboard = std::make_unique<ImmSoftKeyboard>(state, *context);
  // Beside the visible status bar, else at the work area's corner. A failed creation leaves the
  // mode on, so typed keys still give the layout's characters.
  std::optional<ui::Rect> beside;
  if (const std::optional<RECT> bar = StatusWindowRect(state)) {
    beside = ui::Rect{bar->left, bar->top, bar->right, bar->bottom};
  }
  state.softKeyboard->Window().Show(state.applicationWindow, beside);
}

void HideSoftKeyboard(ImmContext& state) {
  if (state.softKeyboard) state.softKeyboard->Window().Hide();
}

void DestroySoftKeyboard(ImmContext& state) {
  // The object stays: the close button destroys the window from inside its own handler.
  if (state.softKeyboard) state.softKeyboard->Window().Destroy();
}

}  // namespace kal::host::win32
