#include "store/changes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "tests/store/store_fixture.h"
#include "tests/support/temp_dir.h"

namespace kal::store {
namespace {

using fixture::Entries;
using fixture::Entry;
using fixture::K;
using fixture::PhrasesWithCode;
using ::testing::ElementsAre;
using ::testing::Pair;

// Builder layout of two records "b" (8 bytes, the lowest) and "c": offsets end at 65700, the
// record area starts at 65704, the file ends at 65720.
std::vector<uint8_t> TwoRecordImage() {
  return kal::test::EntryTableImage({Entry("b", "1"), Entry("c", "2")});
}
constexpr uint32_t kOffsetsEnd = 65700;
constexpr uint32_t kStart = 65704;
constexpr uint32_t kEnd = 65720;
const RecordBytes kNew = Entry("a", "new");  // 10 bytes

struct AppendCase {
  const char* name;
  int gapChange;           // bytes added to (or taken from) the builder's 4-byte gap
  uint32_t expectedStart;  // relative to the changed start
  int64_t expectedGrowth;
  uint32_t expectedNewOffset;  // relative to the old end, or absolute when fromEnd is false
  bool fromEnd;
};

std::vector<uint8_t> ChangeGap(std::vector<uint8_t> image, int change) {
  if (change >= 0) return fixture::WithGap(std::move(image), uint32_t(change));
  // Take bytes out of the spare room in front of the records.
  const uint32_t cut = uint32_t(-change);
  image.erase(image.begin() + kOffsetsEnd, image.begin() + kOffsetsEnd + cut);
  StoreU32(image.data(), LoadU32(image.data()) - cut);
  for (uint32_t i = 0; i < 2; ++i) {
    uint8_t* slot = image.data() + kOffsetTableOffset + 4 * i;
    StoreU32(slot, LoadU32(slot) - cut);
  }
  return image;
}

TEST(AppendEntry, GapCases) {
  kal::test::TempDir dir;
  const AppendCase cases[] = {
      // Room in the gap: the record goes to its low end, the file keeps its size.
      {"gap", 100, kStart + 100 - 10, 0, kStart + 100 - 10, false},
      // A gap of 5..14 bytes after the new slot cannot take it: the lowest records move to the
      // end of the file to make room for many words (here all 16 bytes of them), the new record
      // follows them.
      {"short gap", 8, kEnd + 8, 26, 16, true},
      // Exactly the 4 bytes the new offset needs: the same.
      {"4-byte gap", 0, kEnd, 26, 16, true},
      // Less room than the new offset needs (damaged or foreign files): the lowest records move
      // as well, instead of the new offset being written over them.
      {"2-byte gap", -2, kEnd - 2, 26, 16, true},
  };
  for (const AppendCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / (std::string(c.name) + ".kmg");
    const auto image = ChangeGap(TwoRecordImage(), c.gapChange);
    const auto table = fixture::MappedTable(path, image);
    ASSERT_TRUE(table);
    const uint32_t oldEnd = uint32_t(image.size());
    ASSERT_TRUE(AppendEntry(*table, kNew));
    EXPECT_EQ(HeaderCount(*table), 3u);
    EXPECT_EQ(HeaderRecordAreaStart(*table), c.expectedStart);
    EXPECT_EQ(int64_t(table->size) - int64_t(oldEnd), c.expectedGrowth);
    EXPECT_EQ(*OffsetAt(*table, 2), c.fromEnd ? oldEnd + c.expectedNewOffset : c.expectedNewOffset);
    EXPECT_THAT(Entries(*table, {0, 3}),
                ElementsAre(Pair("b", "1"), Pair("c", "2"), Pair("a", "new")));
    if (c.expectedGrowth > 0) {
      EXPECT_EQ(*OffsetAt(*table, 0), oldEnd);  // "b" moved
    }
    // The lowest record in the file now starts at the record-area start.
    uint32_t lowest = UINT32_MAX;
    for (uint32_t i = 0; i < 3; ++i) lowest = std::min(lowest, *OffsetAt(*table, i));
    EXPECT_EQ(lowest, HeaderRecordAreaStart(*table));
  }
}

TEST(AppendEntry, RefusesARecordAreaThatOverlapsTheOffsets) {
  auto image = TwoRecordImage();
  StoreU32(image.data(), kOffsetsEnd - 4);
  const auto table = OpenTableFromBytes(image);
  ASSERT_TRUE(table);
  EXPECT_FALSE(AppendEntry(*table, kNew));
  EXPECT_EQ(HeaderCount(*table), 2u);
  EXPECT_FALSE(AppendEntry(*table, RecordBytes{1, 2, 3}));  // not a whole record
}

TEST(AppendEntry, PrivateCopyCannotGrowAndIsLeftEmpty) {
  const auto table = OpenTableFromBytes(TwoRecordImage());
  ASSERT_TRUE(table);
  EXPECT_FALSE(AppendEntry(*table, kNew));
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_TRUE(FindExact(*table, K("b")).Empty());
  EXPECT_EQ(AddRecord(*table, kNew), AddResult::Failed);
}

TEST(AddEntry, UsualSequenceKeepsOrderAndPrefixTable) {
  kal::test::TempDir dir;
  const auto table = fixture::MappedTable(
      dir / "main.kmg", kal::test::EntryTableImage({Entry("m", "seed"), Entry("q", "s2")}));
  ASSERT_TRUE(table);
  // Codes over the whole index alphabet, added in scrambled order; the file grows many times.
  std::vector<std::pair<std::u16string, std::u16string>> words;
  uint32_t seed = 7;
  for (int i = 0; i < 300; ++i) {
    std::u16string code;
    const int length = 1 + i % 4;
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      const std::u16string_view alphabet = u"abcdefghijklmnopqrstuvwxyz;',.\uFF10\uFF11\uFF0A";
      code += alphabet[(seed >> 16) % alphabet.size()];
    }
    words.emplace_back(code, u"\u8BCD" + std::u16string(1, char16_t(u'\u4E00' + i)));
  }
  for (const auto& [code, phrase] : words) {
    ASSERT_EQ(AddEntry(*table, code, phrase), AddResult::Added);
  }
  EXPECT_EQ(AddEntry(*table, words[5].first, words[5].second), AddResult::AlreadyExists);
  EXPECT_EQ(AddEntry(*table, u"#固", u"x"), AddResult::Invalid);

