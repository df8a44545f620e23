// Popup menus from menu data under Wine: the system menu holds the entries, checks, grey states,
// separators and submenus of the data, the chosen identifier comes back, a menu without an owner
// window gets one of its own that lives until the menu closes, and the foreground stays put.
//   popup_menu_win32
#include "ui/menu/win32/popup_menu_win32.h"

#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/check.h"

namespace kal::ui {
namespace {

std::vector<MenuEntry> SampleMenu() {
  MenuEntry a;
  a.text = u"属性设置(&S)";
  a.id = 1;
  MenuEntry separator;
  separator.separator = true;
  MenuEntry sub;
  sub.text = u"输入方案(&P)";
  sub.submenu = true;
  MenuEntry b;
  b.text = u"主";
  b.id = 2;
  b.checked = true;
  MenuEntry c;
  c.text = u"辅";
  c.id = 3;
  c.greyed = true;
  sub.items = {b, c};
  MenuEntry d;
  d.text = u"取消(&C)";
  d.id = 4;
  return {a, separator, sub, d};
}

// What the timer saw of the open menu, and the keys it then sends to choose an entry.
struct Probe {
  bool seen = false;
  int count = -1;
  UINT separatorState = 0;
  std::wstring firstText;
  HMENU submenu = nullptr;
  UINT checkedState = 0, greyedState = 0;
  std::vector<WPARAM> keys;
  HWND ownerDuringMenu = nullptr;
};
Probe g_probe;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menuWindow = FindWindowW(L"#32768", nullptr);
  if (!menuWindow) return;
  KillTimer(nullptr, id);
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  if (menu) {
    g_probe.seen = true;
    g_probe.count = GetMenuItemCount(menu);
    g_probe.separatorState = GetMenuState(menu, 1, MF_BYPOSITION);
    wchar_t text[64] = {};
    GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
    g_probe.firstText = text;
    g_probe.submenu = GetSubMenu(menu, 2);
    if (g_probe.submenu) {
      g_probe.checkedState = GetMenuState(g_probe.submenu, 2, MF_BYCOMMAND);
      g_probe.greyedState = GetMenuState(g_probe.submenu, 3, MF_BYCOMMAND);
    }
  }
  for (WPARAM key : g_probe.keys) {
    PostMessageW(menuWindow, WM_KEYDOWN, key, 0);
    PostMessageW(menuWindow, WM_KEYUP, key, 0xC0000000);
  }
}

int Track(HWND owner, std::vector<WPARAM> keys) {
  g_probe = Probe{};
  g_probe.keys = std::move(keys);
  SetTimer(nullptr, 0, 100, OnTimer);
  return win32::TrackMenuData(owner, SampleMenu(), POINT{50, 50});
}

void CheckWithOwner(HWND owner) {
  const HWND foreground = GetForegroundWindow();
  // Down selects the first entry, Enter chooses it.
  KAL_CHECK_EQ(Track(owner, {VK_DOWN, VK_RETURN}), 1);
  KAL_CHECK(g_probe.seen);
  KAL_CHECK_EQ(g_probe.count, 4);
  KAL_CHECK(g_probe.separatorState & MF_SEPARATOR);
  KAL_CHECK(g_probe.firstText == L"属性设置(&S)");
  KAL_CHECK(g_probe.submenu != nullptr);
  KAL_CHECK(g_probe.checkedState & MF_CHECKED);
  KAL_CHECK(g_probe.greyedState & MF_GRAYED);
  KAL_CHECK(!(g_probe.checkedState & MF_GRAYED));
  KAL_CHECK(GetForegroundWindow() == foreground);
  // Esc closes it without a choice.
  KAL_CHECK_EQ(Track(owner, {VK_ESCAPE}), 0);
  // Last entry: Up from nothing wraps to the last one.
  KAL_CHECK_EQ(Track(owner, {VK_UP, VK_RETURN}), 4);
}

}  // namespace
}  // namespace kal::ui

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"kal-popup-menu-test";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"kal-popup-menu-test", WS_OVERLAPPEDWINDOW,
                                10, 10, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
  KAL_CHECK(window != nullptr);
  ShowWindow(window, SW_SHOW);
  std::printf("with an owner\n");
  kal::ui::CheckWithOwner(window);
  std::printf("without an owner\n");
  kal::ui::CheckWithOwner(nullptr);
  // An empty menu shows nothing and chooses nothing.
  KAL_CHECK_EQ(kal::ui::win32::TrackMenuData(window, {}, POINT{0, 0}), 0);
  DestroyWindow(window);
  return kal::wine_test::Finish();
}
