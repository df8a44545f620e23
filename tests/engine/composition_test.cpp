// The code buffer, its display, ordering and merging, and paging.
#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {
namespace {

// Checks what the code buffer, the displayed text, the candidate order and the paging hold after
// each step on an open context. Each test writes its own words before Open. SetCode replaces the
// code, searches and rebuilds the page, so tests that change list settings call it again before
// they look. Editing works at the cursor, while TurnPage and MoveSelection share pageFirst and
// selection. The two fixtures add nothing of their own and only split buffer and paging tests from
// ordering tests.
class CompositionTest : public EngineTest {};

TEST_F(CompositionTest, The129thCodeUnitChangesNothing) {
  WriteWords({{u"a", u"工"}});
  Open();
  SetCode(std::u16string(kMaxCodeUnits, u'a'));
  ASSERT_EQ(C().code.length, kMaxCodeUnits);
  // InsertCodeChar takes its character from the pending key. On a full buffer it returns false and
  // leaves both the code and the cursor alone.
  SetPending(u'b');
  EXPECT_FALSE(InsertCodeChar(C()));
  EXPECT_EQ(Code(), std::u16string(kMaxCodeUnits, u'a'));
  EXPECT_EQ(C().code.cursor, kMaxCodeUnits);
}

TEST_F(CompositionTest, InsertAndEditAtTheCursor) {
  WriteWords({{u"a", u"工"}});
  Open();
  SetCode(u"ac");
  // Moves the cursor from 2 to 1, so b lands between a and c and the cursor goes to 2; Delete then
  // removes the c behind it.
  EditCode(C(), EditKey::Left);
  SetPending(u'b');
  InsertCodeChar(C());
  EXPECT_EQ(Code(), u"abc");
  EXPECT_EQ(C().code.cursor, 2);
  EditCode(C(), EditKey::Delete);
  EXPECT_EQ(Code(), u"ab");
  EditCode(C(), EditKey::Home);
  EditCode(C(), EditKey::Backspace);  // nothing before the cursor
  EXPECT_EQ(Code(), u"ab");
  // The cursor is already at 0 after Home and stays there; in the same way Right after End stays
  // at 2.
  EditCode(C(), EditKey::Left);
  EXPECT_EQ(C().code.cursor, 0);
  EditCode(C(), EditKey::End);
  EditCode(C(), EditKey::Right);
  EXPECT_EQ(C().code.cursor, 2);
}

TEST_F(CompositionTest, BackspaceOnOneUnitEmptiesTheCode) {
  WriteWords({{u"a", u"工"}});
  Open();
  SetCode(u"a");
  ASSERT_EQ(C().candidates.count, 1);
  SetPending(0, settings::kActionDeleteBefore);
  const ActionResult r = RunKeyAction(C());
  EXPECT_TRUE(r.handled && r.searched);
  // Emptying the code still counts as a normal search, and that search clears the candidates and
  // the displayed text as well.
  EXPECT_EQ(r.search, SearchOutcome::Normal);
  EXPECT_EQ(C().code.length, 0);
  EXPECT_EQ(C().candidates.count, 0);
  EXPECT_EQ(C().composition.length, 0);
}

TEST_F(CompositionTest, DisplayMapsKeypadUnitsAndKeyRoots) {
  WriteWords({{u"a", u"工"}});
  Open();
  // The code keeps the full-width keypad unit, but the display shows a plain 0.
  SetCode(u"a０");
  EXPECT_EQ(std::u16string(C().composition.units, C().composition.length), u"a０");
  SetFeature(lo::features::kUseKeyRoots, true);
  Ime().SetKeyRoot(Slot(u'a'), u"工具");
  // The feature and the key root change after the search, so the display has to be rebuilt by
  // hand. Only the first character of the root 工具 stands for a, which keeps one displayed unit per
  // code unit.
  BuildCompositionText(C());
  EXPECT_EQ(std::u16string(C().composition.units, C().composition.length), u"工０");
  EXPECT_EQ(C().composition.cursor, 2);
}

TEST_F(CompositionTest, EmbeddedFirstCandidateFollowsTheSelection) {
  WriteWords({{u"a", u"工"}, {u"a", u"式"}});
  Open();
  SetOption(lo::options::kTsfEmbedFirst, true);
  SetCode(u"a");
  EXPECT_EQ(std::u16string(C().composition.units, C().composition.length), u"工");
  // MoveSelection must refresh the displayed text itself: nothing here searches or rebuilds it
  // before the next check.
  MoveSelection(C(), +1);
  EXPECT_EQ(std::u16string(C().composition.units, C().composition.length), u"式");
  EXPECT_EQ(C().composition.cursor, 1);
}

TEST_F(CompositionTest, PagesOfFiveFiveAndTwo) {
  std::vector<Word> words;
  const std::u16string phrases = u"一二三四五六七八九十百千";
  for (char16_t p : phrases) words.push_back({u"a", std::u16string(1, p)});
  WriteWords(words);
  Open();
  SetCode(u"a");
  ASSERT_EQ(C().candidates.count, 12);
  std::vector<int> sizes{C().candidates.onPage};
  TurnPage(C(), true);
  sizes.push_back(C().candidates.onPage);
  TurnPage(C(), true);
  sizes.push_back(C().candidates.onPage);
  TurnPage(C(), true);  // no page after the last
  sizes.push_back(C().candidates.onPage);
  // Twelve words at five a page give 5, 5 and 2; the last 2 is the refused turn past the end.
  EXPECT_EQ(sizes, (std::vector<int>{5, 5, 2, 2}));
  TurnPage(C(), false);
  // pageFirst is an index into the whole list: turning back from the last page goes from 10 to 5.
  EXPECT_EQ(C().candidates.pageFirst, 5);
  TurnPage(C(), false);
  TurnPage(C(), false);  // none before the first
  EXPECT_EQ(C().candidates.pageFirst, 0);

  // The selection walks across page ends and stops at both ends of the list.
  MoveSelection(C(), -1);
  EXPECT_EQ(C().candidates.selection, 0);
  // Four steps reach the end of the first page and the fifth turns it. The selection counts within
  // the page, so it is 0 again with pageFirst at 5.
  for (int i = 0; i < 5; ++i) MoveSelection(C(), +1);
  EXPECT_EQ(C().candidates.pageFirst, 5);
  EXPECT_EQ(C().candidates.selection, 0);
  MoveSelection(C(), -1);
  EXPECT_EQ(C().candidates.pageFirst, 0);
  EXPECT_EQ(C().candidates.selection, 4);
  // Twenty steps are more than the list has; the walk stops at 10 + 1 = 11, the index of the
  // twelfth word.
  for (int i = 0; i < 20; ++i) MoveSelection(C(), +1);
  EXPECT_EQ(C().candidates.pageFirst, 10);
  EXPECT_EQ(C().candidates.selection, 1);

  // Page size from the settings: values outside 1..10 read as 5.
  Ime().Set(settings::ime_field::kListOptions,
            (Ime().View().Get(settings::ime_field::kListOptions) & 0x0FFFFFFF) | (10u << 28));
  SetCode(u"a");
  EXPECT_EQ(C().candidates.onPage, 10);
  // The page size sits in the top four bits, and the mask keeps the other options. 10 is accepted
  // above, while 12 falls outside the range and gives 5.
  Ime().Set(settings::ime_field::kListOptions,
            (Ime().View().Get(settings::ime_field::kListOptions) & 0x0FFFFFFF) | (12u << 28));
  SetCode(u"a");
  EXPECT_EQ(C().candidates.onPage, 5);
}

class OrderTest : public EngineTest {};

TEST_F(OrderTest, PriorityThenOrderValueThenTablePosition) {
  // Table order, order value and priority disagree on purpose. 戊 is last in the table with order
  // value 1 but comes first as pinned; 丁 has the highest value, 900, but comes last as its code is
  // longer than the typed one.
  WriteWords({{Order(u"ab", 10), u"乙"},
              {Order(u"ab", 300), u"丙"},
              {u"ab", u"甲"},
              {Order(u"abc", 900), u"丁"},
              {Order(Pinned(u"ab"), 1), u"戊"}});
  Open();
  SetFeature(lo::features::kHideSameWordOtherCodes, false);
  SetCode(u"ab");
  // Pinned first; then exact codes by order value; the following code last.
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"戊", u"丙", u"乙", u"甲", u"丁"}));
}

