// Background stretching and the window shape.
#include <gtest/gtest.h>

#include "tests/ui/skin_fixtures.h"

namespace kal::ui {
namespace {

// Each pixel names its source: blue = column, green = row.
SkinImage Numbered(int width, int height) {
  SkinImage image = test::SolidImage(width, height, 0xFF000000);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels[(static_cast<size_t>(y) * width + x) * 4 + 0] = static_cast<uint8_t>(x);
      image.pixels[(static_cast<size_t>(y) * width + x) * 4 + 1] = static_cast<uint8_t>(y);
    }
  }
  return image;
}

std::vector<int> Columns(const SkinImage& image) {
  std::vector<int> columns;
  for (int x = 0; x < image.width; ++x) columns.push_back(image.pixels[x * 4]);
  return columns;
}

std::vector<int> Rows(const SkinImage& image) {
  std::vector<int> rows;
  for (int y = 0; y < image.height; ++y) {
    rows.push_back(image.pixels[static_cast<size_t>(y) * image.width * 4 + 1]);
  }
  return rows;
}

TEST(SkinStretchTest, WideningRepeatsTheBandAndKeepsTheRightPart) {
  // Ten pixels wider with the band 4..5: columns 4..15 alternate 4 and 5, and from 16 on the
  // source columns 6.. appear ten columns further right.
  const SkinImage out = StretchImage(Numbered(10, 3), 20, 3, 4, 5, 0, 2);
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(Columns(out), expected);
  EXPECT_EQ(Rows(out), (std::vector<int>{0, 1, 2}));
}

TEST(SkinStretchTest, HeighteningRepeatsTheRowBand) {
  const SkinImage out = StretchImage(Numbered(2, 6), 2, 10, 0, 1, 2, 3);
  EXPECT_EQ(Rows(out), (std::vector<int>{0, 1, 2, 3, 2, 3, 2, 3, 4, 5}));
}

TEST(SkinStretchTest, ShrinkingCutsIntoTheBand) {
  const SkinImage out = StretchImage(Numbered(10, 1), 7, 1, 4, 7, 0, 0);
  // Three narrower: one column of the band is left, then the right part at its distance.
  EXPECT_EQ(Columns(out), (std::vector<int>{0, 1, 2, 3, 4, 8, 9}));
}

TEST(SkinStretchTest, BadRangesUseTheMiddleLine) {
  struct Case {
    const char* what;
    int x1, x2;
  };
  const Case cases[] = {
      {"reversed", 6, 2},
      {"beyond the image", 4, 10},
      {"negative", -3, 2},
      {"far out", 900, 901},
  };
  // The middle column of a 10-wide image is 5.
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 5, 5, 5, 6, 7, 8, 9};
  for (const auto& c : cases) {
    const SkinImage out = StretchImage(Numbered(10, 4), 13, 4, c.x1, c.x2, 7, 1);
    EXPECT_EQ(Columns(out), expected) << c.what;
    EXPECT_EQ(Rows(out), (std::vector<int>{0, 1, 2, 3})) << c.what;
  }
}

TEST(SkinStretchTest, DegenerateInputs) {
  EXPECT_TRUE(StretchImage(SkinImage{}, 10, 10, 0, 0, 0, 0).Empty());
  SkinImage lying = Numbered(4, 4);
  lying.width = 400;  // pixels do not hold what the size claims
  EXPECT_TRUE(StretchImage(lying, 10, 10, 0, 0, 0, 0).Empty());
  const SkinImage tiny = StretchImage(Numbered(3, 3), -5, 0, 1, 1, 1, 1);
  EXPECT_EQ(tiny.width, 1);
  EXPECT_EQ(tiny.height, 1);
  EXPECT_EQ(StretchImage(Numbered(3, 3), 1 << 30, 2, 1, 1, 1, 1).width, kMaxStretchSide);
  const SkinImage huge = StretchImage(Numbered(3, 3), 1 << 30, 1 << 30, 1, 1, 1, 1);
  EXPECT_LE(static_cast<size_t>(huge.width) * huge.height, kMaxStretchPixels);
  EXPECT_EQ(huge.pixels.size(), static_cast<size_t>(huge.width) * huge.height * 4);
}

TEST(SkinShapeTest, RunsOfOpaquePixelsRowByRow) {
  SkinImage image = test::SolidImage(5, 2, 0x00000000);
  const auto opaque = [&](int x, int y) { image.pixels[(y * 5 + x) * 4 + 3] = 1; };
  opaque(0, 0);
  opaque(1, 0);
  opaque(3, 0);
  opaque(4, 1);
  EXPECT_EQ(ShapeRuns(image), (std::vector<SkinRect>{{0, 0, 2, 1}, {3, 0, 4, 1}, {4, 1, 5, 2}}));
  // No alpha at all: the whole image.
  EXPECT_EQ(ShapeRuns(test::SolidImage(5, 2, 0x00FFFFFF)), (std::vector<SkinRect>{{0, 0, 5, 2}}));
}

}  // namespace
}  // namespace kal::ui
