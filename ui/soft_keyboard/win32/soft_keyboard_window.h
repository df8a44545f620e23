// The soft keyboard's window (class "QXKLSKIN_SKBD"): a disabled tool popup owned by the
// application window that never takes the focus, painted from the portable frame, with the
// mouse driven by the portable state machine. Its host runs the commands and sends the keys.
#pragma once

#include <windows.h>

#include <optional>
#include <span>

#include "platform/desktop.h"
#include "ui/soft_keyboard/soft_keyboard.h"

namespace kal::engine {
struct InputContext;
}

namespace kal::ui::win32 {

inline constexpr wchar_t kSoftKeyboardClassName[] = L"QXKLSKIN_SKBD";

// What the window asks of the host that owns the context.
class SoftKeyboardHost {
 public:
  virtual ~SoftKeyboardHost() = default;
  // Window command 513: a layout from the menu, or 0 with the flag from the close button.
  virtual void RunSoftKeyboardCommand(int layout, bool explicitFlag) = 0;
  // A clicked key, as keystrokes into the system's input stream.
  virtual void SendSoftKeyboardKeys(std::span<const platform::KeyStroke> keys) = 0;
};

// One context's soft keyboard. The object lives as long as the context; the window comes and
// goes with it (the close button destroys the window from inside its own message handler, so
// the object must outlast that).
class SoftKeyboardWindow {
 public:
  SoftKeyboardWindow(engine::InputContext& context, SoftKeyboardHost& host)
      : context_(context), host_(host) {}
  ~SoftKeyboardWindow() { Destroy(); }
  SoftKeyboardWindow(const SoftKeyboardWindow&) = delete;
  SoftKeyboardWindow& operator=(const SoftKeyboardWindow&) = delete;

  // Places it when it never was (beside `statusWindow`, screen coordinates), creates it when
  // missing, shows it without activation and repaints it. False when it cannot be created.
  bool Show(HWND owner, const std::optional<Rect>& statusWindow);
  void Hide();
  void Destroy();
  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Apply(const SoftKeyboardReaction& reaction);
  void Paint();
  void ShowMenu();

  engine::InputContext& context_;
  SoftKeyboardHost& host_;
  HWND window_ = nullptr;
};

// Registers the class (process attach, or first use; an existing class is kept); removes it
// (module unload).
bool RegisterSoftKeyboardClass(HINSTANCE instance);
void UnregisterSoftKeyboardClass(HINSTANCE instance);

}  // namespace kal::ui::win32
