// A fake text painter (fixed glyph sizes, fills the text box) and a small hand-made skin.
#pragma once

#include <string>
#include <vector>

#include "ui/candidate_window/candidate_window.h"

namespace kal::ui::test {

// Code font: 8 x 16 per unit; candidate font: 16 x 20 per unit.
inline constexpr int kCodeUnitWidth = 8;
inline constexpr int kCodeHeight = 16;
// The two fonts differ in width and height, so measuring with the wrong one shows up in the
// layout: two units are 16 wide as code but 32 as a candidate.
inline constexpr int kCandidateUnitWidth = 16;
inline constexpr int kCandidateHeight = 20;

// One Draw call with the arguments the painter received. A background of -1 stands for text drawn
// without a fill.
struct DrawCall {
  TextFont font;
  std::u16string text;
  SkinRect box;
  SkinColor color;
  SkinColor background;
};

// Stands in for the real text painter so that layout and composition give the same numbers on any
// machine, whatever fonts are installed. It measures by arithmetic, paints plain boxes and records
// the calls for the tests to inspect.
class FakePainter : public TextPainter {
 public:
  void SetFonts(const CandidateFonts& f) override { fonts = f; }
  // Counts UTF-16 units, so a surrogate pair measures as two. The fonts given to SetFonts have no
  // influence on the result.
  TextExtent Measure(TextFont font, std::u16string_view text) override {
    const int n = static_cast<int>(text.size());
    return font == TextFont::Code ? TextExtent{n * kCodeUnitWidth, kCodeHeight}
                                  : TextExtent{n * kCandidateUnitWidth, kCandidateHeight};
  }
  // Draw writes through this surface, so Begin has to come first and the caller's pixels must
  // still exist then.
  void Begin(const PixelSurface& s) override { surface = s; }
  void Draw(TextFont font, std::u16string_view text, const SkinRect& box, SkinColor color,
            SkinColor background) override {
    // Recorded before clipping, so a box partly or wholly off the surface still appears in calls
    // with its full size.
    calls.push_back({font, std::u16string(text), box, color, background});
    // Paints the whole box in the text colour, alpha 0, like GDI's opaque text.
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, surface.height); ++y) {
      for (int x = std::max(box.left, 0); x < std::min(box.right, surface.width); ++x) {
        uint8_t* p = surface.At(x, y);
        // The colour's high byte is blue, which comes first in memory: 0xE3904D is written as E3,
        // 90, 4D.
        p[0] = (color >> 16) & 0xFF;
        p[1] = (color >> 8) & 0xFF;
        p[2] = color & 0xFF;
        // Leaving alpha at 0 makes a missing alpha repair visible, since the tests expect finished
        // text at 255.
        p[3] = 0;
      }
    }
  }
  void End() override {}

  CandidateFonts fonts;
  PixelSurface surface;
  std::vector<DrawCall> calls;
};

// Stores the four channels as given, without premultiplying: blue 100 at alpha 128 stays 100 here
// and becomes 50 only in the composed window.
inline SkinImage SolidImage(int width, int height, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  SkinImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = b;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = r;
    image.pixels[i + 3] = a;
  }
  return image;
}

// Colours of the test skin (COLORREF 0x00BBGGRR).
inline constexpr SkinColor kCandidateColor = 0x000000;
inline constexpr SkinColor kFirstColor = 0xFFFFFF;
inline constexpr SkinColor kFirstBackground = 0xE3904D;
inline constexpr SkinColor kHoverBackground = 0xEBAD7A;
inline constexpr SkinColor kTempColor = 0xF200FF;
inline constexpr SkinColor kUserColor = 0xE31A0F;
inline constexpr SkinColor kCodeColor = 0x102030;

