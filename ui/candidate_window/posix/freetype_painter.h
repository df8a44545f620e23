// Text for the candidate window off Windows: FreeType with one font file (a Debian CJK font),
// for `kalime skin render` and the benchmarks. Glyphs are cached per font and character.
#pragma once

#include <memory>
#include <string>

#include "ui/candidate_window/candidate_window.h"

namespace kal::ui {

// The font the tools use when none is given.
inline constexpr const char* kDefaultCjkFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class FreeTypePainter final : public TextPainter {
 public:
  // Opens one face per font (the code font's file may differ); Ok() is false when one cannot
  // be read.
  explicit FreeTypePainter(const std::string& fontFile, const std::string& codeFontFile = {});
  ~FreeTypePainter() override;
  FreeTypePainter(const FreeTypePainter&) = delete;
  FreeTypePainter& operator=(const FreeTypePainter&) = delete;
  bool Ok() const;

  void SetFonts(const CandidateFonts& fonts) override;
  TextExtent Measure(TextFont font, std::u16string_view text) override;
  void Begin(const PixelSurface& surface) override;
  void Draw(TextFont font, std::u16string_view text, const SkinRect& box, SkinColor color,
            SkinColor background) override;
  void End() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kal::ui
