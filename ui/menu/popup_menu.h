// The four popup menus (main, candidate, soft keyboard, input) as data. Each is built from its
// template right before it is shown, so that texts, checks, grey states and the entries that are
// left out follow the settings and modes of that moment. A host shows the data with the
// platform's menus (win32/popup_menu_win32.h) and runs the chosen entry through its command
// dispatcher (host/command_dispatcher.h); `kalime menu` prints the same data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/keys/ui_commands.h"
#include "ui/skin.h"

namespace kal::engine {
struct InputContext;
}

namespace kal::ui {

enum class MenuKind : uint8_t { Main, Candidate, SoftKeyboard, Input };

enum class MenuAction : uint8_t {
  None,          // separators, submenus, "取消(&C)"
  Command,       // a UI command
  Skin,          // use the skin in `skinFile`
  StatusWindow,  // show a hidden status window or hide a visible one
};

// Item identifiers: the entries of a menu are numbered from 1 in template order (at most 52);
// the skin entries from 55 on.
inline constexpr int kMaxEntryId = 52;
inline constexpr int kFirstSkinId = 55;

struct MenuEntry {
  std::u16string text;
  int id = 0;  // 0 for separators and submenus
  MenuAction action = MenuAction::None;
  engine::UiCommand command;
  std::u16string skinFile;  // the package's file name (MenuAction::Skin)
  bool separator = false;
  bool checked = false;
  bool greyed = false;
  std::vector<MenuEntry> items;  // a submenu when not empty (or when `submenu` is set)
  bool submenu = false;
};

enum class StatusWindowState : uint8_t { None, Visible, Hidden };

// What the host knows beside the context.
struct MenuSituation {
  bool tsf = false;
  StatusWindowState statusWindow = StatusWindowState::None;
  // The skins for the skin submenu (ListSkins of the context's sources).
  std::vector<SkinPackage> skins;
  // The candidate menu's page slot, 1..10.
  int candidateSlot = 1;
};

// Builds menu `kind` for the context as it is now.
std::vector<MenuEntry> BuildPopupMenu(MenuKind kind, engine::InputContext& context,
                                      const MenuSituation& situation);

// The entry with item identifier `id` in the menu or its submenus; null when none.
const MenuEntry* FindMenuEntry(std::span<const MenuEntry> menu, int id);

// The thirteen soft-keyboard layout texts, "&1   PC 键盘" to "&13  特殊符号".
std::u16string_view SoftKeyboardLayoutText(int layout);

}  // namespace kal::ui
