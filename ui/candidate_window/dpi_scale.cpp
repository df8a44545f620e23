// The window at a monitor's DPI: the skin's images, positions and font sizes scaled from the 96
// DPI the skin is drawn for. At 96 DPI nothing changes.
#include <algorithm>
#include <cmath>

#include "ui/candidate_window/candidate_window.h"

namespace kal::ui {

namespace {

// Makes copies of a skin package and of custom fonts with their pixel measures multiplied by dpi /
// kBaseDpi. ScaleSkinForDpi sends the layouts, two font sizes and images through the helpers,
// while ScaleFontsForDpi changes just two font heights. Both return a plain copy for the base DPI
// and for values outside half to four times of it. The input has to be the unscaled skin or fonts,
// since scaling a result again would multiply twice.
int Scale(int value, int dpi) {
  // Halves round away from zero, so offsets of either sign scale alike: at 144 DPI 5 becomes 8 and
  // -5 becomes -8.
  return static_cast<int>(std::lround(static_cast<double>(value) * dpi / kBaseDpi));
}

// Hidden positions (negative) stay hidden.
SkinPoint ScalePoint(SkinPoint p, int dpi) {
  if (p.x < 0 || p.y < 0) return p;
  return {Scale(p.x, dpi), Scale(p.y, dpi)};
}

// An inclusive range x1..x2 of source columns covers [x1, x2 + 1) scaled.
void ScaleRange(int* first, int* last, int dpi) {
  const int begin = Scale(*first, dpi);
  // At 144 DPI the single column 10..10 gives begin 15 and end 17, so the range becomes 15..16.
  const int end = Scale(*last + 1, dpi);
  *first = begin;
  *last = std::max(begin, end - 1);
}

// Area sampling keeps thin lines and soft edges of the skin's images.
SkinImage ScaleImage(const SkinImage& image, int dpi) {
  if (image.Empty()) return image;
  SkinImage out;
  out.width = std::clamp(Scale(image.width, dpi), 1, kMaxImageSide * 4);
  out.height = std::clamp(Scale(image.height, dpi), 1, kMaxImageSide * 4);
  // The loops below index the pixels by width and height, so a buffer too short for four bytes per
  // pixel is returned unscaled.
  if (image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) return image;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    const int sy0 = y * image.height / out.height;
    // When enlarging, the source span can come out empty and is widened to one row: 2 rows scaled
    // to 3 sample rows 0, 0 and 1.
    const int sy1 = std::max(sy0 + 1, (y + 1) * image.height / out.height);
    for (int x = 0; x < out.width; ++x) {
      const int sx0 = x * image.width / out.width;
      const int sx1 = std::max(sx0 + 1, (x + 1) * image.width / out.width);
      unsigned sum[4] = {0, 0, 0, 0};
      unsigned n = 0;
      for (int sy = sy0; sy < sy1 && sy < image.height; ++sy) {
        for (int sx = sx0; sx < sx1 && sx < image.width; ++sx) {
          const uint8_t* p = &image.pixels[(static_cast<size_t>(sy) * image.width + sx) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
          ++n;
        }
      }
      uint8_t* q = &out.pixels[(static_cast<size_t>(y) * out.width + x) * 4];
      // Adding n / 2 rounds to the nearest value: a sum of 7 over 4 samples gives 2, not 1.
      for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>(n ? (sum[c] + n / 2) / n : 0);
    }
  }
  return out;
}

void ScaleLayout(CandidateLayout& l, int dpi) {
  for (SkinPoint* p : {&l.nextPage, &l.previousPage, &l.punctuation, &l.fullHalf, &l.extension1,
                       &l.extension2, &l.codeStart, &l.candidateStart}) {
    *p = ScalePoint(*p, dpi);
  }
  // An offset may be negative without meaning hidden, so it bypasses ScalePoint.
  l.embeddedOffset = {Scale(l.embeddedOffset.x, dpi), Scale(l.embeddedOffset.y, dpi)};
  for (int* v :
       {&l.indexGap, &l.hintGap, &l.candidateGap, &l.lineGap, &l.rightMargin, &l.bottomMargin,
        &l.minWidth, &l.minHeight, &l.borderLeft, &l.borderRight, &l.borderTop, &l.borderBottom}) {
    *v = Scale(*v, dpi);
  }
  ScaleRange(&l.stretchX1, &l.stretchX2, dpi);
  ScaleRange(&l.stretchY1, &l.stretchY2, dpi);
}

}  // namespace

SkinPackage ScaleSkinForDpi(const SkinPackage& skin, int dpi) {
  SkinPackage out = skin;
  if (dpi == kBaseDpi || dpi < kBaseDpi / 2 || dpi > kBaseDpi * 4) return out;
  for (CandidateLayout& l : out.description.candidate) ScaleLayout(l, dpi);
  out.description.text.codeFont.size = Scale(skin.description.text.codeFont.size, dpi);
  out.description.text.candidateFont.size = Scale(skin.description.text.candidateFont.size, dpi);
  for (SkinImage& image : out.images.backgrounds) image = ScaleImage(image, dpi);
  for (auto& states : out.images.buttons) {
    for (SkinImage& image : states) image = ScaleImage(image, dpi);
  }
  return out;
}

CustomFonts ScaleFontsForDpi(const CustomFonts& fonts, int dpi) {
  CustomFonts out = fonts;
  if (dpi == kBaseDpi || dpi < kBaseDpi / 2 || dpi > kBaseDpi * 4) return out;
  out.code.height = Scale(fonts.code.height, dpi);
  out.candidate.height = Scale(fonts.candidate.height, dpi);
  return out;
}

}  // namespace kal::ui
