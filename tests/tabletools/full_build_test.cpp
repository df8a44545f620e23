// The full build: encodings, counters, the common mark, duplicates, rejects, and transplanting.
#include "tabletools/full_build.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/files.h"
#include "store/changes.h"
#include "store/code_table.h"
#include "store/new_table.h"
#include "tabletools/text_decode.h"
#include "tabletools/transplant.h"
#include "tabletools/word_list_build.h"
#include "tests/support/temp_dir.h"
#include "tests/tabletools/table_fixtures.h"

namespace kal::tabletools {
namespace {

using kal::test::TableEntries;
using test::PhrasesOf;

std::vector<uint8_t> BuildBytes(const std::vector<uint8_t>& source, const platform::Path& out) {
  EXPECT_GT(BuildMainTable(DecodeTableText(source), out), 0u);
  return platform::ReadFileBytes(out).value_or(std::vector<uint8_t>{});
}

std::vector<uint8_t> Raw(std::string_view s) { return {s.begin(), s.end()}; }

TEST(FullBuild, EveryEncodingAndLineEndMixGivesTheSameTable) {
  kal::test::TempDir dir;
  const std::u16string text = u"你好\tnh\r\n码表\tmb#固\n好\tb#序9\r\n你\tn\r\n// 注释\n表\tmb";
  std::vector<uint8_t> utf16le = {0xFF, 0xFE}, utf16be = {0xFE, 0xFF};
  for (const char16_t c : text) {
    utf16le.insert(utf16le.end(), {uint8_t(c), uint8_t(c >> 8)});
    utf16be.insert(utf16be.end(), {uint8_t(c >> 8), uint8_t(c)});
  }
  // The same text in GBK, with CR LF everywhere.
  const auto gbk =
      Raw("\xC4\xE3\xBA\xC3\tnh\r\n\xC2\xEB\xB1\xED\tmb#\xB9\xCC\r\n\xBA\xC3\tb#\xD0\xF2"
          "9\r\n\xC4\xE3\tn\r\n// \xD7\xA2\xCA\xCD\r\n\xB1\xED\tmb\r\n");
  const auto expected = BuildBytes(test::Utf8Bytes(text), dir / "a.kmg");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(BuildBytes(test::Utf8Bytes(text, false), dir / "b.kmg"), expected);
  EXPECT_EQ(BuildBytes(utf16le, dir / "c.kmg"), expected);
  EXPECT_EQ(BuildBytes(utf16be, dir / "d.kmg"), expected);

  // The raw line count takes part in nothing stored, so a GBK file with other line ends and a
  // final line end builds the same bytes too.
  EXPECT_EQ(BuildBytes(gbk, dir / "e.kmg"), expected);

  auto table = store::OpenTable(dir / "a.kmg");
  ASSERT_TRUE(table);
  EXPECT_TRUE(kal::test::IsSorted(*table));
  EXPECT_EQ(PhrasesOf(*table, u"mb"), (std::vector<std::u16string>{u"码表", u"表"}));
  EXPECT_EQ(store::HeaderKind(*table), store::kKindCodeTable);
  EXPECT_EQ(store::HeaderRecordAreaStart(*table), 65696u + 4 * 5);
  EXPECT_EQ(std::memcmp(table->view + 30, "SYSMB\0", 6), 0);
  EXPECT_EQ(std::memcmp(table->view + 62, "YNSN", 4), 0);
  EXPECT_EQ(store::LoadU32(table->view + 132), 100u);
  EXPECT_EQ(store::LoadU16(table->view + 28), 0x0304);
}

// Text of n entries whose codes all begin with the same key; phrase i is "p" + i.
std::u16string SameKeyText(size_t n, std::u16string_view header = {}) {
  std::u16string text(header);
  for (size_t i = 0; i < n; ++i) {
    std::u16string code = u"a";
    for (size_t v = i; code.size() < 5; v /= 26) code += static_cast<char16_t>(u'a' + v % 26);
    const std::string number = std::to_string(i);
    text += u"p" + std::u16string(number.begin(), number.end()) + u"\t" + code + u"\r\n";
  }
  return text;
}

std::map<std::u16string, uint32_t> FlagsByPhrase(const platform::Path& table) {
  auto opened = store::OpenTable(table);
  std::map<std::u16string, uint32_t> out;
  if (!opened) return out;
  for (const auto& e : TableEntries(*opened)) out[e.phrase] = e.flags;
  return out;
}

TEST(FullBuild, OrderCountersAndTheCommonMarkBoundary) {
  kal::test::TempDir dir;
  const auto path = dir / "t.kmg";
  ASSERT_EQ(BuildMainTable(SameKeyText(35001), path), 35001u);
  auto flags = FlagsByPhrase(path);
  EXPECT_EQ(store::OrderValue(flags[u"p0"]), 16383u);
  EXPECT_EQ(store::OrderValue(flags[u"p1"]), 16382u);
  EXPECT_EQ(store::OrderValue(flags[u"p2"]), 16381u);
  EXPECT_EQ(store::OrderValue(flags[u"p15358"]), 1025u);
  EXPECT_EQ(store::OrderValue(flags[u"p15359"]), 1024u);
  EXPECT_EQ(store::OrderValue(flags[u"p20000"]), 1024u);  // the counter stops at 1024
  EXPECT_NE(flags[u"p34999"] & store::kCommonFlag, 0u);   // the 35000th entry
  EXPECT_EQ(flags[u"p35000"] & store::kCommonFlag, 0u);   // the 35001st
  EXPECT_EQ(store::CategoryOf(flags[u"p0"]), 1u);

  struct Case {
    std::u16string_view header;
    uint32_t first, second, third;
  };
  const Case cases[] = {
      {u"---config@全局排序数值=500\r\n", 500, 500, 500},
      {u"---config@初始化排序数值=3000\r\n", 2999, 2998, 2997},
      // Both: the global value wins and the counter does not move.
      {u"---config@初始化排序数值=3000\r\n---config@全局排序数值=7\r\n", 7, 7, 7},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(BuildMainTable(SameKeyText(3, c.header), path), 3u);
    flags = FlagsByPhrase(path);
    EXPECT_EQ(store::OrderValue(flags[u"p0"]), c.first);
    EXPECT_EQ(store::OrderValue(flags[u"p1"]), c.second);
    EXPECT_EQ(store::OrderValue(flags[u"p2"]), c.third);
  }
  // "#序" wins, "#序0" counts as none, and every entry moves its key's counter.
  ASSERT_EQ(BuildMainTable(std::u16string(u"x\tab#序50\r\ny\tac#序0\r\nz\tad\r\nw\tba\r\n"), path),
            4u);
  flags = FlagsByPhrase(path);
  EXPECT_EQ(store::OrderValue(flags[u"x"]), 50u);
  EXPECT_EQ(store::OrderValue(flags[u"y"]), 16382u);
  EXPECT_EQ(store::OrderValue(flags[u"z"]), 16381u);
  EXPECT_EQ(store::OrderValue(flags[u"w"]), 16383u);
}

TEST(FullBuild, DuplicatesRejectsAndReports) {
  kal::test::TempDir dir;
  const auto path = dir / "t.kmg";
  const std::u16string text =
      u"词\tci#固#序5\r\n"
      u"词\tci#序9\r\n"  // duplicate: the first line's markers stay
      u"没有制表符\r\n"  // no TAB
      u"空\t\r\n"        // empty code column
      u"删\tsh#删\r\n"   // deleted entries are not rebuilt
      u"\tnophrase\r\n"  // empty phrase
      u"长\t" +
      std::u16string(251, u'k') +
      u"\r\n"  // code too long to pack
      u"///注\tzh\r\n"
      u"a\\sb\\\\r\tab#次\r\n"
      u"---config@码表分类=主码-2\r\n";
  std::vector<std::u16string> texts;
  FullBuildReport report;
  const size_t unique = BuildMainTable(
      text, path,
      [&](std::u16string_view t, size_t done, size_t total) {
        if (!t.empty()) texts.emplace_back(t);
        EXPECT_LE(done, total);
      },
      &report);
  EXPECT_EQ(unique, 5u);
  EXPECT_EQ(report.parsedEntries, 6u);
  EXPECT_EQ(report.duplicates, 1u);
  EXPECT_EQ(report.unparsable, 3u);
  EXPECT_EQ(report.rejectedLines,
            (std::vector<std::u16string>{u"没有制表符", u"空\t", u"删\tsh#删"}));
  EXPECT_EQ(report.badEntries, 2u);
  EXPECT_EQ(report.written, 3u);
  EXPECT_EQ(report.rawLines, 11u);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], u"格式错误的词条定义:  nophrase");
  EXPECT_EQ(texts[1], u"格式错误的词条定义: 长 " + std::u16string(251, u'k'));
  EXPECT_EQ(texts[2], u"　　码表信息: \r\n　　  码表大小: " + std::u16string(u"37") +
                          u"字节\r\n　　  原始码表行数: 11\r\n　　  有效编码行数: 5");

