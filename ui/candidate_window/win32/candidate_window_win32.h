// The candidate window on screen: class "QXKLSKIN_CAND", a layered popup that never takes the
// focus, drawn through the portable layout and image with GDI text, placed on the nearest
// monitor's work area, and answering the mouse through the portable protocol.
#pragma once

#include <windows.h>

#include <optional>

#include "ui/candidate_window/candidate_window.h"
#include "ui/candidate_window/win32/gdi_painter.h"

namespace kal::ui::win32 {

inline constexpr wchar_t kCandidateClassName[] = L"QXKLSKIN_CAND";
inline constexpr wchar_t kCandidateWindowTitle[] = L"Davurivir_cand";
inline constexpr UINT kRelayoutMessage = WM_USER + 100;
inline constexpr DWORD kCandidateStyle = WS_POPUP | WS_DISABLED;
inline constexpr DWORD kCandidateExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED;

// Registers the class once per process; removes it (module unload).
bool RegisterCandidateWindowClass(HINSTANCE instance);
void UnregisterCandidateWindowClass(HINSTANCE instance);

// What the window asks of its host. Every call may show the window again (re-entrantly).
class CandidateWindowOwner {
 public:
  virtual ~CandidateWindowOwner() = default;
  virtual void RunCommand(int command, int slot) = 0;
  // Lay out and show again (after a skin change).
  virtual void Refresh() = 0;
  virtual void StoreFixedPosition(SkinPoint position) = 0;
  virtual void OpenMenu(MenuRequest menu, int slot, POINT screen) {}
  virtual void Dictionary(DictionaryRequest request, int slot) {}
  virtual bool DictionaryOpen() const { return false; }
};

// Where the window goes, as the host knows it (screen coordinates).
struct CandidateScreenFacts {
  HWND application = nullptr;
  bool immersive = false;  // immersive mode on Windows 8 or later: owned, with accessibility events
  SkinPoint caret;
  SkinPoint caretBox{41, 21};
  SkinRect status;
  SkinPoint storedFixed;
};

class CandidateWindow {
 public:
  CandidateWindow(HINSTANCE instance, CandidateWindowOwner& owner);
  ~CandidateWindow();
  CandidateWindow(const CandidateWindow&) = delete;
  CandidateWindow& operator=(const CandidateWindow&) = delete;

  // Lays out, places and draws; hides when there is nothing to show. `skin` must outlive the
  // window or the next Show.
  void Show(const CandidateWindowInput& input, const SkinPackage& skin,
            const CustomFonts* customFonts, const CandidateScreenFacts& facts);
  void Hide();
  HWND Handle() const { return window_; }
  bool Visible() const;
  const CandidateWindowLayout& Layout() const { return layout_; }

  // The class's window procedure.
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool Create(const CandidateScreenFacts& facts);
  SkinRect WorkAreaAt(SkinPoint point) const;
  // Composes the current layout and puts it on screen; at `position` when given.
  bool Present(const std::optional<SkinPoint>& position);
  void Redraw();
  void OnMouse(MouseEvent event, LPARAM lParam, bool leftButton);
  void Notify(DWORD event) const;

  HINSTANCE instance_;
  CandidateWindowOwner& owner_;
  HWND window_ = nullptr;
  GdiTextPainter painter_;
  CandidateWindowInput input_;
  const SkinPackage* skin_ = nullptr;
  CandidateScreenFacts facts_;
  CandidateWindowLayout layout_;
  MouseState mouse_;
  SkinPoint position_;
  bool shown_ = false;
};

}  // namespace kal::ui::win32
