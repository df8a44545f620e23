// The word-list build, export of the main table and of word lists, and the round trip of
// exported text through both read paths.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "store/changes.h"
#include "store/code_table.h"
#include "store/new_table.h"
#include "tabletools/batch_add.h"
#include "tabletools/full_build.h"
#include "tabletools/table_export.h"
#include "tabletools/text_decode.h"
#include "tabletools/word_list_build.h"
#include "tests/support/temp_dir.h"
#include "tests/tabletools/table_fixtures.h"

namespace kal::tabletools {
namespace {

using kal::test::TableEntries;

// Builds tables from text in a temporary folder, opens them and compares records, header bytes and
// exported text with values worked out by hand. Word lists pass through BuildWordListTable and
// ExportWordList, code tables through BuildMainTable or BatchAdd and then ExportMainTable. The
// last test feeds an export back into both code-table paths. Words lists a table's words in stored
// order with their flag words, which hold the order counter in the word-list tests.
std::vector<std::pair<std::u16string, uint32_t>> Words(const store::CodeTable& table) {
  std::vector<std::pair<std::u16string, uint32_t>> out;
  for (uint32_t i = 0; i < store::EntryCount(table); ++i) {
    const auto w = store::WordAt(table, i);
    if (w) out.emplace_back(platform::Utf8ToUtf16(w->CodeText()), w->Flags());
  }
  return out;
}

// The counter runs down from 32767 separately for words that begin alike: beta gets 32767 and b\tc
// 32766, while alpha starts again at 32767. The repeated beta is dropped and uses up no number. A
// tab does not split a line here, and ///x loses one slash as on the build path for code tables.
TEST(WordListBuild, OrderedSetCountersAndHashDetection) {
  kal::test::TempDir dir;
  const auto path = dir / "sysl.kmg";
  const WordListBuild built =
      BuildWordListTable(u"// comment\r\nbeta\nalpha\r\nbeta\r\nab\r\n///x\r\nb\tc\r\n", path);
  ASSERT_TRUE(built.ok);
  EXPECT_EQ(built.words, 5u);
  EXPECT_FALSE(built.firstWordHasHash);
  auto table = store::OpenTable(path);
  ASSERT_TRUE(table);
  using W = std::pair<std::u16string, uint32_t>;
  // Stored order is byte order, not input order: the tab in b\tc sorts before the e in beta.
  EXPECT_EQ(
      Words(*table),
      (std::vector<W>{
          {u"//x", 32767}, {u"ab", 32766}, {u"alpha", 32767}, {u"b\tc", 32766}, {u"beta", 32767}}));
  EXPECT_EQ(store::HeaderKind(*table), store::kKindWordList);
  // Five bytes are compared, so the terminating zero is checked as well.
  EXPECT_EQ(std::memcmp(table->view + 30, "lxmb\0", 5), 0);
  EXPECT_EQ(std::memcmp(table->view + 62, "YN\0\0", 4), 0);
  EXPECT_EQ(store::LoadU32(table->view + 132), 0u);
  // The start moves with the number of words, four bytes for each: 65696 + 20 = 65716.
  EXPECT_EQ(store::HeaderRecordAreaStart(*table), 65696u + 4 * 5);
  // Prefix search over the sorted words.
  const uint8_t a[] = {'a'};
  EXPECT_EQ(store::FindWordRange(*table, a).Size(), 2u);

  // The hash counts in the middle of a word too, not just at its end.
  EXPECT_TRUE(BuildWordListTable(u"中#国\r\n中#华\r\n", path).firstWordHasHash);
}

TEST(WordListBuild, CountersStopAtOneAndLongWordsAreCut) {
  kal::test::TempDir dir;
  std::u16string text;
  // All these words begin with a and therefore share one counter: word i gets 32767 - i, so a32765
  // gets 2 and a32766 gets 1. For a32767 the sum would be 0, but the counter stays at 1.
  for (int i = 0; i < 32768; ++i) text += u"a" + platform::Utf8ToUtf16(std::to_string(i)) + u"\n";
  text += std::u16string(100, u'中') + u"\n" + std::u16string(90, u'中') + u"x\n";
  const auto path = dir / "engl.kmg";
  ASSERT_TRUE(BuildWordListTable(text, path).ok);
  auto table = store::OpenTable(path);
  ASSERT_TRUE(table);
  std::map<std::u16string, uint32_t> order;
  // Looking a word up with [] yields 0 if it is absent, a value no counter reaches, so a lost word
  // fails its check.
  for (const auto& [w, flags] : Words(*table)) order[w] = flags;
  EXPECT_EQ(order[u"a0"], 32767u);
  EXPECT_EQ(order[u"a32765"], 2u);
  EXPECT_EQ(order[u"a32766"], 1u);
  EXPECT_EQ(order[u"a32767"], 1u);
  // Both long words cut to the same 83 characters (249 bytes): one record.
  EXPECT_EQ(order.count(std::u16string(83, u'中')), 1u);
  // The 32768 numbered words and the single cut one. The x of the second long word lies behind the
  // cut, which is why the two become equal.
  EXPECT_EQ(order.size(), 32769u);
}

TEST(WordListBuild, CopiedOverAnOpenTable) {
  kal::test::TempDir dir;
  ASSERT_TRUE(BuildWordListTable(u"one\r\ntwo\r\n", dir / "new.kmg").ok);
  ASSERT_TRUE(store::CreateEmptyTable(dir / "sysl.kmg", store::kKindWordList));
  auto open = store::OpenTable(dir / "sysl.kmg");
  ASSERT_TRUE(open);
  // Taken before the copy, since the copy has to push both stamps beyond these values.
  const store::TableStamps stamps = store::ReadStamps(*open);
  ASSERT_TRUE(CopyTableOver(*open, dir / "new.kmg"));
  // The copied header does not bring the built file's stamps: readers see a change.
  EXPECT_GT(store::ReadStamps(*open).change, stamps.change);
  EXPECT_GT(store::ReadStamps(*open).layout, stamps.layout);
  // Read through the handle opened before the copy: a reader need not reopen the table to see the
  // new words.
  EXPECT_EQ(Words(*open).size(), 2u);
  EXPECT_EQ(Words(*open)[1].first, u"two");
  TableTextWriter out;
  EXPECT_EQ(ExportWordList(*open, out), 2u);
  EXPECT_EQ(out.Bytes(), "\xEF\xBB\xBFone\r\ntwo\r\n");
  // A source that cannot be opened makes the copy report failure.
  EXPECT_FALSE(CopyTableOver(*open, dir / "missing.kmg"));

  // The whole build into the open table, through a temporary table that is gone afterwards.
  // It is "__templx_.kmg" in the temporary folder unless the caller names another file.
  EXPECT_EQ(platform::PathToUtf16(WordListTempPath().filename()), u"__templx_.kmg");
  // Naming the file keeps this test out of the shared temporary folder and lets it check that the
  // file is gone.
  const auto temp = dir / "__templx_.kmg";
  const WordListBuild replaced = ReplaceWordListTable(*open, u"三#\r\n四\r\n五\r\n", temp);
  EXPECT_TRUE(replaced.ok);
  EXPECT_TRUE(replaced.firstWordHasHash);
  EXPECT_EQ(Words(*open).size(), 3u);
  EXPECT_FALSE(platform::FileExists(temp));
  // A build that cannot copy leaves nothing behind either.
  store::CodeTable closed;
  // A default CodeTable is not open, so the copy has no target. The temporary file must be removed
  // on this way out as well.
  EXPECT_FALSE(ReplaceWordListTable(closed, u"六\r\n", temp).ok);
  EXPECT_FALSE(platform::FileExists(temp));
}

// Only category 2 carries a flag. That decides which alias lines a whole export writes, and it
// makes category 2 the only one an editable-only export takes.
CategoryInfo ShippedNames() {
  CategoryInfo info;
  info.names[0] = u"主码";
  info.names[1] = u"系统码表";
  info.names[2] = u"用户码表";
  info.names[4] = u"辅码码表";
  info.flags[2] = 1;
  return info;
}

TEST(TableExport, WholeTableOrderMarkersAndEditableCategories) {
  kal::test::TempDir dir;
  const auto path = dir / "main.kmg";
  // The entry 类 has no order marker, so its order is set by the build and shows up as 16383 in the
  // export.
  ASSERT_GT(BuildMainTable(std::u16string(u"乙\tb#序5\r\n甲\tb#固#序2\r\n丙\tb#序9\r\n"
                                          u"用户\tyh#用#序300\r\n类\tl#类2\r\n"),
                           path),
            0u);
  auto main = store::OpenTable(path);
  ASSERT_TRUE(main);
  BatchAddOptions options;
  // The line matches an existing entry and marks it deleted, so nothing is added. The entry keeps
  // its order 5 and is still exported, with #删.
  ASSERT_EQ(BatchAdd(*main, u"乙\tb#删\r\n", options).added, 0u);

  TableTextWriter all;
  MainExportOptions whole;
  whole.editableOnly = false;
  // Within a category the higher order number comes first after the pinned entry: 甲 leads with 2
  // because it is pinned, then 丙 with 9 and 乙 with 5.
  EXPECT_EQ(ExportMainTable(*main, ShippedNames(), whole, all), 5u);
  // Category 1 first (pinned, then by order), then 2, then class 2 (category 17).
  EXPECT_EQ(all.Bytes(), platform::Utf16ToUtf8(u"\uFEFF---config@主码别名=主码\r\n"
                                               u"---config@主码-用户码表别名=用户码表\r\n"
                                               u"甲\tb#固#序2\r\n"
                                               u"丙\tb#序9\r\n"
                                               u"乙\tb#删#序5\r\n"
                                               u"用户\tyh#用#序300\r\n"
                                               u"类\tl#类2#序16383\r\n"));
  TableTextWriter editable;
  // Default options export editable categories only. 用户 is in category 2, which is flagged; 类 is
  // in category 17, which is not.
  EXPECT_EQ(ExportMainTable(*main, ShippedNames(), MainExportOptions{}, editable), 1u);
  TableTextWriter one;
  MainExportOptions user;
  // With one category chosen, the two header lines name it for the whole text, so the entry is
  // written without its #用 marker.
  user.category = 2;
  EXPECT_EQ(ExportMainTable(*main, ShippedNames(), user, one), 1u);
  EXPECT_EQ(one.Bytes(), platform::Utf16ToUtf8(u"\uFEFF---config@码表分类=主码-用户码表\r\n"
                                               u"---config@码表别名=用户码表\r\n"
                                               u"用户\tyh#序300\r\n"));

  // A table of any other kind exports no lines at all.
  store::StoreU32(main->view + store::kKindOffset, store::kKindWordList);
  TableTextWriter none;
  EXPECT_EQ(ExportMainTable(*main, ShippedNames(), whole, none), 0u);
  EXPECT_EQ(none.Bytes(), "\xEF\xBB\xBF");
}

TEST(TableExport, ExportedPhrasesReadBackExactlyOnBothPaths) {
  kal::test::TempDir dir;
  // Holds what the line format uses for itself: a tab, a backslash, a real line break, and a
  // backslash followed by r that must not turn into one.
  const std::u16string tricky = u"制\t表\\符\r\n换行 \\r";
  ASSERT_TRUE(platform::WriteFileBytes(dir / "empty.kmg",
                                       store::MakeEmptyTableImage(store::kKindCodeTable)));
  auto source = store::OpenTable(dir / "empty.kmg");
  ASSERT_TRUE(source);
  // Batch add takes the escaped phrase; build the line with the writer itself.
  TableTextWriter input;
  input.WriteEntry(tricky, u"zb０", 0, false);
  input.WriteEntry(u"//斜", u"x", 0, false);
  BatchAddOptions options;
  ASSERT_EQ(
      BatchAdd(*source,
               DecodeTableText(std::span(reinterpret_cast<const uint8_t*>(input.Bytes().data()),
                                         input.Bytes().size())),
               options)
          .added,
      1u);  // the import path skips "///" lines
  ASSERT_EQ(TableEntries(*source).at(0).phrase, tricky);

  TableTextWriter exported;
  MainExportOptions whole;
  whole.editableOnly = false;
  ASSERT_EQ(ExportMainTable(*source, ShippedNames(), whole, exported), 1u);
  // A view into the exporter's own buffer, so exported must stay alive and unwritten while both
  // paths read from it.
  const auto bytes =
      std::span(reinterpret_cast<const uint8_t*>(exported.Bytes().data()), exported.Bytes().size());
  // Build path.
  ASSERT_GT(BuildMainTable(DecodeTableText(bytes), dir / "rebuilt.kmg"), 0u);
  auto rebuilt = store::OpenTable(dir / "rebuilt.kmg");
  ASSERT_TRUE(rebuilt);
  ASSERT_EQ(TableEntries(*rebuilt).size(), 1u);
  EXPECT_EQ(TableEntries(*rebuilt)[0].phrase, tricky);
  EXPECT_EQ(TableEntries(*rebuilt)[0].code, u"zb０");
  // Import path.
  ASSERT_TRUE(platform::WriteFileBytes(dir / "again.kmg",
                                       store::MakeEmptyTableImage(store::kKindCodeTable)));
  auto again = store::OpenTable(dir / "again.kmg");
  ASSERT_EQ(BatchAdd(*again, DecodeTableText(bytes), options).added, 1u);
  // Compares the entries as a whole, so anything the text loses on the way out or in shows up
  // here.
  EXPECT_EQ(TableEntries(*again), TableEntries(*source));
}

}  // namespace
}  // namespace kal::tabletools
