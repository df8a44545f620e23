/*
 * Turns a stream of raw key events into a table of held keys and a Caps Lock toggle. Apply must
 * see the events in order, and Modifiers copies the present state out.
 */
#include "host/host_key_event.h"

namespace kal::host {

namespace {

// The side-specific key a generic modifier event stands for.
uint8_t SideKey(const KeyEvent& event) {
  switch (event.virtualKey) {
    case vk::kShift:
      // Shift's sides differ by scan code, those of Control and Alt by the extended flag.
      return event.scanCode == scan::kRightShift ? vk::kRightShift : vk::kLeftShift;
    case vk::kControl:
      return event.extended ? vk::kRightControl : vk::kLeftControl;
    case vk::kAlt:
      return event.extended ? vk::kRightAlt : vk::kLeftAlt;
    default:
      return 0;
  }
}

}  // namespace

void KeyStateTracker::Apply(const KeyEvent& event) {
  const bool down = !event.keyUp;
  // Auto-repeat sends more downs while the key is held, so the old table entry is tested before it
  // is overwritten.
  if (event.virtualKey == vk::kCapsLock && down && !down_[vk::kCapsLock]) {
    capsLock_ = !capsLock_;
  }
  down_[event.virtualKey] = down;
  if (const uint8_t side = SideKey(event)) {
    down_[side] = down;
    // The generic key stays down while either side is held.
    const uint8_t generic = event.virtualKey;
    const uint8_t left = generic == vk::kShift     ? vk::kLeftShift
                         : generic == vk::kControl ? vk::kLeftControl
                                                   : vk::kLeftAlt;
    // Relies on the right key's code following the left one's, as in the Windows virtual keys
    // (0xA0 and 0xA1 for Shift).
    down_[generic] = down_[left] || down_[left + 1];
  }
}

ModifierState KeyStateTracker::Modifiers() const {
  ModifierState m;
  m.shift = down_[vk::kShift];
  m.control = down_[vk::kControl];
  m.alt = down_[vk::kAlt];
  m.capsLock = capsLock_;
  m.leftShift = down_[vk::kLeftShift];
  m.rightShift = down_[vk::kRightShift];
  m.leftControl = down_[vk::kLeftControl];
  m.rightControl = down_[vk::kRightControl];
  m.leftAlt = down_[vk::kLeftAlt];
  m.rightAlt = down_[vk::kRightAlt];
  return m;
}

}  // namespace kal::host
