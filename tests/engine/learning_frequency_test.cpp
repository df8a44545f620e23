// Frequency adjustment after a commit in its three modes and 禁止调整, groups that pinned entries
// and priorities separate, and "第n候选调频".
#include <map>

#include "engine/commit/commit.h"
#include "engine/keys/keys.h"
#include "tests/engine/association_fixture.h"
#include "tests/engine/learning_fixture.h"

namespace kal::engine::test {
namespace {

constexpr uint32_t kTop = 0xFFFF;

class FrequencyTest : public LearningTest {
 protected:
  // One code "ab" with one-character words of the given order values, listed in that order.
  void OpenGroup(const std::vector<int>& orders) {
    std::vector<Word> words;
    for (size_t k = 0; k < orders.size(); ++k) {
      words.push_back({Order(u"ab", orders[k]), W(k)});
    }
    WriteWords(words);
    OpenLearning();
  }
  // Words whose table order is k: 一, 丁, 丂, 七, ...
  static std::u16string W(size_t k) { return std::u16string(1, char16_t(0x4E00 + k)); }
  std::vector<uint32_t> Orders(size_t n) {
    std::vector<uint32_t> out;
    for (size_t k = 0; k < n; ++k) out.push_back(MainOrder(u"ab", W(k)));
    return out;
  }
};

struct ModeCase {
  const char* name;
  uint32_t mode;
  std::vector<int> orders;
  int slot;
  std::vector<uint32_t> after;
};

class FrequencyModeTest : public FrequencyTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FrequencyModeTest, MovesTheCommittedWordWithinItsGroup) {
  const ModeCase& c = GetParam();
  OpenGroup(c.orders);
  SetFrequencyMode(c.mode);
  CommitSlot(u"ab", c.slot);
  EXPECT_EQ(Orders(c.orders.size()), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FrequencyModeTest,
    ::testing::Values(
        // 一次到顶: the third takes the top's value plus one ...
        ModeCase{"ToTop", 1, {5000, 3000, 1000}, 3, {5000, 3000, 5001}},
        // ... and when the top is at the ceiling, the top steps down to make room.
        ModeCase{"ToTopAtCeiling", 1, {0xFFFF, 3000, 1000}, 3, {0xFFFE, 3000, kTop}},
        ModeCase{"ToTopAlreadyFirst", 1, {5000, 3000}, 1, {5000, 3000}},
        // 逐渐调整: the fifth goes just above the third.
        ModeCase{"Halfway", 2, {600, 500, 400, 300, 200}, 5, {600, 500, 400, 300, 401}},
        ModeCase{"HalfwayFromTheSecond", 2, {600, 500}, 2, {600, 601}},
        ModeCase{"HalfwayAtCeiling", 2, {0xFFFF, 500}, 2, {0xFFFE, kTop}},
        // 累加上屏数: one more per commit ...
        ModeCase{"Count", 4, {300, 10}, 2, {300, 11}},
        // ... and at the ceiling the others at the ceiling above it give way.
        ModeCase{
            "CountAtCeiling", 4, {0xFFFF, 0xFFFF, 0xFFFF, 500}, 3, {0xFFFE, 0xFFFE, kTop, 500}},
        // 禁止调整.
        ModeCase{"None", 0, {5000, 3000, 1000}, 3, {5000, 3000, 1000}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(FrequencyTest, TheCommittedWordIsFirstNextTime) {
  OpenGroup({5000, 3000, 1000});
  SetFrequencyMode(1);
  CommitSlot(u"ab", 3);
  SetCode(u"ab");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{W(2), W(0), W(1)}));
}

TEST_F(FrequencyTest, PinnedAndUnpinnedNeverShareAGroup) {
  // Two pinned words (exact code, so one priority), a pinned following code (another priority),
  // then the unpinned ones.
  WriteWords({{Order(Pinned(u"ab"), 100), u"甲"},
              {Order(Pinned(u"ab"), 50), u"乙"},
              {Order(Pinned(u"abc"), 10), u"丙"},
              {Order(u"ab", 3000), u"丁"},
              {Order(u"ab", 1000), u"戊"}});
  OpenLearning();
  Kme().Set(settings::kme_field::kShowNextCodeLength, 1);
  SetFrequencyMode(1);
  SetCode(u"ab");
  ASSERT_EQ(Page(), (std::vector<std::u16string>{u"甲", u"乙", u"丙", u"丁", u"戊"}));
  // The first unpinned word is the top of its group: nothing to climb over.
  CommitSlot(u"ab", 4);
  EXPECT_EQ(MainOrder(u"ab", u"丁"), 3000u);
  // Nor is the pinned following code in the group of the pinned exact ones.
  CommitSlot(u"ab", 3);
  EXPECT_EQ(MainOrder(u"abc", u"丙"), 10u);
  // The halfway rule leaves pinned words alone, but moves unpinned ones.
  SetFrequencyMode(2);
  CommitSlot(u"ab", 2);
  EXPECT_EQ(MainOrder(u"ab", u"乙"), 50u);
  CommitSlot(u"ab", 5);
  EXPECT_EQ(MainOrder(u"ab", u"戊"), 3001u);
  // Pinned words of one priority do form a group of their own.
  SetFrequencyMode(1);
  CommitSlot(u"ab", 2);
  EXPECT_EQ(MainOrder(u"ab", u"乙"), 101u);
  EXPECT_EQ(MainOrder(u"ab", u"甲"), 100u);
}

TEST_F(FrequencyTest, TemporaryWordsKeepTheirAge) {
  WriteWords({{Order(u"ab", 5000), u"甲"}});
  OpenLearning();
  SetFrequencyMode(4);
  SetOption(lo::options::kTempWordsSaveOnCommit, false);
  ASSERT_TRUE(store::AddTempEntry(TempKmg(), EntryRecords({{u"ab", u"乙"}})[0]));
  const uint32_t age = store::OrderValue(FlagsIn(TempKmg(), u"ab", u"乙").value());
  SetCode(u"ab");
  ASSERT_EQ(Page(), (std::vector<std::u16string>{u"甲", u"乙"}));
  CommitCandidate(C(), 2, false, true);
  EXPECT_EQ(store::OrderValue(FlagsIn(TempKmg(), u"ab", u"乙").value()), age);
  EXPECT_EQ(MainOrder(u"ab", u"甲"), 5000u);
}

TEST_F(FrequencyTest, RaiseToTopIgnoresTheModeAndSearchesAgain) {
  OpenGroup({5000, 3000, 1000});
  SetFrequencyMode(0);
  SetCode(u"ab");
  EXPECT_TRUE(RaiseToTop(C(), 3));
  EXPECT_EQ(MainOrder(u"ab", W(2)), 5001u);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{W(2), W(0), W(1)}));
  EXPECT_FALSE(RaiseToTop(C(), 4));  // an empty slot

