// Damaged and hostile tables: refused or read as (partly) empty, never read out of bounds.
// Tables here are private copies of exactly the file's bytes, so the address sanitizer sees any
// read past the end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/changes.h"
#include "tests/store/store_fixture.h"

namespace kal::store {
namespace {

using fixture::Entry;
using fixture::K;

using kal::test::GuideRecord;

// Runs every read and change on the table; the only expectation is that nothing reads or writes
// outside the view.
void Exercise(CodeTable& table) {
  const std::string keys[] = {"a", "ab", "abc", "\xE4\xB8\xAD", "z\x10", "", std::string(254, 'q')};
  for (const std::string& key : keys) {
    for (const Range range :
         {FindExact(table, K(key)), FindPrefix(table, K(key)), FindPrefixRange(table, K(key), 1),
          FindWordRange(table, K(key)), PrefixWindow(table, K(key))}) {
      ASSERT_LE(range.end, EntryCount(table));
      for (uint32_t i = range.first; i < range.end && i < range.first + 50; ++i) {
        if (auto e = EntryAt(table, i)) (void)e->Flags();
      }
    }
    (void)MapLookupUtf8(table, key);
  }
  const uint32_t count = std::min<uint32_t>(EntryCount(table), 3000);
  for (uint32_t i = 0; i < count; ++i) {
    if (auto e = EntryAt(table, i)) (void)e->Flags();
    if (auto w = WordAt(table, i)) (void)w->CodeText();
    if (auto m = MapRecordAt(table, i)) (void)m->value;
    if (auto g = GuideAt(table, i)) {
      (void)GuideWeight(table, *g);
      for (uint32_t k = 0; k < g->followCount && k < 50; ++k) {
        if (auto f = GuideFollowAt(table, *g, k)) (void)f->Flags();
      }
    }
  }
  // In-place changes first, with either comparator (the entry comparator reads phrase fields
  // too: of whole records only, and never past a bare key); then those that may grow the table,
  // which a private copy cannot: it is left empty.
  const RecordBytes probe = Entry("ab", "probe");
  for (const Comparator comparator : {CompareEntries, CompareKeys}) {
    (void)LocateEntry(table, probe.data() + 4, comparator);
    (void)FindPrefixRange(table, K("ab"), 2, comparator);
    SortTable(table, comparator);
    PlaceLastEntry(table, -1, comparator);
    RebuildPrefixTable(table, comparator);
  }
  (void)AddTempEntry(table, Entry("ab", "temp"));
  (void)RemoveEntryAt(table, 0);
  (void)AddRecord(table, probe);
  ResetTempTable(table);
  (void)AddTempEntry(table, Entry("ab", "temp"));
}

std::vector<uint8_t> Sample() {
  return kal::test::EntryTableImage({Entry("a", "1"), Entry("ab", "2"), Entry("b", "3")});
}

void SetOffset(std::vector<uint8_t>& image, uint32_t index, uint32_t value) {
  StoreU32(image.data() + kOffsetTableOffset + 4 * index, value);
}

struct CorruptCase {
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;
  bool refused;
  // Records still readable through EntryAt (only checked when not refused).
  int readable = -1;
};

TEST(CorruptTable, RefusedOrReadSafely) {
  const CorruptCase cases[] = {
      {"empty file", [] { return std::vector<uint8_t>{}; }, true},
      {"truncated header", [] { return std::vector<uint8_t>(100, 0); }, true},
      {"truncated prefix table",
       [] {
         auto image = Sample();
         image.resize(kOffsetTableOffset - 1);
         return image;
       },
       true},
      {"huge count",
       [] {
         auto image = Sample();
         StoreU32(image.data() + kCountOffset, 0xFFFFFFFF);
         return image;
       },
       true},
      {"count one past the file",
       [] {
         auto image = Sample();
         StoreU32(image.data() + kCountOffset,
                  uint32_t((image.size() - kOffsetTableOffset) / 4 + 1));
         return image;
       },
       true},
      {"offsets past the end",
       [] {
         auto image = Sample();
         SetOffset(image, 0, 0xFFFFFFF0);
         SetOffset(image, 1, uint32_t(image.size()) - 1);
         SetOffset(image, 2, uint32_t(image.size()) - 5);
         return image;
       },
       false, 0},
      {"offsets into the header",
       [] {
         auto image = Sample();
         SetOffset(image, 0, 0);
         SetOffset(image, 1, 8);
         return image;
       },
       false, 1},
      {"overlong code length",
       [] {
         auto image = Sample();
         image[LoadU32(image.data() + kOffsetTableOffset + 8) + 4] = 255;
         return image;
       },
       false, 2},
      {"last record cut after its code",
       [] {
         // Two records of one code, so that the entry comparator goes on to the phrases.
         auto image =
             kal::test::EntryTableImage({Entry("a", "1"), Entry("ab", "2"), Entry("ab", "3")});
         image.resize(image.size() - 2);  // "ab" "3": phrase length byte and phrase gone
         return image;
       },
       false, 3},  // opened, the private copy's zero padding reads as an empty phrase
      {"overlong phrase length",
       [] {
         auto image = Sample();
         image[image.size() - 2] = 255;  // "b" "3": the phrase length byte
         return image;
       },
       false, 2},
      {"prefix values beyond count",
       [] {
         auto image = Sample();
         for (size_t slot = 0; slot < kPrefixTableEntries; ++slot) {
           StoreU32(image.data() + kPrefixTableOffset + 4 * slot, uint32_t(0xFFFFFFFF - slot * 7));
         }
         return image;
       },
       false, 3},
      {"record area start past the end",
       [] {
         auto image = Sample();
         StoreU32(image.data(), 0xFFFFFFF0);
         return image;
       },
       false, 3},
      {"temp slots outside the file",
       [] {
         auto image = MakeEmptyTempImage();
         SetOffset(image, 0, uint32_t(image.size()) - 10);
         SetOffset(image, 1, 0);
         SetOffset(image, 2, 0xFFFFFFFF);
         return image;
       },
       false, 0},
      {"temp full of bad slots",
       [] {
         auto image = MakeEmptyTempImage();
         StoreU32(image.data() + kCountOffset, 512);
         for (uint32_t i = 0; i < 512; ++i) SetOffset(image, i, uint32_t(image.size()) - 3);
         return image;
       },
       false, 0},
      {"string map rest length huge",
       [] {
         auto image = kal::test::TableImage(
             kKindStringMap, {kal::test::MapRecord("a", "x"), kal::test::MapRecord("b", "y")});
         StoreU32(image.data() + LoadU32(image.data() + kOffsetTableOffset), 0xFFFFFFFF);
         return image;
       },
       false},
      {"string map key longer than the record",
       [] {
         auto image = kal::test::TableImage(
             kKindStringMap, {kal::test::MapRecord("a", "x"), kal::test::MapRecord("b", "y")});
         image[LoadU32(image.data() + kOffsetTableOffset + 4) + 4] = 200;
         return image;
       },
       false},
      {"guide list length huge",
       [] {
         auto image = kal::test::TableImage(kKindCodeTable, {GuideRecord({"k", {{u"a", "1", 0}}})});
         StoreU32(image.data() + LoadU32(image.data() + kOffsetTableOffset) + 6, 0xFFFFFFF0);
         return image;
       },
       false},
      {"guide follow offsets outside the list",
       [] {
         auto image = kal::test::TableImage(kKindCodeTable,
                                            {GuideRecord({"k", {{u"a", "1", 0}, {u"b", "2", 0}}})});
         const uint32_t list = LoadU32(image.data() + kOffsetTableOffset) + 6;
         StoreU32(image.data() + list + 8, 1000000);  // n
         StoreU32(image.data() + list + 12, 0xFFFFFF00);
         StoreU32(image.data() + list + 16, 2);
         return image;
       },
       false},
  };
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = c.bytes();
    const auto opened = OpenTableFromBytes(bytes);
    EXPECT_EQ(opened == nullptr, c.refused);
    if (opened && c.readable >= 0) {
      int readable = 0;
      for (uint32_t i = 0; i < EntryCount(*opened); ++i) readable += EntryAt(*opened, i) ? 1 : 0;
      EXPECT_EQ(readable, c.readable);
    }
    // Every operation, also on bytes that opening would refuse.
    Exercise(*fixture::ExactTable(bytes));
    if (opened) Exercise(*opened);
  }
}

TEST(CorruptTable, AppendRefusedWhenTheHeaderCannotBeRight) {
  auto image = Sample();
  StoreU32(image.data(), 0xFFFFFFF0);
  const auto table = fixture::ExactTable(image);
  EXPECT_FALSE(AppendEntry(*table, Entry("c", "4")));
  EXPECT_EQ(HeaderCount(*table), 3u);
  EXPECT_EQ(table->copy, image);  // nothing written
}

TEST(CorruptTable, TempSlotsOutsideTheFileAreNeverWritten) {
  auto image = MakeEmptyTempImage();
  SetOffset(image, 0, uint32_t(image.size()) - 10);
  const auto table = fixture::ExactTable(image);
  EXPECT_FALSE(AddTempEntry(*table, Entry("ab", "12345678")));
  EXPECT_EQ(table->copy, image);
}

TEST(GuideRecord, FollowEntriesInRecordOrder) {
  const auto table = OpenTableFromBytes(kal::test::TableImage(
      kKindCodeTable,
      {GuideRecord({"\xE4\xBD\xA0", {{u"hc", "\xE5\xA5\xBD"}, {u"mf", "\xE4\xBB\xAC"}}})}));
  ASSERT_TRUE(table);
  const auto guide = GuideAt(*table, 0);
  ASSERT_TRUE(guide);
  EXPECT_EQ(guide->KeyText(), "\xE4\xBD\xA0");
  ASSERT_EQ(guide->followCount, 2u);
  EXPECT_EQ(GuideFollowAt(*table, *guide, 0)->CodeText(), "hc");
  EXPECT_EQ(GuideFollowAt(*table, *guide, 1)->PhraseText(), "\xE4\xBB\xAC");
  EXPECT_FALSE(GuideFollowAt(*table, *guide, 2));
  EXPECT_TRUE(SetGuideWeight(*table, *guide, 30));
  EXPECT_EQ(GuideWeight(*table, *guide), 30u);
}

}  // namespace
}  // namespace kal::store
