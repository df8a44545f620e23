// Simplified/traditional output through the host session: whole words, several forms filling
// several slots and pages, per-character conversion, and the converted text reaching the
// application.
#include "engine/lookup/output_conversion.h"

#include "tests/engine/punctuation_typing.h"

namespace kal::engine::test {
namespace {

const std::vector<Word> kConversionWords = {
    {u"hou", u"后"}, {u"fa", u"发"}, {u"fa", u"法"}, {u"tf", u"头发"}, {u"hb", u"後"},
};

const std::vector<MapPair> kTraditional = {
    {u"后", u"後"}, {u"后", u"后"}, {u"发", u"發"}, {u"发", u"髮"}, {u"头", u"頭"},
};
const std::vector<MapPair> kSimplified = {{u"後", u"后"}};

// Ctrl+J switches traditional output in the shipped key table; Ctrl+K is bound here.
const std::u16string kSimplifiedKey = u"[-按键功能-]k+键Ctrl=上屏转换 - 简体";

using Slots = std::vector<std::string>;

class OutputConversionTest : public TypingTest {
 protected:
  void SetUp() override {
    WriteData(kConversionWords, kTraditional, kSimplified);
    Start({kSimplifiedKey});
  }
};

TEST_F(OutputConversionTest, TwoFormsFillTwoSlotsAndCommitConverted) {
  Type("{Ctrl+j}hou");
  EXPECT_EQ(Page(), (Slots{"後(后)", "后"}));
  EXPECT_EQ(Type(" "), "後");
  EXPECT_EQ(Type("hou2"), "後后");
}

TEST_F(OutputConversionTest, FormsContinueOnTheNextPage) {
  Set(u"[-IME设置-]候选列表显示个数=2");
  Type("{Ctrl+j}fa");
  EXPECT_EQ(Page(), (Slots{"發(发)", "髮(发)"}));
  Type("=");
  EXPECT_EQ(Page(), (Slots{"法"}));
  Type("-");
  EXPECT_EQ(Page(), (Slots{"發(发)", "髮(发)"}));
  EXPECT_EQ(Type("=1"), "法");
}

TEST_F(OutputConversionTest, FormsOfOneWordSplitAcrossPages) {
  Set(u"[-IME设置-]候选列表显示个数=1");
  Type("{Ctrl+j}fa");
  EXPECT_EQ(Page(), (Slots{"發(发)"}));
  Type("=");
  EXPECT_EQ(Page(), (Slots{"髮(发)"}));
  Type("=");
  EXPECT_EQ(Page(), (Slots{"法"}));
  Type("--");
  EXPECT_EQ(Page(), (Slots{"發(发)"}));
  EXPECT_EQ(Type("= "), "髮");
}

TEST_F(OutputConversionTest, WordWithoutEntryConvertsPerCharacter) {
  Type("{Ctrl+j}tf");
  EXPECT_EQ(Page(), (Slots{"頭發(头发)"}));
  EXPECT_EQ(Type(" "), "頭發");
}

TEST_F(OutputConversionTest, UniqueRuleCountsTheForms) {
  Set(u"[-KME设置-]候选唯一自动上屏码长=3");
  EXPECT_EQ(Type("{Ctrl+j}hou"), "");
  EXPECT_EQ(Code(), "hou");
  EXPECT_EQ(Type("{Esc}{Ctrl+j}hou"), "后");
}

TEST_F(OutputConversionTest, SimplifiedAndTheSwitches) {
  Type("{Ctrl+k}hb");
  EXPECT_EQ(Page(), (Slots{"后(後)"}));
  EXPECT_EQ(Type(" "), "后");
  // Traditional on switches simplified off.
  Type("{Ctrl+j}");
  EXPECT_TRUE(OutputConversionOn(C(), true));
  EXPECT_FALSE(OutputConversionOn(C(), false));
  // And off again: no conversion at all.
  Type("{Ctrl+j}hou");
  EXPECT_EQ(Page(), (Slots{"后"}));
}

class OutputConversionWithoutMap : public TypingTest {};

TEST_F(OutputConversionWithoutMap, ShowsWordsUnchanged) {
  WriteData(kConversionWords);
  Start();
  Type("{Ctrl+j}hou");
  EXPECT_EQ(Page(), (Slots{"后"}));
}

}  // namespace
}  // namespace kal::engine::test
