// Keys the engine puts into the system's input stream (the Backspaces and marker key of an
// erase, a re-sent key, the Caps Lock restore).
#pragma once

#include <span>

#include "platform/desktop.h"

namespace kal::host::win32 {

// Sends the strokes in order. A stroke without a scan code gets the key's own; Caps Lock always
// carries its scan code 0x3A.
void InjectKeyStrokes(std::span<const platform::KeyStroke> keys);

}  // namespace kal::host::win32
