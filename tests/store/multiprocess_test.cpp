// Several processes add words to one table at the same time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/text.h"
#include "store/changes.h"
#include "tests/store/store_fixture.h"
#include "tests/support/temp_dir.h"

namespace kal::store {
namespace {

using fixture::Entry;
using fixture::K;

constexpr int kWriters = 6;
constexpr int kWordsEach = 80;

std::u16string WriterCode(int writer, int i) {
  // Spread over many first letters so the writers insert all over the table.
  std::u16string code;
  code += char16_t(u'a' + (i * 5 + writer) % 26);
  code += char16_t(u'a' + writer);
  code += char16_t(u'a' + i % 26);
  code += char16_t(u'a' + i / 26);
  return code;
}

std::u16string WriterPhrase(int writer, int i) {
  return std::u16string(1, char16_t(0x4E00 + writer * 100 + i));
}

// Child: waits for the start signal, then adds its words one by one, each with its own open.
[[noreturn]] void RunWriter(const platform::Path& path, int writer, int startFd) {
  char go = 0;
  if (::read(startFd, &go, 1) != 1) ::_exit(2);
  auto table = OpenTable(path);
  if (!table) ::_exit(3);
  for (int i = 0; i < kWordsEach; ++i) {
    if (AddEntry(*table, WriterCode(writer, i), WriterPhrase(writer, i)) != AddResult::Added) {
      ::_exit(4);
    }
  }
  ::_exit(0);
}

TEST(ConcurrentWriters, EveryWordArrivesAndTheTableStaysSound) {
  kal::test::TempDir dir;
  const auto path = dir / "main.kmg";
  ASSERT_TRUE(platform::WriteFileBytes(
      path, kal::test::EntryTableImage({Entry("m", "\xE4\xB8\xAD"), Entry("zz", "\xE5\x90\x96")})));
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(start[1]);
      RunWriter(path, writer, start[0]);
    }
    children.push_back(pid);
  }
  ::close(start[0]);
  const std::string go(kWriters, 'g');
  ASSERT_EQ(::write(start[1], go.data(), go.size()), ssize_t(go.size()));
  ::close(start[1]);
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  const auto table = OpenTable(path);
  ASSERT_TRUE(table);
  EXPECT_EQ(EntryCount(*table), 2u + kWriters * kWordsEach);
  EXPECT_TRUE(fixture::IsSorted(*table));
  EXPECT_EQ(fixture::StoredPrefixTable(*table), fixture::ReferencePrefixTable(*table));
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kWordsEach; ++i) {
      const std::string code = platform::Utf16ToUtf8(WriterCode(writer, i));
      EXPECT_THAT(fixture::PhrasesWithCode(*table, FindExact(*table, K(code)), code),
                  ::testing::ElementsAre(platform::Utf16ToUtf8(WriterPhrase(writer, i))))
          << code;
    }
  }
  // Every record lies in the file, at or above the record-area start.
  for (uint32_t i = 0; i < EntryCount(*table); ++i) {
    ASSERT_GE(*OffsetAt(*table, i), HeaderRecordAreaStart(*table));
  }
}

}  // namespace
}  // namespace kal::store
