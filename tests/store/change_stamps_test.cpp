// Every writer of a shared table raises its stamps, so that another process's index or kept
// result over the table can tell that it is out of date; private copies stay unstamped.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/changes.h"
#include "tests/store/store_fixture.h"
#include "tests/support/temp_dir.h"

namespace kal::store {
namespace {

using fixture::Entry;

// One row of the table test below: `change` runs on a freshly written table, and `layout` says
// whether the layout stamp must differ afterwards. The change stamp has to rise for either value.
struct StampCase {
  std::string name;
  std::function<void(CodeTable&)> change;
  bool layout;  // the layout stamp moves too
};

// Dereferences without a check, so the table must hold at least one readable entry.
CodeEntry First(const CodeTable& table) { return *EntryAt(table, 0); }

TEST(ChangeStamps, EveryWriterOfAMainTableRaisesThem) {
  // The first record starts with kCommonFlag set, so masking that flag out really takes a mark
  // away. The XOR with 0x5 flips two low bits whatever they held, so that row always writes a
  // different value.
  const StampCase cases[] = {
      {"order value", [](CodeTable& t) { SetEntryOrder(t, First(t), 77); }, false},
      {"deleted", [](CodeTable& t) { SetEntryDeleted(t, First(t), true); }, false},
      {"flags without marks",
       [](CodeTable& t) { SetEntryFlags(t, First(t), First(t).Flags() ^ 0x5); }, false},
      {"pinned", [](CodeTable& t) { SetEntryFlags(t, First(t), First(t).Flags() | kPinnedFlag); },
       true},
      {"common mark taken",
       [](CodeTable& t) { SetEntryFlags(t, First(t), First(t).Flags() & ~kCommonFlag); }, true},
      {"new word", [](CodeTable& t) { AddEntry(t, u"bb", u"\u8BCD"); }, true},
      {"appended", [](CodeTable& t) { AppendEntry(t, Entry("c", "x")); }, true},
      {"sorted", [](CodeTable& t) { SortTable(t); }, true},
      {"prefix table", [](CodeTable& t) { RebuildPrefixTable(t); }, true},
  };
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one case's records and stamps out of the next.
    kal::test::TempDir dir;
    const auto table = fixture::MappedTable(
        dir / "main.kmg",
        test::EntryTableImage({Entry("a", "one", kCommonFlag), Entry("b", "two")}));
    ASSERT_TRUE(table);
    const TableStamps before = ReadStamps(*table);
    c.change(*table);
    const TableStamps after = ReadStamps(*table);
    EXPECT_GT(after.change, before.change);
    // Checked both ways: a row with `false` fails if the layout stamp moves at all.
    EXPECT_EQ(after.layout != before.layout, c.layout);
    // Another handle on the file sees the same stamps.
    const auto other = OpenTable(dir / "main.kmg");
    ASSERT_TRUE(other);
    EXPECT_EQ(ReadStamps(*other).change, after.change);
  }
}

TEST(ChangeStamps, TemporaryWordsRaiseThemAndPrivateCopiesStayUnstamped) {
  kal::test::TempDir dir;
  ASSERT_TRUE(CreateEmptyTempTable(dir / "temp.kmg"));
  const auto temp = OpenTable(dir / "temp.kmg");
  ASSERT_TRUE(temp);
  // The order matters: the table starts empty, so the add has to supply the row 0 that the removal
  // takes.
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { AddTempEntry(*temp, Entry("ab", "x")); },
           [&] { RemoveEntryAt(*temp, 0); },
           [&] { ResetTempTable(*temp); },
       }) {
    // Read again before each step, so a step that raises nothing cannot pass on an earlier one's
    // rise.
    const TableStamps before = ReadStamps(*temp);
    change();
    EXPECT_GT(ReadStamps(*temp).layout, before.layout);
  }
  auto copy = OpenTableFromBytes(test::EntryTableImage({Entry("a", "one")}));
  ASSERT_TRUE(copy);
  // Both changes work within the existing bytes. An append would need room, which a private copy
  // cannot grow to get.
  SetEntryOrder(*copy, First(*copy), 5);
  SortTable(*copy);
  EXPECT_EQ(ReadStamps(*copy).change, 0u);
  EXPECT_EQ(ReadStamps(*copy).layout, 0u);
}

}  // namespace
}  // namespace kal::store
