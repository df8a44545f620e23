// The module's own windows as the IMM32 host drives them: candidate window, status window, soft
// keyboard and dictionary popup, each in its own host file.
#pragma once

#include "host/win32/candidate_window_host.h"
#include "host/win32/dictionary_popup_host.h"
#include "host/win32/imm_context.h"
#include "host/win32/status_window_host.h"

namespace kal::host::win32 {

// The soft keyboard follows the context: shown while a layout is on, destroyed when off
// (host/win32/soft_keyboard_host.cpp).
void FollowSoftKeyboard(ImmContext& state);
void HideSoftKeyboard(ImmContext& state);
void DestroySoftKeyboard(ImmContext& state);

}  // namespace kal::host::win32
