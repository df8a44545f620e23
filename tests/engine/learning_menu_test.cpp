// The candidate menu at and inside group edges, the order field at its limits, pinning,
// reclassifying, deleting, the entry-information box, the web dictionary, and the online delete
// dialog.
#include "engine/keys/keys.h"
#include "engine/learning/candidate_menu.h"
#include "tests/engine/learning_fixture.h"

namespace kal::engine::test {
namespace {

using platform::MessageBoxAnswer;
using platform::MessageBoxIcon;
using platform::MessageBoxStyle;
using store::kCommonFlag;
using store::kDeletedFlag;
using store::kPinnedFlag;

// Words whose table order is k: 一, 丁, 丂, 七, ...
std::u16string W(size_t k) { return std::u16string(1, char16_t(0x4E00 + k)); }
using Page_ = std::vector<std::u16string>;

// Tests here fill the page with SetCode, run a command on a one-based page slot, then check the
// flags stored in the table as well as the page.
class MenuTest : public LearningTest {
 protected:
  // A pinned word alone in its group, then a group of three.
  void OpenGroups() {
    // The pinned word has the same order value as the last unpinned one, 100, and less than the
    // other two, yet it is listed first. Pinning outranks the order value, so comparing values
    // alone would not find the group edges.
    WriteWords({{Order(Pinned(u"ab"), 100), W(0)},
                {Order(u"ab", 300), W(1)},
                {Order(u"ab", 200), W(2)},
                {Order(u"ab", 100), W(3)}});
    OpenLearning();
    SetCode(u"ab");
    // A failed ASSERT returns from this helper only; the calling test goes on and its later checks
    // fail too.
    ASSERT_EQ(Page(), (Page_{W(0), W(1), W(2), W(3)}));
  }
};

struct MoveCase {
  const char* name;
  // As the cases below use it: 1 moves up, 2 moves down, 3 goes to the top of the group, 4 to its
  // bottom.
  int command;
  int slot;
  Page_ page;  // after the command
};

class MenuMoveTest : public MenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MenuMoveTest, MovesStayInsideTheGroup) {
  const MoveCase& c = GetParam();
  OpenGroups();
  CandidateMenuCommand(C(), c.command, c.slot);
  // The command searched again: the page shows the new order.
  EXPECT_EQ(Page(), c.page);
  // Typing the code again searches the table afresh, so an order changed only on the displayed
  // page would fail here.
  SetCode(u"ab");
  EXPECT_EQ(Page(), c.page);
  // All flags are compared, not just the order value, and this holds for every case, including the
  // one where the pinned word is itself the target.
  EXPECT_EQ(MainFlags(u"ab", W(0)), kPinnedFlag | 100u);
}

INSTANTIATE_TEST_SUITE_P(Commands, MenuMoveTest,
                         ::testing::Values(
                             // At the edges nothing moves: the pinned word above is another group.
                             MoveCase{"UpBelowPinned", 1, 2, {W(0), W(1), W(2), W(3)}},
                             MoveCase{"DownAtBottom", 2, 4, {W(0), W(1), W(2), W(3)}},
                             MoveCase{"TopAtTop", 3, 2, {W(0), W(1), W(2), W(3)}},
                             MoveCase{"BottomAtBottom", 4, 4, {W(0), W(1), W(2), W(3)}},
                             MoveCase{"PinnedAlone", 2, 1, {W(0), W(1), W(2), W(3)}},
                             // Inside the group.
                             MoveCase{"Up", 1, 3, {W(0), W(2), W(1), W(3)}},
                             MoveCase{"Down", 2, 2, {W(0), W(2), W(1), W(3)}},
                             MoveCase{"ToTop", 3, 4, {W(0), W(3), W(1), W(2)}},
                             MoveCase{"ToBottom", 4, 2, {W(0), W(2), W(3), W(1)}}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                           return std::string(info.param.name);
                         });

// The group keeps its set of values 300, 200, 100 and only hands them out anew: the last word
// takes 300 and the two it passes drop one place each. This differs from the adjustment after a
// commit, which gives the word the top value plus one.
TEST_F(MenuTest, MovesToAnEdgeRotateTheValues) {
  OpenGroups();
  CandidateMenuCommand(C(), kMenuMoveToGroupTop, 4);
  EXPECT_EQ(MainOrder(u"ab", W(3)), 300u);
  EXPECT_EQ(MainOrder(u"ab", W(1)), 200u);
  EXPECT_EQ(MainOrder(u"ab", W(2)), 100u);
}

struct EqualCase {
  const char* name;
  // Whole flag words are used before and after, so a change to the category or another bit shows
  // up as well as a wrong order value.
  uint32_t flags;  // of both words
  int command;
  int slot;
  uint32_t first, second;  // flags afterwards
};

class MenuEqualTest : public MenuTest, public ::testing::WithParamInterface<EqualCase> {};

// With equal values the moving word steps by one order value, and only the order value changes:
// no carry into the reserved bits, no borrow that would delete, pin and reclassify it.
TEST_P(MenuEqualTest, EqualValuesStepTheOrderOnly) {
  const EqualCase& c = GetParam();
  WriteData({EntryRecord(u"ab", W(0), c.flags), EntryRecord(u"ab", W(1), c.flags)});
  OpenLearning();
  SetCode(u"ab");
  // With equal order values the table order decides, which makes slot 1 W(0) and slot 2 W(1) in
  // every case.
  ASSERT_EQ(Page(), (Page_{W(0), W(1)}));
  CandidateMenuCommand(C(), c.command, c.slot);
  EXPECT_EQ(MainFlags(u"ab", W(0)), c.first);
  EXPECT_EQ(MainFlags(u"ab", W(1)), c.second);
}

constexpr uint32_t kUser = 2u << store::kCategoryShift;

// Only the word in the slot changes. Moving slot 2 up from 5 gives it 6, and moving slot 1 down
// from 5 gives it 4, while the other word stays at 5. At 0xFFFF an up move and at 0 a down move
// leave both words unchanged; the neighbour does not give way.
INSTANTIATE_TEST_SUITE_P(
    Values, MenuEqualTest,
    ::testing::Values(EqualCase{"UpSteps", kUser | 5, 1, 2, kUser | 5, kUser | 6},
                      EqualCase{"DownSteps", kUser | 5, 2, 1, kUser | 4, kUser | 5},
                      EqualCase{"ToTopSteps", kUser | kCommonFlag | 5, 3, 2,
                                kUser | kCommonFlag | 5, kUser | kCommonFlag | 6},
                      EqualCase{"ToBottomSteps", kUser | 5, 4, 1, kUser | 4, kUser | 5},
                      EqualCase{"UpAtCeiling", kUser | 0xFFFF, 1, 2, kUser | 0xFFFF,
                                kUser | 0xFFFF},
                      EqualCase{"ToTopAtCeiling", 0xFFFF, 3, 2, 0xFFFF, 0xFFFF},
                      EqualCase{"DownAtZero", 0, 2, 1, 0, 0},
                      EqualCase{"ToBottomAtZero", kUser, 4, 1, kUser, kUser}),
    [](const ::testing::TestParamInfo<EqualCase>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, PinSecondaryAndDeleteChangeOnlyTheirBits) {
  // The three words differ in category, pinning and order value, so a command that overwrote the
  // flags instead of changing its own bit or field would lose something visible.
  WriteData({EntryRecord(u"ab", W(0), kUser | 700), EntryRecord(u"ab", W(1), 500),
             EntryRecord(u"ab", W(2), kPinnedFlag | (3u << store::kCategoryShift) | 9)});
  OpenLearning();
  // The option has to be set before the code is typed, because that search decides which words
  // reach the page.
  SetOption(lo::options::kSearchSecondary, true);  // category 3 shows in mixed scope
  SetCode(u"ab");
  ASSERT_EQ(Page(), (Page_{W(2), W(0), W(1)}));

  // Each successful command searches again, so slots must be read off the newest page. W(1) is in
  // slot 3 here, but once pinned its 500 beats the 9 of W(2) and it is in slot 1 for the next
  // command.
  EXPECT_TRUE(CandidateMenuCommand(C(), kMenuTogglePinned, 3));
  EXPECT_EQ(MainFlags(u"ab", W(1)), kPinnedFlag | 500u);
  EXPECT_EQ(Page(), (Page_{W(1), W(2), W(0)}));  // pinned words first, by order value
  EXPECT_TRUE(CandidateMenuCommand(C(), kMenuTogglePinned, 1));
  EXPECT_EQ(MainFlags(u"ab", W(1)), 500u);

  // Secondary: 3 becomes 1, anything else 3; the pinned and deleted bits stay.
  ASSERT_EQ(Page(), (Page_{W(2), W(0), W(1)}));
  // Slot 1 is W(2), going from category 3 to 1; slot 2 is W(0), going from 2 to 3. Order values 9
  // and 700 survive.
  EXPECT_TRUE(CandidateMenuCommand(C(), kMenuToggleSecondary, 1));
  EXPECT_EQ(MainFlags(u"ab", W(2)), kPinnedFlag | (1u << store::kCategoryShift) | 9);
  EXPECT_TRUE(CandidateMenuCommand(C(), kMenuToggleSecondary, 2));
  EXPECT_EQ(MainFlags(u"ab", W(0)), (3u << store::kCategoryShift) | 700);

  // Deleting sets a flag and leaves the entry in the table, which is why MainFlags can still find
  // it after it has gone from the page.
  EXPECT_TRUE(CandidateMenuCommand(C(), kMenuDelete, 1));
  EXPECT_EQ(MainFlags(u"ab", W(2)), kDeletedFlag | kPinnedFlag | (1u << store::kCategoryShift) | 9);
  EXPECT_EQ(Page(), (Page_{W(0), W(1)}));

  EXPECT_FALSE(CandidateMenuCommand(C(), kMenuDelete, 3));  // beyond the page
  // A number that is no menu command returns false even though slot 1 holds a word.
  EXPECT_FALSE(CandidateMenuCommand(C(), 10, 1));
}

TEST_F(MenuTest, TemporaryWordsCanBeDeletedButNotMoved) {
  WriteWords({{Order(u"ab", 5), W(0)}});
  OpenLearning();
  // The entry goes straight into the open temp.kmg, so this must follow OpenLearning and come
  // before the search that is to list it.
  ASSERT_TRUE(store::AddTempEntry(TempKmg(), EntryRecords({{u"ab", W(1)}})[0]));
  const uint32_t tempFlags = FlagsIn(TempKmg(), u"ab", W(1)).value();
  SetCode(u"ab");
  ASSERT_EQ(Page(), (Page_{W(0), W(1)}));
  // Its order field is an age number: moves leave both words as they are.
  EXPECT_FALSE(CandidateMenuCommand(C(), kMenuMoveUp, 2));
  // The refusal works from the other side too: the main word may not change places with the
  // temporary word below it.
  EXPECT_FALSE(CandidateMenuCommand(C(), kMenuMoveDown, 1));
  EXPECT_EQ(FlagsIn(TempKmg(), u"ab", W(1)), tempFlags);
  EXPECT_EQ(MainOrder(u"ab", W(0)), 5u);
  EXPECT_TRUE(CandidateMenuCommand(C(), kMenuDelete, 2));
  // The delete flag is written to temp.kmg, the table the candidate came from, and the age number
  // beneath it is kept.
  EXPECT_EQ(FlagsIn(TempKmg(), u"ab", W(1)), tempFlags | kDeletedFlag);
  EXPECT_EQ(Page(), (Page_{W(0)}));
}

TEST_F(MenuTest, EntryInformationBox) {
  WriteData({EntryRecord(u"ab", u"中", kPinnedFlag | kUser | 3)});
  OpenLearning();
  SetCode(u"ab");
  EXPECT_TRUE(CandidateMenuCommand(C(), kMenuEntryInformation, 1));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  const FakeDesktop::Box& box = desktop.boxes[0];
  EXPECT_EQ(box.caption, u"词条信息 - 中");
  EXPECT_EQ(box.text,
            u"当前检索码表: 主码表  (可使用“码表切换键”切换至次显码表)\r\n"
            u"\r\n\r\n"
            u"是否固顶词条: 是\r\n"
            u"分类: 用户码表\r\n");
  EXPECT_EQ(box.style, MessageBoxStyle::Ok);
  EXPECT_EQ(box.icon, MessageBoxIcon::Information);
  // Showing the box only reads the entry.
  EXPECT_EQ(MainFlags(u"ab", u"中"), kPinnedFlag | kUser | 3);
}

TEST(EntryInformationText, ScopeAndCategories) {
  const std::u16string secondary =
      u"当前检索码表: 次显码表  (可使用“码表切换键”切换至主码表)\r\n\r\n\r\n是否固顶词条: 否\r\n";
  const std::u16string main =
      u"当前检索码表: 主码表  (可使用“码表切换键”切换至次显码表)\r\n\r\n\r\n是否固顶词条: 否\r\n";
  const std::vector<std::pair<uint32_t, std::u16string>> categories = {
      {0, u"分类: 其它类型的码表\r\n"}, {1, u"分类: 主码表\r\n"},
      {2, u"分类: 用户码表\r\n"},       {3, u"分类: 次显码表\r\n"},
      {4, u"分类: 辅助码表\r\n"},       {17, u"分类: 其它类型的码表\r\n"}};
  // The pinned bit is clear in all of these, so each text says 否. Category 0 and the out-of-range
  // 17 share the line for other types.
  for (const auto& [category, line] : categories) {
    EXPECT_EQ(EntryInformationText(true, category << store::kCategoryShift), secondary + line);
    EXPECT_EQ(EntryInformationText(false, category << store::kCategoryShift), main + line);
  }
}

TEST(PercentEncode, EverythingOutsideTheUnreservedSet) {
  EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(PercentEncode("a&b#c+d=e%f g/h?i"), "a%26b%23c%2Bd%3De%25f%20g%2Fh%3Fi");
  // Encoding works on UTF-8 bytes: 中 is three bytes and becomes three escapes. Each escape has two
  // uppercase hex digits, so byte 1 is written %01.
  EXPECT_EQ(PercentEncode("\xE4\xB8\xAD\x01"), "%E4%B8%AD%01");
  EXPECT_EQ(AddressOrigin(u"https://www.example.org/home/index.html?x=1"),
            u"https://www.example.org");
  EXPECT_EQ(AddressOrigin(u"http://host"), u"http://host");
  // Without a scheme, or with an empty host as in the next check, the result is empty instead of a
  // partial address.
  EXPECT_EQ(AddressOrigin(u"no address"), u"");
  EXPECT_EQ(AddressOrigin(u"http:///path"), u"");
}

TEST_F(MenuTest, WebDictionaryOpensTheEncodedAddress) {
  // Left unencoded, & would start another parameter, # would cut the query off, and + or % could
  // be decoded as something else.
  WriteWords({{u"ab", u"C++ & 中#1=100%"}});
  OpenLearning();
  SetCode(u"ab");
  EXPECT_TRUE(CandidateMenuCommand(C(), kMenuWebDictionary, 1));
  ASSERT_EQ(desktop.shellCalls.size(), 1u);
  EXPECT_EQ(desktop.shellCalls[0].file,
            std::u16string(kDefaultDictionaryOrigin) +
                u"/dic/index.php?c=C%2B%2B%20%26%20%E4%B8%AD%231%3D100%25");
  EXPECT_FALSE(desktop.shellCalls[0].hidden);

  // The input method's own web site hosts it when one is set.
  SettingsOf(C()).WriteSoft().SetText(settings::soft_field::kWebAddress,
                                      u"https://www.example.org/ime/");
  // The address is looked up when the command runs, so a changed setting works without reopening.
  // Only its origin is used: /ime/ does not appear in the result.
  CandidateMenuCommand(C(), kMenuWebDictionary, 1);
  ASSERT_EQ(desktop.shellCalls.size(), 2u);
  EXPECT_EQ(desktop.shellCalls[1].file,
            u"https://www.example.org/dic/index.php?c=C%2B%2B%20%26%20%E4%B8%AD%231%3D100%25");
}

TEST_F(MenuTest, WindowCommandRunsTheMenu) {
  OpenGroups();
  // Same move as the "Up" case above, with the menu command and the slot passed as the two
  // arguments of a window command.
  RunWindowCommand(C(), 514, kMenuMoveUp, 3);
  SetCode(u"ab");
  EXPECT_EQ(Page(), (Page_{W(0), W(2), W(1), W(3)}));
}

TEST_F(MenuTest, DeletingTheOnlyCandidateClosesTheComposition) {
  WriteWords({{u"ab", W(0)}, {u"ab", W(1)}, {u"cd", W(2)}});
  OpenLearning();
  SetCode(u"ab");
  EXPECT_TRUE(DeleteCandidate(C(), 1));
  EXPECT_EQ(Page(), (Page_{W(1)}));
  EXPECT_TRUE(C().compositionOpen);

  SetCode(u"cd");
  // Counted just before the deletion, so that the check below sees exactly one end of composition
  // caused by it.
  const int ended = host.ended;
  EXPECT_TRUE(DeleteCandidate(C(), 1));
  EXPECT_FALSE(C().compositionOpen);
  EXPECT_EQ(host.ended, ended + 1);
  EXPECT_NE(MainFlags(u"cd", W(2)) & kDeletedFlag, 0u);
  // With the composition closed there is no candidate in slot 1, so a second deletion is refused.
  EXPECT_FALSE(DeleteCandidate(C(), 1));
}

class OnlineDeleteTest : public LearningTest {};

TEST_F(OnlineDeleteTest, DeletesAndBringsBackTheLastCommittedEntry) {
  WriteWords({{Order(u"ab", 10), u"中"}, {u"ab", u"丁"}});
  OpenLearning();
  // The dialog works on the last committed entry, not on a page slot, so a commit has to come
  // first.
  CommitSlot(u"ab", 1);
  ASSERT_FALSE(C().compositionOpen);

  desktop.yesNoAnswer = MessageBoxAnswer::No;
  // True means that the question was asked; the answer No still returns true and leaves the entry
  // alone.
  EXPECT_TRUE(OnlineDeleteDialog(C()));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, u"编码: ab\r\n词条: 中\r\n\r\n是否删除这个词条?");
  EXPECT_EQ(desktop.boxes[0].caption, u"操作提示");
  EXPECT_EQ(desktop.boxes[0].style, MessageBoxStyle::YesNo);
  EXPECT_EQ(desktop.boxes[0].icon, MessageBoxIcon::Question);
  EXPECT_EQ(MainFlags(u"ab", u"中") & kDeletedFlag, 0u);

  desktop.yesNoAnswer = MessageBoxAnswer::Yes;
  OnlineDeleteDialog(C());
  EXPECT_NE(MainFlags(u"ab", u"中") & kDeletedFlag, 0u);
  SetCode(u"ab");
  EXPECT_EQ(Page(), (Page_{u"丁"}));
  // The search above opened a composition again. Clearing it does not forget the last committed
  // entry, which the next dialog still names.
  ResetComposition(C());
  C().compositionOpen = false;

  // Through the key action, with the composition closed.
  desktop.yesNoAnswer = MessageBoxAnswer::No;
  SetPending(u'x', settings::kActionDeleteWordOnline);
  EXPECT_TRUE(RunKeyAction(C()).handled);
  // Two earlier dialogs plus this one. As the entry is now deleted, the question has turned into
  // whether to undo that, and No keeps it deleted.
  ASSERT_EQ(desktop.boxes.size(), 3u);
  EXPECT_EQ(desktop.boxes[2].text, u"编码: ab\r\n词条: 中\r\n\r\n该词条已被删除，是否取消删除?");
  EXPECT_NE(MainFlags(u"ab", u"中") & kDeletedFlag, 0u);

  desktop.yesNoAnswer = MessageBoxAnswer::Yes;
  OnlineDeleteDialog(C());
  EXPECT_EQ(MainFlags(u"ab", u"中") & kDeletedFlag, 0u);
}

TEST_F(OnlineDeleteTest, OnlyForEntriesOfTheMainTable) {
  WriteWords({{u"ab", u"中"}});
  OpenLearning();
  EXPECT_FALSE(OnlineDeleteDialog(C()));  // nothing committed yet
  // With this option on, committing the temporary word would save it to main.kmg as a user word;
  // off, it stays a temporary entry, the case wanted here.
  SetOption(lo::options::kTempWordsSaveOnCommit, false);
  ASSERT_TRUE(store::AddTempEntry(TempKmg(), EntryRecords({{u"cd", u"临时"}})[0]));
  CommitSlot(u"cd", 1);
  ASSERT_EQ(C().lastSelected.kind, kKindTemp);
  EXPECT_FALSE(OnlineDeleteDialog(C()));
  // Both refusals come before any question is put to the user.
  EXPECT_TRUE(desktop.boxes.empty());
}

}  // namespace
}  // namespace kal::engine::test
