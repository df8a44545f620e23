// The module's popup menus under IMM32: built from the templates right before they are shown,
// tracked at a point, and the chosen entry run through the command dispatcher with the IMM32
// notifications. The status bar, the candidate window and the soft keyboard call this.
#pragma once

#include <windows.h>

#include "engine/input_context.h"
#include "host/win32/imm_context.h"
#include "ui/menu/popup_menu.h"

namespace kal::host::win32 {

// Shows menu `kind` (for the candidate menu: the candidate in page slot `slot`, 1..10) at the
// cursor, owned by `owner` (null: the application's window, else a window of the menu's own),
// and runs the chosen entry. Returns whether an entry was run.
bool ShowPopupMenu(ImmContext& state, ui::MenuKind kind, int slot, HWND owner);
// The same for a window that knows only its engine context (kept in its user data).
bool ShowPopupMenu(engine::InputContext& context, ui::MenuKind kind, int slot, HWND owner);

}  // namespace kal::host::win32
