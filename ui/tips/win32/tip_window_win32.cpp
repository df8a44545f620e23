/*
 * Shows a short text in a framed popup that can close itself, be held open by the mouse and be
 * dragged. The first Show creates the window; later ones reuse it with new text, size and place
 * and restart the count. Timer messages advance TipTimer until it asks for Destroy, while mouse
 * messages stop and restart that timer. After Destroy the object stays usable, and the next Show
 * creates a fresh window.
 */
#include "ui/tips/win32/tip_window_win32.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>

#include "ui/win32/window_support.h"

namespace kal::ui::win32 {

namespace {

constexpr UINT_PTR kTickTimer = 1;

bool g_classRegistered = false;

}  // namespace

bool RegisterTipWindowClass(HINSTANCE instance) {
  return RegisterWindowClassOnce(instance, kTipClassName, TipWindow::Proc, g_classRegistered);
}

void UnregisterTipWindowClass(HINSTANCE instance) {
  UnregisterWindowClassOnce(instance, kTipClassName, g_classRegistered);
}

TipWindow::TipWindow(HINSTANCE instance) : instance_(instance) {}

TipWindow::~TipWindow() {
  Destroy();
  if (font_) DeleteObject(font_);
}

// The event is raised on the application's window rather than on the tip, and only in immersive
// mode.
void TipWindow::Notify(DWORD event) const {
  if (immersive_ && application_) {
    NotifyWinEvent(event, application_, OBJID_CLIENT, CHILDID_SELF);
  }
}

bool TipWindow::Show(int kind, HWND application, bool immersive, SkinPoint at,
                     std::u16string_view text) {
  // Done before the window check, so a tip that is already open also gets its full time again.
  timer_.Reset();
  text_ = TipText(text);
  application_ = application;
  immersive_ = immersive;
  if (!window_) {
    if (!RegisterTipWindowClass(instance_)) return false;
    window_ =
        CreateWindowExW(WS_EX_TOOLWINDOW, kTipClassName, kTipWindowTitle, WS_POPUP | WS_DISABLED, 0,
                        0, 0, 0, application, nullptr, instance_, nullptr);
    if (!window_) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // `kind` counts only at creation; a reused window keeps its timer running or stopped as it
    // was.
    if (kind >= 0) {
      SetTimer(window_, kTickTimer, kTipTickMilliseconds, nullptr);
      timerRunning_ = true;
    }
  }
  // The old font can be deleted because measuring and painting both select the previous font back
  // into their device context.
  if (font_) DeleteObject(font_);
  font_ = CreateFontW(kTipTextHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                      L"\u5B8B\u4F53");  // 宋体
  SIZE extent{};
  // Measured with the font WM_PAINT uses. Without a device context the extent stays zero and
  // TipSize gives 20 x 10.
  if (HDC dc = GetDC(nullptr)) {
    HGDIOBJ old = SelectObject(dc, font_);
    GetTextExtentPoint32W(dc, Wide(text_), static_cast<int>(text_.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  size_ = TipSize(extent.cx, extent.cy);
  SetWindowPos(window_, nullptr, at.x, at.y, size_.x, size_.y, SWP_NOACTIVATE | SWP_NOZORDER);
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  // A reused window of unchanged size would otherwise keep showing the old text.
  InvalidateRect(window_, nullptr, TRUE);
  Notify(kEventImeShow);
  Notify(kEventImeChange);
  return true;
}

bool TipWindow::ShowModeTip(HWND application, bool immersive, const POINT* caret,
                            std::u16string_view text) {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  std::optional<SkinPoint> at;
  if (caret) at = SkinPoint{caret->x, caret->y};
  const SkinPoint p = PlaceModeTip(at, {area.left, area.top, area.right, area.bottom});
  return Show(kTipSelfClosing, application, immersive, p, text);
}

void TipWindow::Destroy() {
  if (!window_) return;
  HWND window = window_;
  // Pointer and window_ are cleared before hiding and destroying, since both send messages
  // synchronously: those take the default path, and a nested Destroy returns at once.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  window_ = nullptr;
  if (GetCapture() == window) ReleaseCapture();
  ShowWindow(window, SW_HIDE);
  Notify(kEventImeHide);
  DestroyWindow(window);
  timerRunning_ = false;
}

LRESULT CALLBACK TipWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TipWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && self->window_ == window) {
    // The window lives in a foreign process: nothing may escape to the system.
    try {
      return self->OnMessage(message, wParam, lParam);
    } catch (...) {
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TipWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      RECT client{};
      GetClientRect(window_, &client);
      FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      HBRUSH frame = CreateSolidBrush(RGB(128, 128, 128));
      FrameRect(dc, &client, frame);
      DeleteObject(frame);
      HGDIOBJ old = SelectObject(dc, font_);
      SetBkMode(dc, TRANSPARENT);
      DrawTextW(dc, Wide(text_), static_cast<int>(text_.size()), &client,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_TIMER:
      // Destroy leaves window_ null, so nothing may use the window after it in this branch.
      if (wParam == kTickTimer && timer_.Tick()) {
        KillTimer(window_, kTickTimer);
        Destroy();
      }
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      // The capture brings in moves outside the tip as well; without it WM_MOUSEMOVE could not
      // notice the mouse leaving and restart the timer.
      if (GetCapture() != window_) SetCapture(window_);
      return TRUE;
    case WM_MOUSEMOVE: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Dragging needs the left button alone; left and right together fall through to the hover
      // check.
      if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == MK_LBUTTON) {
        POINT cursor{};
        GetCursorPos(&cursor);
        // Subtracting the grab point keeps the same spot under the cursor: cursor x 500 and grab x
        // 12 ask for a left edge of 488.
        const SkinPoint kept = KeepInsideArea({cursor.x - grab_.x, cursor.y - grab_.y}, size_.x,
                                              size_.y, WorkAreaAt(cursor));
        SetWindowPos(window_, HWND_TOPMOST, kept.x, kept.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
      }
      RECT client{};
      GetClientRect(window_, &client);
      if (PtInRect(&client, p)) {
        // The mouse resting on the tip keeps it.
        KillTimer(window_, kTickTimer);
        timerRunning_ = false;
      } else {
        // The count is not reset, so it resumes: after three earlier ticks the tip closes at the
        // third new one.
        SetTimer(window_, kTickTimer, kTipTickMilliseconds, nullptr);
        timerRunning_ = true;
        if (GetCapture() == window_) ReleaseCapture();
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      // Client coordinates of the press, the offset a following drag subtracts.
      grab_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      return 0;
    case WM_RBUTTONDOWN:
      // The callback is optional, and calling an empty std::function would throw. It receives
      // screen coordinates.
      if (onMenu) {
        POINT cursor{};
        GetCursorPos(&cursor);
        onMenu(cursor);
      }
      return 0;
    case WM_DESTROY:
      // Also reached when the owning application window goes away, so the next Show creates a new
      // tip.
      window_ = nullptr;
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace kal::ui::win32
