// Tip window: kept text, size, mode-tip placement near the screen edges, texts and the timer.
#include "ui/tips/tips.h"

#include <gtest/gtest.h>

namespace kal::ui {
namespace {

TEST(Tips, ModeTipPlacementNearTheEdges) {
  const SkinRect area{0, 0, 1920, 1040};
  const struct {
    const char* name;
    std::optional<SkinPoint> caret;
    SkinPoint at;
  } cases[] = {
      {"after the caret", SkinPoint{100, 200}, {110, 232}},
      {"no caret", std::nullopt, {1846, 976}},  // 64 from the edge, then kept 74 from it
      {"near the bottom", SkinPoint{100, 990}, {110, 956}},
      {"near the right", SkinPoint{1900, 200}, {1846, 232}},
      {"bottom right corner", SkinPoint{1915, 1035}, {1846, 1001}},
      {"above the screen", SkinPoint{-50, -40}, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceModeTip(c.caret, area), c.at) << c.name;
}

TEST(Tips, TextSizeAndModeTexts) {
  EXPECT_EQ(TipSize(40, 20), (SkinPoint{60, 30}));
  EXPECT_EQ(TipText(std::u16string(300, u'x')).size(), kMaxTipChars);
  std::u16string pair(126, u'x');
  pair += u"\U0002A6A5";
  EXPECT_EQ(TipText(pair).size(), 126u);  // the pair is not split
  EXPECT_EQ(ModeTipForCommand(8193), u"全");
  EXPECT_EQ(ModeTipForCommand(8194), u"半");
  EXPECT_EQ(ModeTipForCommand(8195), u".,");
  EXPECT_EQ(ModeTipForCommand(8199), u".,");
  EXPECT_EQ(ModeTipForCommand(8196), u"。，");
  EXPECT_TRUE(ModeTipForCommand(259).empty());
}

TEST(Tips, ClosesAtTheSixthTickAndAShowStartsAgain) {
  TipTimer timer;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(timer.Tick()) << i;
  EXPECT_TRUE(timer.Tick());
  timer.Reset();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(timer.Tick());
  timer.Reset();  // shown again: three more seconds
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(timer.Tick());
  EXPECT_TRUE(timer.Tick());
}

}  // namespace
}  // namespace kal::ui
