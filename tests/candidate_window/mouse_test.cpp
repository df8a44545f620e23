// The mouse protocol as a state machine: clicks, commands, drags, menus, dictionary timers.
#include <gtest/gtest.h>

#include "tests/candidate_window/fixture.h"

namespace kal::ui::test {
namespace {

// Plays the part of the window around the mouse handler. Send passes one event to HandleMouse,
// which updates the marks in mouse, then lays the window out again, so tests can check the
// returned actions as well as the item states that follow from the marks. After changing the input
// state directly, a test must call Relayout itself.
struct MouseFixture : ::testing::Test {
  MouseFixture() {
    CandidateLayout& h = skin.description.candidate[kMergedHorizontal];
    h.previousPage = {30, 5};
    h.nextPage = {40, 5};
    h.fullHalf = {2, 5};
    h.punctuation = {12, 5};
    // Each state of the two toggles has its own image, so both need one here before the button can
    // be shown and clicked in either state.
    for (SkinButton b : {kPreviousPageButton, kNextPageButton, kHalfWidthButton, kFullWidthButton,
                         kChinesePunctButton, kEnglishPunctButton}) {
      skin.images.buttons[b][kImageNormal] = SolidImage(8, 8, 0, 0, 255, 255);
    }
    in = Input(u"wq", {u"我们", u"你", u"他"});
    // Keeps the next-page button enabled; tests that need the last page set it themselves.
    in.state.lastPage = false;
    Relayout();
  }
  void Relayout() { layout = LayoutCandidateWindow(in, skin, painter, mouse.marks); }
  // The point is relative to the window, while cursor is the screen position that drags work from.
  // The flag left tells whether the button is held during the event.
  MouseActions Send(MouseEvent e, SkinPoint p, bool left = false, SkinPoint cursor = {}) {
    MouseInput m;
    m.event = e;
    m.point = p;
    m.leftButton = left;
    m.cursor = cursor;
    m.workArea = {0, 0, 1280, 800};
    // The event is judged against the layout the user was seeing; only afterwards are the new
    // marks laid out.
    MouseActions a = HandleMouse(mouse, layout, in, m, dictionaryOpen);
    Relayout();
    return a;
  }
  // Read from the current layout on every call, because a new layout can move the slots. The small
  // inset keeps the point inside the word.
  SkinPoint SlotPoint(int slot) const {
    const WindowItem& w = layout.slots[slot].word;
    return {w.x + 2, w.y + 2};
  }
  SkinPoint ButtonPoint(CandidateButton b) const {
    const WindowItem& w = layout.buttons[b].item;
    return {w.x + 1, w.y + 1};
  }
  // A click takes two events, and the command comes from the release, so only the actions of the
  // second are returned.
  MouseActions Click(SkinPoint p) {
    Send(MouseEvent::LeftDown, p, true);
    return Send(MouseEvent::LeftUp, p);
  }

