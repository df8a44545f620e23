#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"
#include "store/changes.h"
#include "store/store_images.h"
#include "tests/store/store_fixture.h"
#include "tests/support/temp_dir.h"

namespace kal::store {
namespace {

using fixture::Entry;
using fixture::K;
using fixture::PhrasesWithCode;

TEST(CodeTable, MapsFilesAndFallsBackToAPrivateCopy) {
  kal::test::TempDir dir;
  const auto table =
      fixture::MappedTable(dir / "main.kmg", kal::test::EntryTableImage({Entry("a", "1")}));
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->IsMapped());
  EXPECT_TRUE(HasImeSignature(*table));
  EXPECT_EQ(FindExact(*table, K("a")).Size(), 1u);
  CloseTable(*table);
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_TRUE(FindExact(*table, K("a")).Empty());
  CloseTable(*table);

  // An empty file cannot be mapped: the private copy holds its bytes plus two zero bytes.
  ASSERT_TRUE(platform::WriteFileBytes(dir / "config.ksc", {}));
  const auto raw = OpenTable(dir / "config.ksc", TableFrame::RawFile);
  ASSERT_TRUE(raw);
  EXPECT_FALSE(raw->IsMapped());
  EXPECT_EQ(raw->size, 2u);
  EXPECT_EQ(raw->view[1], 0);
  EXPECT_EQ(GrowTable(*raw, 100), 0u);  // a copy cannot grow
  EXPECT_TRUE(raw->IsEmpty());

  EXPECT_FALSE(OpenTable(dir / "config.ksc"));  // no code-table frame
  EXPECT_FALSE(OpenTable(dir / "missing.kmg"));
}

TEST(CodeTable, SignatureNeedsGuidAndMark) {
  auto image = kal::test::EntryTableImage({Entry("a", "1")});
  EXPECT_TRUE(HasImeSignature(*OpenTableFromBytes(image)));
  EXPECT_FALSE(HasImeSignature(*OpenTableFromBytes(MakeEmptyTempImage())));
  image[kMarkOffset] = 0x05;
  EXPECT_FALSE(HasImeSignature(*OpenTableFromBytes(image)));
}

TEST(CodeTable, RecordsBeyondAShorterViewAreSkippedUntilRefresh) {
  kal::test::TempDir dir;
  const auto path = dir / "main.kmg";
  const auto writer =
      fixture::MappedTable(path, kal::test::EntryTableImage({Entry("m", "1"), Entry("n", "2")}));
  const auto reader = OpenTable(path);
  ASSERT_TRUE(writer && reader);
  const size_t oldSize = reader->size;
  // The builder's 4-byte gap: this add grows the file and moves the lowest records ("m" and
  // "n", all there are) behind the old end.
  ASSERT_EQ(AddEntry(*writer, u"a", u"new"), AddResult::Added);
  ASSERT_GT(writer->size, oldSize);
  EXPECT_EQ(reader->size, oldSize);
  EXPECT_EQ(HeaderCount(*reader), 3u);  // the shared header already counts it
  // "m", "n" (moved) and "a" now lie past the reader's view: absent, never read.
  EXPECT_FALSE(EntryAt(*reader, 0));
  EXPECT_FALSE(EntryAt(*reader, 1));
  EXPECT_FALSE(EntryAt(*reader, 2));
  EXPECT_TRUE(PhrasesWithCode(*reader, FindExact(*reader, K("a")), "a").empty());
  EXPECT_TRUE(PhrasesWithCode(*reader, FindExact(*reader, K("m")), "m").empty());

  ASSERT_TRUE(RefreshTable(*reader));
  EXPECT_EQ(reader->size, writer->size);
  EXPECT_THAT(PhrasesWithCode(*reader, FindExact(*reader, K("a")), "a"),
              ::testing::ElementsAre("new"));
  EXPECT_THAT(PhrasesWithCode(*reader, FindExact(*reader, K("m")), "m"),
              ::testing::ElementsAre("1"));
  EXPECT_TRUE(RefreshTable(*reader));  // same size: nothing to do
}

TEST(CodeTable, RefreshOfAFileThatTurnedBadLeavesItEmpty) {
  kal::test::TempDir dir;
  const auto path = dir / "main.kmg";
  const auto table = fixture::MappedTable(path, kal::test::EntryTableImage({Entry("a", "1")}));
  ASSERT_TRUE(table);
  {
    // Grown in place with a count the file cannot hold.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(kCountOffset);
    file.write("\xFF\xFF\xFF\x7F", 4);
    file.seekp(200000);
    file.write("x", 1);
  }
  EXPECT_FALSE(RefreshTable(*table));
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_TRUE(FindPrefix(*table, K("a")).Empty());
  EXPECT_FALSE(RefreshTable(*table));
}

TEST(OpenStore, NeedsConfigAndMainOnly) {
  kal::test::TempDir dir;
  const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(platform::WriteFileBytes(dir / name, bytes));
  };
  EXPECT_FALSE(OpenStore(dir.Path()));
  write("config.ksc", {1, 2, 3});
  EXPECT_FALSE(OpenStore(dir.Path()));
  write("main.kmg", kal::test::EntryTableImage({Entry("a", "1")}));
  write("engl.kmg", std::vector<uint8_t>(50, 0));  // too short: refused like a missing file
  write("temp.kmg", MakeEmptyTempImage());
  write("dict.kms", MakeEmptyTableImage(kKindStringMap));
  auto store = OpenStore(dir.Path());
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->config && store->main && store->temp && store->dict);
  EXPECT_FALSE(store->engl || store->danzi || store->sysl || store->traditional ||
               store->simplified);
  EXPECT_EQ(store->config->size, 3u);
  CloseStore(*store);
  EXPECT_FALSE(store->main);

  write("config.ksc", {});
  std::filesystem::remove(dir / "config.ksc");
  EXPECT_FALSE(OpenStore(dir.Path()));
}

