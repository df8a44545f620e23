// The module's own windows as the IMM32 host drives them: candidate window, status window, soft
// keyboard and dictionary popup. The soft keyboard's calls do nothing yet and stand where it
// will be shown and destroyed.
#pragma once

#include "host/win32/candidate_window_host.h"
#include "host/win32/dictionary_popup_host.h"
#include "host/win32/imm_context.h"
#include "host/win32/status_window_host.h"

namespace kal::host::win32 {

inline void HideSoftKeyboard(ImmContext&) {}
inline void DestroySoftKeyboard(ImmContext&) {}

}  // namespace kal::host::win32
