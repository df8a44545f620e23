// The engine's side of the soft keyboard: which layout is active. The window itself belongs to
// the user interface, which follows mode bit 5 and the layout number when told WindowsChanged.
#pragma once

#include "engine/soft_keyboard_layouts.h"

namespace kal::engine {

struct InputContext;

// Layout n (1..13) switches the soft keyboard on; any other n switches it off. Without the
// explicit flag, 0 (or a negative n) toggles: off when on, else the host's last layout used.
void SetSoftKeyboardLayout(InputContext& context, int layout, bool explicitFlag);

}  // namespace kal::engine