// The stretched area is columns and rows 10 to 39 inclusive, which on a 50 x 50 background leaves
// a fixed edge of 10 pixels on each side. The four borders all differ, so a mix-up of sides
// changes a result.
inline CandidateLayout HorizontalLayout() {
  CandidateLayout l;
  l.codeStart = {6, 4};
  l.candidateStart = {6, 26};
  l.indexGap = 2;
  l.hintGap = 3;
  l.candidateGap = 10;
  l.lineGap = 4;
  l.stretchX1 = 10;
  l.stretchX2 = 39;
  l.stretchY1 = 10;
  l.stretchY2 = 39;
  l.rightMargin = 20;
  l.bottomMargin = 6;
  l.indexSuffix = u'.';
  l.borderLeft = 2;
  l.borderRight = 3;
  l.borderTop = 1;
  l.borderBottom = 4;
  // A position of (-1, -1) hides a button, so a test that needs one has to give it a place first.
  for (SkinPoint* p :
       {&l.nextPage, &l.previousPage, &l.punctuation, &l.fullHalf, &l.extension1, &l.extension2}) {
    *p = {-1, -1};
  }
  return l;
}

// Differs from the horizontal layout only in where the candidates start and in the bottom margin.
inline CandidateLayout VerticalLayout() {
  CandidateLayout l = HorizontalLayout();
  l.candidateStart = {4, 3};
  l.bottomMargin = 5;
  return l;
}

// Backgrounds: merged 50 x 50, embedded 50 x 24; colour (B 100, G 150, R 200, A 128).
inline SkinPackage TestSkin() {
  SkinPackage skin;
  skin.path = u"test.col";
  SkinTextStyle& t = skin.description.text;
  t.codeFont = {kCodeColor, u"Fixedsys", -16, 400};
  t.candidateFont = {kCandidateColor, u"宋体", -16, 400};
  t.indexColor = -1;
  t.hintColor = -1;
  t.firstColor = kFirstColor;
  t.firstBackground = kFirstBackground;
  t.temporaryWordColor = kTempColor;
  t.userWordColor = kUserColor;
  t.hoverColor = 0;
  t.hoverBackground = kHoverBackground;
  t.codeLimit = 60;
  t.candidateLimit = 16;
  // Each variant holds its own copy of the layout, so a test can change one without touching the
  // others.
  skin.description.candidate[kMergedHorizontal] = HorizontalLayout();
  skin.description.candidate[kEmbeddedHorizontal] = HorizontalLayout();
  skin.description.candidate[kMergedVertical] = VerticalLayout();
  skin.description.candidate[kEmbeddedVertical] = VerticalLayout();
  auto& bg = skin.images.backgrounds;
  bg[kBarBackground] = SolidImage(115, 26, 100, 150, 200, 128);
  bg[kMergedHorizontalBackground] = SolidImage(50, 50, 100, 150, 200, 128);
  bg[kMergedVerticalBackground] = SolidImage(50, 50, 100, 150, 200, 128);
  bg[kEmbeddedHorizontalBackground] = SolidImage(50, 24, 100, 150, 200, 128);
  bg[kEmbeddedVerticalBackground] = SolidImage(50, 24, 100, 150, 200, 128);
  return skin;
}

// An IMM32 input with the composition `code` and the given page.
inline CandidateWindowInput Input(std::u16string code, std::vector<std::u16string> words) {
  // Page flags and settings keep their defaults; a test changes them on the returned value.
  CandidateWindowInput in;
  in.state.composition = code;
  // The cursor sits behind the last unit, so the code wq is shown as wq| by the composed window.
  in.state.compositionCursor = static_cast<int>(code.size());
  in.state.candidateCount = static_cast<int>(words.size());
  in.state.onPage = static_cast<int>(words.size());
  // The bound keeps writes inside the slot array. The counts above take the full number of words,
  // so pass no more than kCandidateSlots.
  for (size_t i = 0; i < words.size() && i < kCandidateSlots; ++i) {
    in.state.slots[i].text = words[i];
  }
  return in;
}

}  // namespace kal::ui::test