  // Through the key action "第2候选调频".
  SetPending(u'x', settings::WithActionIndex(settings::kActionPromote, 2));
  EXPECT_TRUE(RunKeyAction(C()).handled);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{W(0), W(2), W(1)}));
  EXPECT_EQ(MainOrder(u"ab", W(0)), 5002u);
}

// Order values of the words of a word list (engl.kmg, sysl.kmg), by word.
std::map<std::string, uint32_t> WordFlags(const store::CodeTable& table) {
  std::map<std::string, uint32_t> flags;
  for (uint32_t k = 0; k < store::EntryCount(table); ++k) {
    if (const auto w = store::WordAt(table, k)) flags[std::string(w->CodeText())] = w->Flags();
  }
  return flags;
}

// English words and association words rank by order value as well, so committing one teaches
// engl.kmg or sysl.kmg; deleting one hides it and shows the list again.
TEST_F(FrequencyTest, EnglishAndAssociationWordsLearn) {
  WriteWords({{u"ab", u"你好"}});
  ASSERT_TRUE(Data()
                  .WordList("engl.kmg", {{"cab", 30}, {"cat", 20}, {"car", 10}})
                  .WordList("sysl.kmg", {{"你好吗", 30}, {"你好啊", 20}, {"你好呀", 10}})
                  .Ok());
  OpenLearning();
  SetFrequencyMode(1);
  SetOption(lo::options::kAssociateOnCommit, true);

  C().modes |= kModeEnglish;
  SetCode(u"ca");
  ASSERT_EQ(Page(), (std::vector<std::u16string>{u"cab", u"cat", u"car"}));
  CommitCandidate(C(), 3, false, true);
  EXPECT_EQ(WordFlags(*C().resources->store.engl)["car"], 31u);
  SetCode(u"ca");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"car", u"cab", u"cat"}));
  C().modes &= ~kModeEnglish;

  CommitSlot(u"ab", 1);
  ASSERT_TRUE(C().modes & kModeAssociation);
  ASSERT_EQ(Page(), (std::vector<std::u16string>{u"吗", u"啊", u"呀"}));
  CommitCandidate(C(), 3, false, true);
  EXPECT_EQ(WordFlags(*C().resources->store.sysl)["你好呀"], 31u);
  CommitSlot(u"ab", 1);
  ASSERT_EQ(Page(), (std::vector<std::u16string>{u"呀", u"吗", u"啊"}));

  // "第1候选删除" while association is shown: the others are associated again.
  EXPECT_TRUE(DeleteCandidate(C(), 1));
  EXPECT_NE(WordFlags(*C().resources->store.sysl)["你好呀"] & store::kDeletedFlag, 0u);
  EXPECT_TRUE(C().modes & kModeAssociation);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"吗", u"啊"}));
  EXPECT_EQ(std::u16string(C().composition.units, size_t(C().composition.length)), u" ");
}

