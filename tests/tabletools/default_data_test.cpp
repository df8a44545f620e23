// Conversion of Debian's dictionaries, string maps, and the data folder; one smoke test on the
// real Wubi table when the package is installed.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "settings/settings_container.h"
#include "store/code_table.h"
#include "store/search.h"
#include "tabletools/data_folder.h"
#include "tabletools/dictionary_sources.h"
#include "tabletools/full_build.h"
#include "tabletools/string_map_build.h"
#include "tabletools/text_decode.h"
#include "tests/support/temp_dir.h"
#include "tests/tabletools/table_fixtures.h"

namespace kal::tabletools {
namespace {

TEST(RimeDictionary, ColumnsWeightsAndComments) {
  const std::u16string yaml =
      u"# comment\n---\nname: t\ncolumns:\n  - code\n  - text\n  - weight\n...\n"
      u"gg\t一\t90\n#aa\t工\t5\nhh\t上\n\nbad line\nnn\t你好\t12.5%\n";
  auto entries = ParseRimeDictionary(yaml);
  // The entries kept are 一, 上 and 你好. The line starting with #, the blank line and the line
  // without a TAB are dropped.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].text, u"一");
  EXPECT_EQ(entries[0].code, u"gg");
  EXPECT_EQ(entries[0].weight, 90);
  // 上 has no third column, which must stay distinguishable from a weight that was given.
  EXPECT_EQ(entries[1].weight, RimeEntry::kNoWeight);
  // The percent sign is ignored, not applied: "12.5%" reads as 12.5.
  EXPECT_EQ(entries[2].weight, 12.5);
  // Heaviest first, with entries lacking a weight at the end: 90, 12.5, none.
  SortByWeight(entries);
  EXPECT_EQ(entries[0].text, u"一");
  EXPECT_EQ(entries[1].text, u"你好");
  EXPECT_EQ(entries[2].text, u"上");
  // Without "columns:" the order is text, code, weight.
  EXPECT_EQ(ParseRimeDictionary(u"---\n...\n工\ta\t1\n").at(0).code, u"a");
}

TEST(RimeDictionary, TextsForTheBuilders) {
  const std::vector<RimeEntry> entries = {{u"中国", u"khlg", 9},
                                          {u"a\\rb", u"x", 8},
                                          {u"//注", u"y", 7},
                                          {u"中国", u"kl", 6},
                                          {u"中", u"k", 5}};
  // The texts are escaped for the table parser: a backslash is doubled, and a leading // gets a
  // third slash so that the line is not taken for a comment. Both 中国 lines stay because their
  // codes differ.
  EXPECT_EQ(CodeTableText(entries),
            u"中国\tkhlg\r\na\\\\rb\tx\r\n///注\ty\r\n中国\tkl\r\n中\tk\r\n");
  // Codes are gone here, so the second 中国 is a repeat and is dropped, as is the one-character 中.
  // Backslashes stay single in this format, but the extra slash is still needed.
  EXPECT_EQ(AssociationWordList(entries), u"中国\r\na\\rb\r\n///注\r\n");

  const std::vector<RimeEntry> readings = {
      {u"丁", u"ding", 99.9}, {u"丁", u"zheng", 0.07}, {u"丁", u"dong", 0}, {u"Ａ", u"A", 1},
      {u"𠀀", u"qiu", 1},     {u"ㄅ", u"1", 1},        {u"丁丁", u"dd", 1}};
  // Seven readings give four pairs. "dong" adds none: its weight is 0 and its initial would repeat
  // d. ㄅ has no letter as its reading, and 丁丁 is more than one character. 𠀀 counts as one
  // character although it takes two UTF-16 units, and the initial of "A" is lowered to "a".
  const auto pairs = ReadingInitials(readings);
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0].key, "丁");
  EXPECT_EQ(pairs[0].value, "d");
  EXPECT_EQ(pairs[1].value, "z");
  EXPECT_EQ(pairs[2].value, "a");
  EXPECT_EQ(pairs[3].key, "𠀀");
}