  SkinPackage skin = TestSkin();
  FakePainter painter;
  CandidateWindowInput in;
  CandidateWindowLayout layout;
  MouseState mouse;
  // The handler is only told whether the dictionary is open; tests set this by hand.
  bool dictionaryOpen = false;
};

TEST_F(MouseFixture, HitTestBorderButtonsSlotsBackground) {
  // The column x = 0 already counts as outside, and so do x = width and y = height. Inside, a
  // point on no button or slot reports the background, which is different from hitting nothing.
  EXPECT_EQ(HitTest(layout, {0, 10}), kHitNothing);
  EXPECT_EQ(HitTest(layout, {layout.width, 10}), kHitNothing);
  EXPECT_EQ(HitTest(layout, {10, layout.height}), kHitNothing);
  EXPECT_EQ(HitTest(layout, ButtonPoint(kNextButton)), kNextPageId);
  EXPECT_EQ(HitTest(layout, SlotPoint(1)), kFirstSlotId + 1);
  EXPECT_EQ(HitTest(layout, {layout.width - 2, layout.height - 2}), kHitBackground);
}

TEST_F(MouseFixture, ClickCommands) {
  // The toggles send the command for the state they switch to: in half width a click asks for full
  // width. Sending a command does not change the input state, so each row sets its own.
  struct Case {
    const char* name;
    bool fullWidth, englishPunct;
    CandidateButton button;
    int command;
  } cases[] = {
      {"next page", false, false, kNextButton, kCommandNextPage},
      {"to full width", false, false, kFullHalfButton, kCommandFullWidth},
      {"to half width", true, false, kFullHalfButton, kCommandHalfWidth},
      {"to English punctuation", false, false, kPunctuationButton, kCommandEnglishPunctuation},
      {"to Chinese punctuation", false, true, kPunctuationButton, kCommandChinesePunctuation},
  };
  for (const Case& c : cases) {
    in.state.fullWidth = c.fullWidth;
    in.state.englishPunctuation = c.englishPunct;
    Relayout();
    const MouseActions a = Click(ButtonPoint(c.button));
    EXPECT_EQ(a.command, c.command) << c.name;
  }
  // A page click also reports which button was used, the id that ButtonDisplacement takes to find
  // how far that button moved.
  EXPECT_EQ(Click(ButtonPoint(kNextButton)).pageButton, kNextPageId);
}

TEST_F(MouseFixture, ClickingASlotSelectsItsPageSlot) {
  const MouseActions a = Click(SlotPoint(2));
  EXPECT_EQ(a.command, kCommandSelectSlot);
  // Slots in actions count from 1, so the layout's slot 2 is reported as 3.
  EXPECT_EQ(a.commandSlot, 3);
  // The released item is hovered, nothing pressed.
  EXPECT_EQ(mouse.marks.hover, kFirstSlotId + 2);
  EXPECT_EQ(mouse.marks.pressed, kHitNothing);
  EXPECT_EQ(layout.slots[2].word.state, kItemHover);
}

TEST_F(MouseFixture, PressMarksTheItemPressed) {
  Send(MouseEvent::LeftDown, SlotPoint(1), true);
  EXPECT_EQ(layout.slots[1].word.state, kItemPressed);
}

TEST_F(MouseFixture, DisabledPreviousPageOnTheFirstPageDoesNothing) {
  ASSERT_EQ(layout.buttons[kPreviousButton].item.state, kItemDisabled);
  const MouseActions a = Click(ButtonPoint(kPreviousButton));
  EXPECT_EQ(a.command, 0);
  EXPECT_EQ(layout.buttons[kPreviousButton].item.state, kItemDisabled);
  // The same click works once the page is no longer the first, so it was the disabled state that
  // swallowed it before.
  in.state.firstPage = false;
  Relayout();
  EXPECT_EQ(Click(ButtonPoint(kPreviousButton)).command, kCommandPreviousPage);
}

TEST_F(MouseFixture, ReleaseOnAnotherItemIsNoClick) {
  Send(MouseEvent::LeftDown, SlotPoint(0), true);
  // Press and release must hit the same item to make a click.
  EXPECT_EQ(Send(MouseEvent::LeftUp, SlotPoint(1)).command, 0);
}

TEST_F(MouseFixture, DragMovesTheWindowInsideTheWorkAreaAndCancelsTheClick) {
  Send(MouseEvent::LeftDown, SlotPoint(0), true);
  // Taken after the press, as the spot inside the window that must stay under the cursor during
  // the drag.
  const SkinPoint press = SlotPoint(0);
  MouseActions a = Send(MouseEvent::Move, {press.x + 5, press.y}, true, {500, 300});
  ASSERT_TRUE(a.moveWindow.has_value());
  // The new window corner is the screen cursor minus the pressed point.
  EXPECT_EQ(*a.moveWindow, (SkinPoint{500 - press.x, 300 - press.y}));
  a = Send(MouseEvent::Move, {press.x + 5, press.y}, true, {5000, -300});
  // The cursor is far to the right and above the screen, so x stops at the work area's right edge
  // less the window width, and y stops at 0.
  EXPECT_EQ(*a.moveWindow, (SkinPoint{1280 - layout.width, 0}));
  // Back on the pressed item: still no click.
  EXPECT_EQ(Send(MouseEvent::LeftUp, press).command, 0);
}

TEST_F(MouseFixture, MoveWithoutAPressIsNoDrag) {
  // The button is held, but it was not pressed in this window, so the move only starts hover
  // tracking.
  const MouseActions a = Send(MouseEvent::Move, SlotPoint(0), true, {500, 300});
  EXPECT_FALSE(a.moveWindow.has_value());
  EXPECT_TRUE(a.trackHover);
}

TEST_F(MouseFixture, HoverAndDictionary) {
  MouseActions a = Send(MouseEvent::Move, SlotPoint(1));
  EXPECT_TRUE(a.redraw);
  EXPECT_EQ(layout.slots[1].word.state, kItemHover);
  EXPECT_EQ(a.dictionary, DictionaryRequest::None);
  // No redraw is asked for while the hovered item stays the same.
  EXPECT_FALSE(Send(MouseEvent::Move, SlotPoint(1)).redraw);  // same item
  // With the dictionary closed, moving only highlights; it takes the Hover event to open it. Once
  // it is open, each move to another slot shows that slot at once, and moving to the background
  // starts the close timer.
  a = Send(MouseEvent::Hover, SlotPoint(1));
  EXPECT_EQ(a.dictionary, DictionaryRequest::OpenSlot);
  EXPECT_EQ(a.dictionarySlot, 2);
  dictionaryOpen = true;
  a = Send(MouseEvent::Move, SlotPoint(2));
  EXPECT_EQ(a.dictionary, DictionaryRequest::ShowSlot);
  EXPECT_EQ(a.dictionarySlot, 3);
  a = Send(MouseEvent::Move, {layout.width - 2, layout.height - 2});
  EXPECT_EQ(a.dictionary, DictionaryRequest::StartCloseTimer);
  // Stops the Hover request even with the dictionary open, but leaving the window still starts the
  // close timer.
  in.settings.noHoverDictionary = true;
  EXPECT_EQ(Send(MouseEvent::Hover, SlotPoint(1)).dictionary, DictionaryRequest::None);
  a = Send(MouseEvent::Leave, {-1, -1});
  EXPECT_EQ(a.dictionary, DictionaryRequest::StartCloseTimer);
}

TEST_F(MouseFixture, CaptureFollowsTheCursor) {
  EXPECT_TRUE(Send(MouseEvent::SetCursor, SlotPoint(0)).capture);
  // Capture is asked for on every SetCursor, but release only once, so the handler remembers
  // whether it holds the capture.
  EXPECT_TRUE(Send(MouseEvent::SetCursor, SlotPoint(0)).capture);
  EXPECT_TRUE(Send(MouseEvent::Move, {-5, -5}).release);
  EXPECT_FALSE(Send(MouseEvent::Move, {-5, -5}).release);  // released once
  EXPECT_TRUE(Send(MouseEvent::SetCursor, SlotPoint(0)).capture);
  EXPECT_TRUE(Send(MouseEvent::Leave, {-1, -1}).release);
}

TEST_F(MouseFixture, LeaveWhileStillOverTheWindowKeepsTheCapture) {
  Send(MouseEvent::SetCursor, SlotPoint(0));
  Send(MouseEvent::Move, SlotPoint(0));
  // This Leave comes with a point still inside the window, so it is ignored and the hover mark
  // stays. The next one lies 3 pixels beyond the right edge and ends both capture and hover.
  MouseActions a = Send(MouseEvent::Leave, SlotPoint(0));
  EXPECT_FALSE(a.release);
  EXPECT_EQ(mouse.marks.hover, kFirstSlotId);
  a = Send(MouseEvent::Leave, {layout.width + 3, 4});
  EXPECT_TRUE(a.release);
  EXPECT_EQ(a.dictionary, DictionaryRequest::StartCloseTimer);
  EXPECT_EQ(mouse.marks.hover, kHitNothing);
}

TEST_F(MouseFixture, RightClickMenus) {
  MouseActions a = Send(MouseEvent::RightDown, SlotPoint(1));
  EXPECT_EQ(a.menu, MenuRequest::Candidate);
  EXPECT_EQ(a.menuSlot, 2);
  EXPECT_EQ(Send(MouseEvent::RightDown, {layout.width - 2, layout.height - 2}).menu,
            MenuRequest::Main);
}

TEST_F(MouseFixture, ButtonDisplacementAfterAPageTurn) {
  // A copy, because Relayout overwrites the layout in place.
  const CandidateWindowLayout before = layout;
  in = Input(u"wq", {u"我们我们我们", u"你"});
  in.state.lastPage = false;
  Relayout();
  const std::optional<SkinPoint> d = ButtonDisplacement(before, layout, kNextPageId);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->y, 0);
  // The button is anchored to the right edge, so it moves by exactly the change in width. The
  // height is the same on both pages, which gives the 0 for y.
  EXPECT_EQ(d->x, layout.width - before.width);
  in.state.lastPage = true;
  Relayout();
  EXPECT_TRUE(ButtonDisplacement(before, layout, kNextPageId).has_value());  // disabled, shown
}

}  // namespace
}  // namespace kal::ui::test
