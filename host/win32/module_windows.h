// The module's own windows as the IMM32 host drives them: candidate window, status window, soft
// keyboard and dictionary popup. The candidate window and the status bar are drawn; the other
// calls do nothing and stand where those windows will be shown, moved and destroyed.
#pragma once

#include "host/win32/candidate_window_host.h"
#include "host/win32/imm_context.h"
#include "host/win32/status_window_host.h"

namespace kal::host::win32 {

inline void DestroyDictionaryPopup(ImmContext&) {}

inline void HideSoftKeyboard(ImmContext&) {}
inline void DestroySoftKeyboard(ImmContext&) {}

}  // namespace kal::host::win32
