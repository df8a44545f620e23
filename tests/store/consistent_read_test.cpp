// Readers without locks: the change counter, catching up with a grown file, the writers' queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/text.h"
#include "store/changes.h"
#include "tests/store/store_fixture.h"
#include "tests/support/temp_dir.h"

namespace kal::store {
namespace {

using fixture::Entry;
using fixture::K;

bool HasWord(const CodeTable& table, std::string_view code, std::string_view phrase) {
  const auto phrases = fixture::PhrasesWithCode(table, FindExact(table, K(code)), code);
  return std::find(phrases.begin(), phrases.end(), phrase) != phrases.end();
}

// Four-letter codes spread over the alphabet; the phrase tells the word apart.
std::string CodeOf(int i, int salt) {
  std::string code;
  uint32_t x = uint32_t(i) * 2654435761u + uint32_t(salt) * 40503u;
  for (int k = 0; k < 4; ++k, x /= 25) code += char('a' + x % 25);
  return code;
}
std::string PhraseOf(int i, char16_t lead) {
  return platform::Utf16ToUtf8(std::u16string{lead, char16_t(0x4E00 + i)});
}

std::vector<RecordBytes> Originals(int n) {
  std::vector<RecordBytes> records;
  for (int i = 0; i < n; ++i) records.push_back(Entry(CodeOf(i, 0), PhraseOf(i, u'\u539F')));
  return records;
}

TEST(ChangeCounter, OddDuringAChangeAndNestsOnce) {
  kal::test::TempDir dir;
  const auto table = fixture::MappedTable(dir / "main.kmg", fixture::SortedImage(Originals(3)));
  ASSERT_TRUE(table);
  const uint32_t before = ChangeCounter(*table);
  EXPECT_EQ(before % 2, 0u);
  const uint32_t start = BeginRead(*table);
  EXPECT_TRUE(ReadStillValid(*table, start));
  {
    TableChange outer(*table);
    EXPECT_EQ(ChangeCounter(*table), before + 1);
    {
      TableChange inner(*table);
      EXPECT_EQ(ChangeCounter(*table), before + 1);
    }
    EXPECT_FALSE(ReadStillValid(*table, start));
  }
  EXPECT_EQ(ChangeCounter(*table), before + 2);
  EXPECT_FALSE(ReadStillValid(*table, start));
  // A private copy is no one else's: its header stays as it was.
  auto copy = OpenTableFromBytes(fixture::SortedImage(Originals(3)));
  ASSERT_EQ(AddEntry(*copy, u"zz", u"x"), AddResult::Failed);
  EXPECT_EQ(ChangeCounter(*copy), 0u);
}

TEST(ChangeCounter, AWriterThatDiedInAChangeDelaysReadersOnceAndIsHealedByTheNext) {
  kal::test::TempDir dir;
  const auto table = fixture::MappedTable(dir / "main.kmg", fixture::SortedImage(Originals(3)));
  ASSERT_TRUE(table);
  StoreU32(table->view + kChangeCounterOffset, 7);  // left odd
  // The first read waits a while, then goes ahead and marks the change abandoned; reads of it
  // then count as they are, without waiting.
  const uint32_t start = BeginRead(*table);
  EXPECT_EQ(table->abandonedChange, 7u);
  EXPECT_TRUE(ReadStillValid(*table, start));
  EXPECT_TRUE(ReadConsistently(
      *table, [&] { return HasWord(*table, CodeOf(1, 0), PhraseOf(1, u'\u539F')); }));
  ASSERT_EQ(AddEntry(*table, u"zz", u"x"), AddResult::Added);
  EXPECT_EQ(ChangeCounter(*table), 10u);  // 9 while the change ran, 10 after it
}

TEST(ConsistentRead, CatchesUpWithAGrownFileAndKeepsOldPointersReadable) {
  kal::test::TempDir dir;
  const auto path = dir / "main.kmg";
  const auto writer = fixture::MappedTable(path, fixture::SortedImage(Originals(50)));
  const auto reader = OpenTable(path);
  ASSERT_TRUE(writer && reader);
  const auto before = EntryAt(*reader, 0);
  ASSERT_TRUE(before);
  const std::string phrase(before->PhraseText());
  // The builder leaves no room: this add moves the records to a grown end of the file.
  ASSERT_EQ(AddEntry(*writer, u"zzzz", u"new"), AddResult::Added);
  ASSERT_GT(writer->size, reader->size);
  EXPECT_FALSE(HasWord(*reader, CodeOf(1, 0), PhraseOf(1, u'\u539F')));  // the plain view misses
  for (int i = 0; i < 50; ++i) {
    EXPECT_TRUE(ReadConsistently(*reader, [&] {
      return HasWord(*reader, CodeOf(i, 0), PhraseOf(i, u'\u539F'));
    })) << i;
  }
  EXPECT_TRUE(ReadConsistently(*reader, [&] { return HasWord(*reader, "zzzz", "new"); }));
  EXPECT_EQ(reader->size, writer->size);
  // The entry read from the old view still reads (that view stays mapped).
  EXPECT_EQ(before->PhraseText(), phrase);
}

TEST(AppendEntry, OneGrowthMakesRoomForManyWords) {
  kal::test::TempDir dir;
  const auto table = fixture::MappedTable(dir / "main.kmg", fixture::SortedImage(Originals(8000)));
  ASSERT_TRUE(table);
  const uint32_t oldStart = HeaderRecordAreaStart(*table);
  const size_t oldSize = table->size;
  ASSERT_EQ(AddEntry(*table, u"zzzz", u"first"), AddResult::Added);
  const size_t grown = table->size;
  // At least 64 KiB of the lowest records moved, not all of them, none of them split.
  EXPECT_GE(HeaderRecordAreaStart(*table) - oldStart, 64u * 1024);
  EXPECT_LT(grown - oldSize, oldSize - oldStart);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(AddEntry(*table, platform::Utf8ToUtf16(CodeOf(i, 1)),
                       platform::Utf8ToUtf16(PhraseOf(i, u'\u65B0'))),
              AddResult::Added);
  }
  EXPECT_EQ(table->size, grown);  // the next 2 000 words went into the gap
  EXPECT_TRUE(fixture::IsSorted(*table));
  EXPECT_EQ(fixture::StoredPrefixTable(*table), fixture::ReferencePrefixTable(*table));
  for (int i = 0; i < 8000; ++i) {
    ASSERT_TRUE(HasWord(*table, CodeOf(i, 0), PhraseOf(i, u'\u539F'))) << i;
  }
}

TEST(AddEntry, AStalePrefixTableIsRebuiltNotAdjusted) {
  kal::test::TempDir dir;
  auto image = fixture::SortedImage(Originals(200));
  std::fill(image.begin() + kPrefixTableOffset, image.begin() + kOffsetTableOffset, 0);
  const auto table = fixture::MappedTable(dir / "main.kmg", image);
  ASSERT_TRUE(table);
  ASSERT_EQ(AddEntry(*table, u"zz", u"x"), AddResult::Added);
  EXPECT_EQ(fixture::StoredPrefixTable(*table), fixture::ReferencePrefixTable(*table));
}

TEST(WriterQueue, ATicketThatNeverComesIsSkipped) {
  kal::test::TempDir dir;
  const auto table = fixture::MappedTable(dir / "main.kmg", fixture::SortedImage(Originals(3)));
  ASSERT_TRUE(table);
  // A writer took ticket 0 and died before its turn.
  StoreU32(table->view + kWriterTicketOffset, 1);
  ASSERT_EQ(AddEntry(*table, u"zz", u"x"), AddResult::Added);
  EXPECT_EQ(LoadU32(table->view + kWriterServingOffset), 2u);  // past the dead ticket
  // The queue is in order again: the next writer's ticket is the one served.
  ASSERT_EQ(AddEntry(*table, u"zy", u"x"), AddResult::Added);
  EXPECT_EQ(LoadU32(table->view + kWriterTicketOffset), 3u);
  EXPECT_EQ(LoadU32(table->view + kWriterServingOffset), 3u);
}

// Another process adds words all over the table (each one shifts the offsets behind it, and the
// growths move records to a new end of the file) while this one keeps the view it opened and
// searches every original word again and again.
TEST(ConcurrentReader, KeepsItsViewAndStillFindsEveryOriginalWord) {
  constexpr int kOriginals = 1500;
  constexpr int kAdded = 3000;
  kal::test::TempDir dir;
  const auto path = dir / "main.kmg";
  ASSERT_TRUE(platform::WriteFileBytes(path, fixture::SortedImage(Originals(kOriginals))));
  const auto reader = OpenTable(path);
  ASSERT_TRUE(reader);
  auto* done = static_cast<std::atomic<int>*>(::mmap(nullptr, sizeof(std::atomic<int>),
                                                     PROT_READ | PROT_WRITE,
                                                     MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(done, MAP_FAILED);
  new (done) std::atomic<int>(0);

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto writer = OpenTable(path);
    int status = writer ? 0 : 3;
    for (int i = 0; i < kAdded && status == 0; ++i) {
      if (AddEntry(*writer, platform::Utf8ToUtf16(CodeOf(i, 2)),
                   platform::Utf8ToUtf16(PhraseOf(i, u'\u65B0'))) != AddResult::Added) {
        status = 4;
      }
    }
    done->store(1);
    ::_exit(status);
  }
  int misses = 0;
  int passes = 0;
  while (done->load() == 0 || passes == 0) {
    for (int i = 0; i < kOriginals; ++i) {
      const std::string code = CodeOf(i, 0);
      const std::string phrase = PhraseOf(i, u'\u539F');
      if (!ReadConsistently(*reader, [&] { return HasWord(*reader, code, phrase); })) ++misses;
    }
    ++passes;
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::munmap(done, sizeof(std::atomic<int>));
  EXPECT_EQ(misses, 0) << "in " << passes << " passes";
  // The writer is done: its words are there at the next read.
  for (int i = 0; i < kAdded; ++i) {
    const std::string code = CodeOf(i, 2);
    const std::string phrase = PhraseOf(i, u'\u65B0');
    ASSERT_TRUE(ReadConsistently(*reader, [&] { return HasWord(*reader, code, phrase); })) << i;
  }
}

}  // namespace
}  // namespace kal::store