  auto table = store::OpenTable(path);
  ASSERT_TRUE(table);
  const auto entries = TableEntries(*table);
  ASSERT_EQ(entries.size(), 3u);
  // In code order: ab, ci, zh. The file category is class 2 (category 17).
  EXPECT_EQ(entries[0].phrase, u"a b\\r");
  EXPECT_EQ(store::CategoryOf(entries[0].flags), 3u);
  EXPECT_EQ(entries[1].phrase, u"词");
  EXPECT_EQ(store::OrderValue(entries[1].flags), 5u);
  EXPECT_NE(entries[1].flags & store::kPinnedFlag, 0u);
  EXPECT_EQ(store::CategoryOf(entries[1].flags), 17u);
  EXPECT_EQ(entries[2].phrase, u"//注");
  // Entries dropped for their lengths leave their index slots unused at the end.
  EXPECT_EQ(store::HeaderRecordAreaStart(*table), 65696u + 4 * 5);
}

// The 156 header bytes a builder writes: the fields named, every other byte zero.
std::vector<uint8_t> BuilderHeader(uint32_t kind, uint32_t count, std::string_view tag, bool sn) {
  std::vector<uint8_t> h(store::kHeaderSize, 0);
  store::StoreU32(h.data(), 65696 + 4 * count);
  store::StoreU32(h.data() + 4, count);
  store::StoreU32(h.data() + 8, kind);
  store::StoreU16(h.data() + 28, 0x0304);
  std::memcpy(h.data() + 30, tag.data(), tag.size());
  std::memcpy(h.data() + 62, "YN", 2);
  if (sn) {
    std::memcpy(h.data() + 64, "SN", 2);
    store::StoreU32(h.data() + 132, 100);
  }
  return h;
}

