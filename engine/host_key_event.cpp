/*
 * Follows a stream of key events to know which keys are held and whether Caps Lock is on. Apply
 * has to see the events in order, and Modifiers then reads a snapshot from the same table. Generic
 * modifier events also update the entry of their left or right key.
 */
#include "engine/host_key_event.h"

namespace kal::host {

bool IsModifierKey(uint8_t virtualKey) {
  switch (virtualKey) {
    case vk::kShift:
    case vk::kControl:
    case vk::kAlt:
    case vk::kLeftShift:
    case vk::kRightShift:
    case vk::kLeftControl:
    case vk::kRightControl:
    case vk::kLeftAlt:
    case vk::kRightAlt:
      return true;
    default:
      return false;
  }
}

namespace {

// The side-specific key a generic modifier event stands for.
uint8_t SideKey(const KeyEvent& event) {
  switch (event.virtualKey) {
    case vk::kShift:
      // Windows does not set the extended flag for the right Shift, so the scan code tells the
      // sides apart.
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

void KeyboardState::Apply(const KeyEvent& event) {
  const bool down = !event.keyUp;
  // Tested before the table is updated: auto-repeat sends further downs while the key is held, and
  // those must not toggle again.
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
    // Relies on each right-side code being one above its left-side code, as in the Windows virtual
    // keys.
    down_[generic] = down_[left] || down_[left + 1];
  }
}

ModifierState KeyboardState::Modifiers() const {
  return ModifierState{down_[vk::kShift], down_[vk::kControl], down_[vk::kAlt], capsLock_};
}

}  // namespace kal::host
