// Layout tables over the fake painter: texts, positions, sizes, buttons and highlights.
#include <gtest/gtest.h>

#include "tests/candidate_window/fixture.h"

namespace kal::ui::test {
namespace {

SkinRect R(int l, int t, int r, int b) { return {l, t, r, b}; }

// Holds everything one layout pass needs. Tests edit the skin in place and call Run again, so a
// changed skin value takes effect on the next call, while a layout already returned keeps its old
// numbers.
struct Laid {
  SkinPackage skin = TestSkin();
  FakePainter painter;
  CandidateWindowLayout Run(const CandidateWindowInput& in, const ItemMarks& marks = {}) {
    return LayoutCandidateWindow(in, skin, painter, marks);
  }
};

TEST(CandidateTexts, CodeLineCutsToItsTailWithTheCursorMark) {
  // The cursor mark is inserted first and counts towards the limit, then the last characters are
  // kept. "abcdef" with the cursor at 6 becomes "abcdef|" and is cut to "def|"; with the cursor at
  // 2 it becomes "ab|cdef", and the cut to "cdef" drops the mark itself. A limit of 0 cuts
  // nothing, and a cursor beyond the text is pulled back to its end.
  struct Case {
    std::u16string composition;
    int cursor;
    int limit;
    std::u16string expected;
  } cases[] = {
      {u"wq", 2, 60, u"wq|"},     {u"abcdef", 6, 4, u"def|"},
      {u"abcdef", 2, 4, u"cdef"}, {u"abcdef", 0, 0, u"|abcdef"},  // no limit in the skin
      {u"ab", 9, 60, u"ab|"},                                     // cursor beyond the text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeLineText(c.composition, c.cursor, c.limit), c.expected);
  }
}

TEST(CandidateTexts, CandidateCutEndsInAnEllipsis) {
  // The limit counts the kept characters without the ellipsis, so six characters at limit 4 give
  // five. A text exactly at the limit stays whole, and 0 means no limit.
  EXPECT_EQ(LimitCandidateText(u"一二三四五六", 4), u"一二三四\u2026");
  EXPECT_EQ(LimitCandidateText(u"一二三四", 4), u"一二三四");
  EXPECT_EQ(LimitCandidateText(u"一二三四五六", 0), u"一二三四五六");
  // A surrogate pair counts as one character and is never split.
  EXPECT_EQ(LimitCandidateText(u"\U00020000\U00020001\U00020002", 2),
            u"\U00020000\U00020001\u2026");
}

TEST(CandidateTexts, Labels) {
  // The suffix decides which number is used. With one, the label names the page slot, so slot 1
  // gives "2." even when it is the first one shown; without one, it uses the shown count, so slot
  // 2 shown second gives "2". The tenth becomes 0 either way, letters turn slot 2 into "c", and
  // columns drop the suffix.
  struct Case {
    int slot, shown;
    char16_t suffix;
    bool letters, columns;
    std::u16string expected;
  } cases[] = {
      {0, 1, u'.', false, false, u"1."}, {9, 10, u'.', false, false, u"0."},
      {9, 10, 0, false, false, u"0"},    {2, 2, 0, false, false, u"2"},
      {2, 3, u'.', true, false, u"c."},  {2, 3, 0, true, false, u"c"},
      {4, 5, u'.', false, true, u"5"},   {1, 1, u'.', false, false, u"2."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlotLabel(c.slot, c.shown, c.suffix, c.letters, c.columns), c.expected)
        << c.slot << " " << c.shown;
  }
}

TEST(CandidateLayoutTest, HorizontalMergedPositionsAndSize) {
  Laid t;
  CandidateWindowInput in = Input(u"wq", {u"我们", u"你"});
  in.state.slots[0].hint = u"a";
  const CandidateWindowLayout l = t.Run(in);
  ASSERT_FALSE(l.Hidden());
  EXPECT_TRUE(l.merged);
  EXPECT_EQ(l.kind, kMergedHorizontal);
  EXPECT_EQ(l.code.text, u"wq|");
  EXPECT_EQ(l.code.Rect(), R(6, 4, 30, 20));
  EXPECT_EQ(l.slots[0].label.text, u"1.");
  // The row runs left to right from x 6: the label is 16 wide and ends at 22, a gap of 2 puts the
  // word at 24 to 56, and a gap of 3 puts the hint at 59 to 67. The next label follows 10 further
  // on, at 77. Label and hint are 16 high and sit centred on the 20 high word.
  EXPECT_EQ(l.slots[0].label.Rect(), R(6, 28, 22, 44));
  EXPECT_EQ(l.slots[0].word.Rect(), R(24, 26, 56, 46));
  EXPECT_EQ(l.slots[0].hint.Rect(), R(59, 28, 67, 44));
  EXPECT_EQ(l.slots[1].label.Rect(), R(77, 28, 93, 44));
  EXPECT_EQ(l.slots[1].word.Rect(), R(95, 26, 111, 46));
  EXPECT_FALSE(l.slots[1].hint.Shown());
  EXPECT_FALSE(l.slots[2].word.Shown());
  // The last word ends at 111, so 33 pixels remain to its right. The highlight checked below
  // starts from the union of label, word and hint, (6, 26, 67, 46). Its border values are in the
  // order left, right, top, bottom: 6 - 2, 67 + 3, 26 - 1 and 46 + 4.
  EXPECT_EQ(l.width, 144);
  EXPECT_EQ(l.height, 52);
  // Highlight: union widened by the border (2, 3, 1, 4).
  EXPECT_EQ(l.highlight[0], R(4, 25, 70, 50));
  EXPECT_EQ(l.selectedSlot, 0);
  EXPECT_EQ(l.slots[0].word.color[0], kFirstColor);
  EXPECT_EQ(l.slots[1].word.color[0], kCandidateColor);
  // Labels and hints take the word's colours when the skin gives none.
  EXPECT_EQ(l.slots[0].label.color[0], kFirstColor);
}

// Uses the same input as the left-to-right case, so the numbers can be compared. Each new x is 130
// minus the old right edge: the first label ended at 22 and moves to 108, the word ended at 56 and
// moves to 74, and the code line ended at 30 and moves to 100. The window width does not change.
TEST(CandidateLayoutTest, RightToLeftMirrorsTheHorizontalRow) {
  Laid t;
  CandidateWindowInput in = Input(u"wq", {u"我们", u"你"});
  in.state.slots[0].hint = u"a";
  in.settings.rightToLeft = true;
  const CandidateWindowLayout l = t.Run(in);
  EXPECT_EQ(l.width, 144);
  EXPECT_EQ(l.slots[0].label.x, 108);
  EXPECT_EQ(l.slots[0].word.x, 74);
  EXPECT_EQ(l.slots[0].hint.x, 63);
  EXPECT_EQ(l.slots[1].label.x, 37);
  EXPECT_EQ(l.slots[1].word.x, 19);
  EXPECT_EQ(l.code.x, 100);
}

TEST(CandidateLayoutTest, CodeLineCutAndCandidateCutInTheLayout) {
  Laid t;
  t.skin.description.text.codeLimit = 4;
  t.skin.description.text.candidateLimit = 4;
  const CandidateWindowLayout l = t.Run(Input(u"abcdef", {u"一二三四五六"}));
  EXPECT_EQ(l.code.text, u"def|");
  EXPECT_EQ(l.slots[0].word.text, u"一二三四\u2026");
  // The ellipsis is measured as a full character: four kept ones plus it make five units. The
  // width must come from the cut text, not from the original six characters.
  EXPECT_EQ(l.slots[0].word.width, 5 * kCandidateUnitWidth);
}

TEST(CandidateLayoutTest, TenSlotsEndWithLabelZero) {
  Laid t;
  std::vector<std::u16string> words(10, u"字");
  // Both suffix settings are run because labels take their number from the page slot with a suffix
  // and from the shown count without one. Each path has to turn ten into 0.
  for (char16_t suffix : {u'.', char16_t{0}}) {
    t.skin.description.candidate[kMergedHorizontal].indexSuffix = suffix;
    const CandidateWindowLayout l = t.Run(Input(u"a", words));
    EXPECT_EQ(l.slots[9].label.text, suffix ? u"0." : u"0");
    EXPECT_EQ(l.slots[0].label.text, suffix ? u"1." : u"1");
  }
}

TEST(CandidateLayoutTest, HiddenSelectedCandidateShiftsTheLabels) {
  Laid t;
  CandidateWindowInput in = Input(u"", {u"甲", u"乙", u"丙"});
  // The first candidate is hidden only through this combination: a TSF client, the TsfFirst style
  // and the hide setting. The empty composition keeps the layout in its embedded form.
  in.state.tsf = true;
  in.settings.style = CompositionStyle::TsfFirst;
  in.settings.hideEmbeddedFirst = true;
  t.skin.description.candidate[kEmbeddedHorizontal].indexSuffix = 0;
  CandidateWindowLayout l = t.Run(in);
  EXPECT_EQ(l.kind, kEmbeddedHorizontal);
  EXPECT_FALSE(l.slots[0].word.Shown());
  // Without a suffix the labels count what is visible, so page slot 1 reads "1".
  EXPECT_EQ(l.slots[1].label.text, u"1");
  EXPECT_EQ(l.slots[2].label.text, u"2");
  // The slot after the hidden one takes the first-candidate colours and highlight.
  EXPECT_EQ(l.selectedSlot, 1);
  EXPECT_EQ(l.slots[1].word.color[0], kFirstColor);
  // The hidden slot takes up no room: the next one starts at the row's left edge, with no gap left
  // for it.
  EXPECT_EQ(l.slots[1].label.x, 6);
  // With a suffix the labels name the page slots.
  t.skin.description.candidate[kEmbeddedHorizontal].indexSuffix = u'.';
  l = t.Run(in);
  EXPECT_EQ(l.slots[1].label.text, u"2.");
  // In association state nothing is hidden.
  in.state.association = true;
  l = t.Run(in);
  EXPECT_TRUE(l.slots[0].word.Shown());
}

TEST(CandidateLayoutTest, WordColoursBySource) {
  Laid t;
  CandidateWindowInput in = Input(u"a", {u"甲", u"乙", u"丙"});
  // Slot 0 keeps its default source; the other two each get a source with its own skin colour.
  in.state.slots[1].source = SlotSource::TemporaryWord;
  in.state.slots[2].source = SlotSource::UserWord;
  t.skin.description.text.hoverColor = 0x0000FF;
  const CandidateWindowLayout l = t.Run(in);
  EXPECT_EQ(l.slots[1].word.color[0], kTempColor);
  EXPECT_EQ(l.slots[2].word.color[0], kUserColor);
  // A word carries one colour per item state. The hover colour replaces only the hover entry, so
  // the user-word colour checked above is still there for the normal state. With 0 the hover entry
  // falls back to that same source colour rather than turning black.
  EXPECT_EQ(l.slots[2].word.color[kItemHover], 0x0000FF);
  // A hover colour of 0 is ignored.
  t.skin.description.text.hoverColor = 0;
  EXPECT_EQ(t.Run(in).slots[2].word.color[kItemHover], kUserColor);
}

TEST(CandidateLayoutTest, VerticalRows) {
  Laid t;
  CandidateWindowInput in = Input(u"", {u"我们", u"你"});
  in.settings.arrangement = Arrangement::VerticalRows;
  in.state.slots[0].hint = u"a";
  const CandidateWindowLayout l = t.Run(in);
  EXPECT_EQ(l.kind, kEmbeddedVertical);
  EXPECT_EQ(l.width, 85);
  EXPECT_EQ(l.height, 56);
  // Rows are 24 apart: a 20 high word plus a gap of 4, so the tops go from 3 to 27. Within a row
  // the label, word and hint share their bottom edge, 23 in the first row, unlike the centred
  // horizontal row.
  EXPECT_EQ(l.slots[0].label.Rect(), R(4, 7, 20, 23));
  EXPECT_EQ(l.slots[0].word.Rect(), R(22, 3, 54, 23));
  EXPECT_EQ(l.slots[0].hint.Rect(), R(57, 7, 65, 23));
  EXPECT_EQ(l.slots[1].label.Rect(), R(4, 31, 20, 47));
  EXPECT_EQ(l.slots[1].word.Rect(), R(22, 27, 38, 47));
}

// In columns the parts of one candidate are stacked downwards and the candidates stand side by
// side.
TEST(CandidateLayoutTest, VerticalColumnsSwapTheCandidateExtent) {
  Laid t;
  CandidateWindowInput in = Input(u"", {u"我们", u"你"});
  in.settings.arrangement = Arrangement::VerticalColumns;
  in.state.slots[0].hint = u"a";
  CandidateWindowLayout l = t.Run(in);
  EXPECT_EQ(l.kind, kEmbeddedVertical);
  EXPECT_EQ(l.slots[0].label.text, u"1");  // no suffix in columns
  EXPECT_EQ(l.width, 72);
  EXPECT_EQ(l.height, 91);
  EXPECT_EQ(l.slots[0].label.Rect(), R(10, 3, 18, 19));
  // The two-character word is 32 by 20 in a row and 20 by 32 here. The 8 wide label is centred
  // over it at 10 to 18, and the gaps of 2 and 3 now run downwards: 19 to 21 and 53 to 56. The
  // next column starts 24 further right, at 28.
  EXPECT_EQ(l.slots[0].word.Rect(), R(4, 21, 24, 53));
  EXPECT_EQ(l.slots[0].hint.Rect(), R(10, 56, 18, 72));
  EXPECT_EQ(l.slots[1].label.Rect(), R(34, 3, 42, 19));
  EXPECT_EQ(l.slots[1].word.Rect(), R(28, 21, 48, 37));
  // Right to left: the first column is at the right edge.
  in.settings.rightToLeft = true;
  l = t.Run(in);
  // Only x is mirrored, as 56 minus the old right edge: 4 to 24 becomes 32 to 52, and 28 to 48
  // becomes 8 to 28. The vertical positions stay.
  EXPECT_EQ(l.slots[0].word.Rect(), R(32, 21, 52, 53));
  EXPECT_EQ(l.slots[1].word.Rect(), R(8, 21, 28, 37));
}

TEST(CandidateLayoutTest, AutomaticVerticalArrangement) {
  Laid t;
  CandidateWindowInput in = Input(u"a", {u"甲"});
  EXPECT_EQ(t.Run(in).kind, kMergedHorizontal);
  // The engine state alone changes nothing; the setting must be on as well. After that either the
  // trigger or the prefix is enough, which is why the trigger is cleared before the prefix is
  // tried.
  in.state.verticalTrigger = true;
  EXPECT_EQ(t.Run(in).kind, kMergedHorizontal);  // the setting is off
  in.settings.autoVertical = true;
  EXPECT_EQ(t.Run(in).kind, kMergedVertical);
  in.state.verticalTrigger = false;
  in.state.verticalPrefix = true;
  EXPECT_EQ(t.Run(in).kind, kMergedVertical);
}

TEST(CandidateLayoutTest, MinimumSizes) {
  Laid t;
  // A reference into the skin that Run reads, so the later reset of the minimums reaches the
  // second layout.
  CandidateLayout& h = t.skin.description.candidate[kMergedHorizontal];
  h.minWidth = 300;
  h.minHeight = 80;
  CandidateWindowLayout l = t.Run(Input(u"a", {u"甲"}));
  EXPECT_EQ(l.width, 300);
  EXPECT_EQ(l.height, 80);
  // Never below the background.
  h.minWidth = h.minHeight = 0;
  // With both minimums at 0, the background image itself sets the lower bound, here 400 by 90.
  t.skin.images.backgrounds[kMergedHorizontalBackground] = SolidImage(400, 90, 0, 0, 0, 255);
  l = t.Run(Input(u"a", {u"甲"}));
  EXPECT_EQ(l.width, 400);
  EXPECT_EQ(l.height, 90);
}

TEST(CandidateLayoutTest, HighlightRightEdgeIsClamped) {
  Laid t;
  t.skin.description.candidate[kMergedHorizontal].borderRight = 50;
  const CandidateWindowLayout l = t.Run(Input(u"wq", {u"我们", u"你"}));
  // The edges below depend on this width, so the test stops if it differs. The first highlight
  // ends at 24 + 32 + 50 = 106, short of the bound 136 - 20 = 116, and keeps its full border. The
  // second would pass 116 and is cut there.
  ASSERT_EQ(l.width, 136);
  EXPECT_EQ(l.highlight[0].right, l.slots[0].word.x + 32 + 50);
  EXPECT_EQ(l.highlight[1].right, l.width - 20);
}

TEST(CandidateLayoutTest, ButtonsAnchorToTheFarEdgeAtTwoPageSizes) {
  Laid t;
  CandidateLayout& h = t.skin.description.candidate[kMergedHorizontal];
  h.nextPage = {45, 5};      // right of the stretch range: anchored
  h.previousPage = {30, 5};  // inside it: stays
  h.extension1 = {5, 45};    // below the vertical range: anchored to the bottom
  auto& up = t.skin.images.buttons[kPreviousPageButton];
  auto& down = t.skin.images.buttons[kNextPageButton];
  up[kImageNormal] = down[kImageNormal] = SolidImage(8, 8, 0, 0, 255, 255);
  t.skin.images.buttons[kExtension1Button][kImageNormal] = SolidImage(8, 8, 0, 255, 0, 255);
  // One and five candidates give different window widths, which shows that the anchored buttons
  // move while the others stay.
  for (size_t count : {size_t{1}, size_t{5}}) {
    CandidateWindowInput in = Input(u"a", std::vector<std::u16string>(count, u"字"));
    in.state.lastPage = false;
    const CandidateWindowLayout l = t.Run(in);
    const WindowItem& next = l.buttons[kNextButton].item;
    // The constants add up to -25, so the button stays 25 pixels before the right edge at every
    // width. The extension button below likewise stays 11 above the bottom edge, from 45 - 6 - 50.
    EXPECT_EQ(next.x, l.width + 45 - 20 - 50) << count;
    EXPECT_EQ(next.y, 5);
    EXPECT_EQ(next.state, kItemNormal);
    EXPECT_EQ(l.buttons[kPreviousButton].item.x, 30);
    EXPECT_EQ(l.buttons[kPreviousButton].item.state, kItemDisabled);  // first page
    EXPECT_EQ(l.buttons[kExtension1ButtonSlot].item.y, l.height + 45 - 6 - 50);
    EXPECT_FALSE(l.buttons[kFullHalfButton].item.Shown());
  }
  CandidateWindowInput in = Input(u"a", {u"字"});
  in.settings.showButtons = false;
  EXPECT_FALSE(t.Run(in).buttons[kNextButton].item.Shown());
}

TEST(CandidateLayoutTest, MarksSetHoverAndPressedStates) {
  Laid t;
  const CandidateWindowInput in = Input(u"a", {u"甲", u"乙"});
  // The marks are the hovered id, then the pressed id, and slot ids count up from kFirstSlotId.
  // Label and word of a slot change state together. When both marks name the same slot, pressed
  // wins.
  CandidateWindowLayout l = t.Run(in, {kFirstSlotId + 1, kHitNothing});
  EXPECT_EQ(l.slots[1].word.state, kItemHover);
  EXPECT_EQ(l.slots[1].label.state, kItemHover);
  EXPECT_EQ(l.slots[0].word.state, kItemNormal);
  l = t.Run(in, {kFirstSlotId + 1, kFirstSlotId + 1});
  EXPECT_EQ(l.slots[1].word.state, kItemPressed);
}

TEST(CandidateLayoutTest, NoSkinOrBackgroundStaysHidden) {
  Laid t;
  // An empty image stands for a missing background. The layout then reports itself hidden instead
  // of drawing words on nothing; a package with no skin at all ends the same way.
  t.skin.images.backgrounds[kMergedHorizontalBackground] = {};
  EXPECT_TRUE(t.Run(Input(u"a", {u"甲"})).Hidden());
  SkinPackage none;
  FakePainter painter;
  EXPECT_TRUE(LayoutCandidateWindow(Input(u"a", {u"甲"}), none, painter).Hidden());
}

TEST(CandidateLayoutTest, HostileSkinNumbersNeitherOverflowNorEscapeTheImage) {
  for (int extreme : {INT32_MAX, INT32_MIN}) {
    // A fresh skin for each extreme, since the loops below overwrite its numbers.
    Laid t;
    CandidateLayout& l = t.skin.description.candidate[kMergedHorizontal];
    for (SkinPoint* p : {&l.nextPage, &l.codeStart, &l.candidateStart}) *p = {extreme, extreme};
    for (int* v :
         {&l.indexGap, &l.hintGap, &l.candidateGap, &l.rightMargin, &l.bottomMargin, &l.minWidth,
          &l.minHeight, &l.borderLeft, &l.borderRight, &l.stretchX1, &l.stretchX2}) {
      *v = extreme;
    }
    t.skin.images.buttons[kNextPageButton][kImageNormal] = SolidImage(8, 8, 1, 2, 3, 255);
    CandidateWindowInput in = Input(u"wq", std::vector<std::u16string>(10, u"字"));
    in.state.lastPage = false;
    const CandidateWindowLayout layout = t.Run(in);
    EXPECT_LE(layout.width, kMaxWindowSide);
    EXPECT_LE(layout.height, kMaxWindowSide);
    // Hidden is an accepted result for such numbers. Otherwise the layout must also survive
    // drawing and hit testing.
    if (layout.Hidden()) continue;
    // The cast comes first so that the whole product is computed in size_t and not in int. The
    // buffer has exactly four bytes per pixel, with no slack for writes outside the image.
    std::vector<uint8_t> pixels(static_cast<size_t>(layout.width) * layout.height * 4);
    ComposeCandidateWindow(layout, t.skin, t.painter, {pixels.data(), layout.width, layout.height});
    HitTest(layout, {layout.width / 2, layout.height / 2});
  }
}

TEST(CandidateLayoutTest, HostileValuesStayInRange) {
  Laid t;
  CandidateWindowInput in = Input(u"a", {u"甲"});
  // The page holds one candidate, so both the count and the selection are out of range. The
  // selection becomes -1, meaning no slot, and the negative cursor is raised to 0, which puts the
  // mark before the text. The huge minimum width is capped at the largest window side.
  in.state.onPage = 99;
  in.state.selection = 42;
  in.state.compositionCursor = -7;
  t.skin.description.candidate[kMergedHorizontal].minWidth = 1 << 30;
  const CandidateWindowLayout l = t.Run(in);
  EXPECT_LE(l.width, kMaxWindowSide);
  EXPECT_EQ(l.selectedSlot, -1);
  EXPECT_EQ(l.code.text, u"|a");
}

}  // namespace
}  // namespace kal::ui::test