// Smart-association words rank by the order values of their follow entries in the guide library.
TEST_F(FrequencyTest, SmartAssociationWordsLearn) {
  WriteWords({{u"zgrm", u"中国人民"}, {u"d", u"的"}});
  ASSERT_TRUE(Data()
                  .Guide({{"中国人民",
                           {{u"dh", "代表", 0x01000000 | 20}, {u"dh", "大会", 0x01000000 | 10}}}})
                  .Ok());
  OpenLearning();
  SetFrequencyMode(1);
  ASSERT_TRUE(Ime().View().Has(settings::ime_field::kOptions, lo::options::kSmartAssociation));
  SetOption(lo::options::kTempWords, false);  // 大会 + 中国人民 would be offered as well
  CommitSlot(u"zgrm", 1);
  SetCode(u"d");
  ASSERT_EQ(Page(), (std::vector<std::u16string>{u"代表", u"大会", u"的"}));
  ASSERT_EQ(C().candidates.entries[1].kind, kKindSmart);
  CommitCandidate(C(), 2, false, true);
  CommitSlot(u"zgrm", 1);
  SetCode(u"d");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"大会", u"代表", u"的"}));
}

TEST_F(FrequencyTest, RaiseToTopAndDeleteAreRefusedInTemporaryEnglish) {
  OpenGroup({5000, 3000});
  SetCode(u"ab");
  Kme().Set(settings::kme_field::kEnglishLeadKey,
            Slot(u'a'));  // the code now starts with the lead key
  EXPECT_FALSE(RaiseToTop(C(), 2));
  EXPECT_FALSE(DeleteCandidate(C(), 2));
  EXPECT_EQ(Orders(2), (std::vector<uint32_t>{5000, 3000}));
  EXPECT_EQ(MainFlags(u"ab", W(1)) & store::kDeletedFlag, 0u);
}

}  // namespace
}  // namespace kal::engine::test
