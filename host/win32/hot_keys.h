// The combination bindings of the key-function table, registered as system hot keys on the UI
// window while its context is active.
#pragma once

#include "host/win32/imm_context.h"

namespace kal::host::win32 {

// Releases every identifier first; registers nothing while combination keys are switched off
// or the context is disabled or closed.
void RegisterHotKeys(HWND window, ImmContext& state);
void UnregisterHotKeys(HWND window);

// A hot key arrived: runs its binding's action. The system matches generic modifiers only, so a
// binding that names a side runs only while that side is held.
void RunHotKey(HWND window, ImmContext& state, HIMC imc, int id);

}  // namespace kal::host::win32
