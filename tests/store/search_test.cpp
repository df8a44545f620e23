#include "store/search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/store/store_fixture.h"

namespace kal::store {
namespace {

using fixture::Entries;
using fixture::Entry;
using fixture::K;
using fixture::PhrasesWithCode;
using ::testing::ElementsAre;
using ::testing::Pair;

constexpr const char* kYa = "\xE5\x90\x96";  // 吖
constexpr const char* kAh = "\xE5\x95\x8A";  // 啊
constexpr const char* kZhong = "\xE4\xB8\xAD";

std::unique_ptr<CodeTable> SampleTable() {
  return OpenTableFromBytes(kal::test::EntryTableImage({
      Entry("a", kAh, 9000),
      Entry("a", kYa, 10),
      Entry("ab", "x1"),
      Entry("abc", "x2"),
      Entry("abd", "x3", kDeletedFlag),
      Entry("b", "y"),
      Entry("b\x10", "keypad"),
      Entry(kZhong, "cjk-code"),
      Entry(std::string(kZhong) + "a", "cjk-code2"),
      Entry("z", "last"),
  }));
}

TEST(Search, ExactAndPrefixRangesOfACodeThatPrefixesOthers) {
  const auto table = SampleTable();
  ASSERT_TRUE(table);
  EXPECT_THAT(Entries(*table, FindExact(*table, K("a"))),
              ElementsAre(Pair("a", kYa), Pair("a", kAh)));  // phrase order, not order value
  EXPECT_THAT(Entries(*table, FindExact(*table, K("ab"))), ElementsAre(Pair("ab", "x1")));
  EXPECT_EQ(FindPrefix(*table, K("a")).Size(), 5u);
  EXPECT_EQ(FindPrefix(*table, K("ab")).Size(), 3u);
  EXPECT_THAT(Entries(*table, FindPrefix(*table, K("abc"))), ElementsAre(Pair("abc", "x2")));
  // A deleted entry keeps its place; callers skip it by its flag.
  EXPECT_THAT(Entries(*table, FindExact(*table, K("abd"))), ElementsAre(Pair("abd", "x3")));
  EXPECT_THAT(Entries(*table, FindExact(*table, K("b\x10"))), ElementsAre(Pair("b\x10", "keypad")));
  EXPECT_TRUE(FindExact(*table, K("ac")).Empty());
  EXPECT_TRUE(FindPrefix(*table, K("c")).Empty());
  EXPECT_TRUE(FindExact(*table, K("")).Empty());
}

TEST(Search, ShortKeysTakeTheWindowOfThePrefixTableAsIs) {
  const auto table = SampleTable();
  ASSERT_TRUE(table);
  // Rewrite the windows of 'a' and "ab": the one- and two-byte prefix searches return them
  // without a binary search, longer keys search inside them.
  WriteU32(*table, kPrefixTableOffset + ('a' * 128) * 4, 1);
  WriteU32(*table, kPrefixTableOffset + ('a' * 128 + 1) * 4, 3);
  WriteU32(*table, kPrefixTableOffset + ('a' * 128 + 'b') * 4, 2);
  WriteU32(*table, kPrefixTableOffset + ('a' * 128 + 'b' + 1) * 4, 3);
  EXPECT_EQ(FindPrefix(*table, K("a")), (Range{1, 3}));
  EXPECT_EQ(FindPrefix(*table, K("ab")), (Range{2, 3}));
  const Range nonAsciiSecond = FindPrefix(*table, K("a\xE4"));
  EXPECT_GE(nonAsciiSecond.first, 1u);
  EXPECT_LE(nonAsciiSecond.end, 3u);
  EXPECT_TRUE(PhrasesWithCode(*table, FindExact(*table, K("abc")), "abc").empty());
  // Prefix values beyond the count are cut to it.
  WriteU32(*table, kPrefixTableOffset + ('z' * 128) * 4, 5);
  WriteU32(*table, kPrefixTableOffset + ('z' * 128 + 1) * 4, 0xFFFFFFF0);
  EXPECT_EQ(FindPrefix(*table, K("z")), (Range{5, EntryCount(*table)}));
}

TEST(Search, NonAsciiFirstByteSearchesTheWholeTable) {
  const auto table = SampleTable();
  ASSERT_TRUE(table);
  // With the prefix table gone ASCII codes are out of reach, non-ASCII codes are not.
  for (size_t slot = 0; slot < kPrefixTableEntries; ++slot) {
    WriteU32(*table, kPrefixTableOffset + slot * 4, 0);
  }
  EXPECT_TRUE(FindExact(*table, K("ab")).Empty());
  EXPECT_THAT(PhrasesWithCode(*table, FindExact(*table, K(kZhong)), kZhong),
              ElementsAre("cjk-code"));
  EXPECT_EQ(FindPrefix(*table, K(kZhong)).Size(), 2u);
  // Without prefix-table help (another kind) every search covers the whole table.
  WriteU32(*table, kKindOffset, kKindStringMap);
  EXPECT_THAT(Entries(*table, FindExact(*table, K("ab"))), ElementsAre(Pair("ab", "x1")));
}

TEST(Search, PrefixRangeForWildcardsUsesTheLeadingBytes) {
  const auto table = SampleTable();
  ASSERT_TRUE(table);
  EXPECT_EQ(FindPrefixRange(*table,
                            K("ab\x02"
                              "c"),
                            2),
            FindPrefix(*table, K("ab")));
  EXPECT_EQ(FindPrefixRange(*table, K("\x02"), 0), (Range{0, EntryCount(*table)}));
}

TEST(Search, WordRangeCoversWordsWithFourByteCharacters) {
  const std::string smile = "\xF0\x9F\x98\x80";
  const auto table = OpenTableFromBytes(kal::test::TableImage(
      kKindWordList,
      {kal::test::ListWordRecord({"apple"}), kal::test::ListWordRecord({"apply"}),
       kal::test::ListWordRecord({"banana"}), kal::test::ListWordRecord({smile}),
       kal::test::ListWordRecord({smile + "x"}), kal::test::ListWordRecord({"\xF0\x9F\x99\x82"})}));
  ASSERT_TRUE(table);
  EXPECT_EQ(FindWordRange(*table, K("app")), (Range{0, 2}));
  EXPECT_EQ(FindWordRange(*table, K("\xF0\x9F\x98")), (Range{3, 5}));
  EXPECT_EQ(FindWordRange(*table, K(smile)), (Range{3, 5}));
  EXPECT_EQ(WordAt(*table, 4)->CodeText(), smile + "x");
}

TEST(Search, LocateEntryGivesFoundOrInsertionPosition) {
  const auto table = SampleTable();
  ASSERT_TRUE(table);
  const RecordBytes existing = Entry("ab", "x1");
  const int32_t found = LocateEntry(*table, existing.data() + 4);
  ASSERT_GT(found, 0);
  EXPECT_EQ(EntryAt(*table, found - 1)->PhraseText(), "x1");
  const RecordBytes missing = Entry("ab", "x0");
  EXPECT_EQ(LocateEntry(*table, missing.data() + 4), -(found - 1));
  const RecordBytes last = Entry("\xEF", "q");
  EXPECT_EQ(LocateEntry(*table, last.data() + 4), -int32_t(EntryCount(*table)));
}

TEST(Search, EmptyTableFindsNothing) {
  const auto table = OpenTableFromBytes(MakeEmptyTableImage(kKindCodeTable));
  ASSERT_TRUE(table);
  EXPECT_TRUE(FindExact(*table, K("a")).Empty());
  EXPECT_TRUE(FindPrefix(*table, K("\xE4")).Empty());
  EXPECT_EQ(LocateEntry(*table, Entry("a", "b").data() + 4), 0);
  CloseTable(*table);
  EXPECT_TRUE(FindPrefix(*table, K("a")).Empty());
  EXPECT_FALSE(EntryAt(*table, 0));
}

TEST(MapLookup, AllRecordsOfAKeyInFileOffsetOrder) {
  // 丁 has two readings (z, d) and a third record here; their offsets are stored out of file
  // order. Whatever record the binary search meets first, all three come back by offset.
  const std::string ding = "\xE4\xB8\x81";
  for (int before = 0; before < 7; ++before) {
    std::vector<RecordBytes> records;
    for (int i = 0; i < before; ++i)
      records.push_back(kal::test::MapRecord(std::string(1, 'a' + i), "v"));
    const size_t group = records.size();
    records.push_back(kal::test::MapRecord(ding, "z"));
    records.push_back(kal::test::MapRecord(ding, "d"));
    records.push_back(kal::test::MapRecord(ding, "x"));
    records.push_back(kal::test::MapRecord("\xE4\xB8\x83", "q"));  // 七
    std::vector<uint8_t> image = kal::test::TableImage(kKindStringMap, records);
    // Rotate the three equal-key offsets: index order d, x, z.
    uint8_t* slots = image.data() + kOffsetTableOffset + 4 * group;
    const uint32_t z = LoadU32(slots), d = LoadU32(slots + 4), x = LoadU32(slots + 8);
    StoreU32(slots, d);
    StoreU32(slots + 4, x);
    StoreU32(slots + 8, z);
    const auto map = OpenTableFromBytes(image);
    ASSERT_TRUE(map);
    const auto list = MapLookup(*map, u"\u4E01");
    ASSERT_EQ(list.size(), 3u) << before;
    EXPECT_EQ(list[0].value, "z");
    EXPECT_EQ(list[1].value, "d");
    EXPECT_EQ(list[2].value, "x");
    EXPECT_GT(MapFind(*map, ding), 0);
    EXPECT_EQ(MapFind(*map, "\xE4\xB8\x80"), 0);
    EXPECT_TRUE(MapLookup(*map, u"\u4E00").empty());
  }
}

}  // namespace
}  // namespace kal::store
