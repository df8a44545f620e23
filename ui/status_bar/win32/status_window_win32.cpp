/*
 * Puts the portable status bar on screen as a layered topmost popup and carries out what the
 * portable mouse protocol asks for. Layout picks the images and the position, Show and Refresh
 * push a composed bitmap to the window, and Proc routes messages through OnMouse, which acts on
 * the window or calls the owner. Skin pointer, state, layout and mouse marks are kept between
 * calls, so a hover can redraw the bar without the host. Create comes first, then a Layout that
 * returned true, then Show.
 */
#include "ui/status_bar/win32/status_window_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cwctype>

#include "ui/win32/window_support.h"

namespace kal::ui::win32 {

namespace {

bool g_classRegistered = false;

// If the query fails, the whole primary screen stands in, so placement still gets a usable
// rectangle.
SkinRect PrimaryWorkArea() {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return {area.left, area.top, area.right, area.bottom};
}

}  // namespace

bool RegisterStatusWindowClass(HINSTANCE instance) {
  return RegisterWindowClassOnce(instance, kStatusClassName, StatusWindow::Proc, g_classRegistered);
}

void UnregisterStatusWindowClass(HINSTANCE instance) {
  UnregisterWindowClassOnce(instance, kStatusClassName, g_classRegistered);
}

// Looks at the window directly below `application` in the Z order and compares its process image
// path. Any step that fails answers false, so the bar is then made as usual.
bool FollowsManagementConsole(HWND application) {
  if (!application) return false;
  HWND next = GetWindow(application, GW_HWNDNEXT);
  if (!next) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(next, &process);
  // The limited right is enough for the path query and is also granted for many elevated
  // processes, where a full query right would be refused.
  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (!handle) return false;
  wchar_t path[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  const bool named = QueryFullProcessImageNameW(handle, 0, path, &size) != 0;
  CloseHandle(handle);
  if (!named) return false;
  // On success `size` is the path length without the terminator. The backslash in the pattern
  // keeps names that merely end alike out: "C:\x\MMC.EXE" matches, "C:\x\ammc.exe" does not.
  std::wstring lower(path, size);
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower.find(L"\\mmc.exe") != std::wstring::npos;
}

StatusWindow::StatusWindow(HINSTANCE instance, StatusWindowOwner& owner)
    : instance_(instance), owner_(owner) {}

StatusWindow::~StatusWindow() {
  // The tooltip is owned by the bar and goes with it.
  if (window_) {
    // With the pointer cleared, messages sent during DestroyWindow go to DefWindowProcW instead of
    // a half-destroyed object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    if (GetCapture() == window_) ReleaseCapture();
    DestroyWindow(window_);
  }
}

bool StatusWindow::Visible() const { return window_ && IsWindowVisible(window_); }

bool StatusWindow::Create(HWND application, bool immersive) {
  // A second call keeps the existing window, even for another `application`.
  if (window_) return true;
  if (FollowsManagementConsole(application) || !RegisterStatusWindowClass(instance_)) {
    return false;
  }
  // An owned window is destroyed together with its owner; WM_DESTROY then clears window_, so a
  // later Create makes a new one.
  HWND owner = immersive ? application : nullptr;
  window_ = CreateWindowExW(kStatusExStyle, kStatusClassName, kStatusWindowTitle, kStatusStyle, 0,
                            0, 1, 1, owner, nullptr, instance_, nullptr);
  if (!window_) return false;
  // Messages sent while CreateWindowExW was still running found no pointer and took the default
  // path.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // UpdateLayeredWindow in Present fails on a window without this style.
  SetWindowLongPtrW(window_, GWL_EXSTYLE, GetWindowLongPtrW(window_, GWL_EXSTYLE) | WS_EX_LAYERED);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
  if (tooltip_) {
    SetWindowPos(tooltip_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Setting a maximum width also makes the tooltip multi-line: longer text wraps at 500 pixels.
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 500);
  }
  return true;
}

// Only computes: the window itself moves at the next Show or Present. On false the empty layout is
// already stored, so both of those do nothing until a later Layout succeeds.
bool StatusWindow::Layout(const SkinPackage& skin, const StatusBarState& state, SkinPoint saved) {
  skin_ = &skin;
  state_ = state;
  layout_ = LayoutStatusWindow(state_, skin, mouse_.marks);
  if (layout_.Empty()) return false;
  StatusPlacementInput place;
  place.saved = saved;
  place.defaultPosition = skin.description.statusBar.defaultPosition;
  place.primaryArea = PrimaryWorkArea();
  place.nearestArea = WorkAreaAt(saved);
  place.width = layout_.width;
  place.height = layout_.height;
  position_ = PlaceStatusWindow(place);
  // The resolved position is handed over even when nothing was dragged, so an unplaced bar reports
  // its default corner here.
  owner_.SavePosition(position_);
  return true;
}

void StatusWindow::SetTooltip(const std::u16string& text) {
  if (!tooltip_ || !window_) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // The tooltip subclasses the bar to watch its mouse messages, so nothing has to be relayed by
  // hand.
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = 1;
  GetClientRect(window_, &tool.rect);
  tooltipText_ = text;
  tool.lpszText = const_cast<wchar_t*>(Wide(tooltipText_));
  // The tool is added once and later found again by hwnd and uId; its rectangle is renewed too,
  // because another skin can change the bar's size.
  if (!SendMessageW(tooltip_, TTM_GETTOOLCOUNT, 0, 0)) {
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  } else {
    SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  // Undoes the deactivation that OnMouse may have sent.
  SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
}

bool StatusWindow::Present() {
  if (!window_ || !skin_ || layout_.Empty()) return false;
  const PixelSurface surface = pixels_.Surface(layout_.width, layout_.height);
  if (!surface.pixels || !ComposeStatusWindow(layout_, *skin_, surface)) return false;
  POINT at{position_.x, position_.y};
  SIZE size{layout_.width, layout_.height};
  POINT origin{0, 0};
  // A constant alpha of 255 leaves only the per-pixel alpha in effect, which requires the
  // premultiplied pixels that ComposeStatusWindow writes.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  HDC screen = GetDC(nullptr);
  const BOOL updated =
      UpdateLayeredWindow(window_, screen, &at, &size, pixels_.Dc(), &origin, 0, &blend, ULW_ALPHA);
  ReleaseDC(nullptr, screen);
  return updated != 0;
}

void StatusWindow::Show(const std::u16string& tooltip) {
  if (!window_ || layout_.Empty()) return;
  // The size must be set before SetTooltip, which reads the client rectangle; Create makes the
  // window only 1 x 1.
  SetWindowPos(window_, HWND_TOPMOST, position_.x, position_.y, layout_.width, layout_.height,
               SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  SetTooltip(tooltip);
  Present();
}

void StatusWindow::Hide() {
  if (window_ && IsWindowVisible(window_)) ShowWindow(window_, SW_HIDE);
  if (window_ && GetCapture() == window_) ReleaseCapture();
  // Drops hover and press marks, so a press cut short by hiding cannot turn into a click or drag
  // later.
  mouse_ = StatusMouseState{};
}

void StatusWindow::Refresh(const StatusBarState& state, const std::u16string& tooltip) {
  // Stored even while hidden, but layout_ is not rebuilt then: call Layout before the next Show,
  // or the old images appear.
  state_ = state;
  if (!Visible()) return;
  if (tooltip != tooltipText_) SetTooltip(tooltip);
  Redraw();
}

// Rebuilds the images from the stored state and marks; the position stays and the owner is not
// told.
void StatusWindow::Redraw() {
  if (!skin_ || !window_) return;
  layout_ = LayoutStatusWindow(state_, *skin_, mouse_.marks);
  Present();
}

void StatusWindow::OnMouse(StatusMouseEvent event, LPARAM lParam, bool leftButton) {
  POINT cursor{};
  GetCursorPos(&cursor);
  StatusMouseInput in;
  in.event = event;
  in.point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // WM_SETCURSOR and WM_MOUSELEAVE carry no coordinates, so the point comes from the live cursor.
  if (event == StatusMouseEvent::SetCursor || event == StatusMouseEvent::Leave) {
    POINT client = cursor;
    ScreenToClient(window_, &client);
    in.point = {client.x, client.y};
  }
  in.cursor = {cursor.x, cursor.y};
  in.leftButton = leftButton;
  in.workArea = WorkAreaAt(in.cursor);
  const StatusMouseActions a = HandleStatusMouse(mouse_, layout_, state_, in);
  if (a.capture && GetCapture() != window_) SetCapture(window_);
  if (a.trackHover) {
    // Tracking ends once the hover or leave message has been delivered, so it has to be requested
    // anew each time.
    TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, window_, kStatusHoverMilliseconds};
    TrackMouseEvent(&track);
  }
  if (a.deactivateTooltip && tooltip_) SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
  if (a.moveWindow) {
    // Must be updated before the redraw below: Present passes position_ to UpdateLayeredWindow and
    // would otherwise move the bar back.
    position_ = *a.moveWindow;
    SetWindowPos(window_, HWND_TOPMOST, position_.x, position_.y, 0, 0,
                 SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOOWNERZORDER);
    owner_.SavePosition(position_);
  }
  if (a.redraw) Redraw();
  // The capture is given back first, so neither the command nor the menu starts while the bar
  // still holds the mouse.
  if (a.release && GetCapture() == window_) ReleaseCapture();
  // The command and the menu may lay the bar out again: nothing of it is used after them.
  // 513 goes with layout 0 and no explicit flag: the soft keyboard toggles.
  if (a.command) owner_.RunCommand(a.command, 0, 0);
  // Uses only locals, which stay valid even if the command laid the bar out again.
  if (a.menu != StatusMenu::None) owner_.OpenMenu(a.menu, cursor);
}

LRESULT CALLBACK StatusWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<StatusWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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

LRESULT StatusWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_SETCURSOR: {
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      // Read before OnMouse, since that call may itself take the capture.
      const bool captured = GetCapture() == window_;
      OnMouse(StatusMouseEvent::SetCursor, 0, false);
      // A disabled window that has lost the capture (a commit ends it) sees a press only as
      // this message: the press is handed on once the capture is back.
      const UINT mouse = HIWORD(lParam);
      // With the capture already held the press arrives as its own button message, and handing it
      // on here would count it twice.
      if (!captured && (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN)) {
        POINT client{};
        GetCursorPos(&client);
        ScreenToClient(window_, &client);
        // Each coordinate is cut to 16 bits, and GET_X_LPARAM extends the sign again, so -5 comes
        // back as -5.
        const LPARAM at = MAKELPARAM(client.x, client.y);
        OnMouse(mouse == WM_LBUTTONDOWN ? StatusMouseEvent::LeftDown : StatusMouseEvent::RightDown,
                at, mouse == WM_LBUTTONDOWN);
      }
      return TRUE;
    }
    case WM_MOUSEMOVE:
      OnMouse(StatusMouseEvent::Move, lParam, (wParam & MK_LBUTTON) != 0);
      return 0;
    case WM_LBUTTONDOWN:
      OnMouse(StatusMouseEvent::LeftDown, lParam, true);
      return 0;
    case WM_LBUTTONUP:
      OnMouse(StatusMouseEvent::LeftUp, lParam, false);
      return 0;
    case WM_RBUTTONDOWN:
      OnMouse(StatusMouseEvent::RightDown, lParam, false);
      return 0;
    case WM_MOUSELEAVE:
      OnMouse(StatusMouseEvent::Leave, lParam, false);
      return 0;
    // Validation is still needed: Windows keeps sending WM_PAINT while an update region remains.
    case WM_PAINT:
      // The layered window keeps its bitmap.
      ValidateRect(window_, nullptr);
      return 0;
    case kRelayoutMessage:
      owner_.Refresh();
      return 0;
    case WM_DESTROY:
      // From here on Proc falls through to the default handler for this window.
      window_ = nullptr;
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace kal::ui::win32
