// The dictionary popup on screen: class "QXKLSKIN_DICT", a topmost popup that never takes the
// focus, with a rich-edit child holding the short explanation, a link strip that opens the full
// one in the configuration program, a resize grip, and a close timer.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/dictionary_popup/dictionary_popup.h"

namespace kal::ui::win32 {

inline constexpr wchar_t kDictionaryClassName[] = L"QXKLSKIN_DICT";
inline constexpr wchar_t kDictionaryWindowTitle[] = L"public_dict";

bool RegisterDictionaryPopupClass(HINSTANCE instance);
void UnregisterDictionaryPopupClass(HINSTANCE instance);

class DictionaryPopup {
 public:
  explicit DictionaryPopup(HINSTANCE instance);
  ~DictionaryPopup();
  DictionaryPopup(const DictionaryPopup&) = delete;
  DictionaryPopup& operator=(const DictionaryPopup&) = delete;

  // Shows `text` for page slot `slot` at `at` (screen); nothing when it shows that slot already.
  // False when the window cannot be made.
  bool Show(int slot, SkinPoint at, HWND application, bool immersive, std::u16string_view word,
            std::u16string_view text);
  void StartCloseTimer();
  void StopCloseTimer();
  void Destroy();

  bool Open() const { return window_ != nullptr; }
  int Slot() const { return slot_; }
  HWND Handle() const { return window_; }
  HWND Child() const { return child_; }
  // The link was followed: the host starts the configuration program for the word.
  std::function<void(const std::u16string& word)> onLink;

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  bool Create(HWND application, bool immersive);
  void Fill(std::u16string_view text);
  void Paint();
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND child_ = nullptr;
  HFONT font_ = nullptr;
  int slot_ = -1;
  std::u16string word_;
  SkinPoint size_{kPopupWidth, kPopupHeight};
  SkinPoint position_;
  PopupZone zone_ = kZoneMove;
  POINT press_{};
  SkinPoint pressSize_;
  bool leftDown_ = false;
};

}  // namespace kal::ui::win32
