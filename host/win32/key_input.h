// Key events as IMM32 hands them to the module, in the host session's terms.
#pragma once

#include "host/host_key_event.h"
#include "host/win32/imm_api.h"

namespace kal::host::win32 {

// From ImeProcessKey's virtual key and key-message lParam (scan code in bits 16..23, extended
// flag in bit 24, released in bit 31).
KeyEvent KeyEventFromMessage(UINT virtualKey, LPARAM lParam);
// From ImeToAsciiEx's virtual key (character in the high word) and scan code (bit 15: released).
KeyEvent KeyEventFromTranslation(UINT virtualKey, UINT scanCode);

// The live keyboard state of this thread (GetKeyState).
ModifierState LiveModifiers();
// The state from a key-state array as IMM32 passes it; the live state when there is none.
ModifierState ModifiersFromKeyState(const BYTE* keyState);

// Milliseconds of the system's tick count, for modifier taps.
uint64_t KeyTime();

}  // namespace kal::host::win32
