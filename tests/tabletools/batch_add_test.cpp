// Batch add: outcomes per line, categories and order values, the pending records, growth, the
// report file, and the word rules for phrase-only lines.
#include "tabletools/batch_add.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "settings/settings_groups.h"
#include "store/changes.h"
#include "store/code_table.h"
#include "store/new_table.h"
#include "tabletools/full_build.h"
#include "tabletools/string_map_build.h"
#include "tabletools/word_rules.h"
#include "tests/support/temp_dir.h"
#include "tests/tabletools/table_fixtures.h"

namespace kal::tabletools {
namespace {

using kal::test::TableEntries;
using settings::MakeWordRuleTerm;
using test::PhrasesOf;

// 丁 has two readings, and their order matters: word rules take the first one stored, "ding".
std::unique_ptr<store::CodeTable> MakeDanzi() {
  return store::OpenTableFromBytes(MakeStringMapImage(
      {{"你", "n"}, {"好", "h"}, {"阿", "a"}, {"啊", "a"}, {"丁", "ding"}, {"丁", "zheng"}}));
}

// MakeWordRuleTerm takes a character position and a letter position, both from 1. Two-character
// phrases use the first letters of both, then the second letters; 你好 with the readings "n" and "h"
// has no second letters and gives "nh". There is no rule for length 1, so a lone character gets no
// code.
WordRules ShippedLikeRules() {
  WordRules rules;
  rules.byLength[2] = {MakeWordRuleTerm(1, 1), MakeWordRuleTerm(2, 1), MakeWordRuleTerm(1, 2),
                       MakeWordRuleTerm(2, 2)};
  for (unsigned i = 1; i <= 6; ++i) rules.byLength[30].push_back(MakeWordRuleTerm(i, 1));
  return rules;
}

// A main table opened from a real file, which lets it grow, with the readings and rules a batch
// add needs. dir is declared first and so destroyed last, after the table in it has been released.
struct Fixture {
  kal::test::TempDir dir;
  std::unique_ptr<store::CodeTable> main;
  std::unique_ptr<store::CodeTable> danzi = MakeDanzi();
  WordRules rules = ShippedLikeRules();

