// Raw key events as a host receives them (virtual key, scan code, down or up) and the live
// keyboard state that goes with them. The hosts on Windows fill these from the system; the
// command-line host and the tests produce them from key scripts.
#pragma once

#include <array>
#include <cstdint>

namespace kal::host {

// Windows virtual-key codes the host session and its key scripts use by name.
namespace vk {
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kEnter = 0x0D;
inline constexpr uint8_t kShift = 0x10;
inline constexpr uint8_t kControl = 0x11;
inline constexpr uint8_t kAlt = 0x12;
inline constexpr uint8_t kCapsLock = 0x14;
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kSpace = 0x20;
inline constexpr uint8_t kPageUp = 0x21;
inline constexpr uint8_t kPageDown = 0x22;
inline constexpr uint8_t kEnd = 0x23;
inline constexpr uint8_t kHome = 0x24;
inline constexpr uint8_t kLeft = 0x25;
inline constexpr uint8_t kUp = 0x26;
inline constexpr uint8_t kRight = 0x27;
inline constexpr uint8_t kDown = 0x28;
inline constexpr uint8_t kDelete = 0x2E;
inline constexpr uint8_t kNumpad0 = 0x60;
inline constexpr uint8_t kMultiply = 0x6A;
inline constexpr uint8_t kAdd = 0x6B;
inline constexpr uint8_t kSubtract = 0x6D;
inline constexpr uint8_t kDecimal = 0x6E;
inline constexpr uint8_t kDivide = 0x6F;
inline constexpr uint8_t kF1 = 0x70;
inline constexpr uint8_t kLeftShift = 0xA0;
inline constexpr uint8_t kRightShift = 0xA1;
inline constexpr uint8_t kLeftControl = 0xA2;
inline constexpr uint8_t kRightControl = 0xA3;
inline constexpr uint8_t kLeftAlt = 0xA4;
inline constexpr uint8_t kRightAlt = 0xA5;
inline constexpr uint8_t kOemPeriod = 0xBE;
// The key the engine injects after its Backspaces to say "now put the replacement text".
inline constexpr uint8_t kEraseMarker = 0x07;
}  // namespace vk

// Scan codes of the modifier keys (set 1); the right-hand Ctrl and Alt carry the extended flag.
namespace scan {
inline constexpr uint16_t kLeftShift = 0x2A;
inline constexpr uint16_t kRightShift = 0x36;
inline constexpr uint16_t kControl = 0x1D;
inline constexpr uint16_t kAlt = 0x38;
inline constexpr uint16_t kCapsLock = 0x3A;
}  // namespace scan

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
