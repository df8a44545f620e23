// The commit rules after a search, typed through the host session: unique-candidate commit,
// empty-code top commit and clear, the simplest mode, commit-leading and code-terminating keys.
#include "tests/engine/punctuation_typing.h"

namespace kal::engine::test {
namespace {

const std::vector<Word> kWords = {
    {u"abcd", u"工"},  {u"abce", u"式"},  {u"abcef", u"式样"}, {u"fghi", u"好"}, {u"jk", u"的"},
    {u"vwxyz", u"长"}, {u"vwxya", u"短"}, {u"mnop", u"前"},    {u"mnop", u"钱"}, {u"xy", u"小"},
    {u"xya", u"小雨"}, {u"`a", u"啊"},    {u"`ab", u"阿爸"},   {u"qr", u"去"},   {u"qr/", u"去年"},
};

struct RuleCase {
  const char* name;
  std::vector<std::u16string> settings;
  const char* keys;
  std::u16string text;  // what the application holds
  std::u16string code;  // what is still being typed
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class CommitRulesTest : public TypingTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(CommitRulesTest, Typing) {
  const RuleCase& c = GetParam();
  WriteData(kWords);
  Start(c.settings);
  EXPECT_EQ(Type(c.keys), Utf8(c.text));
  EXPECT_EQ(Code(), Utf8(c.code));
}

const std::u16string kAuto4 = u"[-KME设置-]候选唯一自动上屏码长=4";
const std::u16string kAuto3 = u"[-KME设置-]候选唯一自动上屏码长=3";
const std::u16string kSimplest = u"[-KME设置-]以最简模式识别上/顶/清屏=是";

INSTANTIATE_TEST_SUITE_P(
    Rules, CommitRulesTest,
    ::testing::Values(
        // A four-letter code with one candidate and no longer code commits at once.
        RuleCase{"UniqueAtFour", {kAuto4}, "abcd", u"工", u""},
        // A longer code exists: it waits.
        RuleCase{"LongerCodeWaits", {kAuto4}, "abce", u"", u"abce"},
        // Below the length nothing is committed, even when unique.
        RuleCase{"ShortUniqueWaits", {kAuto4}, "jk", u"", u"jk"},
        // No length set: never.
        RuleCase{"NoLengthNoCommit", {}, "abcd", u"", u"abcd"},
        // At five letters the unique candidate commits, as the length is reached...
        RuleCase{"FiveLettersCommit", {kAuto4}, "vwxyz", u"长", u""},
        // ...but the simplest mode only looks at the fourth letter.
        RuleCase{"SimplestFiveLettersWait", {kAuto4, kSimplest}, "vwxyz", u"", u"vwxyz"},
        RuleCase{"SimplestAtFour", {kAuto4, kSimplest}, "abcd", u"工", u""},
        // Two homonyms on a page of one slot: the first is not committed without a choice.
        RuleCase{
            "HomonymsOnePerPage", {kAuto4, u"[-IME设置-]候选列表显示个数=1"}, "mnop", u"", u"mnop"},
        // The one candidate may have a longer code (shown with a hint)...
        RuleCase{"PrefixUniqueCommits", {kAuto3}, "fgh", u"好", u""},
        // ...unless only full codes are committed.
        RuleCase{"FullCodeOnlyRefusesPrefix",
                 {kAuto3, u"[-KME设置-]自动上屏仅限全码=是"},
                 "fgh",
                 u"",
                 u"fgh"},
        // The fifth letter empties the code: the previous first candidate goes out and the
        // letter starts a new code.
        RuleCase{"TopCommitRestarts", {u"[-KME设置-]空码顶屏码长=4"}, "fghij", u"好", u"j"},
        RuleCase{
            "TopCommitSimplest", {u"[-KME设置-]空码顶屏码长=4", kSimplest}, "fghij", u"好", u"j"},
        // At or below the length nothing is top-committed.
        RuleCase{"TopCommitNotAtLength", {u"[-KME设置-]空码顶屏码长=4"}, "jkl", u"", u"jkl"},
        // A third letter that makes the code empty clears it and commits nothing.
        RuleCase{"ClearAtThree", {u"[-KME设置-]空码清屏码长=3"}, "xyz", u"", u""},
        RuleCase{"ClearBelowLengthWaits", {u"[-KME设置-]空码清屏码长=3"}, "jz", u"", u"jz"},
        // The alias of the clear length.
        RuleCase{"ClearAlias", {u"[-KME设置-]空码自动清除码长=3"}, "xyz", u"", u""},
        // Above the length too; the simplest mode clears only at the length itself.
        RuleCase{"ClearAboveLength", {u"[-KME设置-]空码清屏码长=2"}, "xyz", u"", u""},
        RuleCase{"SimplestNoClearAboveLength",
                 {u"[-KME设置-]空码清屏码长=2", kSimplest},
                 "xyz",
                 u"",
                 u"xyz"},
        RuleCase{
            "SimplestClearAtLength", {u"[-KME设置-]空码清屏码长=2", kSimplest}, "jz", u"", u""},
        // A commit-leading key: the unique candidate is committed whatever the length.
        RuleCase{"CommitLeadKey", {u"[-KME设置-]上屏引导键=`"}, "`ab", u"阿爸", u""},
        // A code-terminating key that completes a code: committed at once.
        RuleCase{"TerminatorCompletes", {u"[-KME设置-]编码截止键=/"}, "qr/", u"去年", u""},
        // A code-terminating key that no code continues: the shown candidate and the key.
        RuleCase{"TerminatorAfterCode", {u"[-KME设置-]编码截止键=/"}, "jk/", u"的/", u""}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// The top commit takes the first candidate of the previous page, not a later selection, and
// the restarted code searches again.
TEST_F(TypingTest, TopCommitThenTypingGoesOn) {
  WriteData(kWords);
  Start({u"[-KME设置-]空码顶屏码长=4"});
  EXPECT_EQ(Type("fghijk"), "好");
  EXPECT_EQ(Code(), "jk");
  ASSERT_FALSE(Page().empty());
  EXPECT_EQ(Page()[0], "的");
  EXPECT_EQ(Type(" "), "好的");
}

}  // namespace
}  // namespace kal::engine::test