  explicit Fixture(std::u16string_view text = u"啊\ta\r\n阿\ta\r\n吖\tb\r\n阿啊\taa\r\n") {
    const auto path = dir / "main.kmg";
    EXPECT_GT(BuildMainTable(std::u16string(text), path), 0u);
    main = store::OpenTable(path);
  }
  BatchAddResult Add(std::u16string_view text, uint32_t category = 0) {
    BatchAddOptions options;
    options.targetCategory = category;
    options.rules = &rules;
    options.danzi = danzi.get();
    return BatchAdd(*main, std::u16string(text), options);
  }
  // Gives the flags of the first match in index order; 0 also stands for a phrase that is not in
  // the table.
  uint32_t FlagsOf(std::u16string_view phrase) {
    for (const auto& e : TableEntries(*main)) {
      if (e.phrase == phrase) return e.flags;
    }
    return 0;
  }
};

TEST(BatchAdd, OutcomesOfEveryKindOfLine) {
  Fixture f;
  ASSERT_TRUE(f.main);
  const auto oldSize = f.main->size;
  // 吖 starts out deleted.
  ASSERT_TRUE(store::SetEntryDeleted(*f.main, *store::EntryAt(*f.main, 3), true));
  // The codes sort as a, a, aa, b, so index 3 is 吖. PhrasesOf lists deleted entries too, which is
  // why it still appears here.
  ASSERT_EQ(PhrasesOf(*f.main, u"b"), std::vector<std::u16string>{u"吖"});

  // 30 characters is the longest phrase that gets an automatic code; 31 is one too many.
  const std::u16string thirty(30, u'你'), thirtyOne(31, u'你');
  const std::u16string text =
      u"啊\ta\r\n"
      u"阿\ta#删\r\n"
      u"吖\tb\r\n"
      u"新\tx#固\r\n"
      u"新\tx#序5\r\n"
      u"\tx\r\n"
      u"长\t" +
      std::u16string(251, u'k') +
      u"\r\n"
      u"///斜\tx\r\n"
      u"删新\tsx#删\r\n"
      u"你好\r\n"
      u"你好\r\n"
      u"啊\r\n"
      u"阿啊\r\n" +
      thirtyOne + u"\r\n" + thirty + u"\r\n";
  const BatchAddResult result = f.Add(text);
  EXPECT_EQ(result.status, BatchAddStatus::Done);
  // Fifteen lines went in. Four are stored: 新, 删新, 你好 as "nh" and the thirty 你 as "nnnnnn". Ten
  // are reported, and ///斜 leaves neither an entry nor a report line.
  EXPECT_EQ(result.added, 4u);
  EXPECT_EQ(result.reportLines, 10u);
  EXPECT_EQ(result.report,
            u"啊 ----------已存在于系统码表，未做任何操作\r\n"
            u"阿 ----------存在于系统码表，并已设置删除标准\r\n"
            u"吖 ----------存在于系统码表，已取消删除标志\r\n"
            u"新 ----------重复的词条定义\r\n"
            u" ----------无法创建词条\r\n"
            u"长 ----------无法创建词条\r\n"
            u"你好 ----------重复的定义\r\n"
            u"啊 ----------无法依据构词规则生成目标编码\r\n"
            u"阿啊 ----------已存在于系统码表\r\n" +
                thirtyOne + u" ----------自动构词长度不能大于30\r\n");

  EXPECT_TRUE(kal::test::IsSorted(*f.main));
  EXPECT_EQ(PhrasesOf(*f.main, u"x"), std::vector<std::u16string>{u"新"});
  EXPECT_EQ(PhrasesOf(*f.main, u"nh"), std::vector<std::u16string>{u"你好"});
  EXPECT_EQ(PhrasesOf(*f.main, u"nnnnnn"), std::vector<std::u16string>{thirty});
  EXPECT_EQ(PhrasesOf(*f.main, u"a"), (std::vector<std::u16string>{u"啊", u"阿"}));
  EXPECT_EQ(PhrasesOf(*f.main, u"aa"), std::vector<std::u16string>{u"阿啊"});
  // Category 1 sits at bit 24 and 1024 is the default order value. The rejected second line for 新
  // leaves no trace: its #序5 did not replace 1024.
  EXPECT_EQ(f.FlagsOf(u"新"), store::kPinnedFlag | (1u << 24) | 1024u);
  EXPECT_EQ(f.FlagsOf(u"删新"), store::kDeletedFlag | (1u << 24) | 1024u);
  EXPECT_NE(f.FlagsOf(u"阿") & store::kDeletedFlag, 0u);
  EXPECT_EQ(f.FlagsOf(u"吖") & store::kDeletedFlag, 0u);
  EXPECT_EQ(f.FlagsOf(u"你好") & store::kCommonFlag, 0u);  // never set by batch add
  // Four built entries and four added ones; deleted entries count as well.
  EXPECT_EQ(TableEntries(*f.main).size(), 8u);

  // The built table had only its 4 spare bytes: the file grew once, by the formula.
  size_t pendingBytes = (4 + 2 + 1 + 3) + (4 + 3 + 1 + 6) + (4 + 3 + 1 + 6) + (4 + 7 + 1 + 90);
  // Each bracket above is 4 + (code letters + 1) + 1 + the phrase's UTF-8 bytes, so "nnnnnn" with
  // thirty 你 takes 4 + 7 + 1 + 90 = 102. The four records make 140 bytes, their index slots 4 * 4
  // = 16, and 4096 is the spare room: 4252 bytes of growth.
  EXPECT_EQ(f.main->size, pendingBytes + 4 * 4 + oldSize + 4096);

  // Deleted and marked "#删": nothing; unmarked: revived again.
  const BatchAddResult again = f.Add(u"阿\ta#删\r\n阿\ta\r\n");
  EXPECT_EQ(again.added, 0u);
  // Two lines for one stored entry are not reported as repeats, unlike the two 新 lines above; the
  // second acts on the flag the first one left.
  EXPECT_EQ(again.report,
            u"阿 ----------已存在于系统码表，未做任何操作\r\n"
            u"阿 ----------存在于系统码表，已取消删除标志\r\n");
  EXPECT_EQ(f.FlagsOf(u"阿") & store::kDeletedFlag, 0u);
  // Room is left now: a second add does not grow the file.
  const auto grown = f.main->size;
  // By the same formula this takes 4 + 4 + 1 + 3 = 12 bytes and a 4-byte index slot, well within
  // the spare 4096.
  EXPECT_EQ(f.Add(u"又\tyou\r\n").added, 1u);
  EXPECT_EQ(f.main->size, grown);
  EXPECT_EQ(PhrasesOf(*f.main, u"you"), std::vector<std::u16string>{u"又"});
}

TEST(BatchAdd, CategoriesAndOrderValues) {
  struct Case {
    std::u16string_view text;
    uint32_t target;
    bool added;
    // category and order are compared only when added is true.
    uint32_t category;
    uint32_t order;
  };
  // Target 0 accepts whatever category the line or the text names and falls back to 1. A nonzero
  // target fills in a missing category and rejects a different one. #类3 means category 18, so it
  // fits target 18. A config line applies to the whole text, even to entries before it. An
  // explicit #序0 beats the global order value here, while the full build treats it as no marker.
  const Case cases[] = {
      {u"用\tyong#用", 3, false, 0, 0},  // category mismatch
      {u"次\tci", 3, true, 3, 1024},
      {u"次\tci#次#序9", 3, true, 3, 9},
      {u"---config@码表分类=主码-用户码表\r\n次\tci", 3, false, 0, 0},
      {u"次\tci\r\n---config@码表分类=辅码码表", 0, true, 4, 1024},
      {u"次\tci#类3", 0, true, 18, 1024},
      {u"次\tci#类3", 18, true, 18, 1024},
      {u"次\tci", 0, true, 1, 1024},
      {u"---config@全局排序数值=77\r\n次\tci", 0, true, 1, 77},
      {u"---config@全局排序数值=77\r\n次\tci#序0", 0, true, 1, 0},
      {u"---config@全局排序数值=77\r\n你好", 2, true, 2, 77},
  };
  for (const auto& c : cases) {
    Fixture f;
    const BatchAddResult result = f.Add(c.text, c.target);
    const std::string label = platform::Utf16ToUtf8(c.text);
    EXPECT_EQ(result.added, c.added ? 1u : 0u) << label;
    if (!c.added) {
      EXPECT_NE(result.report.find(u"与所选分类不匹配的词条类别"), std::u16string::npos) << label;
      continue;
    }
    const uint32_t flags = f.FlagsOf(c.text.ends_with(u"你好") ? u"你好" : u"次");
    EXPECT_EQ(store::CategoryOf(flags), c.category) << label;
    EXPECT_EQ(store::OrderValue(flags), c.order) << label;
  }
}

TEST(BatchAdd, FailuresChangeNothingButFlags) {
  // A private copy cannot grow: the new record is not written, the flag change stays.
  kal::test::TempDir dir;
  ASSERT_GT(BuildMainTable(std::u16string(u"啊\ta\r\n"), dir / "m.kmg"), 0u);
  auto copy = store::OpenTableFromBytes(*platform::ReadFileBytes(dir / "m.kmg"));
  ASSERT_TRUE(copy);
  BatchAddOptions options;
  // The first line only changes a flag in place. 新 needs a 10-byte record and a 4-byte index slot,
  // so the table would have to grow.
  BatchAddResult result = BatchAdd(*copy, u"啊\ta#删\r\n新\tx\r\n", options);
  EXPECT_EQ(result.status, BatchAddStatus::GrowFailed);
  EXPECT_EQ(result.added, 0u);

  // A table whose index points outside its records is refused before any change.
  auto image = *platform::ReadFileBytes(dir / "m.kmg");
  // Offset 70 lies inside the 156-byte header, where no record can start. The table still opens,
  // so the refusal has to come from BatchAdd.
  store::StoreU32(image.data() + store::kOffsetTableOffset, 70);
  auto damaged = store::OpenTableFromBytes(image);
  ASSERT_TRUE(damaged);
  result = BatchAdd(*damaged, u"新\tx\r\n", options);
  EXPECT_EQ(result.status, BatchAddStatus::DamagedTable);
  // The bad slot is as it was: the refusal did not rewrite the index.
  EXPECT_EQ(store::LoadU32(damaged->view + store::kOffsetTableOffset), 70u);

  auto main = store::OpenTable(dir / "m.kmg");
  // Empty text and a file that cannot be read end in the same status.
  EXPECT_EQ(BatchAdd(*main, u"", options).status, BatchAddStatus::NoText);
  EXPECT_EQ(BatchAddFromFile(*main, dir / "missing.txt", options).status, BatchAddStatus::NoText);
}

TEST(BatchAdd, ReportFileIsUtf16LittleEndianWithMark) {
  kal::test::TempDir dir;
  const auto path = dir / "未能添加的词条.txt";
  ASSERT_TRUE(WriteBatchReport(path, u"啊 ----------重复的词条定义\r\n"));
  const auto bytes = platform::ReadFileBytes(path);
  ASSERT_TRUE(bytes);
  // The mark FF FE, then 啊 (U+554A) with its low byte first.
  const std::vector<uint8_t> expected = {0xFF, 0xFE, 0x4A, 0x55, ' ', 0, '-', 0};
  ASSERT_GE(bytes->size(), expected.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->begin() + 8), expected);
  // Two bytes for the mark and two for each UTF-16 unit; nothing follows the text.
  EXPECT_EQ(bytes->size(), 2 + 2 * std::u16string_view(u"啊 ----------重复的词条定义\r\n").size());
  EXPECT_EQ(BatchReportPath().filename(), platform::PathFromUtf16(u"未能添加的词条.txt"));
}

TEST(WordRules, TermsPickLettersFromTheLowestRecord) {
  const auto danzi = MakeDanzi();
  WordRules rules;
  rules.byLength[1] = {MakeWordRuleTerm(1, 0)};  // the whole text
  // Of these five terms only the first two yield letters for 丁你; the others cover the ways a term
  // can add nothing.
  rules.byLength[2] = {MakeWordRuleTerm(1, 2), MakeWordRuleTerm(2, 1), MakeWordRuleTerm(1, 9),
                       MakeWordRuleTerm(3, 1), MakeWordRuleTerm(2, 1, true)};
  EXPECT_EQ(CodeFromWordRule(u"丁", rules, danzi.get()), u"ding");  // first stored reading
  // Letter 2 of "ding", letter 1 of "n"; a letter beyond the text, a character beyond the
  // phrase and a term with the top bit set add nothing.
  EXPECT_EQ(CodeFromWordRule(u"丁你", rules, danzi.get()), u"in");
  EXPECT_EQ(CodeFromWordRule(u"丁x", rules, danzi.get()), u"i");    // x is not in the table
  EXPECT_EQ(CodeFromWordRule(u"你好吗", rules, danzi.get()), u"");  // no rule for 3
  // Without a table of readings there are no letters to pick, so the code is empty.
  EXPECT_EQ(CodeFromWordRule(u"丁", rules, nullptr), u"");
  // A hundred copies of "ding" would come to 400 letters; the code is cut at kMaxRuleCodeUnits.
  rules.byLength[1].assign(100, MakeWordRuleTerm(1, 0));
  EXPECT_EQ(CodeFromWordRule(u"丁", rules, danzi.get()).size(), kMaxRuleCodeUnits);
}

}  // namespace
}  // namespace kal::tabletools
