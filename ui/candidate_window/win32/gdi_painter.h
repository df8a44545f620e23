// Text in the candidate window with GDI: fonts from the font records, a memory DC and a 32-bit
// top-down DIB section that the window image is composed in and handed to
// UpdateLayeredWindow.
#pragma once

#include <windows.h>

#include "ui/candidate_window/candidate_window.h"

namespace kal::ui::win32 {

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

}  // namespace kal::ui::win32
