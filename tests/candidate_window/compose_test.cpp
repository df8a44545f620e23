// The window image: premultiplied background, fills, text, the alpha fix and the buttons.
#include <gtest/gtest.h>

#include <vector>

#include "tests/candidate_window/fixture.h"

namespace kal::ui::test {
namespace {

struct Pixel {
  int b, g, r, a;
  bool operator==(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Pixel& p) {
  return o << "(" << p.b << "," << p.g << "," << p.r << "," << p.a << ")";
}

struct Composed {
  SkinPackage skin = TestSkin();
  FakePainter painter;
  CandidateWindowLayout layout;
  std::vector<uint8_t> pixels;
  bool Run(const CandidateWindowInput& in, const ItemMarks& marks = {}) {
    layout = LayoutCandidateWindow(in, skin, painter, marks);
    pixels.assign(static_cast<size_t>(layout.width) * layout.height * 4, 0xCD);
    return ComposeCandidateWindow(layout, skin, painter,
                                  {pixels.data(), layout.width, layout.height});
  }
  Pixel At(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * layout.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

Pixel FromColor(SkinColor c, int a) { return {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, a}; }

TEST(CandidateCompose, BackgroundHighlightAndText) {
  Composed t;
  ASSERT_TRUE(t.Run(Input(u"wq", {u"我们", u"你"})));
  // Untouched background: premultiplied with its own alpha (200,150,100 at 128).
  EXPECT_EQ(t.At(t.layout.width - 2, t.layout.height - 2), (Pixel{50, 75, 100, 128}));
  // The selected slot's highlight outside its text: the first-candidate background, opaque.
  const SkinRect h = t.layout.highlight[0];
  EXPECT_EQ(t.At(h.left, h.top), FromColor(kFirstBackground, 255));
  // Its word in the first-candidate colour, opaque.
  const WindowItem& word = t.layout.slots[0].word;
  EXPECT_EQ(t.At(word.x + 1, word.y + 1), FromColor(kFirstColor, 255));
  // The second word: the candidate colour, no fill around it.
  const WindowItem& second = t.layout.slots[1].word;
  EXPECT_EQ(t.At(second.x + 1, second.y + 1), FromColor(kCandidateColor, 255));
  EXPECT_EQ(t.At(t.layout.highlight[1].left, t.layout.highlight[1].top), (Pixel{50, 75, 100, 128}));
  // The code line in the code colour.
  EXPECT_EQ(t.At(t.layout.code.x, t.layout.code.y), FromColor(kCodeColor, 255));
  // Labels, then hints, then words.
  ASSERT_GE(t.painter.calls.size(), 5u);
  EXPECT_EQ(t.painter.calls[0].text, u"wq|");
  EXPECT_EQ(t.painter.calls[1].text, u"1.");
  EXPECT_EQ(t.painter.calls.back().text, u"你");
  EXPECT_EQ(t.painter.calls.back().background, -1);
}

TEST(CandidateCompose, HoveredSlotGetsTheHoverBackground) {
  Composed t;
  ASSERT_TRUE(t.Run(Input(u"wq", {u"我们", u"你"}), {kFirstSlotId + 1, kHitNothing}));
  const SkinRect h = t.layout.highlight[1];
  EXPECT_EQ(t.At(h.left, h.top), FromColor(kHoverBackground, 255));
  t.skin.description.text.hoverBackground = -1;
  ASSERT_TRUE(t.Run(Input(u"wq", {u"我们", u"你"}), {kFirstSlotId + 1, kHitNothing}));
  EXPECT_EQ(t.At(h.left, h.top), (Pixel{50, 75, 100, 128}));
}

TEST(CandidateCompose, ButtonsByStateInsideTheBitmapOnly) {
  Composed t;
  CandidateLayout& l = t.skin.description.candidate[kMergedHorizontal];
  l.previousPage = {2, 60};
  l.nextPage = {14, 60};
  l.minHeight = 80;
  l.extension1 = {30, 100};  // below the window, not anchored (y2 = 39 < 100): does not fit
  l.stretchY2 = 200;
  auto& up = t.skin.images.buttons[kPreviousPageButton];
  up[kImageNormal] = SolidImage(8, 8, 0, 0, 255, 255);
  up[kImageDisabled] = SolidImage(8, 8, 0, 255, 0, 255);
  auto& down = t.skin.images.buttons[kNextPageButton];
  down[kImageNormal] = SolidImage(8, 8, 255, 0, 0, 128);
  t.skin.images.buttons[kExtension1Button][kImageNormal] = SolidImage(8, 8, 9, 9, 9, 255);
  CandidateWindowInput in = Input(u"a", {u"甲", u"乙"});
  in.state.lastPage = false;
  ASSERT_TRUE(t.Run(in));
  // Disabled previous page: the "_3" image, alpha 255 stored as 254.
  EXPECT_EQ(t.At(3, 61), (Pixel{0, 255, 0, 254}));
  // Next page at half alpha over the premultiplied background.
  const Pixel over = t.At(15, 61);
  EXPECT_EQ(over.a, 128);
  EXPECT_EQ(over.b, (255 * 128 + 50 * 127 + 127) / 255);
  EXPECT_EQ(over.r, (0 * 128 + 100 * 127 + 127) / 255);
  EXPECT_TRUE(t.layout.buttons[kExtension1ButtonSlot].item.Shown());
  for (size_t i = 0; i < t.pixels.size(); i += 4) {
    EXPECT_FALSE(t.pixels[i] == 9 && t.pixels[i + 1] == 9) << "extension drawn outside";
  }
}

TEST(CandidateCompose, RefusesHiddenLayoutsAndWrongSurfaces) {
  Composed t;
  EXPECT_FALSE(t.Run(Input(u"", {})));
  ASSERT_TRUE(t.Run(Input(u"a", {u"甲"})));
  std::vector<uint8_t> small(16);
  EXPECT_FALSE(ComposeCandidateWindow(t.layout, t.skin, t.painter, {small.data(), 2, 2}));
}

}  // namespace
}  // namespace kal::ui::test
