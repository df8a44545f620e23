// Temporary words built from consecutive commits (readings from danzi.kmi, the word-building
// rules, the 12-character limit), saving them as user words, and the commit history with its
// code grid, kept across a restart of the engine.
#include "engine/commit/commit.h"
#include "engine/commit/commit_history.h"
#include "tests/engine/learning_fixture.h"

namespace kal::engine::test {
namespace {

using Pair = std::pair<std::u16string, std::u16string>;
using Pairs_ = std::vector<Pair>;
namespace ime = settings::layout::ime;

constexpr uint32_t kUserWord = (2u << store::kCategoryShift) | 1024;

class WordsTest : public LearningTest {
 protected:
  // One-character words with their codes and their readings.
  void OpenTables(std::vector<Word> more = {}) {
    std::vector<Word> words = {{u"khk", u"中"}, {u"lgy", u"国"}, {u"ww", u"人"},
                               {u"tay", u"长"}, {u"dd", u"大"},  {u"jia", u"甲"}};
    words.insert(words.end(), more.begin(), more.end());
    WriteWords(words);
    WriteDanzi(
        {{u"中", u"z"}, {u"国", u"g"}, {u"人", u"r"}, {u"长", u"c"}, {u"长", u"z"}, {u"大", u"d"}});
    OpenLearning();
  }
  void Commit(std::u16string_view code) { CommitSlot(code, 1); }
  std::vector<HistoryWord> History() { return ReadHistory(Ime().View()); }
  static std::u16string Text(const HistoryWord& w) {
    return std::u16string(w.text, size_t(w.textLength));
  }
};

TEST_F(WordsTest, TwoCommitsMakeATemporaryWord) {
  OpenTables();
  Commit(u"lgy");
  Commit(u"jia");  // 甲 has no reading: nothing is built
  EXPECT_TRUE(Pairs(TempKmg()).empty());
  Commit(u"khk");
  Commit(u"lgy");
  // Initials from danzi.kmi, then two code units of each character.
  EXPECT_EQ(Pairs(TempKmg()), (Pairs_{{u"zgkhlg", u"中国"}}));
}

TEST_F(WordsTest, ReadingsMultiplyTheCodes) {
  OpenTables();
  Commit(u"tay");
  Commit(u"dd");
  EXPECT_EQ(Pairs(TempKmg()), (Pairs_{{u"cdtadd", u"长大"}, {u"zdtadd", u"长大"}}));
  // The built word is offered as a temporary word.
  SetCode(u"zdtadd");
  ASSERT_EQ(C().candidates.count, 1);
  EXPECT_EQ(C().candidates.entries[0].kind, kKindTemp);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"长大"}));
}

TEST_F(WordsTest, OneCharacterThenAWordMakesThreeCharacters) {
  OpenTables({{u"zgkhlg", u"中国"}});
  Commit(u"ww");
  Commit(u"zgkhlg");
  // Rule for three: the three initials (人 from danzi.kmi, 中 and 国 from the word's own code),
  // then the second position of each.
  EXPECT_EQ(Pairs(TempKmg()), (Pairs_{{u"rzgwkl", u"人中国"}}));
}

TEST_F(WordsTest, NothingIsBuiltWhenTemporaryWordsAreOff) {
  OpenTables();
  SetOption(lo::options::kTempWords, false);
  Commit(u"khk");
  Commit(u"lgy");
  EXPECT_TRUE(Pairs(TempKmg()).empty());
  EXPECT_EQ(History().size(), 2u);
}