TEST(StringMap, ValuesOfAKeyKeepTheirOrderByFilePosition) {
  auto pairs = ParseOpenccText(u"干\t幹 乾 干\n后\t後\nbad\n\t空\n");
  // Three values for 干 and one for 后; the line without a TAB and the one with an empty key give
  // nothing.
  ASSERT_EQ(pairs.size(), 4u);
  pairs.insert(pairs.begin(), {"", "empty key"});
  pairs.push_back({std::string(251, 'k'), "too long"});
  pairs.push_back({"a", "x"});
  auto map = store::OpenTableFromBytes(MakeStringMapImage(pairs));
  ASSERT_TRUE(map);
  EXPECT_EQ(store::HeaderKind(*map), store::kKindStringMap);
  // Seven pairs went in; the empty key and the 251-byte key are left out of the image.
  EXPECT_EQ(store::EntryCount(*map), 5u);
  const auto values = store::MapLookup(*map, u"干");
  // The values come back in the order of the source line, not sorted by their own text.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].value, "幹");
  EXPECT_EQ(values[1].value, "乾");
  EXPECT_EQ(values[2].value, "干");
  EXPECT_EQ(store::MapLookup(*map, u"后").at(0).value, "後");
  EXPECT_EQ(store::MapLookup(*map, u"a").at(0).value, "x");
  EXPECT_TRUE(store::MapLookup(*map, u"b").empty());
}

TEST(DataFolder, EveryFileFromSmallInputs) {
  kal::test::TempDir dir;
  DataFolderInputs inputs;
  inputs.mainTableText = u"工\ta\r\n式\taa\r\n";
  inputs.englishWords = u"hello\nworld\n";
  inputs.associationWords = u"中国\r\n";
  inputs.readingInitials = {{"中", "z"}};
  inputs.toTraditional = {{"后", "後"}};
  inputs.toSimplified = {{"後", "后"}};
  const auto folder = dir / "data";
  const auto result = CreateDataFolder(folder, inputs);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.englishWords, 2u);
  EXPECT_EQ(result.associationWords, 1u);

  auto main = store::OpenTable(folder / "main.kmg");
  ASSERT_TRUE(main);
  EXPECT_TRUE(store::HasImeSignature(*main));
  EXPECT_EQ(test::PhrasesOf(*main, u"aa"), std::vector<std::u16string>{u"式"});
  auto temp = store::OpenTable(folder / "temp.kmg");
  ASSERT_TRUE(temp);
  // The temporary table starts without entries but already has its full fixed size.
  EXPECT_EQ(store::HeaderCount(*temp), 0u);
  EXPECT_EQ(temp->size, store::kTempFileSize);
  for (const char* name : {"danzi.kmi", "traditional.kms", "simplified.kms"}) {
    auto map = store::OpenTable(folder / name);
    ASSERT_TRUE(map) << name;
    EXPECT_EQ(store::EntryCount(*map), 1u) << name;
  }
  auto engl = store::OpenTable(folder / "engl.kmg");
  ASSERT_TRUE(engl);
  EXPECT_EQ(store::HeaderKind(*engl), store::kKindWordList);
  auto config = platform::ReadFileBytes(folder / "config.ksc");
  ASSERT_TRUE(config);
  EXPECT_TRUE(settings::BindSettings(*config));

  // A main table text without a single usable entry makes the whole call fail.
  inputs.mainTableText = u"// nothing usable\r\n";
  EXPECT_FALSE(CreateDataFolder(dir / "other", inputs).ok);
}

// The real Wubi 86 table, when rime-data-wubi is installed: it builds whole, and well-known
// codes find their characters first.
TEST(DataFolder, RealWubiTableBuilds) {
  const platform::Path wubi = "/usr/share/rime-data/wubi86.dict.yaml";
  const auto yaml = ReadTableText(wubi);
  if (!yaml) GTEST_SKIP() << "rime-data-wubi is not installed";
  auto entries = ParseRimeDictionary(*yaml);
  ASSERT_GT(entries.size(), 100000u);
  // The build hands out falling order values and the common mark by position in the text, so the
  // heaviest entries must come first.
  SortByWeight(entries);
  kal::test::TempDir dir;
  FullBuildReport report;
  // The build returns the number of distinct entries, so equality means that no line was lost in
  // parsing and none was a duplicate.
  ASSERT_EQ(BuildMainTable(CodeTableText(entries), dir / "main.kmg", {}, &report), entries.size());
  // Needs its own check: entries dropped for their lengths are still included in the returned
  // count.
  EXPECT_EQ(report.badEntries, 0u);
  auto main = store::OpenTable(dir / "main.kmg");
  ASSERT_TRUE(main);
  EXPECT_TRUE(kal::test::IsSorted(*main));
  const auto gg = test::PhrasesOf(*main, u"ggll");
  EXPECT_NE(std::find(gg.begin(), gg.end(), u"一"), gg.end());
  size_t common = 0;
  for (const auto& e : kal::test::TableEntries(*main))
    common += (e.flags & store::kCommonFlag) ? 1 : 0;
  // With over 100000 entries the limit is certainly reached, so the count must match it exactly.
  EXPECT_EQ(common, kCommonEntryCount);
}

}  // namespace
}  // namespace kal::tabletools
