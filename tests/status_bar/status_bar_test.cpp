// Status bar: images per state, layout, hit tests, the image, placement with the saved position,
// and the mouse protocol.
#include "ui/status_bar/status_bar.h"

#include <gtest/gtest.h>

#include "settings/default_settings.h"
#include "settings/settings_container.h"
#include "tests/candidate_window/fixture.h"

namespace kal::ui::test {
namespace {

// Each item image 10 x 10 in its own colour; the flag's hover image 12 x 10.
SkinPackage StatusSkin() {
  SkinPackage skin = TestSkin();
  // A reference into the skin to be returned, so the positions set below end up in it.
  StatusBarLayout& l = skin.description.statusBar;
  l.defaultPosition = 6;
  // The items stand 12 pixels apart and are 10 wide, which leaves a gap of 2 between neighbours.
  // The points used in the hit and mouse tests rely on these numbers.
  l.logo = {2, 2};
  l.chineseEnglish = {14, 2};
  l.fullHalf = {26, 2};
  l.punctuation = {38, 2};
  l.softKeyboard = {50, 2};
  l.simplifiedTraditional = {62, 2};
  l.menu = {74, 2};
  // A negative x means that the skin does not place this item.
  l.extension1 = {-1, 2};
  l.extension2 = {110, 2};  // does not fit in 115 x 26: never drawn
  // Button b gets the grey 10 * b + 5, so each differs from the next. The value has to fit a byte,
  // which holds up to b = 25.
  for (int b = 0; b < kSkinButtonCount; ++b) {
    const auto v = static_cast<uint8_t>(10 * b + 5);
    skin.images.buttons[b][kImageNormal] = SolidImage(10, 10, v, v, v, 255);
  }
  // Two pixels wider than the normal image, so a test can tell whether the layout took its size
  // from the image that is shown.
  skin.images.buttons[kFlagButton][kImageHover] = SolidImage(12, 10, 1, 2, 3, 255);
  return skin;
}

// Has the table but leaves the conversion off, which is enough for the conversion item to appear.
StatusBarState WithTables() {
  StatusBarState s;
  s.toTraditionalTable = true;
  return s;
}

struct ImageCase {
  const char* name;
  StatusBarState state;
  StatusItem item;
  // Empty when the item has no image in this state and so is not shown.
  std::optional<SkinButton> image;
};

// Turns on just the listed flags, given as pointers to members, so each row names only what
// differs from the default state.
StatusBarState S(std::initializer_list<bool StatusBarState::*> on) {
  StatusBarState s;
  for (auto f : on) s.*f = true;
  return s;
}

TEST(StatusBarImages, EachStateChoosesItsImageSet) {
  using B = StatusBarState;
  // Some rows set two flags to fix which one wins: a closed input method shows the English image
  // even with caps lock on, and a conversion without its table shows nothing. The conversion
  // button shows the current form, so with a table to simplified the two images swap roles.
  const ImageCase cases[] = {
      {"chinese", S({}), kStatusChineseEnglish, kChineseButton},
      {"english", S({&B::english}), kStatusChineseEnglish, kEnglishButton},
      {"closed", S({&B::closed, &B::capsLock}), kStatusChineseEnglish, kEnglishButton},
      {"disabled", S({&B::disabled}), kStatusChineseEnglish, kEnglishButton},
      {"caps lock", S({&B::capsLock}), kStatusChineseEnglish, kCapsLockButton},
      {"half", S({}), kStatusFullHalf, kHalfWidthButton},
      {"full", S({&B::fullWidth}), kStatusFullHalf, kFullWidthButton},
      {"cn punct", S({}), kStatusPunctuation, kChinesePunctButton},
      {"en punct", S({&B::englishPunctuation}), kStatusPunctuation, kEnglishPunctButton},
      {"keyboard off", S({}), kStatusSoftKeyboard, kKeyboardOffButton},
      {"keyboard on", S({&B::softKeyboard}), kStatusSoftKeyboard, kKeyboardOnButton},
      {"no table", S({&B::toTraditional}), kStatusSimplifiedTraditional, std::nullopt},
      {"s2t, off", S({&B::toTraditionalTable}), kStatusSimplifiedTraditional, kSimplifiedButton},
      {"s2t, on", S({&B::toTraditionalTable, &B::toTraditional}), kStatusSimplifiedTraditional,
       kTraditionalButton},
      {"t2s, off", S({&B::toSimplifiedTable}), kStatusSimplifiedTraditional, kTraditionalButton},
      {"t2s, on", S({&B::toSimplifiedTable, &B::toSimplified}), kStatusSimplifiedTraditional,
       kSimplifiedButton},
      {"logo", S({}), kStatusLogo, kFlagButton},
      {"menu", S({}), kStatusMenu, kMenuButton},
  };
  for (const ImageCase& c : cases) {
    EXPECT_EQ(StatusItemImage(c.item, c.state), c.image) << c.name;
  }
}

TEST(StatusBarLayout, ItemsShownByImageAndPositionWithMarkStates) {
  const SkinPackage skin = StatusSkin();
  // The window takes its size from the bar background, 115 x 26, and not from the items on it.
  StatusWindowLayout l = LayoutStatusWindow(StatusBarState{}, skin);
  EXPECT_EQ(l.width, 115);
  EXPECT_EQ(l.height, 26);
  EXPECT_EQ(l.items[kStatusLogo].item.state, kItemNormal);
  EXPECT_EQ(l.items[kStatusSimplifiedTraditional].item.state, kItemHidden);  // no table
  EXPECT_EQ(l.items[kStatusExtension1].item.state, kItemHidden);             // x = -1
  EXPECT_EQ(l.items[kStatusChineseEnglish].image, kChineseButton);

  // A copy, so that the skin used further down keeps its menu image.
  SkinPackage noImage = skin;
  noImage.images.buttons[kMenuButton][kImageNormal] = {};
  EXPECT_EQ(LayoutStatusWindow({}, noImage).items[kStatusMenu].item.state, kItemHidden);

  // The marks name the item under the mouse first and the pressed one second. The table in the
  // state brings back the conversion item that was hidden above.
  l = LayoutStatusWindow(WithTables(), skin, {kStatusLogoId, kFullHalfId});
  EXPECT_EQ(l.items[kStatusSimplifiedTraditional].item.state, kItemNormal);
  EXPECT_EQ(l.items[kStatusLogo].item.state, kItemHover);
  EXPECT_EQ(l.items[kStatusLogo].item.width, 12);  // "flag_1.png"
  EXPECT_EQ(l.items[kStatusFullHalf].item.state, kItemPressed);

  // Without a background there is no window at all, even though the item images are still there.
  SkinPackage noBar = skin;
  noBar.images.backgrounds[kBarBackground] = {};
  EXPECT_TRUE(LayoutStatusWindow({}, noBar).Empty());
}

TEST(StatusBarHitTest, BorderNothingItemsStrictlyInsideElseBackground) {
  const StatusWindowLayout l = LayoutStatusWindow({}, StatusSkin());
  // Points are relative to the bar. The logo covers x 2 to 12, and its edges count as background,
  // so only 3 to 11 hit it. The outer border of the bar gives nothing, and a hidden item lets the
  // background show through: x 64 lies where the conversion button would be.
  const struct {
    SkinPoint p;
    int hit;
  } cases[] = {
      {{0, 5}, kHitNothing},
      {{5, 0}, kHitNothing},
      {{115, 5}, kHitNothing},
      {{5, 26}, kHitNothing},
      {{-3, 5}, kHitNothing},
      {{3, 3}, kStatusLogoId},
      {{2, 5}, kHitBackground},
      {{12, 5}, kHitBackground},  // on the logo's edges
      {{15, 5}, kStatusChineseEnglishId},
      {{64, 5}, kHitBackground},  // hidden item
      {{51, 11}, kStatusSoftKeyboardId},
      {{100, 20}, kHitBackground},
  };
  for (const auto& c : cases) EXPECT_EQ(HitTestStatus(l, c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST(StatusBarImage, BackgroundAlphaButtonsAndTheFix) {
  // Changed in place below, so that one picture covers a half-transparent bar, a fully transparent
  // bar and a half-transparent button pixel.
  SkinPackage skin = StatusSkin();
  // Half of the bar transparent, a half-transparent pixel in the menu button.
  SkinImage& bar = skin.images.backgrounds[kBarBackground];
  // Pixels take four bytes with alpha last, and a row is 115 pixels wide. Only alpha is cleared,
  // so the colour bytes still hold values that must not show in the result.
  for (int y = 0; y < 26; ++y) {
    for (int x = 60; x < 115; ++x) bar.pixels[(y * 115 + x) * 4 + 3] = 0;
  }
  // Alpha of the top left pixel of the menu button, which lands at (74, 2), over the transparent
  // part of the bar.
  skin.images.buttons[kMenuButton][kImageNormal].pixels[3] = 64;
  const StatusWindowLayout l = LayoutStatusWindow({}, skin, {kStatusLogoId, kHitNothing});
  // Filled with 7, so a pixel that the drawing skipped would not pass for a transparent one.
  std::vector<uint8_t> pixels(115 * 26 * 4, 7);
  const PixelSurface surface{pixels.data(), 115, 26};
  ASSERT_TRUE(ComposeStatusWindow(l, skin, surface));
  auto at = [&](int x, int y) { return surface.At(x, y); };
  // Untouched bar: premultiplied (200 * 128 / 255 = 100) with the bar's alpha.
  EXPECT_EQ(at(1, 20)[2], 100);
  EXPECT_EQ(at(1, 20)[3], 128);
  // The bar still has colour here but no alpha, and premultiplying has to bring the colour to 0 as
  // well.
  EXPECT_EQ(at(100, 20)[2], 0);
  EXPECT_EQ(at(100, 20)[3], 0);
  // The hover image of the logo, opaque.
  EXPECT_EQ(at(3, 3)[0], 1);
  // An opaque button pixel ends at alpha 254, not 255, both here over the half-transparent bar and
  // at (75, 2) over the transparent one.
  EXPECT_EQ(at(3, 3)[3], 254);
  // Over a transparent bar, a button keeps its own alpha.
  EXPECT_EQ(at(74, 2)[3], 64);
  EXPECT_EQ(at(75, 2)[3], 254);
  // Extension 2 at x 110 does not fit and is not drawn.
  EXPECT_EQ(at(112, 5)[3], 0);

  // The surface has to match the layout in size; a smaller one is refused and not drawn in part.
  std::vector<uint8_t> small(10 * 10 * 4);
  EXPECT_FALSE(ComposeStatusWindow(l, skin, {small.data(), 10, 10}));
}

TEST(StatusBarPlacement, DefaultPositionsOnThePrimaryWorkArea) {
  // The bar is 115 x 26, so the right edge gives x = 1920 - 115 = 1805 and the bottom gives y =
  // 1040 - 26 = 1014. The middle is 1805 / 2, rounded down to 902. Code 0 ends up in the same
  // place as 6.
  const SkinRect area{0, 0, 1920, 1040};
  const struct {
    int code;
    SkinPoint at;
  } cases[] = {{1, {0, 0}},      {2, {902, 0}},     {3, {1805, 0}},   {4, {0, 1014}},
               {5, {902, 1014}}, {6, {1805, 1014}}, {0, {1805, 1014}}};
  for (const auto& c : cases) {
    // The saved position is left at its default, which makes the default code decide.
    StatusPlacementInput in;
    in.defaultPosition = c.code;
    in.primaryArea = area;
    in.nearestArea = {5000, 5000, 6000, 6000};  // not used for a bar never placed
    in.width = 115;
    in.height = 26;
    EXPECT_EQ(PlaceStatusWindow(in), c.at) << c.code;
  }
  // A work area that does not start at the origin (task bar on the left and top).
  StatusPlacementInput in{kStatusNotPlaced, 1, {60, 40, 1920, 1080}, {}, 115, 26};
  // Code 1 is the top left corner of the work area, so the result has to follow its origin and not
  // be (0, 0).
  EXPECT_EQ(PlaceStatusWindow(in), (SkinPoint{60, 40}));
}

TEST(StatusBarPlacement, SavedPositionKeptInsideTheNearestWorkArea) {
  // A second monitor to the right. The largest place is x = 3200 - 115 = 3085 and y = 1000 - 26 =
  // 974; each axis is limited on its own, so (10, 10) moves to x 1920 but keeps y 10.
  const SkinRect nearest{1920, 0, 3200, 1000};
  const struct {
    SkinPoint saved;
    SkinPoint at;
  } cases[] = {{{2000, 500}, {2000, 500}},
               {{3190, 995}, {3085, 974}},  // off the right and bottom edges
               {{10, 10}, {1920, 10}},      // left of the monitor
               {{99999, 0}, {3085, 0}}};
  for (const auto& c : cases) {
    // The default code 6 and the primary area are filled in but must not matter once there is a
    // saved position.
    StatusPlacementInput in{c.saved, 6, {0, 0, 1920, 1040}, nearest, 115, 26};
    EXPECT_EQ(PlaceStatusWindow(in), c.at) << c.saved.x;
  }
}

TEST(StatusBarPlacement, PositionReadAndWrittenInTheSkinSettings) {
  // Must outlive the settings bound to it, since they read and write this buffer.
  std::vector<uint8_t> container = settings::BuildDefaultContainer();
  const std::optional<settings::Settings> bound = settings::BindSettings(container);
  ASSERT_TRUE(bound);
  const settings::Settings& s = *bound;
  // New settings hold the mark for "not placed", which is what sends the bar to its default
  // position.
  EXPECT_EQ(ReadStatusPosition(s.Skin()), kStatusNotPlaced);
  EXPECT_FALSE(StatusPositionSaved(ReadStatusPosition(s.Skin())));
  // A saved place off screen after a monitor change: moved back, and the result written.
  WriteStatusPosition(s.WriteSkin(), {2500, 1200});
  StatusPlacementInput in{ReadStatusPosition(s.Skin()), 6,   {0, 0, 1920, 1040},
                          {0, 0, 1920, 1040},           115, 26};
  // (2500, 1200) lies outside the area on both axes and is brought back to 1920 - 115 and 1040 -
  // 26.
  const SkinPoint at = PlaceStatusWindow(in);
  WriteStatusPosition(s.WriteSkin(), at);
  EXPECT_EQ(ReadStatusPosition(s.Skin()), (SkinPoint{1805, 1014}));
  // A skin group bound to no settings reads as not placed, the same as new settings.
  EXPECT_EQ(ReadStatusPosition(settings::SkinGroup{}), kStatusNotPlaced);
}

// The bar is taken to stand at (1000, 500) on the screen, so the cursor is always the point plus
// that. Tests that need another cursor change it afterwards.
StatusMouseInput Mouse(StatusMouseEvent e, SkinPoint p, bool left = false) {
  StatusMouseInput in;
  in.event = e;
  in.point = p;
  in.cursor = {1000 + p.x, 500 + p.y};
  in.leftButton = left;
  in.workArea = {0, 0, 1920, 1040};
  return in;
}

struct ClickCase {
  const char* name;
  StatusBarState state;
  SkinPoint at;
  // 0 means that the click issues no command.
  int command;
  StatusMenu menu;
};

TEST(StatusBarMouse, ClicksIssueTheItemsCommands) {
  using B = StatusBarState;
  // Each point lies one pixel inside the left edge of its item, as the edge itself would hit the
  // background.
  const SkinPoint cn{15, 5}, width{27, 5}, punct{39, 5}, keyboard{51, 5}, conv{63, 5}, menu{75, 5},
      logo{3, 3};
  StatusBarState t2s = S({&B::toSimplifiedTable});
  // A command names the state to go to, not a toggle, so English and closed both lead to 259 and
  // Chinese to 260. Menu and logo give no command; the menu item opens the main menu instead.
  const ClickCase cases[] = {
      {"chinese -> english", S({}), cn, 260, StatusMenu::None},
      {"english -> chinese", S({&B::english}), cn, 259, StatusMenu::None},
      {"closed -> open", S({&B::closed}), cn, 259, StatusMenu::None},
      {"disabled: nothing", S({&B::disabled}), cn, 0, StatusMenu::None},
      {"half -> full", S({}), width, 8193, StatusMenu::None},
      {"full -> half", S({&B::fullWidth}), width, 8194, StatusMenu::None},
      {"cn -> en punct", S({}), punct, 8195, StatusMenu::None},
      {"en -> cn punct", S({&B::englishPunctuation}), punct, 8196, StatusMenu::None},
      {"soft keyboard", S({}), keyboard, 513, StatusMenu::None},
      {"to traditional", WithTables(), conv, 8197, StatusMenu::None},
      {"to simplified", t2s, conv, 8198, StatusMenu::None},
      {"menu", S({}), menu, 0, StatusMenu::Main},
      {"logo", S({}), logo, 0, StatusMenu::None},
  };
  const SkinPackage skin = StatusSkin();
  for (const ClickCase& c : cases) {
    // The layout has to come from the same state as the click, because the conversion item is
    // hidden without a table and could not be hit.
    const StatusWindowLayout l = LayoutStatusWindow(c.state, skin);
    // Renewed for each row, so no press or hover mark is left from the one before.
    StatusMouseState m;
    // The result of the press is not looked at: it only marks the item, and the command comes with
    // the release on it.
    HandleStatusMouse(m, l, c.state, Mouse(StatusMouseEvent::LeftDown, c.at, true));
    const StatusMouseActions up =
        HandleStatusMouse(m, l, c.state, Mouse(StatusMouseEvent::LeftUp, c.at));
    EXPECT_EQ(up.command, c.command) << c.name;
    EXPECT_EQ(up.menu, c.menu) << c.name;
  }
}

TEST(StatusBarMouse, HoverPressDragAndMenus) {
  const SkinPackage skin = StatusSkin();
  const StatusBarState state;
  const StatusWindowLayout l = LayoutStatusWindow(state, skin);
  // Kept through the whole test. The steps build on each other, so their order matters.
  StatusMouseState m;
  // Capturing the mouse lets the bar notice when the pointer leaves it, as in the move to x = 200
  // below.
  EXPECT_TRUE(HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::SetCursor, {3, 3})).capture);
  // The hover mark goes from nothing to the logo, which is why a redraw is asked for.
  StatusMouseActions a = HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::Move, {3, 3}));
  EXPECT_TRUE(a.trackHover);
  EXPECT_TRUE(a.redraw);
  EXPECT_EQ(m.marks.hover, kStatusLogoId);
  // x = 200 lies beyond the 115 pixels of the bar, so the mark is cleared and the capture given
  // up.
  a = HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::Move, {200, 3}));
  EXPECT_EQ(m.marks.hover, kHitNothing);
  EXPECT_TRUE(a.release);

  // Press on the full/half button, then move away: a drag, and the release is no click.
  HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::LeftDown, {27, 5}, true));
  EXPECT_EQ(m.marks.pressed, kFullHalfId);
  a = HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::Move, {40, 9}, true));
  // Checked first, because the next line reads the optional.
  ASSERT_TRUE(a.moveWindow);
  // The window follows the cursor, keeping the pressed point under it: cursor (1040, 509) less the
  // press point (27, 5) gives (1013, 504).
  EXPECT_EQ(*a.moveWindow, (SkinPoint{1040 - 27, 509 - 5}));
  // Released right over the item that was pressed, yet the drag in between has cancelled the
  // click.
  EXPECT_EQ(HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::LeftUp, {27, 5})).command, 0);

  // A drag near the screen edge keeps the bar inside the work area.
  StatusMouseInput far = Mouse(StatusMouseEvent::Move, {60, 9}, true);
  // Without the limit the bar would go to (1919 - 50, 1039 - 20) = (1869, 1019). Both are past the
  // last place that fits, (1805, 1014).
  far.cursor = {1919, 1039};
  HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::LeftDown, {50, 20}, true));
  a = HandleStatusMouse(m, l, state, far);
  EXPECT_EQ(*a.moveWindow, (SkinPoint{1805, 1014}));
  // Ends the drag, so the next press starts afresh.
  HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::LeftUp, {60, 9}));

  // Released on another item: no click.
  HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::LeftDown, {27, 5}, true));
  EXPECT_EQ(HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::LeftUp, {39, 5})).command, 0);

  // The right button acts on the press, with no release needed. The soft keyboard button has a
  // menu of its own, and the background opens the main one.
  EXPECT_EQ(HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::RightDown, {51, 5})).menu,
            StatusMenu::SoftKeyboard);
  EXPECT_EQ(HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::RightDown, {100, 20})).menu,
            StatusMenu::Main);
  // Leaving has to end both the capture and the tooltip, or either could outlast the pointer's
  // stay on the bar.
  a = HandleStatusMouse(m, l, state, Mouse(StatusMouseEvent::Leave, {}));
  EXPECT_TRUE(a.release);
  EXPECT_TRUE(a.deactivateTooltip);
}

}  // namespace
}  // namespace kal::ui::test
