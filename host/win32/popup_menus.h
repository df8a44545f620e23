// The module's UI commands and popup menus under IMM32: a command (a button of the status bar,
// the candidate window or the soft keyboard) or the entry chosen from a menu built from the
// templates right before it is shown runs through the command dispatcher, and the application
// hears of it with the IMM32 notifications. The module's windows call these.
#pragma once

#include <windows.h>

#include "engine/input_context.h"
#include "host/win32/imm_context.h"
#include "ui/menu/popup_menu.h"

namespace kal::host::win32 {

// Runs one UI command; false when it is not one of the set.
bool RunUiCommand(ImmContext& state, const engine::UiCommand& command);
bool RunUiCommand(engine::InputContext& context, const engine::UiCommand& command);

// Shows menu `kind` (for the candidate menu: the candidate in page slot `slot`, 1..10) at the
// cursor, owned by `owner` (null: the application's window, else a window of the menu's own),
// and runs the chosen entry. Returns whether an entry was run. `gone` (when given) tells whether
// the context, or the text service that drives it, went while the menu was open: then the
// caller must not touch `state` any more.
bool ShowPopupMenu(ImmContext& state, ui::MenuKind kind, int slot, HWND owner,
                   bool* gone = nullptr);
// The same for a window that knows only its engine context (kept in its user data).
bool ShowPopupMenu(engine::InputContext& context, ui::MenuKind kind, int slot, HWND owner);

}  // namespace kal::host::win32
