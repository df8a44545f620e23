// The tip window on screen: class "QXKLSKIN_TIPS", a framed text box that never takes the focus
// and closes itself about three seconds after the last ShowTip (kind 0), stays while the mouse
// rests on it, and can be dragged.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/tips/tips.h"

namespace kal::ui::win32 {

inline constexpr wchar_t kTipClassName[] = L"QXKLSKIN_TIPS";
inline constexpr wchar_t kTipWindowTitle[] = L"tips";

bool RegisterTipWindowClass(HINSTANCE instance);
void UnregisterTipWindowClass(HINSTANCE instance);

class TipWindow {
 public:
  explicit TipWindow(HINSTANCE instance);
  ~TipWindow();
  TipWindow(const TipWindow&) = delete;
  TipWindow& operator=(const TipWindow&) = delete;

  // Shows `text` at (x, y) (screen); kind 0 closes itself, kind -1 starts no timer at creation.
  // False when the window cannot be made.
  bool Show(int kind, HWND application, bool immersive, SkinPoint at, std::u16string_view text);
  // ShowModeTip: a kind-0 tip near the caret (screen coordinates), or near the primary work
  // area's corner without one.
  bool ShowModeTip(HWND application, bool immersive, const POINT* caret, std::u16string_view text);
  void Destroy();

  HWND Handle() const { return window_; }
  // Right button: the input menu, opened by the host.
  std::function<void(POINT)> onMenu;

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Notify(DWORD event) const;

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND application_ = nullptr;
  bool immersive_ = false;
  HFONT font_ = nullptr;
  std::u16string text_;
  TipTimer timer_;
  bool timerRunning_ = false;
  POINT grab_{};
  SkinPoint size_;
};

}  // namespace kal::ui::win32
