/*
 * Runs one reusable popup window with a rich-edit child, driven by its host through Show, the
 * timer calls and Destroy. Show creates the window when there is none, places it and fills the
 * child; Proc finds the object through the window's user data and hands messages to OnMessage.
 * Mouse capture lets the popup notice the pointer leaving, which starts the close timer, and
 * coming back, which stops it. A press records zone, cursor and size, and later moves are measured
 * from that record until the release stores the result.
 */
#include "ui/dictionary_popup/win32/dictionary_popup_win32.h"

#include <richedit.h>
#include <windowsx.h>

#include <algorithm>

#include "ui/win32/window_support.h"

namespace kal::ui::win32 {

namespace {

constexpr UINT_PTR kCloseTimer = 1;
const wchar_t kFace[] = L"\u5B8B\u4F53";  // 宋体

// Shared by all popups of the process, so the class is registered once and not per object.
bool g_classRegistered = false;
bool g_richEditLoaded = false;

}  // namespace

bool RegisterDictionaryPopupClass(HINSTANCE instance) {
  return RegisterWindowClassOnce(instance, kDictionaryClassName, DictionaryPopup::Proc,
                                 g_classRegistered);
}

void UnregisterDictionaryPopupClass(HINSTANCE instance) {
  UnregisterWindowClassOnce(instance, kDictionaryClassName, g_classRegistered);
}

DictionaryPopup::DictionaryPopup(HINSTANCE instance) : instance_(instance) {}

DictionaryPopup::~DictionaryPopup() {
  Destroy();
  // Deleted only after Destroy, since the child window uses this font while it exists. The font
  // outlives single windows and is reused by the next Create.
  if (font_) DeleteObject(font_);
}

bool DictionaryPopup::Create(HWND application, bool immersive) {
  if (window_) return true;
  if (!RegisterDictionaryPopupClass(instance_)) return false;
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kDictionaryClassName,
                            kDictionaryWindowTitle, WS_POPUP | WS_DISABLED, 0, 0, 0, 0,
                            immersive ? application : nullptr, nullptr, instance_, nullptr);
  if (!window_) return false;
  // Messages sent during CreateWindowExW arrive before this pointer is set, and Proc passes those
  // to DefWindowProcW.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Loaded once for the process and kept: the child's class lives in it.
  if (!g_richEditLoaded) g_richEditLoaded = LoadLibraryW(L"Riched20.dll") != nullptr;
  // The size matches PopupChildRect for the default popup: 130 - 16 = 114 and 160 - 38 = 122. If
  // creation fails, child_ stays null and the popup still opens without its text, which is why
  // later uses test child_.
  child_ = CreateWindowExW(0, L"RichEdit20W", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 8, 8, 114,
                           122, window_, nullptr, instance_, nullptr);
  if (!font_) {
    font_ = CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                        kFace);
  }
  if (child_) SendMessageW(child_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return true;
}

bool DictionaryPopup::Show(int slot, SkinPoint at, HWND application, bool immersive,
                           std::u16string_view word, std::u16string_view text) {
  if (window_) {
    // The same slot returns early, leaving text, word and position as they are even if the
    // arguments differ.
    if (slot_ == slot) return true;
    // A countdown started for the previous slot would otherwise close the window just as it is
    // being reused.
    StopCloseTimer();
  }
  if (!Create(application, immersive)) return false;
  // A reused window may have been resized by the user, so each new slot starts again from the
  // default size.
  size_ = {kPopupWidth, kPopupHeight};
  position_ = at;
  SetWindowPos(window_, HWND_TOPMOST, at.x, at.y, size_.x, size_.y, SWP_NOACTIVATE);
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  const SkinRect c = PopupChildRect(size_);
  if (child_) MoveWindow(child_, c.left, c.top, c.right - c.left, c.bottom - c.top, TRUE);
  InvalidateRect(window_, nullptr, TRUE);
  if (immersive && application) {
    NotifyWinEvent(kEventImeShow, application, OBJID_CLIENT, CHILDID_SELF);
    NotifyWinEvent(kEventImeChange, application, OBJID_CLIENT, CHILDID_SELF);
  }
  slot_ = slot;
  word_ = std::u16string(word);
  Fill(text);
  return true;
}

