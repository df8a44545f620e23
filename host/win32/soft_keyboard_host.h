// The IMM32 host's side of the soft keyboard: its window commands go through the context's
// session and their notices to the application; its keys go into the system's input stream.
#pragma once

#include "host/win32/imm_context.h"
#include "ui/soft_keyboard/win32/soft_keyboard_window.h"

namespace kal::host::win32 {

class ImmSoftKeyboard final : public ui::win32::SoftKeyboardHost {
 public:
  ImmSoftKeyboard(ImmContext& state, engine::InputContext& context)
      : state_(state), window_(context, *this) {}

  void RunSoftKeyboardCommand(int layout, bool explicitFlag) override;
  void SendSoftKeyboardKeys(std::span<const platform::KeyStroke> keys) override;
  ui::win32::SoftKeyboardWindow& Window() { return window_; }

 private:
  ImmContext& state_;
  ui::win32::SoftKeyboardWindow window_;
};

}  // namespace kal::host::win32
