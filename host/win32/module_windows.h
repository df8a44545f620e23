// The module's own windows as the IMM32 host drives them: candidate window, status window, soft
// keyboard and dictionary popup. Those not drawn yet do nothing here; they stand where the
// windows will be shown, moved and destroyed.
#pragma once

#include "host/win32/candidate_window_host.h"
#include "host/win32/imm_context.h"

namespace kal::host::win32 {

inline void DestroyDictionaryPopup(ImmContext&) {}

inline void CreateStatusWindow(ImmContext&) {}
inline void ShowStatusWindow(ImmContext&) {}
inline void HideStatusWindow(ImmContext&) {}
inline void RefreshStatusWindow(ImmContext&) {}
inline void DestroyStatusWindow(ImmContext&) {}

// The soft keyboard follows the context: shown while a layout is on, destroyed when off
// (host/win32/soft_keyboard_host.cpp).
void FollowSoftKeyboard(ImmContext& state);
void HideSoftKeyboard(ImmContext& state);
void DestroySoftKeyboard(ImmContext& state);

}  // namespace kal::host::win32
