/*
 * Checks the temporary word table through a file on disk: each test starts from a newly created
 * empty table and fills it with AddTempEntry. A word's flags carry its age, 0 for the oldest, and
 * the tests follow how adding, overflowing, removing and resetting change the ages, the sorted
 * index and the record slots. Code() supplies codes whose sort order differs from the order of
 * adding, so index position and age cannot be confused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "store/changes.h"
#include "tests/store/store_fixture.h"
#include "tests/support/temp_dir.h"

namespace kal::store {
namespace {

using fixture::Entry;
using fixture::K;

// The number at the end keeps codes distinct when the letters repeat, which they do after 26
// words: Code(0) is "adg0" and Code(26) is "adg26". Code(4) is "cfi4", which sorts before Code(1),
// "hkn1".
std::string Code(int i) {
  // Distinct codes that do not sort in adding order.
  std::string code;
  for (int k = 0; k < 3; ++k) code += char('a' + (i * 7 + k * 3) % 26);
  return code + std::to_string(i);
}

// Age number of every word, by phrase.
std::map<std::string, uint32_t> Ages(const CodeTable& temp) {
  std::map<std::string, uint32_t> ages;
  for (uint32_t i = 0; i < EntryCount(temp); ++i) {
    const auto e = EntryAt(temp, i);
    if (e) ages[std::string(e->PhraseText())] = OrderValue(e->Flags());
  }
  return ages;
}

// Dense means that the sorted ages are exactly 0, 1, 2 and so on, without gaps or repeats.
bool AgesAreDense(const CodeTable& temp) {
  std::vector<uint32_t> ages;
  for (const auto& [phrase, age] : Ages(temp)) ages.push_back(age);
  std::sort(ages.begin(), ages.end());
  for (size_t i = 0; i < ages.size(); ++i) {
    if (ages[i] != i) return false;
  }
  // Ages() skips unreadable records and merges equal phrases, so a size below the entry count
  // fails here.
  return ages.size() == EntryCount(temp);
}

class TempTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateEmptyTempTable(dir_ / "temp.kmg"));
    temp_ = OpenTable(dir_ / "temp.kmg");
    ASSERT_TRUE(temp_);
  }
  // A failed assertion leaves only this helper; the calling test goes on.
  void Add(int first, int end) {
    for (int i = first; i < end; ++i) {
      ASSERT_TRUE(AddTempEntry(*temp_, Entry(Code(i), "w" + std::to_string(i))));
    }
  }
  // Declared before temp_, so the table is released before the folder.
  kal::test::TempDir dir_;
  std::unique_ptr<CodeTable> temp_;
};

TEST_F(TempTable, EmptyTableHasAllSlotOffsets) {
  // The size is the record area start plus 512 slots of 260 bytes: 67744 + 133120 = 200864.
  EXPECT_EQ(temp_->size, 200864u);
  EXPECT_EQ(HeaderCount(*temp_), 0u);
  EXPECT_EQ(HeaderKind(*temp_), kKindTemp);
  EXPECT_EQ(HeaderRecordAreaStart(*temp_), 67744u);
  for (uint32_t i = 0; i < kTempSlotCount; ++i) {
    ASSERT_EQ(ReadU32(*temp_, kOffsetTableOffset + 4 * i), 67744 + 260 * i);
  }
}

TEST_F(TempTable, NewWordsGetRisingAgesAndKeepTheirHighFlagBits) {
  ASSERT_TRUE(AddTempEntry(*temp_, Entry("zz", "first", kPinnedFlag | kCommonFlag | 0x77)));
  ASSERT_TRUE(AddTempEntry(*temp_, Entry("aa", "second")));
  EXPECT_TRUE(fixture::IsSorted(*temp_));
  // "aa" sorts before "zz", so the word added first is at index 1 and the second at index 0.
  const auto first = *EntryAt(*temp_, 1);
  EXPECT_EQ(first.PhraseText(), "first");
  EXPECT_EQ(first.Flags(), kPinnedFlag | 0);  // order value = age, bits 16..23 cleared
  EXPECT_EQ(EntryAt(*temp_, 0)->Flags(), 1u);
  // The 300 text bytes alone exceed a 260-byte slot; the refusal must leave the count at 2.
  EXPECT_FALSE(AddTempEntry(*temp_, Entry(std::string(200, 'a'), std::string(100, 'b'))));
  EXPECT_EQ(HeaderCount(*temp_), 2u);
}

TEST_F(TempTable, The513thWordReplacesTheOldest) {
  Add(0, 512);
  EXPECT_TRUE(AgesAreDense(*temp_));
  const auto before = Ages(*temp_);
  ASSERT_EQ(before.at("w0"), 0u);
  Add(512, 513);
  const auto after = Ages(*temp_);
  EXPECT_EQ(HeaderCount(*temp_), 512u);
  EXPECT_FALSE(after.count("w0"));
  EXPECT_EQ(after.at("w512"), 511u);
  // With the oldest word gone, the others move down by one: w1 goes from 1 to 0, w511 from 511 to
  // 510, and the new word takes 511.
  for (int i = 1; i < 512; ++i) {
    const std::string phrase = "w" + std::to_string(i);
    ASSERT_EQ(after.at(phrase), before.at(phrase) - 1) << phrase;
  }
  EXPECT_TRUE(fixture::IsSorted(*temp_));
  EXPECT_TRUE(AgesAreDense(*temp_));
  EXPECT_TRUE(FindExact(*temp_, K(Code(0))).Empty());
  EXPECT_THAT(fixture::PhrasesWithCode(*temp_, FindExact(*temp_, K(Code(512))), Code(512)),
              ::testing::ElementsAre("w512"));
}

TEST_F(TempTable, RemovingKeepsAgesDenseAndFreesTheSlot) {
  Add(0, 20);
  const auto range = FindExact(*temp_, K(Code(10)));
  ASSERT_EQ(range.Size(), 1u);
  const auto removed = *EntryAt(*temp_, range.first);
  ASSERT_EQ(OrderValue(removed.Flags()), 10u);
  EXPECT_TRUE(RemoveEntryAt(*temp_, range.first));
  EXPECT_EQ(HeaderCount(*temp_), 19u);
  EXPECT_TRUE(AgesAreDense(*temp_));
  // Removing age 10 closes the gap: ages 11 to 19 become 10 to 18.
  EXPECT_EQ(Ages(*temp_).at("w19"), 18u);
  EXPECT_TRUE(fixture::IsSorted(*temp_));
  // The freed slot is the next one taken.
  EXPECT_EQ(ReadU32(*temp_, kOffsetTableOffset + 4 * 19), removed.offset);
  Add(20, 21);
  EXPECT_EQ(*OffsetAt(*temp_, FindExact(*temp_, K(Code(20))).first), removed.offset);

  // Offset 12345 lies below the first slot at 67744, and index 20 is one past the end of the 20
  // words now present.
  EXPECT_FALSE(RemoveEntry(*temp_, 12345));
  EXPECT_FALSE(RemoveEntryAt(*temp_, 20));
  const auto other = *EntryAt(*temp_, 3);
  EXPECT_TRUE(RemoveEntry(*temp_, other.offset));
  EXPECT_EQ(HeaderCount(*temp_), 19u);
  EXPECT_TRUE(AgesAreDense(*temp_));
}

TEST_F(TempTable, ResetEmptiesButKeepsSlots) {
  Add(0, 5);
  ResetTempTable(*temp_);
  EXPECT_EQ(HeaderCount(*temp_), 0u);
  // After a reset the record area starts at the end of the file, unlike in a newly created table,
  // where it starts at 67744.
  EXPECT_EQ(HeaderRecordAreaStart(*temp_), 200864u);
  EXPECT_EQ(fixture::StoredPrefixTable(*temp_), std::vector<uint32_t>(kPrefixTableEntries, 0));
  std::vector<uint32_t> slots;
  for (uint32_t i = 0; i < kTempSlotCount; ++i) {
    slots.push_back(*ReadU32(*temp_, kOffsetTableOffset + 4 * i));
  }
  // Adding and resetting may leave the slot offsets in another order, so they are sorted first:
  // each slot must still be there exactly once.
  std::sort(slots.begin(), slots.end());
  for (uint32_t i = 0; i < kTempSlotCount; ++i) ASSERT_EQ(slots[i], 67744 + 260 * i);
  Add(5, 6);
  EXPECT_EQ(Ages(*temp_).at("w5"), 0u);
}

}  // namespace
}  // namespace kal::store
