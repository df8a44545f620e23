// English mode and temporary English: English words from engl.kmg, the key classes, the lead key
// with its number forms, and a capital letter that starts temporary English.
#include <filesystem>

#include "engine/commit/commit.h"
#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"
#include "tests/engine/association_fixture.h"
#include "tests/host/host_session_fixture.h"

namespace kal::engine::test {
namespace {

using settings::kActionCommit;

class EnglishTest : public AssociationTest {
 protected:
  void SetUp() override {
    WriteWords({{u"wo", u"我"}, {u"ni", u"你"}});
    WriteEnglish({{"hel", 10},
                  {"hello", 30},
                  {"help", 20},
                  {"helm", 40 | store::kDeletedFlag},
                  {"HTML", 5},
                  {"world", 1}});
    Open();
  }
  void TypeEnglish(std::u16string_view keys) {
    for (char16_t ch : keys) TypeEnglishKey(ch);
  }
};

// The English mode as a user types it: 英文输入开关 on F2, then the keys, through the host.
class EnglishTypingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder
                    .WordList("engl.kmg", {{"hel", 10},
                                           {"hello", 30},
                                           {"help", 20},
                                           {"helm", 40 | store::kDeletedFlag},
                                           {"HTML", 5},
                                           {"world", 1}})
                    .SettingLines({u"[-按键功能-]键F2=英文输入开关"})
                    .Ok())
        << folder.Error();
    typist = std::make_unique<Typist>(folder);
  }
  using Page = std::vector<std::string>;

  DataFolder folder = host::test::SessionFolder({{u"wo", u"我"}, {u"ni", u"你"}});
  std::unique_ptr<Typist> typist;
};

TEST_F(EnglishTypingTest, CompletionsListExactWordsFirstAndADigitCommits) {
  typist->Type("{F2}hel");
  // hel itself, then the shorter completion before the longer one; the deleted helm stays away.
  EXPECT_EQ(typist->Page(), (Page{"hel", "help", "hello"}));
  EXPECT_EQ(typist->Type("2"), "help");
  EXPECT_EQ(typist->Code(), "");
}

TEST_F(EnglishTypingTest, CapitalsTypedAreRestoredAndUpperCaseWordsAreFound) {
  typist->Type("{F2}HEl");
  EXPECT_EQ(typist->Page(), (Page{"hel", "help", "hello"}));
  EXPECT_EQ(typist->Type("3"), "HEllo");

  // A word stored in capitals is found by the upper-case pass.
  typist->Type("ht");
  EXPECT_EQ(typist->Page(), (Page{"HTML"}));
}

TEST_F(EnglishTest, KeyClasses) {
  C().modes |= kModeEnglish;
  // Any key with an empty code goes out with its own text.
  SetPending(u'1');
  EXPECT_EQ(EnglishKeyClass(C()), static_cast<int>(KeyClass::CommitWithKey));

  TypeEnglish(u"he");
  // Apostrophes and hyphens belong to the word.
  SetPending(u'\'');
  EXPECT_EQ(EnglishKeyClass(C()), static_cast<int>(KeyClass::Code));
  // A key that types nothing commits.
  C().pending = PendingKey{};
  C().pending.text[0] = u'键';
  EXPECT_EQ(EnglishKeyClass(C()), static_cast<int>(KeyClass::CommitWithKey));
  // A space before the first word is complete picks it (首选上屏).
  SetPending(u' ');
  EXPECT_EQ(EnglishKeyClass(C()), static_cast<int>(KeyClass::ActionFirst));
  EXPECT_EQ(C().pending.actionLow, static_cast<uint32_t>(kActionCommit));
  // A digit beyond the page keeps its own action with the commit bit, or commits with the key.
  Ime().Set(settings::ime_field::kListOptions,
            (Ime().View().Get(settings::ime_field::kListOptions) & 0x0FFFFFFF) | (3u << 28));
  SetPending(u'7', settings::kActionPageDown);
  EXPECT_EQ(EnglishKeyClass(C()), static_cast<int>(KeyClass::ActionFirst));
  EXPECT_EQ(C().pending.actionLow,
            static_cast<uint32_t>(settings::kActionPageDown | settings::kActionCommit));
  SetPending(u'7');
  EXPECT_EQ(EnglishKeyClass(C()), static_cast<int>(KeyClass::CommitWithKey));
  SetPending(u'3');
  EXPECT_EQ(EnglishKeyClass(C()), static_cast<int>(KeyClass::ActionFirst));
  EXPECT_EQ(C().pending.actionLow,
            static_cast<uint32_t>(settings::WithActionIndex(kActionCommit, 3)));

  // Once the code is as long as the first word, a space commits it followed by the space.
  TypeEnglish(u"l");
  SetPending(u' ');
  EXPECT_EQ(EnglishKeyClass(C()), static_cast<int>(KeyClass::CommitWithKey));
  CommitPunctuation(C(), C().pending.text);
  EXPECT_EQ(LastResult(), u"hel ");
}

TEST_F(EnglishTest, DigitsAreCodeKeysWithoutAnEnglishTable) {
  context.reset();
  std::filesystem::remove(DataFolder() / "engl.kmg");
  Open();
  C().modes |= kModeEnglish;
  TypeEnglish(u"h");
  SetPending(u'2');
  EXPECT_EQ(EnglishKeyClass(C()), static_cast<int>(KeyClass::Code));
}

class TemporaryEnglishTest : public EnglishTest {
 protected:
  void SetUp() override {
    EnglishTest::SetUp();
    Kme().Set(settings::kme_field::kEnglishLeadKey, Slot(u'`'));
  }
  // A code key after the lead, as the hosts type it (the lead makes it "action first").
  SearchOutcome TypeAfterLead(char16_t ch) {
    SetPending(ch);
    EXPECT_EQ(ClassifyKeyChar(C(), ch), KeyClass::ActionFirst);
    EXPECT_FALSE(RunKeyAction(C()).handled);
    InsertCodeChar(C());
    return SearchCode(C());
  }
};

