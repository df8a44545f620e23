/*
 * Unpacks the two forms in which IMM32 reports a key, and reads modifiers from either the thread's
 * live state or a supplied array.
 */
#include "host/win32/key_input.h"

namespace kal::host::win32 {

namespace {

// The callers supply the two bit tests, so both sources fill the same fields.
template <class IsDown, class IsToggled>
ModifierState ReadModifiers(IsDown down, IsToggled toggled) {
  ModifierState m;
  m.shift = down(VK_SHIFT);
  m.control = down(VK_CONTROL);
  m.alt = down(VK_MENU);
  m.capsLock = toggled(VK_CAPITAL);
  m.leftShift = down(VK_LSHIFT);
  m.rightShift = down(VK_RSHIFT);
  m.leftControl = down(VK_LCONTROL);
  m.rightControl = down(VK_RCONTROL);
  m.leftAlt = down(VK_LMENU);
  m.rightAlt = down(VK_RMENU);
  return m;
}

}  // namespace

KeyEvent KeyEventFromMessage(UINT virtualKey, LPARAM lParam) {
  KeyEvent event;
  event.virtualKey = static_cast<uint8_t>(virtualKey & 0xFF);
  // For example, lParam 0xC11D0001 gives scan code 0x1D, extended and released.
  event.scanCode = static_cast<uint16_t>((lParam >> 16) & 0xFF);
  event.extended = ((lParam >> 24) & 1) != 0;
  event.keyUp = ((lParam >> 31) & 1) != 0;
  return event;
}

KeyEvent KeyEventFromTranslation(UINT virtualKey, UINT scanCode) {
  KeyEvent event;
  event.virtualKey = static_cast<uint8_t>(virtualKey & 0xFF);
  event.scanCode = static_cast<uint16_t>(scanCode & 0xFF);
  // The flags sit above the low byte: 0x811D means scan code 0x1D, extended (0x100) and released
  // (0x8000).
  event.extended = (scanCode & 0x100) != 0;
  event.keyUp = (scanCode & 0x8000) != 0;
  return event;
}

ModifierState LiveModifiers() {
  return ReadModifiers([](int key) { return (GetKeyState(key) & 0x8000) != 0; },
                       [](int key) { return (GetKeyState(key) & 1) != 0; });
}

ModifierState ModifiersFromKeyState(const BYTE* keyState) {
  if (!keyState) return LiveModifiers();
  // Array entries are single bytes, so the down bit is 0x80, not the 0x8000 of GetKeyState's
  // 16-bit result.
  return ReadModifiers([keyState](int key) { return (keyState[key] & 0x80) != 0; },
                       [keyState](int key) { return (keyState[key] & 1) != 0; });
}

uint64_t KeyTime() { return GetTickCount64(); }

}  // namespace kal::host::win32