TEST(OpenStoreFromImages, FollowsTheRulesOfTheDataFolder) {
  StoreImages images;
  EXPECT_FALSE(OpenStoreFromImages(images));
  images.config = {1, 2, 3};
  EXPECT_FALSE(OpenStoreFromImages(images));
  images.main = std::vector<uint8_t>(50, 0);  // too short for a table
  EXPECT_FALSE(OpenStoreFromImages(images));
  images.main = test::EntryTableImage({Entry("a", "1")});
  images.engl = std::vector<uint8_t>(50, 0);
  images.temp = MakeEmptyTempImage();
  images.dict = MakeEmptyTableImage(kKindStringMap);
  auto store = OpenStoreFromImages(images);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->config && store->main && store->temp && store->dict);
  EXPECT_FALSE(store->engl || store->danzi || store->sysl || store->traditional ||
               store->simplified);
  EXPECT_FALSE(store->main->IsMapped());
  EXPECT_EQ(store->main->size, images.main.size() + 2);  // a private copy's padding
  EXPECT_EQ(EntryCount(*store->main), 1u);
  // Private copies cannot grow: a word that needs room fails and leaves the table empty.
  EXPECT_FALSE(AppendEntry(*store->main, Entry("b", "2")));
  EXPECT_TRUE(store->main->IsEmpty());
  CloseStore(*store);
}

TEST(WriteLock, NestsInsideOneTable) {
  kal::test::TempDir dir;
  const auto table =
      fixture::MappedTable(dir / "main.kmg", kal::test::EntryTableImage({Entry("a", "1")}));
  ASSERT_TRUE(table);
  {
    TableWriteLock outer(*table);
    // Inner changes take the same lock again without blocking.
    EXPECT_EQ(AddEntry(*table, u"b", u"2"), AddResult::Added);
    EXPECT_EQ(table->lockDepth, 1);
  }
  EXPECT_EQ(table->lockDepth, 0);
  EXPECT_TRUE(platform::FileExists(dir / "main.kmg.lock"));
}

}  // namespace
}  // namespace kal::store