TEST_F(TemporaryEnglishTest, NumberFormsAndALetterCommitsTheSecondForm) {
  EXPECT_EQ(SetCode(u"`100"), SearchOutcome::Normal);
  EXPECT_TRUE(C().modes & kModeTempEnglishNumbers);
  EXPECT_EQ(AllWords(), (std::vector<std::u16string>{u"一百", u"壹佰元整", u"一〇〇", u"壹零零",
                                                     u"100", u"①⑩⑩", u"ⅠⅩⅩ", u"㈠㈩㈩", u"⒈⒑⒑"}));
  EXPECT_EQ(C().candidates.entries[0].kind, kKindRepeat);

  ASSERT_EQ(TypeAfterLead(u'b'), SearchOutcome::CommitUnique);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"壹佰元整"}));
  CommitCandidate(C(), kSlotSelected, false, true);
  EXPECT_EQ(LastResult(), u"壹佰元整");
  EXPECT_EQ(C().code.length, 0);
}

TEST_F(TemporaryEnglishTest, KeypadDigitsAndLettersPickFromTheShownPage) {
  // Keypad digits and the keypad full stop are the number's digits and point.
  SetCode(u"`\uFF11\uFF12\uFF13\uFF0E\uFF14\uFF15");
  EXPECT_EQ(Page(),
            (std::vector<std::u16string>{u"一百二十三点四五", u"壹佰贰拾叁元肆角伍分", u"123.45"}));

  // On the second page of 100, b is the seventh form.
  SetCode(u"`100");
  TurnPage(C(), true);
  ASSERT_EQ(TypeAfterLead(u'b'), SearchOutcome::CommitUnique);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"ⅠⅩⅩ"}));

  // A letter beyond the page ends the number: the code is an English word.
  SetCode(u"`1.05");
  EXPECT_EQ(C().candidates.count, 5);
  EXPECT_EQ(TypeAfterLead(u'g'), SearchOutcome::Normal);
  EXPECT_FALSE(C().modes & kModeTempEnglishNumbers);
  EXPECT_TRUE(C().modes & kModeTempEnglishWord);
}

TEST_F(TemporaryEnglishTest, WordsAfterTheLead) {
  EXPECT_EQ(SetCode(u"`he"), SearchOutcome::Normal);
  EXPECT_TRUE(C().modes & kModeTempEnglishWord);
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"hel", u"help", u"hello"}));
  // The lead alone is no temporary-English search yet.
  SetCode(u"`");
  EXPECT_FALSE(C().modes & (kModeTempEnglishWord | kModeTempEnglishNumbers));
  // A date.
  SetCode(u"`2024.5.1");
  EXPECT_EQ(Page(),
            (std::vector<std::u16string>{u"二〇二四年五月一日", u"2024年5月1日", u"2,024.5.1"}));
}

TEST_F(TemporaryEnglishTest, CapitalsAfterTheLeadAreRestored) {
  SetCode(u"`HEl");
  EXPECT_EQ(Page(), (std::vector<std::u16string>{u"hel", u"help", u"hello"}));
  CommitCandidate(C(), 3, false, true);
  EXPECT_EQ(LastResult(), u"HEllo");
  // Nothing typed in temporary English is remembered for the online delete.
  EXPECT_EQ(C().lastSelected.kind, 0);
}

// The keys as a user types them, through the host: the digits of the main keyboard carry the
// actions 第n候选上屏, which must not swallow a number typed after a lead that is no digit.
TEST(TemporaryEnglishTypingTest, DigitsAfterTheLeadTypeANumber) {
  DataFolder folder = host::test::SessionFolder({{u"nihk", u"你好", 900}});
  ASSERT_TRUE(folder.WordList("engl.kmg", {{"hello"}, {"help"}}).Ok()) << folder.Error();
  folder.EditSettings([](const settings::Settings& s) {
    s.WriteKme().Set(settings::kme_field::kEnglishLeadKey, static_cast<uint8_t>('`'));
  });
  Typist typist(folder);
  typist.Type("`12.5");
  EXPECT_EQ(typist.Code(), "`12.5");
  EXPECT_EQ(typist.PageLine(), "十二点五 壹拾贰元伍角 十二月五日 12月5日 12.5");
  EXPECT_EQ(typist.Type("b"), "壹拾贰元伍角");

  // After a word, a digit picks a word; typed capitals come back.
  typist.Type("`Hel");
  EXPECT_EQ(typist.PageLine(), "help hello");
  EXPECT_EQ(typist.Type("2"), "壹拾贰元伍角Hello");
}

TEST(CapitalStartsEnglishTest, ACapitalLetterTypesAnEnglishWord) {
  DataFolder folder = host::test::SessionFolder({{u"nihk", u"你好", 900}});
  ASSERT_TRUE(folder.WordList("engl.kmg", {{"hello"}, {"help"}}).Ok()) << folder.Error();
  folder.EditSettings([](const settings::Settings& s) {
    s.WriteIme().SetBits(settings::ime_field::kOptions, lo::options::kCapitalStartsEnglish, true);
  });
  Typist typist(folder);
  typist.Type("Hel");
  EXPECT_TRUE(typist.Context().modes & kModeTempEnglish);
  EXPECT_EQ(typist.PageLine(), "help hello");
  EXPECT_EQ(typist.Type(" "), "Help");
  EXPECT_FALSE(typist.Context().modes & kModeTempEnglish);
  EXPECT_EQ(typist.Type("nihk "), "Help你好");
}

}  // namespace
}  // namespace kal::engine::test
