// Small Win32 helpers shared by the module's windows.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/skin.h"

namespace kal::ui::win32 {

// Declared by hand: mingw's headers lack these accessibility events of Windows 8.
inline constexpr DWORD kEventImeShow = 0x8027;    // EVENT_OBJECT_IME_SHOW
inline constexpr DWORD kEventImeHide = 0x8028;    // EVENT_OBJECT_IME_HIDE
inline constexpr DWORD kEventImeChange = 0x8029;  // EVENT_OBJECT_IME_CHANGE

// char16_t and wchar_t are both UTF-16 on Windows. The string form is terminated; the view form
// is not, so pass its length along.
inline const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline const wchar_t* Wide(std::u16string_view text) {
  return reinterpret_cast<const wchar_t*>(text.data());
}

// The work area of the monitor nearest the point; the primary work area if there is none.
SkinRect WorkAreaAt(SkinPoint point);
inline SkinRect WorkAreaAt(POINT point) { return WorkAreaAt(SkinPoint{point.x, point.y}); }

// One window class per process: registers it once (an existing class counts as registered) and
// unregisters it only if this code registered it. `registered` is the class's own flag. Every
// class of the module's windows has the IME class style with redraw on resize, the arrow cursor
// and these extra window bytes.
inline constexpr int kModuleWindowExtraBytes = 12;
bool RegisterWindowClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC proc,
                             bool& registered);
void UnregisterWindowClassOnce(HINSTANCE instance, const wchar_t* name, bool& registered);

}  // namespace kal::ui::win32