  const auto reopened = OpenTable(dir / "main.kmg");
  ASSERT_TRUE(reopened);
  for (const CodeTable* t : {table.get(), reopened.get()}) {
    EXPECT_EQ(EntryCount(*t), 302u);
    EXPECT_TRUE(fixture::IsSorted(*t));
    EXPECT_EQ(fixture::StoredPrefixTable(*t), fixture::ReferencePrefixTable(*t));
    for (const auto& [code, phrase] : words) {
      uint8_t packed[256];
      const size_t n = PackCode(code, packed, sizeof packed);
      const std::string codeBytes(reinterpret_cast<char*>(packed + 1), n);
      const std::string phraseBytes = platform::Utf16ToUtf8(phrase);
      EXPECT_THAT(PhrasesWithCode(*t, FindExact(*t, K(codeBytes)), codeBytes),
                  ::testing::Contains(phraseBytes));
    }
  }
}

// Batches whose codes start below, inside and around the rows of one another, at the ends of
// the index alphabet (keypad 0x0A, '~'), outside it (UTF-8 lead bytes) and with duplicates: the
// adjustment in one pass must give the table by its definition.
TEST(PrefixTable, AdjustmentForABatchOfInsertsEqualsTheDefinition) {
  const std::vector<std::vector<std::string>> batches = {
      {"a"},
      {"ab", "b", "ba", "a\x10"},
      {"\x0A", "\x0A\x0A", " ", "~", "~~", "}"},
      {"\xE4\xB8\xAD", "z\xE4", "m", "m", "mn"},
      {"q", "qa", "qz", "r", "p", "pz", "o"},
  };
  for (const auto& codes : batches) {
    SCOPED_TRACE(codes.front());
    auto table = OpenTableFromBytes(fixture::WithGap(
        kal::test::EntryTableImage({Entry("a", "1"), Entry("b", "2"), Entry("n", "3"),
                                    Entry("pq", "4"), Entry("~!", "5")}),
        4096));
    ASSERT_TRUE(table);
    std::vector<Key> keys;
    for (const std::string& code : codes) {
      const RecordBytes record = Entry(code, "x");
      const int32_t at = LocateEntry(*table, record.data() + 4);
      ASSERT_TRUE(AppendEntry(*table, record));
      PlaceLastEntry(*table, at > 0 ? at - 1 : -int64_t{at});
      keys.push_back(K(code));
    }
    AdjustPrefixTableForInserts(*table, keys);
    EXPECT_TRUE(fixture::IsSorted(*table));
    EXPECT_EQ(fixture::StoredPrefixTable(*table), fixture::ReferencePrefixTable(*table));
  }
}

TEST(PrefixTable, RebuildOverTheIndexAlphabet) {
  auto table = OpenTableFromBytes(kal::test::EntryTableImage({
      Entry(" ", "space"),
      Entry("a", "1"),
      Entry("ab", "2"),
      Entry("ab", "3"),
      Entry("ac", "4"),
      Entry("a\x10", "keypad"),
      Entry("\x10", "keypad0"),
      Entry("~!", "punct"),
      Entry("\xE4\xB8\xAD", "cjk"),
  }));
  ASSERT_TRUE(table);
  // Sorted: "\x10", " ", "a", "a\x10", "ab", "ab", "ac", "~!", cjk.
  const auto T = [&](int c1, int c2) { return PrefixValue(*table, size_t(c1) * 128 + c2); };
  EXPECT_EQ(T(0x10, 0), 0u);
  EXPECT_EQ(T(0x10, 1), 1u);
  EXPECT_EQ(T(' ', 0), 1u);
  EXPECT_EQ(T(' ', 1), 2u);
  EXPECT_EQ(T('a', 0), 2u);
  EXPECT_EQ(T('a', 1), 7u);
  EXPECT_EQ(T('a', 0x10), 3u);
  EXPECT_EQ(T('a', 0x11), 4u);
  EXPECT_EQ(T('a', 'b'), 4u);
  EXPECT_EQ(T('a', 'c'), 6u);
  EXPECT_EQ(T('a', 'd'), 7u);
  EXPECT_EQ(T('~', '!'), 7u);
  EXPECT_EQ(T('~', '"'), 8u);
  EXPECT_EQ(T(0x7F, 0), 0u);  // not in the alphabet
  // A rebuild after damage restores the same table.
  const auto expected = fixture::StoredPrefixTable(*table);
  EXPECT_EQ(expected, fixture::ReferencePrefixTable(*table));
  WriteU32(*table, kPrefixTableOffset + ('a' * 128) * 4, 99);
  RebuildPrefixTable(*table);
  EXPECT_EQ(fixture::StoredPrefixTable(*table), expected);
}

TEST(PlaceAndSort, LastEntryFindsItsPlaceAndSortRestoresOrder) {
  auto table = OpenTableFromBytes(fixture::WithGap(
      kal::test::EntryTableImage({Entry("a", "1"), Entry("c", "3"), Entry("d", "4")}), 200));
  ASSERT_TRUE(table);
  ASSERT_TRUE(AppendEntry(*table, Entry("b", "2")));
  EXPECT_FALSE(fixture::IsSorted(*table));
  PlaceLastEntry(*table, -1);
  EXPECT_THAT(Entries(*table, {0, 4}),
              ElementsAre(Pair("a", "1"), Pair("b", "2"), Pair("c", "3"), Pair("d", "4")));

  auto mixed = OpenTableFromBytes(
      kal::test::TableImage(kKindCodeTable, {Entry("z", "1"), Entry("b", "y"), Entry("b", "x"),
                                             Entry("a", "q"), Entry("ba", "p"), Entry("b", "w")}));
  ASSERT_TRUE(mixed);
  SortTable(*mixed);
  EXPECT_THAT(Entries(*mixed, {0, 6}),
              ElementsAre(Pair("a", "q"), Pair("b", "w"), Pair("b", "x"), Pair("b", "y"),
                          Pair("ba", "p"), Pair("z", "1")));
}

TEST(EntryFlags, ChangedInPlaceAndSeenByOtherMappings) {
  kal::test::TempDir dir;
  const auto image =
      kal::test::EntryTableImage({Entry("a", "1", 500), Entry("b", "2", kCommonFlag | 7)});
  const auto writer = fixture::MappedTable(dir / "main.kmg", image);
  const auto reader = OpenTable(dir / "main.kmg");
  ASSERT_TRUE(writer && reader);
  const auto entry = *EntryAt(*writer, 1);
  EXPECT_TRUE(SetEntryDeleted(*writer, entry, true));
  EXPECT_EQ(EntryAt(*reader, 1)->Flags(), kDeletedFlag | kCommonFlag | 7);
  EXPECT_TRUE(SetEntryOrder(*writer, entry, 0x12345));
  EXPECT_EQ(EntryAt(*reader, 1)->Flags(), kDeletedFlag | kCommonFlag | 0x2345);
  EXPECT_TRUE(SetEntryDeleted(*writer, entry, false));
  EXPECT_EQ(EntryAt(*reader, 1)->Flags(), kCommonFlag | 0x2345);
  EXPECT_THAT(Entries(*reader, FindExact(*reader, K("b"))), ElementsAre(Pair("b", "2")));
  CodeEntry outside = entry;
  outside.offset = uint32_t(writer->size) - 2;
  EXPECT_FALSE(SetEntryFlags(*writer, outside, 0));
}

}  // namespace
}  // namespace kal::store
