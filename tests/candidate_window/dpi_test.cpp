// The skin at a monitor's DPI.
#include <gtest/gtest.h>

#include "tests/candidate_window/fixture.h"

namespace kal::ui::test {
namespace {

// The scale is 96 / 96 = 1, so pixels, positions and the resulting window width must all come out
// unchanged.
TEST(CandidateDpi, NinetySixIsTheSkinItself) {
  const SkinPackage skin = TestSkin();
  const SkinPackage same = ScaleSkinForDpi(skin, 96);
  EXPECT_EQ(same.images.backgrounds[kMergedHorizontalBackground].pixels,
            skin.images.backgrounds[kMergedHorizontalBackground].pixels);
  EXPECT_EQ(same.description.candidate[kMergedHorizontal].candidateStart,
            skin.description.candidate[kMergedHorizontal].candidateStart);
  // Each layout gets its own painter, so nothing recorded by the first run can reach the second.
  FakePainter a, b;
  const CandidateWindowInput in = Input(u"wq", {u"我们", u"你"});
  EXPECT_EQ(LayoutCandidateWindow(in, skin, a).width, LayoutCandidateWindow(in, same, b).width);
}

// The scale is 192 / 96 = 2. The next-page button gets a position and an image first, because the
// fixture's skin hides it and has no button images.
TEST(CandidateDpi, TwoHundredPercentDoublesTheSkin) {
  SkinPackage skin = TestSkin();
  skin.description.candidate[kMergedHorizontal].nextPage = {45, 5};
  skin.images.buttons[kNextPageButton][kImageNormal] = SolidImage(8, 6, 1, 2, 3, 255);
  const SkinPackage big = ScaleSkinForDpi(skin, 192);
  const CandidateLayout& l = big.description.candidate[kMergedHorizontal];
  EXPECT_EQ(l.candidateStart, (SkinPoint{12, 52}));
  EXPECT_EQ(l.nextPage, (SkinPoint{90, 10}));
  // Plain doubling would give -2, so the hidden mark has to be kept out of the scaling.
  EXPECT_EQ(l.previousPage, (SkinPoint{-1, -1}));  // hidden stays hidden
  EXPECT_EQ(l.rightMargin, 40);
  EXPECT_EQ(l.indexGap, 4);
  EXPECT_EQ(l.borderLeft, 4);
  // Columns 10..39 become 20..79.
  EXPECT_EQ(l.stretchX1, 20);
  // The last column is inclusive, so its far edge is what scales: (39 + 1) * 2 - 1 = 79. Doubling
  // 39 itself would give 78 and lose a column of the stretched area.
  EXPECT_EQ(l.stretchX2, 79);
  // The sign of a font size carries meaning and is kept: -16 becomes -32.
  EXPECT_EQ(big.description.text.candidateFont.size, -32);
  const SkinImage& bg = big.images.backgrounds[kMergedHorizontalBackground];
  EXPECT_EQ(bg.width, 100);
  EXPECT_EQ(bg.height, 100);
  EXPECT_EQ(bg.pixels[0], 100);  // a solid colour stays that colour
  EXPECT_EQ(bg.pixels[3], 128);
  const SkinImage& button = big.images.buttons[kNextPageButton][kImageNormal];
  EXPECT_EQ(button.width, 16);
  EXPECT_EQ(button.height, 12);
  // 150 %: odd sizes round.
  const SkinPackage mid = ScaleSkinForDpi(skin, 144);
  // The scale is 1.5 here: 24 * 1.5 = 36.
  EXPECT_EQ(mid.images.backgrounds[kEmbeddedHorizontalBackground].height, 36);
  // The inclusive end again: (39 + 1) * 1.5 - 1 = 59.
  EXPECT_EQ(mid.description.candidate[kMergedHorizontal].stretchX2, 59);
}

TEST(CandidateDpi, SettingsFontsScaleToo) {
  CustomFonts fonts;
  fonts.candidate.height = -16;
  fonts.code.height = 0;
  const CustomFonts big = ScaleFontsForDpi(fonts, 192);
  EXPECT_EQ(big.candidate.height, -32);
  EXPECT_EQ(big.code.height, 0);  // unset stays unset: the skin's is used
  EXPECT_EQ(ScaleFontsForDpi(fonts, 96).candidate.height, -16);
}

}  // namespace
}  // namespace kal::ui::test