TEST(BuilderOutput, ExactHeadersAndRecordsInTextOrder) {
  std::vector<uint8_t> main = BuildMainTableImage(u"乙\tyi\r\n甲\tjia\r\n丙\tbing\r\n");
  WordListBuild words;
  std::vector<uint8_t> list = MakeWordListImage(u"zeta\r\nalpha\r\n", words);
  WordListBuild none;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> header;
    std::vector<std::string> physical;  // code or word of each record from the record-area start
    bool entries;                       // entry records (else word records)
  } cases[] = {
      // No GUID: a transplant keeps the target's, a new main.kmg is stamped.
      {"full build", main, BuilderHeader(1, 3, "SYSMB", true), {"yi", "jia", "bing"}, true},
      {"word list", list, BuilderHeader(5, 2, "lxmb", false), {"zeta", "alpha"}, false},
      {"empty word list",
       MakeWordListImage(u"", none),
       BuilderHeader(5, 0, "lxmb", false),
       {},
       false},
      // The store's own empty frame of a word list is the builder's.
      {"store frame",
       store::MakeEmptyTableImage(store::kKindWordList),
       BuilderHeader(5, 0, "lxmb", false),
       {},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.bytes.size(), 65696u);
    EXPECT_EQ(std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + 156), c.header);
    auto table = store::OpenTableFromBytes(c.bytes);
    ASSERT_TRUE(table);
    uint32_t at = store::HeaderRecordAreaStart(*table);
    for (const std::string& expected : c.physical) {
      const auto record =
          c.entries ? store::EntryAtOffset(*table, at) : store::WordAtOffset(*table, at);
      ASSERT_TRUE(record);
      EXPECT_EQ(record->CodeText(), expected);
      at += static_cast<uint32_t>(record->Size());
    }
    EXPECT_EQ(at, c.bytes.size());  // records back to back up to the end of the file
  }
  // The index is sorted all the same.
  auto built = store::OpenTableFromBytes(main);
  ASSERT_TRUE(built);
  EXPECT_TRUE(kal::test::IsSorted(*built));
  EXPECT_EQ(PhrasesOf(*built, u"jia"), std::vector<std::u16string>{u"甲"});
}

