// Raw key events as a host receives them (virtual key, scan code, down or up) and the live
// keyboard state that goes with them. The hosts on Windows fill these from the system; the
// command-line host and the tests produce them from key scripts.
#pragma once

#include <array>
#include <cstdint>

#include "platform/desktop.h"

namespace kal::host {

// The key codes live beside the key stroke type; the host names them as vk:: and scan::.
namespace vk = platform::vk;
namespace scan = platform::scan;

struct KeyEvent {
  uint8_t virtualKey = 0;  // generic VK for modifiers (kShift, kControl, kAlt), as Windows sends
  uint16_t scanCode = 0;
  bool extended = false;
  bool keyUp = false;
};

// The live states a host reads when a key arrives (GetKeyState on Windows).
struct ModifierState {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool capsLock = false;  // toggled on
  // Which sides are held, for bindings that name a side ("+键左Ctrl").
  bool leftShift = false, rightShift = false;
  bool leftControl = false, rightControl = false;
  bool leftAlt = false, rightAlt = false;
};

// Which keys are held and whether Caps Lock is toggled, kept up to date from an event stream
// the way the system keeps its key-state table.
class KeyStateTracker {
 public:
  void Apply(const KeyEvent& event);
  bool IsDown(uint8_t virtualKey) const { return down_[virtualKey]; }
  ModifierState Modifiers() const;
  void SetCapsLock(bool on) { capsLock_ = on; }

 private:
  std::array<bool, 256> down_{};
  bool capsLock_ = false;
};

}  // namespace kal::host
