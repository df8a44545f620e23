// Shows a popup menu built as data (ui/menu/popup_menu.h) with the system's menus.
#pragma once

#include <windows.h>

#include <span>

#include "ui/menu/popup_menu.h"

namespace kal::ui::win32 {

// Tracks the menu at `at` (screen coordinates) with TPM_RETURNCMD and returns the identifier of
// the chosen entry, 0 when none was chosen. The menu needs an owner window of this thread:
// without one (`owner` null or gone) an invisible owner of its own is made far off-screen and
// destroyed only after the menu has closed. The owner is never activated.
int TrackMenuData(HWND owner, std::span<const MenuEntry> menu, POINT at);

}  // namespace kal::ui::win32
