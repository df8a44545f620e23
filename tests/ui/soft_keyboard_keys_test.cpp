// The soft keyboard's key rectangles, hit test, mouse state machine and placement.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/input_context.h"
#include "ui/soft_keyboard/soft_keyboard.h"

namespace kal::ui {
namespace {

// These tests drive the soft keyboard's hit test, mouse state machine and placement as plain
// functions, with no real window. Points go in as client or screen coordinates, and the mouse
// functions return a reaction saying what to redraw, send or move. A SoftKeyboardMouse carries
// hover, press and latch from call to call, so the order of calls within a test matters. Expected
// numbers follow from a window 440 wide and 169 high and from rectangles whose right and bottom
// edges are exclusive: key 0 spans x 3 to 29, so x 30 is already background.
TEST(SoftKeyboardKeys, HitTestAtGivenClientPoints) {
  struct Case {
    Point p;
    int expected;
  };
  const Case cases[] = {
      {{3, 22}, 0},
      {{29, 48}, 0},
      {{30, 22}, kSoftHitBackground},
      {{32, 22}, 1},
      {{380, 22}, 13},
      {{434, 48}, 13},
      {{435, 30}, kSoftHitBackground},
      {{160, 51}, kSoftHitBackground},
      {{161, 51}, 19},
      {{394, 60}, 27},
      {{392, 60}, 26},
      {{3, 80}, 28},
      {{146, 90}, 32},
      {{3, 109}, 41},
      {{73, 120}, 42},
      {{188, 120}, kSoftHitBackground},
      {{393, 60}, kSoftHitBackground},
      {{145, 90}, kSoftHitBackground},
      {{72, 120}, kSoftHitBackground},
      {{3, 138}, kSoftHitNothing},  // left Ctrl: inactive
      {{32, 138}, 53},
      {{61, 140}, kSoftHitNothing},  // left Alt
      {{91, 138}, 55},
      {{257, 164}, 55},
      {{258, 150}, kSoftHitBackground},
      {{261, 140}, kSoftHitNothing},  // right Alt
      {{290, 140}, 57},
      {{345, 164}, 58},
      {{348, 140}, kSoftHitNothing},  // right Ctrl
      {{2, 2}, kHitMenu},
      {{19, 18}, kHitMenu},
      {{20, 18}, kSoftHitBackground},
      {{413, 2}, kHitClose},
      {{431, 18}, kHitClose},
      {{432, 10}, kSoftHitBackground},
      {{0, 0}, kSoftHitBackground},
      {{439, 168}, kSoftHitBackground},
      {{440, 10}, kSoftHitNothing},
      {{-1, 10}, kSoftHitNothing},
      {{10, 169}, kSoftHitNothing},
      {{10, -1}, kSoftHitNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitTestSoftKeyboard(c.p), c.expected) << c.p.x << "," << c.p.y;
  }
}

// Checks the two extreme pixels of each key, top-left and (right - 1, bottom - 1), so an
// off-by-one in either the rectangles or the hit test shows up. Inactive keys still have a
// rectangle to draw in, but hit as kSoftHitNothing.
TEST(SoftKeyboardKeys, EveryKeyLiesInsideTheWindowAndHitsItself) {
  for (int key = 0; key < engine::kSoftKeyCount; ++key) {
    const Rect r = SoftKeyRect(key);
    ASSERT_FALSE(r.Empty()) << key;
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, kSoftKeyboardWidth);
    EXPECT_LE(r.bottom, kSoftKeyboardHeight);
    const int expected = IsInactiveSoftKey(key) ? kSoftHitNothing : key;
    EXPECT_EQ(HitTestSoftKeyboard({r.left, r.top}), expected) << key;
    EXPECT_EQ(HitTestSoftKeyboard({r.right - 1, r.bottom - 1}), expected) << key;
  }
  // Hits without a rectangle, and a number past the last key, give an empty rectangle rather than
  // a neighbouring one.
  EXPECT_TRUE(SoftKeyRect(kSoftHitBackground).Empty());
  EXPECT_TRUE(SoftKeyRect(62).Empty());
}

// ---- the mouse -----------------------------------------------------------------------------

Point Centre(int hit) {
  // Accepts kHitMenu and kHitClose as well as key numbers, since SoftKeyRect knows their
  // rectangles too. The midpoint is rounded by integer division: key 0, from 3 to 30, gives x =
  // 16.
  const Rect r = SoftKeyRect(hit);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

struct Click {
  SoftKeyboardReaction down, up;
};

// Presses and releases with no cursor-entered or move call first, so clicks have to work without
// any hover state. The mouse is changed in place, which lets one click's latch affect the next.
Click ClickOn(SoftKeyboardMouse& mouse, Point press, Point release) {
  Click c;
  c.down = SoftKeyboardLeftDown(mouse, press);
  c.up = SoftKeyboardLeftUp(mouse, release);
  return c;
}

std::vector<platform::KeyStroke> Keys(const SoftKeyboardReaction& r) {
  return {r.Keys().begin(), r.Keys().end()};
}

// Compares virtual key, direction and extended flag, in order. The second value of each expected
// stroke, written as 0, is not compared.
bool Same(const std::vector<platform::KeyStroke>& a, const std::vector<platform::KeyStroke>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].virtualKey != b[i].virtualKey || a[i].keyUp != b[i].keyUp ||
        a[i].extended != b[i].extended) {
      return false;
    }
  }
  return true;
}