TEST_F(OrderTest, SingleCharactersFirstOrByCode) {
  WriteWords({{u"ab", u"国"}, {u"abc", u"们"}, {Order(u"abd", 900), u"人民"}, {u"abe", u"中"}});
  Open();
  SetCode(u"ab");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"国", u"人民", u"们", u"中"}));
  // Both ordering bits are cleared first, so each run below has just one of them set.
  const uint32_t plain = Ime().View().Get(settings::ime_field::kListOptions) &
                         ~(lo::list_options::kSingleCharsFirst | lo::list_options::kSortByCode);
  Ime().Set(settings::ime_field::kListOptions, plain | lo::list_options::kSingleCharsFirst);
  SetCode(u"ab");
  // 人民 drops to the end in spite of its order value 900, as it is the only word of two characters.
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"国", u"们", u"中", u"人民"}));
  Ime().Set(settings::ime_field::kListOptions, plain | lo::list_options::kSortByCode);
  SetCode(u"ab");
  // Now the codes decide: ab, abc, abd, abe. The value 900 no longer lifts 人民 over 们.
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"国", u"们", u"人民", u"中"}));
}

TEST_F(OrderTest, SameWordUnderTwoCodesAppearsOnceWithTheBetterPriority) {
  WriteWords({{u"ab", u"戈"}, {Order(u"abc", 500), u"戈"}, {u"abc", u"节"}});
  Open();
  SetFeature(lo::features::kHideSameWordOtherCodes, true);
  SetCode(u"ab");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"戈", u"节"}));
  // The entry kept is the one with the exact code "ab", although the one under "abc" has order
  // value 500: priority is compared before order value.
  EXPECT_EQ(C().candidates.entries[0].priority, kPriorityExact);
  SetFeature(lo::features::kHideSameWordOtherCodes, false);
  SetCode(u"ab");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"戈", u"戈", u"节"}));
}

TEST_F(OrderTest, EqualPrioritiesKeepTheEntryWithTheHigherOrderValue) {
  // Two records of the same word and code priority: the order value decides which is kept.
  WriteWords({{Order(u"abc", 5), u"戈"}, {Order(u"abd", 700), u"戈"}});
  Open();
  SetFeature(lo::features::kHideSameWordOtherCodes, true);
  SetCode(u"ab");
  ASSERT_EQ(C().candidates.count, 1);
  // The two records show the same word, so only the order value in the flags tells which one was
  // kept.
  EXPECT_EQ(store::OrderValue(CandidateFlags(C().candidates.entries[0])), 700u);
}

}  // namespace
}  // namespace kal::engine::test
