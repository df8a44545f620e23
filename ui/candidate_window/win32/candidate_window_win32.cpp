/*
 * Runs the candidate window's life on screen: Show picks the DPI, lays out, creates the window if
 * needed, places it, and has Present compose the image and hand it to UpdateLayeredWindow. Window
 * messages come through Proc to OnMessage, and mouse ones on to OnMouse, which carries out the
 * actions HandleMouse returns. Input, facts, layout and position are kept from the last Show, so
 * that mouse handling and Redraw can work between calls. Calls to the owner may re-enter Show or
 * destroy the window, so window_ is tested again after them.
 */
#include "ui/candidate_window/win32/candidate_window_win32.h"

#include <windowsx.h>

#include "ui/win32/skin_region.h"
#include "ui/win32/window_support.h"

namespace kal::ui::win32 {

namespace {

bool g_classRegistered = false;

// The macros keep the sign, which a captured mouse needs: left of or above the window, its client
// coordinates are negative.
SkinPoint ClientPoint(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

bool RegisterCandidateWindowClass(HINSTANCE instance) {
  return RegisterWindowClassOnce(instance, kCandidateClassName, CandidateWindow::Proc,
                                 g_classRegistered);
}

void UnregisterCandidateWindowClass(HINSTANCE instance) {
  UnregisterWindowClassOnce(instance, kCandidateClassName, g_classRegistered);
}

CandidateWindow::CandidateWindow(HINSTANCE instance, CandidateWindowOwner& owner)
    : instance_(instance), owner_(owner) {}

CandidateWindow::~CandidateWindow() { Destroy(); }

// The link between window and object is cut before DestroyWindow, so the messages sent during
// destruction go to DefWindowProcW and not to this object. The hide event goes out first, and only
// if the window was shown.
void CandidateWindow::Destroy() {
  if (!window_) return;
  HWND window = window_;
  if (shown_) Notify(kEventImeHide);
  shown_ = false;
  window_ = nullptr;
  mouse_ = MouseState{};
  shape_ = ShapeKey{};
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if (GetCapture() == window) ReleaseCapture();
  DestroyWindow(window);
}

bool CandidateWindow::Visible() const { return window_ && IsWindowVisible(window_); }

// Makes a hidden 1 by 1 window; the real size comes with the first Present. Messages sent during
// creation get default handling, because the object pointer is stored only afterwards.
bool CandidateWindow::Create(const CandidateScreenFacts& facts) {
  if (window_) return true;
  if (!RegisterCandidateWindowClass(instance_)) return false;
  HWND owner = facts.immersive ? facts.application : nullptr;
  window_ = CreateWindowExW(kCandidateExStyle, kCandidateClassName, kCandidateWindowTitle,
                            kCandidateStyle, 0, 0, 1, 1, owner, nullptr, instance_, nullptr);
  if (!window_) return false;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

// Events are raised on the application's window, not on this one, and only in immersive mode. They
// use facts_, so Show must store the facts before notifying.
void CandidateWindow::Notify(DWORD event) const {
  if (facts_.immersive && facts_.application) {
    NotifyWinEvent(event, facts_.application, OBJID_CLIENT, CHILDID_SELF);
  }
}

void CandidateWindow::Show(const CandidateWindowInput& input, const SkinPackage& skin,
                           const CustomFonts* customFonts, const CandidateScreenFacts& facts) {
  input_ = input;
  facts_ = facts;
  PlacementInput place;
  place.mode = input.settings.placement;
  place.tsf = input.state.tsf;
  place.caret = facts.caret;
  place.caretBox = facts.caretBox;
  place.status = facts.status;
  place.storedFixed = facts.storedFixed;
  place.embeddedOffset = skin.description.candidate[kEmbeddedHorizontal].embeddedOffset;
  // The reference point is needed before the size is known: it selects the monitor, whose DPI sets
  // the scale of the layout that yields the size.
  const SkinPoint reference = PlacementReference(place);

  // At the monitor's DPI the skin and the fonts are scaled; at 96 the skin is used as it is.
  const int dpi = WindowDpiAt(reference);
  if (dpi == kBaseDpi) {
    skin_ = &skin;
    scaled_.reset();
  } else {
    // The scaled copy is reused while the DPI and the source skin's address stay the same. A skin
    // reloaded at the same address is not noticed here; kRelayoutMessage drops the copy for that
    // case.
    if (!scaled_ || scaledDpi_ != dpi || scaledFrom_ != &skin) {
      scaled_ = std::make_unique<SkinPackage>(ScaleSkinForDpi(skin, dpi));
      scaledDpi_ = dpi;
      scaledFrom_ = &skin;
    }
    skin_ = scaled_.get();
  }
  std::optional<CustomFonts> fonts;
  if (customFonts) fonts = ScaleFontsForDpi(*customFonts, dpi);
  const Arrangement arrangement = EffectiveArrangement(input);
  // The painter must hold these fonts before the layout is computed with it, or text would be
  // measured at the former size.
  painter_.SetFonts(
      ChooseCandidateFonts(skin_->description.text, fonts ? &*fonts : nullptr, arrangement));
  layout_ = LayoutCandidateWindow(input_, *skin_, painter_, mouse_.marks);
  // Tested before Create, so an empty layout never makes a window.
  if (layout_.Hidden()) {
    Hide();
    return;
  }
  if (!Create(facts)) return;

  place.width = layout_.width;
  place.height = layout_.height;
  place.workArea = WorkAreaAt(reference);
  const Placement placement = PlaceCandidateWindow(place);
  if (placement.storeFixed) owner_.StoreFixedPosition(*placement.storeFixed);
  // On failure the shown state and the shape key stay as they were, and no event is sent.
  if (!Present(placement.position)) return;
  // The shape follows the background's opaque pixels; it changes only with the background and
  // the size, and making it costs as much as drawing the window.
  const ShapeKey shape{layout_.background, layout_.skinLayout, layout_.width, layout_.height};
  if (!(shape == shape_)) {
    const CandidateLayout& l = layout_.metrics;
    // The background is stretched to the window's full size first, so the region is in the
    // window's own pixels.
    const SkinImage stretched = StretchImage(*layout_.background, layout_.width, layout_.height,
                                             l.stretchX1, l.stretchX2, l.stretchY1, l.stretchY2);
    RegionHandle region = MakeSkinRegion(stretched);
    // After a successful SetWindowRgn the system owns the region, so the handle gives it up. On
    // failure shape_ keeps its old value and the next Show tries again.
    if (region.Get() && SetWindowRgn(window_, region.Get(), FALSE)) {
      region.Release();
      shape_ = shape;
    }
  }
  // The show event marks only the step from hidden to shown; the change event follows every
  // successful Show.
  const bool wasShown = shown_;
  shown_ = true;
  if (!wasShown) Notify(kEventImeShow);
  Notify(kEventImeChange);
}

// Without a position the window stays at position_, which is how Redraw repaints in place.
// Position, size and pixels reach the screen in one call.
bool CandidateWindow::Present(const std::optional<SkinPoint>& position) {
  const PixelSurface surface = painter_.Surface(layout_.width, layout_.height);
  if (!surface.pixels || !ComposeCandidateWindow(layout_, *skin_, painter_, surface)) {
    return false;
  }
  if (position) position_ = *position;
  POINT at{position_.x, position_.y};
  SIZE size{layout_.width, layout_.height};
  POINT origin{0, 0};
  // The constant alpha of 255 leaves transparency to the bitmap's own alpha channel, which
  // UpdateLayeredWindow expects with premultiplied colours.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  HDC screen = GetDC(nullptr);
  const BOOL updated = UpdateLayeredWindow(window_, screen, &at, &size, painter_.Dc(), &origin, 0,
                                           &blend, ULW_ALPHA);
  ReleaseDC(nullptr, screen);
  if (!updated) return false;
  // UpdateLayeredWindow has moved and sized it; a hidden window is shown above all others.
  if (!IsWindowVisible(window_)) {
    SetWindowPos(window_, HWND_TOPMOST, at.x, at.y, size.cx, size.cy,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
  }
  return true;
}

// The window is kept for the next Show. Capture is released before mouse_ is reset, because the
// release sends WM_CAPTURECHANGED, which writes to mouse_.
void CandidateWindow::Hide() {
  if (window_ && IsWindowVisible(window_)) ShowWindow(window_, SW_HIDE);
  if (window_ && GetCapture() == window_) ReleaseCapture();
  mouse_ = MouseState{};
  if (shown_) Notify(kEventImeHide);
  shown_ = false;
}

// Lays out again with the current mouse marks, at the same DPI, fonts and position. If the layout
// comes out hidden, the picture on screen is left alone.
void CandidateWindow::Redraw() {
  if (!skin_ || !window_) return;
  layout_ = LayoutCandidateWindow(input_, *skin_, painter_, mouse_.marks);
  if (!layout_.Hidden()) Present(std::nullopt);
}

void CandidateWindow::OnMouse(MouseEvent event, LPARAM lParam, bool leftButton) {
  MouseInput in;
  in.event = event;
  in.point = ClientPoint(lParam);
  // These two carry no point: the cursor's own position tells where the mouse is.
  if (event == MouseEvent::SetCursor || event == MouseEvent::Leave) {
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(window_, &cursor);
    in.point = {cursor.x, cursor.y};
  }
  // The screen position is read for every event, since the owner's menu and the cursor correction
  // below work in screen coordinates.
  POINT cursor{};
  GetCursorPos(&cursor);
  in.cursor = {cursor.x, cursor.y};
  in.leftButton = leftButton;
  in.window = position_;
  in.workArea = WorkAreaAt(position_);
  // Copied because RunCommand may lead to another Show, which replaces layout_.
  const CandidateWindowLayout before = layout_;
  const MouseActions a = HandleMouse(mouse_, layout_, input_, in, owner_.DictionaryOpen());
  if (a.capture) SetCapture(window_);
  if (a.trackHover) {
    // A tracking request ends once its message is delivered, so it is made anew each time
    // trackHover is set.
    TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, window_, kHoverMilliseconds};
    TrackMouseEvent(&track);
  }
  if (a.moveWindow) {
    // position_ is updated along with the window; otherwise the next Redraw would put it back
    // where the drag began.
    position_ = *a.moveWindow;
    SetWindowPos(window_, HWND_TOPMOST, position_.x, position_.y, 0, 0,
                 SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOOWNERZORDER);
    owner_.StoreFixedPosition(position_);
  }
  if (a.redraw) Redraw();
  if (a.dictionary != DictionaryRequest::None) owner_.Dictionary(a.dictionary, a.dictionarySlot);
  if (a.menu != MenuRequest::None) owner_.OpenMenu(a.menu, a.menuSlot, POINT{cursor.x, cursor.y});
  if (a.command) {
    owner_.RunCommand(a.command, a.commandSlot);
    // The owner has shown the window again; keep the cursor over a page button that moved.
    if (a.pageButton && window_) {
      if (const std::optional<SkinPoint> d = ButtonDisplacement(before, layout_, a.pageButton)) {
        if (d->x || d->y) SetCursorPos(cursor.x + d->x, cursor.y + d->y);
      }
    }
  }
  // The owner calls may have destroyed the window or moved the capture, so only a capture this
  // window still holds is released.
  if (a.release && window_ && GetCapture() == window_) ReleaseCapture();
}

LRESULT CALLBACK CandidateWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CandidateWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The comparison fails once Destroy has cleared window_, and late messages then get default
  // handling.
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

LRESULT CandidateWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // A click must not activate the window, or the application would lose the focus while the user
    // is typing.
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    // A window with WS_DISABLED still gets this message when the cursor is over it. Its lParam
    // holds a hit-test code and a message number, not a point, so 0 is passed on.
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      OnMouse(MouseEvent::SetCursor, 0, false);
      return TRUE;
    case WM_MOUSEMOVE:
      OnMouse(MouseEvent::Move, lParam, (wParam & MK_LBUTTON) != 0);
      return 0;
    case WM_LBUTTONDOWN:
      OnMouse(MouseEvent::LeftDown, lParam, true);
      return 0;
    case WM_LBUTTONUP:
      OnMouse(MouseEvent::LeftUp, lParam, false);
      return 0;
    case WM_RBUTTONDOWN:
      OnMouse(MouseEvent::RightDown, lParam, false);
      return 0;
    case WM_MOUSEHOVER:
      OnMouse(MouseEvent::Hover, lParam, false);
      return 0;
    case WM_MOUSELEAVE:
      OnMouse(MouseEvent::Leave, lParam, false);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam names the window gaining the capture, so losing it to another window, or to none,
      // clears the flag.
      mouse_.captured = reinterpret_cast<HWND>(lParam) == window_;
      return 0;
    case WM_PAINT:
      // The layered window keeps its bitmap.
      ValidateRect(window_, nullptr);
      return 0;
    case kRelayoutMessage:
      // The skin may have been loaded again in place.
      shape_ = ShapeKey{};
      // A reload in place keeps the skin's address, so neither cache would notice it. Both are
      // dropped before Refresh, so that the Show it leads to builds them anew.
      scaled_.reset();
      owner_.Refresh();
      return 0;
    case WM_DESTROY:
      // Reached when something other than Destroy() ends the window; Create tests for null before
      // making another.
      window_ = nullptr;
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace kal::ui::win32