// One mouse lives through the whole test: a plain key, latching, two shifted keys, unlatching,
// then another plain key. Each step relies on the latch left by the one before.
TEST(SoftKeyboardMouse, ShiftLatchesAndKeysAreSentWithOrWithoutIt) {
  SoftKeyboardMouse mouse;
  const Point a = Centre(29);
  Click plain = ClickOn(mouse, a, a);
  EXPECT_EQ(plain.up.command, SoftKeyboardCommand::Keys);
  EXPECT_TRUE(Same(Keys(plain.up), {{'A', 0, false, false}, {'A', 0, true, false}}));

  // A click on Shift sends no keys of its own; it changes the latch and asks for key 41 to be
  // redrawn, since its frame depends on the latch.
  Click shift = ClickOn(mouse, Centre(41), Centre(41));
  EXPECT_TRUE(mouse.shiftLatched);
  EXPECT_EQ(shift.up.command, SoftKeyboardCommand::None);
  EXPECT_EQ(shift.up.redraw[0], 41);

  for (int i = 0; i < 2; ++i) {  // the latch stays on after use
    Click shifted = ClickOn(mouse, a, a);
    EXPECT_EQ(shifted.up.command, SoftKeyboardCommand::Keys);
    // The latched Shift wraps the key: 0xA0 goes down first and comes up last, so 'A' is both
    // pressed and released while it is held.
    EXPECT_TRUE(Same(Keys(shifted.up), {{0xA0, 0, false, true},
                                        {'A', 0, false, false},
                                        {'A', 0, true, false},
                                        {0xA0, 0, true, true}}));
  }
  ClickOn(mouse, Centre(41), Centre(41));
  EXPECT_FALSE(mouse.shiftLatched);
  // The first stroke also proves the latch is off, because with it on 0xA0 would come first.
  EXPECT_EQ(ClickOn(mouse, Centre(55), Centre(55)).up.Keys()[0].virtualKey, 0x20);
}

