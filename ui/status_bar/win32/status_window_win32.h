// The status bar on screen: class "QXKLSKIN_STATUS", a layered popup that never takes the focus,
// with its tooltip, drawn through the portable layout and image, placed on the work area and
// answering the mouse through the portable protocol.
#pragma once

#include <windows.h>

#include <string>

#include "ui/candidate_window/win32/candidate_window_win32.h"
#include "ui/status_bar/status_bar.h"

namespace kal::ui::win32 {

inline constexpr wchar_t kStatusClassName[] = L"QXKLSKIN_STATUS";
inline constexpr wchar_t kStatusWindowTitle[] = L"status";
inline constexpr DWORD kStatusStyle = WS_POPUP | WS_DISABLED;
inline constexpr DWORD kStatusExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

bool RegisterStatusWindowClass(HINSTANCE instance);
void UnregisterStatusWindowClass(HINSTANCE instance);

// True when the window after `application` in the Z order belongs to the management console
// ("\mmc.exe"), over which no status bar is made.
bool FollowsManagementConsole(HWND application);

// What the bar asks of its host. Every call may lay the bar out again (re-entrantly).
class StatusWindowOwner {
 public:
  virtual ~StatusWindowOwner() = default;
  virtual void RunCommand(int command, int a, int b) = 0;
  virtual void OpenMenu(StatusMenu menu, POINT screen) {}
  virtual void SavePosition(SkinPoint position) = 0;
  // Lay out and draw again (WM_USER + 100, after a skin change).
  virtual void Refresh() = 0;
};

class StatusWindow {
 public:
  StatusWindow(HINSTANCE instance, StatusWindowOwner& owner);
  ~StatusWindow();
  StatusWindow(const StatusWindow&) = delete;
  StatusWindow& operator=(const StatusWindow&) = delete;

  // Creates the window and its tooltip; false when there is none.
  bool Create(HWND application, bool immersive);
  // Lays out from the skin and the state, places the bar (`saved` is the settings' position;
  // the result goes back through SavePosition); false without a skin background. `skin` must
  // outlive the window or the next call.
  bool Layout(const SkinPackage& skin, const StatusBarState& state, SkinPoint saved);
  // Moves the bar to its place, shows it without activation, sets the tooltip, draws.
  void Show(const std::u16string& tooltip);
  void Hide();
  // Draws the new state (and tooltip) when visible.
  void Refresh(const StatusBarState& state, const std::u16string& tooltip);

  HWND Handle() const { return window_; }
  bool Visible() const;
  SkinPoint Position() const { return position_; }
  SkinPoint Size() const { return {layout_.width, layout_.height}; }

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void SetTooltip(const std::u16string& text);
  bool Present();
  void Redraw();
  void OnMouse(StatusMouseEvent event, LPARAM lParam, bool leftButton);

  HINSTANCE instance_;
  StatusWindowOwner& owner_;
  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  GdiTextPainter pixels_;  // its DIB section and memory DC; the bar draws no text
  const SkinPackage* skin_ = nullptr;
  StatusBarState state_;
  StatusWindowLayout layout_;
  StatusMouseState mouse_;
  SkinPoint position_;
  std::u16string tooltipText_;
};

}  // namespace kal::ui::win32
