#include "ui/menu/win32/popup_menu_win32.h"

#include <optional>
#include <string>

namespace kal::ui::win32 {

namespace {

class MenuHandle {
 public:
  MenuHandle() : menu_(CreatePopupMenu()) {}
  ~MenuHandle() {
    if (menu_) DestroyMenu(menu_);
  }
  MenuHandle(const MenuHandle&) = delete;
  MenuHandle& operator=(const MenuHandle&) = delete;
  HMENU Get() const { return menu_; }
  // Hands the menu to a parent menu, which destroys it with itself.
  HMENU Release() {
    HMENU menu = menu_;
    menu_ = nullptr;
    return menu;
  }

 private:
  HMENU menu_;
};

// An owner for a menu that has no window: a plain hidden popup far off-screen. Unlike a tip it
// has no timer, so nothing destroys it while its menu is open.
class OffScreenOwner {
 public:
  OffScreenOwner() {
    window_ =
        CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP, -1000000,
                        -1000000, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~OffScreenOwner() {
    if (window_) DestroyWindow(window_);
  }
  OffScreenOwner(const OffScreenOwner&) = delete;
  OffScreenOwner& operator=(const OffScreenOwner&) = delete;
  HWND Get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

bool Fill(HMENU menu, std::span<const MenuEntry> entries) {
  for (const MenuEntry& e : entries) {
    const std::wstring text(e.text.begin(), e.text.end());
    const UINT state = (e.checked ? MF_CHECKED : 0u) | (e.greyed ? MF_GRAYED : 0u);
    if (e.separator) {
      if (!AppendMenuW(menu, MF_SEPARATOR, 0, nullptr)) return false;
    } else if (e.submenu) {
      MenuHandle child;
      if (!child.Get() || !Fill(child.Get(), e.items)) return false;
      if (!AppendMenuW(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(child.Get()),
                       text.c_str())) {
        return false;
      }
      child.Release();
    } else {
      if (!AppendMenuW(menu, MF_STRING | state, static_cast<UINT_PTR>(e.id), text.c_str())) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int TrackMenuData(HWND owner, std::span<const MenuEntry> menu, POINT at) {
  if (menu.empty()) return 0;
  MenuHandle popup;
  if (!popup.Get() || !Fill(popup.Get(), menu)) return 0;
  std::optional<OffScreenOwner> ownOwner;
  if (!owner || !IsWindow(owner) ||
      GetWindowThreadProcessId(owner, nullptr) != GetCurrentThreadId()) {
    owner = ownOwner.emplace().Get();
    if (!owner) return 0;
  }
  // TPM_NONOTIFY: the owner (often the application's window) hears nothing of our menu.
  const BOOL chosen = TrackPopupMenu(
      popup.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON,
      at.x, at.y, 0, owner, nullptr);
  return static_cast<int>(chosen);
}

}  // namespace kal::ui::win32