TEST(FullBuild, NothingParsedBuildsNothing) {
  kal::test::TempDir dir;
  EXPECT_EQ(BuildMainTable(std::u16string(u"// only a comment\r\nno tab\r\n"), dir / "t.kmg"), 0u);
  EXPECT_FALSE(platform::FileExists(dir / "t.kmg"));
  EXPECT_EQ(BuildMainTableFromFile(dir / "missing.txt", dir / "t.kmg"), 0u);
}

TEST(Transplant, KeepsTheTargetsHeaderInBothDirectionsOfSize) {
  kal::test::TempDir dir;
  const auto built = dir / "built.kmg";
  ASSERT_EQ(BuildMainTable(std::u16string(u"甲\tjia\r\n乙\tyi\r\n丙\tbing\r\n"), built), 3u);
  auto source = store::OpenTable(built);
  ASSERT_TRUE(source);

  for (const size_t extra : {size_t{0}, size_t{5000}}) {
    // A signed main table, smaller (no records) or larger than the built one.
    auto image = store::MakeEmptyTableImage(store::kKindCodeTable);
    image.resize(extra ? source->size + extra : image.size(), 0);
    std::memcpy(image.data() + 30, "MYNAME", 6);
    const auto mainPath = dir / ("main" + std::to_string(extra) + ".kmg");
    ASSERT_TRUE(platform::WriteFileBytes(mainPath, image));
    auto main = store::OpenTable(mainPath);
    ASSERT_TRUE(main);
    const store::TableStamps stamps = store::ReadStamps(*main);
    ASSERT_EQ(TransplantTable(*main, *source), TransplantResult::Done);
    EXPECT_GT(store::ReadStamps(*main).layout, stamps.layout);  // readers see a new table
    EXPECT_TRUE(store::HasImeSignature(*main));
    EXPECT_EQ(std::memcmp(main->view + 30, "MYNAME", 6), 0);
    EXPECT_EQ(main->size, extra ? source->size + extra : source->size);
    EXPECT_EQ(TableEntries(*main), TableEntries(*source));
    EXPECT_EQ(PhrasesOf(*main, u"yi"), std::vector<std::u16string>{u"乙"});
    EXPECT_EQ(store::HeaderRecordAreaStart(*main), store::HeaderRecordAreaStart(*source) + extra);
  }
}

TEST(Transplant, RefusesADamagedSource) {
  const std::vector<uint8_t> good = BuildMainTableImage(u"甲\tjia\r\n乙\tyi\r\n丙\tbing\r\n");
  ASSERT_GT(good.size(), store::kOffsetTableOffset + 12);
  const uint32_t goodSize = static_cast<uint32_t>(good.size());
  // Each damage leaves a frame that opens: the transplant's own checks must catch it.
  const struct {
    const char* name;
    size_t at;  // header field
    uint32_t value;
  } cases[] = {
      {"records start inside the offset table", store::kRecordAreaStartOffset,
       static_cast<uint32_t>(store::kOffsetTableOffset + 4)},
      {"records start behind the end of the file", store::kRecordAreaStartOffset, goodSize + 8},
      // Written after opening: another process changed the count under the view.
      {"count beyond the view", store::kCountOffset, goodSize},
  };
  kal::test::TempDir dir;
  ASSERT_TRUE(platform::WriteFileBytes(dir / "m.kmg", BuildMainTableImage(u"丁\tding\r\n")));
  auto main = store::OpenTable(dir / "m.kmg");
  ASSERT_TRUE(main);
  const std::vector<uint8_t> before(main->view, main->view + main->size);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = good;
    const bool afterOpening = c.at == store::kCountOffset;
    if (!afterOpening) store::StoreU32(image.data() + c.at, c.value);
    auto broken = store::OpenTableFromBytes(image);
    ASSERT_TRUE(broken);
    if (afterOpening) store::StoreU32(broken->view + c.at, c.value);
    EXPECT_EQ(TransplantTable(*main, *broken), TransplantResult::BadSource);
    EXPECT_EQ(std::vector<uint8_t>(main->view, main->view + main->size), before);
  }
}

}  // namespace
}  // namespace kal::tabletools
