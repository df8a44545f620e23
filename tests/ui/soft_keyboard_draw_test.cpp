// The soft keyboard's frame: latched Shift, hover, pressed key and labels, drawn with a fake
// text painter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/modes/soft_keyboard_layouts.h"
#include "ui/soft_keyboard/soft_keyboard.h"

namespace kal::ui {
namespace {

struct TextCall {
  Rect box;
  std::u16string text;
  TextPlace place;
  uint32_t colour;
};

class FakeTextPainter final : public SoftKeyTextPainter {
 public:
  void PaintText(PixelBuffer&, const Rect& box, std::u16string_view text, TextPlace place,
                 uint32_t colour) override {
    calls.push_back({box, std::u16string(text), place, colour});
  }
  std::vector<TextCall> calls;
  std::vector<TextCall> Labels() const {
    std::vector<TextCall> out;
    for (const auto& c : calls) {
      if (c.place != TextPlace::Legend) out.push_back(c);
    }
    return out;
  }
};

class SoftKeyboardDraw : public ::testing::Test {
 protected:
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kSoftKeyboardWidth * kSoftKeyboardHeight);
  PixelBuffer buffer{pixels.data(), kSoftKeyboardWidth, kSoftKeyboardHeight, kSoftKeyboardWidth};
  FakeTextPainter text;
  SoftKeyboardMouse mouse;

  uint32_t At(int x, int y) const { return pixels[y * kSoftKeyboardWidth + x]; }
  void Draw(int layout) {
    text.calls.clear();
    const auto* keys = engine::FindSoftKeyboardLayout(layout);
    ASSERT_TRUE(DrawSoftKeyboard(buffer, keys->keys, mouse, text));
  }
  // The four edges of a key's frame: top-left corner, a top pixel, right and bottom pixels.
  void ExpectFrame(int hit, uint32_t topLeft, uint32_t bottomRight) {
    const Rect r = SoftKeyRect(hit);
    EXPECT_EQ(At(r.left, r.top), topLeft) << hit;
    EXPECT_EQ(At(r.left + 5, r.top), topLeft) << hit;
    EXPECT_EQ(At(r.left, r.top + 5), topLeft) << hit;
    EXPECT_EQ(At(r.right - 1, r.top + 5), bottomRight) << hit;
    EXPECT_EQ(At(r.left + 5, r.bottom - 1), bottomRight) << hit;
  }
};

constexpr uint32_t kLight = Rgb(255, 255, 200);
constexpr uint32_t kDark = Rgb(83, 83, 83);

TEST_F(SoftKeyboardDraw, LabelsShiftedAtTopNormalAtBottomOfEachKey) {
  Draw(2);
  const auto labels = text.Labels();
  ASSERT_EQ(labels.size(), 2u * 24);  // 24 Greek letters, both cases
  // Key 15 (Q): alpha.
  const TextCall& shifted = labels[0];
  const TextCall& normal = labels[1];
  EXPECT_EQ(shifted.text, u"Α");
  EXPECT_EQ(shifted.place, TextPlace::TopRight);
  EXPECT_EQ(normal.text, u"α");
  EXPECT_EQ(normal.place, TextPlace::BottomRight);
  const Rect q = SoftKeyRect(15);
  EXPECT_EQ(normal.box.left, q.left);
  EXPECT_EQ(normal.box.top, q.top);
  EXPECT_EQ(normal.box.right, q.right - 1);
  EXPECT_EQ(normal.box.bottom, q.bottom - 1);
  EXPECT_EQ(normal.colour, Rgb(30, 0, 0));

  // Layout 4 has no shifted row; layout 1 labels every character key.
  Draw(4);
  for (const auto& c : text.Labels()) EXPECT_EQ(c.place, TextPlace::BottomRight);
  Draw(1);
  EXPECT_EQ(text.Labels().size(), 2u * 47);
  // Every key of the picture has its legend.
  size_t legends = 0;
  for (const auto& c : text.calls) legends += c.place == TextPlace::Legend;
  EXPECT_EQ(legends, size_t{engine::kSoftKeyCount});
}

TEST_F(SoftKeyboardDraw, LatchedShiftHoverAndPressedFrames) {
  Draw(2);
  const uint32_t plainTopLeft = At(SoftKeyRect(41).left, SoftKeyRect(41).top);
  EXPECT_NE(plainTopLeft, Rgb(123, 123, 123));

  mouse.shiftLatched = true;
  mouse.hovered = 15;
  mouse.pressed = 29;
  Draw(2);
  ExpectFrame(41, Rgb(123, 123, 123), kLight);  // sunken Shift
  ExpectFrame(15, kLight, kDark);               // raised hover
  ExpectFrame(29, kDark, kLight);               // sunken press

  // Hovering the latched Shift keeps it sunken; hovering it unlatched raises it.
  mouse.hovered = 41;
  mouse.pressed = kSoftHitNothing;
  Draw(2);
  ExpectFrame(41, Rgb(123, 123, 123), kLight);
  EXPECT_EQ(At(SoftKeyRect(29).left, SoftKeyRect(29).top), plainTopLeft);
  mouse.shiftLatched = false;
  Draw(2);
  ExpectFrame(41, kLight, kDark);

  // The close button shows a hover frame too.
  mouse.hovered = kHitClose;
  Draw(2);
  ExpectFrame(kHitClose, kLight, kDark);
}

TEST_F(SoftKeyboardDraw, ASmallBufferDrawsNothing) {
  std::vector<uint32_t> small(100 * 100, 0x12345678u);
  PixelBuffer tiny{small.data(), 100, 100, 100};
  const auto* keys = engine::FindSoftKeyboardLayout(1);
  EXPECT_FALSE(DrawSoftKeyboard(tiny, keys->keys, mouse, text));
  EXPECT_TRUE(text.calls.empty());
  for (uint32_t p : small) ASSERT_EQ(p, 0x12345678u);
  // Fewer labels than keys are drawn as far as they go.
  EXPECT_TRUE(DrawSoftKeyboard(buffer, std::span(keys->keys, 2), mouse, text));
  EXPECT_EQ(text.Labels().size(), 4u);
}

}  // namespace
}  // namespace kal::ui
