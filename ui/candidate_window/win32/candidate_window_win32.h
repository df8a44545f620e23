// The candidate window on screen: class "QXKLSKIN_CAND", a layered popup that never takes the
// focus, drawn through the portable layout and image with GDI text into a DIB section, placed
// on the nearest monitor's work area at that monitor's DPI, and answering the mouse through the
// portable protocol.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "ui/candidate_window/candidate_window.h"

namespace kal::ui::win32 {

// Text with GDI: fonts from the font records, a memory DC and a 32-bit top-down DIB section that
// the window image is composed in and handed to UpdateLayeredWindow.
class GdiTextPainter final : public TextPainter {
 public:
  GdiTextPainter();
  ~GdiTextPainter() override;
  GdiTextPainter(const GdiTextPainter&) = delete;
  GdiTextPainter& operator=(const GdiTextPainter&) = delete;

  // Fonts are made again only when the records change.
  void SetFonts(const CandidateFonts& fonts) override;
  TextExtent Measure(TextFont font, std::u16string_view text) override;
  // `surface` must be the one Surface() gave.
  void Begin(const PixelSurface& surface) override;
  void Draw(TextFont font, std::u16string_view text, const SkinRect& box, SkinColor color,
            SkinColor background) override;
  void End() override;

  // The DIB section of that size, selected into Dc(); empty pixels on failure.
  PixelSurface Surface(int width, int height);
  HDC Dc() const { return dc_; }

 private:
  HFONT FontOf(TextFont font) const;
  void FreeFonts();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ originalBitmap_ = nullptr;
  HGDIOBJ originalFont_ = nullptr;
  void* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  CandidateFonts fonts_;
  bool haveFonts_ = false;
  HFONT codeFont_ = nullptr;
  HFONT candidateFont_ = nullptr;
};

// The DPI the window draws at around a screen point: the monitor's for a per-monitor aware
// thread, the system's for a system-aware one, 96 for an unaware one (the system scales it).
int WindowDpiAt(SkinPoint point);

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
  // Destroys the window itself (it is made again by the next Show); safe inside its messages.
  void Destroy();
  HWND Handle() const { return window_; }
  bool Visible() const;
  const CandidateWindowLayout& Layout() const { return layout_; }

  // The class's window procedure.
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool Create(const CandidateScreenFacts& facts);
  // Composes the current layout and puts it on screen; at `position` when given.
  bool Present(const std::optional<SkinPoint>& position);
  void Redraw();
  void OnMouse(MouseEvent event, LPARAM lParam, bool leftButton);
  void Notify(DWORD event) const;

  // What the window region was made from.
  struct ShapeKey {
    const SkinImage* background = nullptr;
    const CandidateLayout* layout = nullptr;
    int width = 0;
    int height = 0;
    bool operator==(const ShapeKey&) const = default;
  };

  HINSTANCE instance_;
  CandidateWindowOwner& owner_;
  HWND window_ = nullptr;
  GdiTextPainter painter_;
  CandidateWindowInput input_;
  const SkinPackage* skin_ = nullptr;  // the host's skin, or scaled_
  std::unique_ptr<SkinPackage> scaled_;
  int scaledDpi_ = 0;
  const SkinPackage* scaledFrom_ = nullptr;
  CandidateScreenFacts facts_;
  CandidateWindowLayout layout_;
  MouseState mouse_;
  SkinPoint position_;
  ShapeKey shape_;
  bool shown_ = false;
};

}  // namespace kal::ui::win32