void DictionaryPopup::Fill(std::u16string_view text) {
  if (!child_) return;
  const std::u16string copy(text);
  SetWindowTextW(child_, Wide(copy));
  // The whole text is selected so that the format applies to all of it; the selection is dropped
  // again at the end.
  SendMessageW(child_, EM_SETSEL, 0, -1);
  CHARFORMAT2W format{};
  format.cbSize = sizeof(format);
  SendMessageW(child_, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  format.dwMask |= CFM_COLOR | CFM_FACE | CFM_SIZE | CFM_OFFSET;
  // With the automatic color effect left on, the rich edit would ignore the color in the format.
  format.dwEffects &= ~CFE_AUTOCOLOR;
  lstrcpynW(format.szFaceName, kFace, LF_FACESIZE);
  // Height and offset are in twips, a twentieth of a point: 196 is 9.8 points, and 60 raises the
  // text by 3 points.
  format.yHeight = 196;
  format.yOffset = 60;
  SendMessageW(child_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SendMessageW(child_, EM_SETSEL, 0, 0);
}

void DictionaryPopup::StartCloseTimer() {
  // Setting a timer that already runs restarts it, so the delay counts from the latest call.
  if (window_) SetTimer(window_, kCloseTimer, kPopupCloseMilliseconds, nullptr);
}

void DictionaryPopup::StopCloseTimer() {
  if (window_) KillTimer(window_, kCloseTimer);
}

void DictionaryPopup::Destroy() {
  if (!window_) return;
  HWND window = window_;
  // The object is detached and its members cleared before the window goes, so messages sent while
  // hiding and destroying reach DefWindowProcW and not a half-closed popup. The local handle
  // carries the remaining steps.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  window_ = nullptr;
  child_ = nullptr;
  slot_ = -1;
  if (GetCapture() == window) ReleaseCapture();
  ShowWindow(window, SW_HIDE);
  DestroyWindow(window);
}

void DictionaryPopup::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  RECT client{};
  GetClientRect(window_, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH frame = CreateSolidBrush(RGB(160, 160, 160));
  FrameRect(dc, &client, frame);
  DeleteObject(frame);
  HGDIOBJ oldFont = SelectObject(dc, font_);
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkMode(dc, TRANSPARENT);
  // The text takes the 15 pixels above a 5 pixel margin: y 140 to 155 in a popup 160 high, within
  // the bottom 20 that PopupZoneAt treats as link or grip.
  RECT link{client.left + 5, client.bottom - 5 - 15, client.right - 5, client.bottom - 5};
  DrawTextW(dc, Wide(kLinkText), static_cast<int>(kLinkText.size()), &link,
            DT_WORDBREAK | DT_END_ELLIPSIS);
  SelectObject(dc, oldFont);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(160, 160, 160));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  const int r = client.right - 5;
  const int b = client.bottom - 5;
  // Four parallel diagonals form the grip; for 20 the line runs from 20 above the corner point to
  // 20 left of it.
  for (int d : {20, 15, 10, 5}) {
    MoveToEx(dc, r, b - d, nullptr);
    LineTo(dc, r - d, b);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  EndPaint(window_, &paint);
}

LRESULT CALLBACK DictionaryPopup::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<DictionaryPopup*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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

LRESULT DictionaryPopup::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SETCURSOR:
      // The window is created disabled, which keeps ordinary mouse messages from it. The capture
      // brings them in, also from outside its edges, where WM_MOUSEMOVE has to see the pointer
      // leave.
      if (GetCapture() != window_) SetCapture(window_);
      return TRUE;
    case WM_LBUTTONDOWN: {
      const SkinPoint p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      zone_ = PopupZoneAt(p, size_.x, size_.y);
      // Kept in screen coordinates, because client coordinates shift as the window moves under the
      // cursor.
      GetCursorPos(&press_);
      pressSize_ = size_;
      leftDown_ = true;
      return 0;
    }
    case WM_MOUSEMOVE: {
      const SkinPoint p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!(wParam & MK_LBUTTON) || !leftDown_) {
        if (p.x > 0 && p.x < size_.x && p.y > 0 && p.y < size_.y) {
          StopCloseTimer();
        } else {
          StartCloseTimer();
          // Without this release the popup would go on taking mouse input meant for other windows.
          if (GetCapture() == window_) ReleaseCapture();
        }
        const PopupCursor cursor = PopupCursorAt(p, size_.x, size_.y);
        // Windows sends no WM_SETCURSOR while the mouse is captured, so the shape is set on each
        // move.
        SetCursor(LoadCursorW(nullptr, cursor == PopupCursor::Arrow      ? IDC_ARROW
                                       : cursor == PopupCursor::SizeNwse ? IDC_SIZENWSE
                                                                         : IDC_HAND));
        return 0;
      }
      POINT cursor{};
      GetCursorPos(&cursor);
      const SkinPoint delta{cursor.x - press_.x, cursor.y - press_.y};
      const SkinRect area = WorkAreaAt(cursor);
      if (zone_ == kZoneMove) {
        // position_ keeps its value from before the drag, and delta is the whole way since the
        // press: from x 100, a cursor gone from 500 to 530 gives 130. Updating position_ here
        // would add earlier movement twice.
        const SkinPoint to =
            KeepInsideArea({position_.x + delta.x, position_.y + delta.y}, size_.x, size_.y, area);
        SetWindowPos(window_, HWND_TOPMOST, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      } else if (zone_ == kZoneResize) {
        // Starts from pressSize_ for the same reason, since size_ changes during the drag.
        const SkinPoint size = ResizePopup(pressSize_, delta, position_, area);
        SetWindowPos(window_, HWND_TOPMOST, 0, 0, size.x, size.y, SWP_NOMOVE | SWP_NOACTIVATE);
        const SkinRect c = PopupChildRect(size);
        if (child_) MoveWindow(child_, c.left, c.top, c.right - c.left, c.bottom - c.top, TRUE);
        size_ = size;
        InvalidateRect(window_, nullptr, TRUE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const SkinPoint p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      leftDown_ = false;
      RECT rect{};
      GetWindowRect(window_, &rect);
      position_ = {rect.left, rect.top};
      // The link needs both press and release in its strip, so sliding off it before letting go
      // cancels.
      if (zone_ == kZoneLink && InLinkStrip(p, size_.x, size_.y) && onLink) {
        onLink(word_);
      } else if (zone_ == kZoneResize) {
        size_ = {rect.right - rect.left, rect.bottom - rect.top};
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kCloseTimer) {
        StopCloseTimer();
        Destroy();
      }
      return 0;
    case WM_DESTROY:
      // Destroy detaches the object first, so this case serves a window destroyed some other way,
      // such as together with its owner. Clearing the handles lets the next Show create a new one.
      window_ = nullptr;
      child_ = nullptr;
      slot_ = -1;
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace kal::ui::win32