TEST_F(WordsTest, MoreThanTwelveCharactersStopTheBuilding) {
  const std::u16string eleven = u"一二三四五六七八九十百";
  const std::u16string twelve = eleven + u"千";
  OpenTables({{u"abcdef", eleven}, {u"ghijkl", twelve}});
  Commit(u"ww");
  Commit(u"abcdef");
  // Twelve characters still make a word: the rule takes the first six initials.
  EXPECT_EQ(Pairs(TempKmg()), (Pairs_{{u"rabcde", u"人" + eleven}}));
  ResetTemporaryWords(C());
  Commit(u"ww");
  Commit(u"ghijkl");  // 人 + twelve: thirteen characters
  for (const Pair& p : Pairs(TempKmg())) {
    EXPECT_LE(p.second.size(), 12u) << platform::Utf16ToUtf8(p.second);
  }
  EXPECT_EQ(Pairs(TempKmg()), (Pairs_{{u"abcdef", eleven + u"人"}}));
}

TEST_F(WordsTest, CommittedTemporaryWordBecomesAUserWord) {
  OpenTables();
  Commit(u"tay");
  Commit(u"dd");
  ASSERT_EQ(Pairs(TempKmg()).size(), 2u);
  Commit(u"cdtadd");
  EXPECT_EQ(FlagsIn(MainKmg(), u"cdtadd", u"长大"), kUserWord);
  EXPECT_FALSE(FlagsIn(TempKmg(), u"cdtadd", u"长大").has_value());
  EXPECT_TRUE(FlagsIn(TempKmg(), u"zdtadd", u"长大").has_value());
  // A fresh search finds it in main.kmg now.
  SetCode(u"cdtadd");
  ASSERT_EQ(C().candidates.count, 1);
  EXPECT_EQ(C().candidates.entries[0].kind, kKindMain);

  // With the setting off a committed temporary word stays where it is.
  SetOption(lo::options::kTempWordsSaveOnCommit, false);
  Commit(u"zdtadd");
  EXPECT_TRUE(FlagsIn(TempKmg(), u"zdtadd", u"长大").has_value());
  EXPECT_FALSE(FlagsIn(MainKmg(), u"zdtadd", u"长大").has_value());
}

TEST_F(WordsTest, SavingAWordMainAlreadyHoldsChangesNothing) {
  WriteWords({{Order(u"ab", 5), u"临时"}});
  OpenLearning();
  ASSERT_TRUE(store::AddTempEntry(TempKmg(), EntryRecords({{u"ab", u"临时"}})[0]));
  const auto mainBefore = TableEntries(MainKmg());
  const auto tempBefore = TableEntries(TempKmg());
  SetFeature(lo::features::kHideSameWordOtherCodes, false);  // both are listed
  SetCode(u"ab");
  ASSERT_EQ(C().candidates.count, 2);
  ASSERT_EQ(C().candidates.entries[1].kind, kKindTemp);
  CommitCandidate(C(), 2, false, true);
  EXPECT_EQ(TableEntries(MainKmg()), mainBefore);
  EXPECT_EQ(TableEntries(TempKmg()), tempBefore);
}

TEST_F(WordsTest, AWordThatCannotBeSavedStaysATemporaryWord) {
  WriteWords({{u"cd", u"中"}});
  OpenLearning();
  ASSERT_TRUE(store::AddTempEntry(TempKmg(), EntryRecords({{u"ab", u"临时"}})[0]));
  // A private copy of main.kmg cannot grow.
  auto bytes = platform::ReadFileBytes(DataFolder() / "main.kmg");
  ASSERT_TRUE(bytes.has_value());
  C().resources->store.main = store::OpenTableFromBytes(std::move(*bytes));
  ASSERT_NE(C().resources->store.main, nullptr);
  Commit(u"ab");
  EXPECT_EQ(LastResult(), u"临时");
  EXPECT_TRUE(FlagsIn(TempKmg(), u"ab", u"临时").has_value());
  EXPECT_FALSE(FlagsIn(MainKmg(), u"ab", u"临时").has_value());
}

TEST_F(WordsTest, HistoryIsKeptAcrossARestart) {
  OpenTables();
  Commit(u"khk");
  Restart();
  const auto history = History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(Text(history[0]), u"中");
  EXPECT_EQ(history[0].phraseBytes, 3);
  EXPECT_EQ(history[0].characters, 1);
  Commit(u"lgy");
  EXPECT_EQ(Pairs(TempKmg()), (Pairs_{{u"zgkhlg", u"中国"}}));
}

