/*
 * Puts the soft keyboard on the screen as a popup and turns its mouse messages into window
 * actions, commands and keystrokes. WindowProc finds the object through the window's user data,
 * and OnMessage feeds the mouse events to the portable state machine, whose reaction Apply carries
 * out. Painting draws a whole frame into a memory bitmap and copies it to the window. The mouse
 * state is shared by the process, while position, layout and labels live in the context. A command
 * can destroy the window while its message is still being handled, and WM_DESTROY then detaches
 * the object from it.
 */
#include "ui/soft_keyboard/win32/soft_keyboard_window.h"

#include <windowsx.h>

#include <string>

#include "engine/input_context.h"

namespace kal::ui::win32 {

namespace {

// Process-wide: only the focused context of a process shows a soft keyboard.
SoftKeyboardMouse g_mouse;

// Looks the module up by the address of a variable inside it, so a DLL gets its own handle and not
// that of the program that loaded it. The reference count is left unchanged, so there is nothing
// to free.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&g_mouse), &module);
  return module;
}

RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Takes the monitor nearest to the point, so a point off every screen still gets an area. If the
// monitor query fails, the primary monitor's work area is used.
Rect WorkAreaAt(POINT p) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HMONITOR monitor = MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST);
  if (monitor && GetMonitorInfoW(monitor, &info)) {
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  }
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return {work.left, work.top, work.right, work.bottom};
}

// GDI fonts and DrawTextW onto the memory DC that holds the frame's DIB section.
class GdiTextPainter final : public TextPainter {
 public:
  explicit GdiTextPainter(HDC dc) : dc_(dc) {
    // A negative height asks for the character height, without internal leading: 12 units here and
    // 9 for the legends.
    label_ = CreateFontW(-12, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH, L"Calibri");
    legend_ = CreateFontW(-9, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH, L"Tahoma");
    SetBkMode(dc_, TRANSPARENT);
    // Keeps the DC's previous font, which the destructor must select again before it deletes these
    // two: a font must not be deleted while a DC has it selected.
    old_ = SelectObject(dc_, label_);
  }
  ~GdiTextPainter() override {
    SelectObject(dc_, old_);
    if (label_) DeleteObject(label_);
    if (legend_) DeleteObject(legend_);
  }
  GdiTextPainter(const GdiTextPainter&) = delete;
  GdiTextPainter& operator=(const GdiTextPainter&) = delete;