// Each case starts with a fresh mouse and clicks once. Whatever the outcome, the release must
// clear the pressed key, or a later release could act on a stale press.
TEST(SoftKeyboardMouse, OnlyAReleaseOnThePressedKeySends) {
  struct Case {
    const char* what;
    Point press, release;
    SoftKeyboardCommand expected;
  };
  const Case cases[] = {
      {"Q to W", Centre(15), Centre(16), SoftKeyboardCommand::None},
      {"Q to background", Centre(15), {2, 100}, SoftKeyboardCommand::None},
      {"Q to outside", Centre(15), {500, 100}, SoftKeyboardCommand::None},
      {"left Ctrl", {10, 150}, {10, 150}, SoftKeyboardCommand::None},
      {"right Alt", {270, 150}, {270, 150}, SoftKeyboardCommand::None},
      {"background", {200, 10}, {200, 10}, SoftKeyboardCommand::None},
      {"close", Centre(kHitClose), Centre(kHitClose), SoftKeyboardCommand::Close},
      {"close to key", Centre(kHitClose), Centre(13), SoftKeyboardCommand::None},
      {"menu", Centre(kHitMenu), Centre(kHitMenu), SoftKeyboardCommand::Menu},
      {"Esc", Centre(53), Centre(53), SoftKeyboardCommand::Keys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoftKeyboardMouse mouse;
    const Click click = ClickOn(mouse, c.press, c.release);
    EXPECT_EQ(click.up.command, c.expected);
    // A sent key is two strokes, down and up, because no case here latches Shift.
    EXPECT_EQ(click.up.keyCount, c.expected == SoftKeyboardCommand::Keys ? 2 : 0);
    EXPECT_EQ(mouse.pressed, kSoftHitNothing);
    EXPECT_FALSE(mouse.shiftLatched);
  }
  // The right button opens the menu on release, with no press recorded beforehand.
  SoftKeyboardMouse mouse;
  EXPECT_EQ(SoftKeyboardRightUp(mouse).command, SoftKeyboardCommand::Menu);
}

// Follows one mouse through hover, leaving, pressing and hiding. The move call takes the client
// point, the screen point, whether the left button is down, and the work area; the screen point
// stays empty here because nothing is dragged.
TEST(SoftKeyboardMouse, PressedKeyAndHoverAreRedrawn) {
  SoftKeyboardMouse mouse;
  const Rect work{0, 0, 1920, 1040};
  EXPECT_TRUE(SoftKeyboardCursorEntered(mouse).capture);
  auto r = SoftKeyboardMouseMoved(mouse, Centre(15), {}, false, work);
  EXPECT_EQ(mouse.hovered, 15);
  EXPECT_EQ(r.redraw[0], 15);
  EXPECT_TRUE(r.arrowCursor);
  // Moving between keys needs two redraws: the old key first, to lose its frame, then the new one.
  r = SoftKeyboardMouseMoved(mouse, Centre(16), {}, false, work);
  EXPECT_EQ(r.redraw[0], 15);
  EXPECT_EQ(r.redraw[1], 16);
  // Ctrl and Alt show no hover; with no key pressed the capture goes.
  r = SoftKeyboardMouseMoved(mouse, {10, 150}, {}, false, work);
  EXPECT_EQ(mouse.hovered, kSoftHitNothing);
  EXPECT_EQ(r.redraw[0], 16);
  EXPECT_TRUE(r.releaseCapture);
  // A key held down keeps the capture while the cursor wanders off.
  SoftKeyboardCursorEntered(mouse);
  r = SoftKeyboardLeftDown(mouse, Centre(20));
  EXPECT_EQ(mouse.pressed, 20);
  EXPECT_EQ(r.redraw[0], 20);
  // The button is down and the cursor is outside the window, yet nothing moves, because the press
  // began on a key and not on the background.
  r = SoftKeyboardMouseMoved(mouse, {600, 300}, {}, true, work);
  EXPECT_FALSE(r.releaseCapture);
  EXPECT_FALSE(r.move);
  // The pressed key is redrawn even though the release sends nothing; otherwise it would stay
  // drawn as sunken.
  r = SoftKeyboardLeftUp(mouse, {600, 300});
  EXPECT_EQ(r.redraw[0], 20);
  EXPECT_EQ(r.command, SoftKeyboardCommand::None);
  EXPECT_TRUE(SoftKeyboardHidden(mouse).releaseCapture);
}

// The window follows the cursor minus the point where it was grabbed, here (200, 10), and is then
// clamped to the work area. Cursor (700, 500) gives (500, 490); cursor (2000, 1100) would give
// (1800, 1090) and is held at 1920 - 440 = 1480 and 1040 - 169 = 871. When the area is smaller
// than the window, the left and top limits win.
TEST(SoftKeyboardMouse, DragByTheBackgroundStaysInTheMonitorsWorkArea) {
  struct Case {
    Point cursor;
    Rect work;
    Point expected;
  };
  const Rect primary{0, 0, 1920, 1040};
  const Rect second{1920, 0, 3200, 1024};
  const Case cases[] = {
      {{700, 500}, primary, {500, 490}},      {{100, 100}, primary, {0, 90}},
      {{2000, 1100}, primary, {1480, 871}},   {{150, 5}, primary, {0, 0}},
      {{1930, 500}, second, {1920, 490}},     {{3190, 1020}, second, {2760, 855}},
      {{500, 500}, {0, 0, 300, 100}, {0, 0}},  // smaller than the window: the corner
  };
  for (const Case& c : cases) {
    SoftKeyboardMouse mouse;
    SoftKeyboardCursorEntered(mouse);
    SoftKeyboardLeftDown(mouse, {200, 10});  // the title strip
    // The client point is a dummy (0, 0): the expected positions depend only on the screen cursor
    // and the grab point.
    const auto r = SoftKeyboardMouseMoved(mouse, {0, 0}, c.cursor, true, c.work);
    ASSERT_TRUE(r.move);
    EXPECT_EQ(r.position.x, c.expected.x) << c.cursor.x << "," << c.cursor.y;
    EXPECT_EQ(r.position.y, c.expected.y) << c.cursor.x << "," << c.cursor.y;
    // Releasing over a key after a drag sends nothing.
    EXPECT_EQ(SoftKeyboardLeftUp(mouse, Centre(15)).command, SoftKeyboardCommand::None);
  }
  // A button already down when the cursor came in drags nothing.
  SoftKeyboardMouse mouse;
  SoftKeyboardCursorEntered(mouse);
  EXPECT_FALSE(SoftKeyboardMouseMoved(mouse, {200, 10}, {700, 500}, true, primary).move);
}

// ---- placement -----------------------------------------------------------------------------

TEST(SoftKeyboardPlacement, BesideTheStatusWindowOrAtTheCorner) {
  struct Case {
    const char* what;
    std::optional<Rect> status;
    Rect work;
    Point expected;
  };
  const Rect screen{0, 0, 1920, 1040};
  const Case cases[] = {
      {"right of it", Rect{1000, 900, 1200, 930}, screen, {1201, 761}},
      {"near the right edge", Rect{1700, 1000, 1900, 1030}, screen, {1259, 861}},
      {"exactly fits", Rect{1000, 900, 1479, 930}, screen, {1480, 761}},
      {"near both edges", Rect{300, 570, 500, 600}, {0, 0, 800, 600}, {0, 431}},
      {"near the top", Rect{100, 10, 300, 40}, screen, {301, 0}},
      {"monitor on the left", Rect{-200, 990, 0, 1020}, {-1280, 0, 0, 1024}, {-641, 851}},
      {"no status window", std::nullopt, screen, {1480, 871}},
      {"no status window, offset", std::nullopt, {100, 50, 1000, 700}, {560, 531}},
  };
  for (const Case& c : cases) {
    const Point p = PlaceSoftKeyboard(c.status, c.work);
    EXPECT_EQ(p.x, c.expected.x) << c.what;
    EXPECT_EQ(p.y, c.expected.y) << c.what;
  }
}

// The first call stores its result in the context and later calls return what is stored. The
// status window in the second call would give x = 21 if the position were computed afresh.
TEST(SoftKeyboardPlacement, PlacedOnceThenKept) {
  auto context = std::make_unique<engine::InputContext>();
  const Rect screen{0, 0, 1920, 1040};
  Point p = SoftKeyboardPosition(*context, std::nullopt, screen);
  EXPECT_EQ(p.x, 1480);
  EXPECT_EQ(context->softKeyboardY, 871);
  p = SoftKeyboardPosition(*context, Rect{10, 10, 20, 20}, screen);
  EXPECT_EQ(p.x, 1480);
  context->softKeyboardX = 40;  // dragged
  EXPECT_EQ(SoftKeyboardPosition(*context, std::nullopt, screen).x, 40);
}

}  // namespace
}  // namespace kal::ui