TEST_F(WordsTest, HistoryHoldsTheLastSixteen) {
  WriteWords({{u"ab", u"中"}, {u"cd", u"国"}});
  OpenLearning();
  Commit(u"ab");
  for (int k = 0; k < 15; ++k) Commit(u"cd");
  ASSERT_EQ(History().size(), 16u);
  EXPECT_EQ(Text(History()[0]), u"中");
  Commit(u"cd");
  const auto history = History();
  ASSERT_EQ(history.size(), 16u);
  for (const HistoryWord& w : history) EXPECT_EQ(Text(w), u"国");
}

TEST_F(WordsTest, WhatTheHistoryLeavesOut) {
  const std::u16string sixteen = u"一二三四五六七八九十百千万亿兆京";
  WriteWords({{u"aux#辅", u"辅"},
              {u"cmd", u"$klcmd(日期,x)"},
              {u"long", sixteen + u"垓"},
              {u"max", sixteen},
              {u"ab", u"中"}});
  OpenLearning();
  Commit(u"aux");
  Commit(u"cmd");
  Commit(u"long");
  EXPECT_TRUE(History().empty());
  Commit(u"max");  // 48 bytes: the longest that joins
  ASSERT_EQ(History().size(), 1u);
  EXPECT_EQ(Text(History()[0]), sixteen);

  // Nothing at all in English mode.
  SetCode(u"ab");
  C().modes |= kModeEnglish;
  RecordCommit(C(), 0);
  C().modes &= ~kModeEnglish;
  EXPECT_EQ(History().size(), 1u);
}

TEST(CommitHistoryGrid, CodesAreHandedOutByTheRule) {
  const auto utf8 = [](std::string_view s) {
    return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  // One character: position 1 stays empty, the code fills positions 2 to 8.
  HistoryWord one = MakeHistoryWord(utf8("中"), utf8("abcdefghij"), {});
  EXPECT_EQ(std::u16string(one.grid[0], 8), (std::u16string{0, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}));

  // Two characters by the shipped rule.
  using settings::MakeWordRuleTerm;
  const std::vector<uint16_t> rule2 = {MakeWordRuleTerm(1, 1), MakeWordRuleTerm(2, 1),
                                       MakeWordRuleTerm(1, 2), MakeWordRuleTerm(1, 3),
                                       MakeWordRuleTerm(2, 2), MakeWordRuleTerm(2, 3)};
  HistoryWord two = MakeHistoryWord(utf8("中国"), utf8("zgkhlg"), rule2);
  EXPECT_EQ(two.characters, 2);
  EXPECT_EQ(two.phraseBytes, 6);
  EXPECT_EQ(std::u16string(two.grid[0], 3), u"zkh");
  EXPECT_EQ(std::u16string(two.grid[1], 3), u"glg");

  // Terms flagged F or naming a character above 16 take no unit; positions above 7 drop one.
  const std::vector<uint16_t> odd = {MakeWordRuleTerm(1, 1, true), MakeWordRuleTerm(17, 1),
                                     MakeWordRuleTerm(1, 2), MakeWordRuleTerm(2, 9),
                                     MakeWordRuleTerm(2, 7)};
  HistoryWord three = MakeHistoryWord(utf8("中国"), utf8("xyz"), odd);
  EXPECT_EQ(std::u16string(three.grid[0], 8), (std::u16string{0, 'x', 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::u16string(three.grid[1], 8), (std::u16string{0, 0, 0, 0, 0, 0, 'z', 0}));

  // An entry reads back as it was written.
  uint8_t entry[ime::kHistoryEntrySize];
  WriteHistoryEntry(entry, two);
  const HistoryWord back = ReadHistoryEntry(entry);
  EXPECT_EQ(std::u16string(back.text, size_t(back.textLength)), u"中国");
  EXPECT_EQ(std::u16string(back.grid[1], 3), u"glg");
}

}  // namespace
}  // namespace kal::engine::test