  // Draws through the DC and ignores the buffer argument, so the text lands in the frame only
  // while the DC has the bitmap behind that buffer selected.
  void PaintText(PixelBuffer&, const Rect& box, std::u16string_view text, TextPlace place,
                 uint32_t colour) override {
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    switch (place) {
      case TextPlace::Legend:
        format |= DT_LEFT | DT_TOP;
        break;
      case TextPlace::TopRight:
        format |= DT_RIGHT | DT_TOP;
        break;
      case TextPlace::BottomRight:
        format |= DT_RIGHT | DT_BOTTOM;
        break;
    }
    SelectObject(dc_, place == TextPlace::Legend ? legend_ : label_);
    // The frame's colours are 0xAARRGGBB but GDI wants red in the low byte. The label colour
    // 0xFF1E0000 splits into 30, 0, 0 and becomes 0x0000001E.
    SetTextColor(dc_, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    RECT r = ToRect(box);
    // Both character types are 16 bits wide on Windows, so copying unit by unit keeps surrogate
    // pairs intact.
    const std::wstring wide(text.begin(), text.end());
    DrawTextW(dc_, wide.c_str(), static_cast<int>(wide.size()), &r, format);
    // The frame writes pixels directly next: GDI must be done with them.
    GdiFlush();
  }

 private:
  HDC dc_;
  HFONT label_ = nullptr;
  HFONT legend_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Owners of the GDI objects one paint or one menu uses.
struct MemoryDc {
  HDC dc;
  explicit MemoryDc(HDC like) : dc(CreateCompatibleDC(like)) {}
  ~MemoryDc() {
    if (dc) DeleteDC(dc);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
};
// Deletes the object at the end of its scope. Declare it before the Selection that uses it:
// destruction runs in reverse, so the object leaves the DC before it is deleted.
struct GdiObject {
  HGDIOBJ object;
  ~GdiObject() {
    if (object) DeleteObject(object);
  }
};
// Selects an object for one scope and puts the former one back at the end.
struct Selection {
  HDC dc;
  HGDIOBJ old;
  Selection(HDC d, HGDIOBJ object) : dc(d), old(SelectObject(d, object)) {}
  ~Selection() { SelectObject(dc, old); }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
};
struct PopupMenu {
  HMENU menu = CreatePopupMenu();
  ~PopupMenu() {
    if (menu) DestroyMenu(menu);
  }
};
// Pairs BeginPaint with EndPaint on every way out of the paint handler, early returns included.
struct Painting {
  HWND window;
  PAINTSTRUCT paint{};
  HDC dc;
  explicit Painting(HWND w) : window(w), dc(BeginPaint(w, &paint)) {}
  ~Painting() { EndPaint(window, &paint); }
  Painting(const Painting&) = delete;
  Painting& operator=(const Painting&) = delete;
};

}  // namespace

// The same class shape as the module's other windows (ui/win32/window_support.h, which this
// folder sits below): IME style with redraw on resize, 12 extra bytes, the arrow cursor. The
// procedure is the default one: each window is subclassed to its own at creation.
bool RegisterSoftKeyboardClass(HINSTANCE instance) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // Registering a name twice for one module fails, so a class that is already there counts as
  // success and Show can call this before each creation.
  if (GetClassInfoExW(instance, kSoftKeyboardClassName, &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_IME | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.cbWndExtra = 12;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kSoftKeyboardClassName;
  return RegisterClassExW(&windowClass) != 0;
}

// Windows refuses to remove a class that still has windows, so they must be destroyed first. The
// result is ignored.
void UnregisterSoftKeyboardClass(HINSTANCE instance) {
  UnregisterClassW(kSoftKeyboardClassName, instance);
}

// The position is used only when the window is created; an existing window stays where it is.
// Drags write their result to the context, so a window created later opens at the last place.
bool SoftKeyboardWindow::Show(HWND owner, const std::optional<Rect>& statusWindow) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const Point at = SoftKeyboardPosition(context_, statusWindow,
                                        Rect{work.left, work.top, work.right, work.bottom});
  if (!window_) {
    if (!RegisterSoftKeyboardClass(ThisModule())) return false;
    // The disabled style keeps the popup from taking keyboard input or normal mouse input.
    // WM_SETCURSOR still arrives, and once the mouse is captured its messages come to this window.
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kSoftKeyboardClassName, L"skbd",
                              WS_POPUP | WS_DISABLED, at.x, at.y, kSoftKeyboardWidth,
                              kSoftKeyboardHeight, owner, nullptr, ThisModule(), nullptr);
    if (!window_) return false;
    // The object pointer goes in before the procedure is replaced, so the first message WindowProc
    // sees can already find its object. Messages sent during creation went to the default
    // procedure.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
  }
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
  return true;
}

// Keeps the window for the next Show. The WM_SHOWWINDOW this causes passes the hiding on to the
// mouse state.
void SoftKeyboardWindow::Hide() {
  if (window_) ShowWindow(window_, SW_HIDE);
}

// DestroyWindow runs the WM_DESTROY handler before it returns, and that handler has already
// cleared window_. A second call finds no window and returns at once.
void SoftKeyboardWindow::Destroy() {
  if (!window_) return;
  HWND window = window_;
  DestroyWindow(window);
  window_ = nullptr;
}

LRESULT CALLBACK SoftKeyboardWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  auto* self = reinterpret_cast<SoftKeyboardWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // After WM_DESTROY has cleared the user data, the remaining messages, such as WM_NCDESTROY, take
  // this default path and no longer reach the object.
  if (!self || self->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

LRESULT SoftKeyboardWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A local copy, because handling a message can clear window_ while the default call at the end
  // still needs the handle.
  HWND window = window_;
  switch (message) {
    case WM_MOUSEACTIVATE:
      // The click is still delivered, but the application keeps the activation and so the focus
      // that the keystrokes go to.
      return MA_NOACTIVATE;
    case WM_SETCURSOR:
      if (GetCapture() != window) Apply(SoftKeyboardCursorEntered(g_mouse));
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    case WM_MOUSEMOVE: {
      POINT cursor{};
      GetCursorPos(&cursor);
      // While the mouse is captured the point can lie left of or above the window. These macros
      // keep the sign: a low word of 0xFFFB is -5, not 65531.
      const Point client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Shift and Ctrl bits are masked out first. MK_LBUTTON with MK_SHIFT still counts as left
      // only; with MK_RBUTTON it does not.
      const bool leftOnly = (wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == MK_LBUTTON;
      Apply(SoftKeyboardMouseMoved(g_mouse, client, {cursor.x, cursor.y}, leftOnly,
                                   WorkAreaAt(cursor)));
      return 0;
    }
    case WM_LBUTTONDOWN:
      Apply(SoftKeyboardLeftDown(g_mouse, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      return 0;
    case WM_LBUTTONUP:
      Apply(SoftKeyboardLeftUp(g_mouse, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      return 0;
    case WM_RBUTTONUP:
      Apply(SoftKeyboardRightUp(g_mouse));
      return 0;
    case WM_SHOWWINDOW:
      // A zero wParam means the window is being hidden.
      if (!wParam) Apply(SoftKeyboardHidden(g_mouse));
      break;
    case WM_ERASEBKGND:
      return 1;  // the frame covers every pixel
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DESTROY:
      // Hiding comes before the user data and window_ are cleared, so a WM_SHOWWINDOW sent from
      // here still reaches the mouse state.
      ShowWindow(window, SW_HIDE);
      if (GetCapture() == window) ReleaseCapture();
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void SoftKeyboardWindow::Apply(const SoftKeyboardReaction& reaction) {
  HWND window = window_;
  if (reaction.redrawAll) {
    InvalidateRect(window, nullptr, FALSE);
  } else {
    for (int hit : reaction.redraw) {
      // Unused redraw slots hold kSoftHitNothing, whose rectangle is empty, so they drop out here.
      const Rect r = SoftKeyRect(hit);
      if (r.Empty()) continue;
      const RECT area = ToRect(r);
      InvalidateRect(window, &area, FALSE);
    }
  }
  if (reaction.capture) SetCapture(window);
  // The capture may have passed to another window meanwhile; that one is left alone.
  if (reaction.releaseCapture && GetCapture() == window) ReleaseCapture();
  if (reaction.arrowCursor) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  if (reaction.move) {
    SetWindowPos(window, nullptr, reaction.position.x, reaction.position.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The context keeps the position because the window may be destroyed and created again.
    context_.softKeyboardX = reaction.position.x;
    context_.softKeyboardY = reaction.position.y;
  }
  // Last: a command may destroy the window.
  switch (reaction.command) {
    case SoftKeyboardCommand::None:
      break;
    case SoftKeyboardCommand::Close:
      host_.RunSoftKeyboardCommand(0, true);
      break;
    case SoftKeyboardCommand::Menu:
      ShowMenu();
      break;
    case SoftKeyboardCommand::Keys:
      host_.SendSoftKeyboardKeys(reaction.Keys());
      break;
  }
}

void SoftKeyboardWindow::ShowMenu() {
  PopupMenu popup;
  if (!popup.menu) return;
  for (int layout = 1; layout <= engine::kSoftKeyboardLayouts; ++layout) {
    const std::u16string_view text = SoftKeyboardMenuText(layout);
    const std::wstring wide(text.begin(), text.end());
    const UINT checked = context_.softKeyboardLayout == layout ? MF_CHECKED : MF_UNCHECKED;
    AppendMenuW(popup.menu, MF_STRING | checked, static_cast<UINT_PTR>(layout), wide.c_str());
  }
  AppendMenuW(popup.menu, MF_SEPARATOR, 0, nullptr);
  const std::wstring close(kSoftKeyboardMenuClose.begin(), kSoftKeyboardMenuClose.end());
  // Must stay above the highest layout number, since layouts use their own numbers as ids.
  constexpr UINT_PTR kCloseId = 100;  // layout 0; an id of 0 would mean "nothing chosen"
  AppendMenuW(popup.menu, MF_STRING, kCloseId, close.c_str());
  POINT at{};
  GetCursorPos(&at);
  // The menu tracks the mouse itself, so the keyboard gives up its capture first.
  if (GetCapture() == window_) ReleaseCapture();
  // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND. Dismissing the menu
  // gives 0, which matches neither branch below, so nothing runs.
  const int chosen = TrackPopupMenu(popup.menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                    at.x, at.y, 0, window_, nullptr);
  if (chosen == static_cast<int>(kCloseId)) {
    host_.RunSoftKeyboardCommand(0, true);
  } else if (chosen >= 1 && chosen <= engine::kSoftKeyboardLayouts) {
    host_.RunSoftKeyboardCommand(chosen, true);
  }
}

void SoftKeyboardWindow::Paint() {
  Painting painting(window_);
  if (!painting.dc) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kSoftKeyboardWidth;
  info.bmiHeader.biHeight = -kSoftKeyboardHeight;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  MemoryDc memory(painting.dc);
  if (!memory.dc) return;
  void* bits = nullptr;
  // The bitmap owns the memory behind bits, so the buffer below is valid only as long as this
  // object lives. A row is 440 x 4 = 1760 bytes, already a multiple of four, so the stride equals
  // the width.
  GdiObject bitmap{CreateDIBSection(memory.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0)};
  if (!bitmap.object || !bits) return;
  Selection selected(memory.dc, bitmap.object);
  {
    PixelBuffer buffer{static_cast<uint32_t*>(bits), kSoftKeyboardWidth, kSoftKeyboardHeight,
                       kSoftKeyboardWidth};
    // The inner scope ends the painter before the copy: its fonts leave the DC while the DC still
    // exists.
    GdiTextPainter text(memory.dc);
    DrawSoftKeyboard(buffer, context_.softKeyboardLabels, g_mouse, text);
  }
  BitBlt(painting.dc, 0, 0, kSoftKeyboardWidth, kSoftKeyboardHeight, memory.dc, 0, 0, SRCCOPY);
}

}  // namespace kal::ui::win32
