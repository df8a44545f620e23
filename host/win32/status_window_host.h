// The status bar of one IMM32 context: made with the UI window, shown and refreshed from the
// context's modes; its clicks go back to the session like hot keys do.
#pragma once

#include <optional>

#include "host/win32/imm_context.h"

namespace kal::host::win32 {

void CreateStatusWindow(ImmContext& state);
// Lays out, places (saving the place in the settings) and shows without activation.
void ShowStatusWindow(ImmContext& state);
void HideStatusWindow(ImmContext& state);
// Draws the context's modes when the bar is visible.
void RefreshStatusWindow(ImmContext& state);
void DestroyStatusWindow(ImmContext& state);
// The visible bar's screen rectangle (the soft keyboard opens beside it); none when hidden.
std::optional<RECT> StatusWindowRect(const ImmContext& state);

}  // namespace kal::host::win32
