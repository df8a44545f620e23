// Eight processes add 1 000 words each to one mapped table of 136 753 records while two more
// search it through consistent reads, never refreshing by hand. Reported: the worst single add (the
// application waits for it when a committed word is learnt), the mean add, and how often a reader
// missed a word that was in the table before the writers started. Each writer stops after 20 s at
// most.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/wubi_like_table.h"
#include "platform/files.h"
#include "platform/text.h"
#include "store/changes.h"
#include "store/code_table.h"
#include "store/search.h"

namespace kal::store {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWriters = 8;
constexpr int kReaders = 2;
constexpr int kWordsEach = 1000;
constexpr auto kWriterBudget = std::chrono::seconds(20);

// Written by one writer process and read by the parent after that process has ended. A failed add
// counts in adds and in both times as well as in failures.
struct WriterReport {
  double worstMs = 0;
  double totalMs = 0;
  uint32_t adds = 0;
  uint32_t failures = 0;
};
struct ReaderReport {
  uint64_t searches = 0;
  uint64_t misses = 0;
};
// Shared with the children through an anonymous shared mapping.
struct Board {
  // Stays 0 until all children have been forked, so that they start together.
  std::atomic<int> go{0};
  // Readers go on searching until this reaches 0.
  std::atomic<int> writersLeft{0};
  WriterReport writers[kWriters];
  ReaderReport readers[kReaders];
};

// The parent makes the first call before it forks, so the children inherit the finished table and
// do not generate it again.
const bench::WubiLikeTable& Source() {
  static const bench::WubiLikeTable table = bench::MakeWubiLikeTable(136753, 136753);
  return table;
}

void WaitForGo(const Board& board) {
  while (!board.go.load(std::memory_order_acquire)) std::this_thread::yield();
}

// Several phrases can share a code, so the whole range of exact matches is scanned for the phrase.
// Entries that cannot be read are passed over.
bool HasWord(CodeTable& table, const std::string& code, const std::string& phrase) {
  const Range range = FindExact(table, bench::KeyOf(code));
  for (uint32_t i = range.first; i < range.end; ++i) {
    const auto entry = EntryAt(table, i);
    if (entry && entry->CodeText() == code && entry->PhraseText() == phrase) return true;
  }
  return false;
}

// Opens the table before waiting, so that opening is in none of the add times. If it does not
// open, the loop is skipped but the writer still signs off, which the readers need in order to
// stop. _exit ends the forked child without running exit handlers or flushing buffers copied from
// the parent.
[[noreturn]] void RunWriter(const fs::path& path, int writer, Board& board) {
  WriterReport& report = board.writers[writer];
  auto table = OpenTable(path);
  WaitForGo(board);
  std::mt19937 rng(1000 + writer);
  const auto stopAt = Clock::now() + kWriterBudget;
  // The time limit is tested between adds, so an add already begun can end after it.
  for (int i = 0; i < kWordsEach && table && Clock::now() < stopAt; ++i) {
    const std::u16string code = platform::Utf8ToUtf16(bench::RandomCode(rng));
    // Writer and word number are both in the phrase, so no two adds store the same word: writer 3
    // with word 10 adds U+3007 U+4E03 U+4E0A.
    const std::u16string phrase = {u'\u3007', char16_t(0x4E00 + writer), char16_t(0x4E00 + i)};
    const auto before = Clock::now();
    const AddResult result = AddEntry(*table, code, phrase);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    report.worstMs = std::max(report.worstMs, ms);
    report.totalMs += ms;
    ++report.adds;
    if (result != AddResult::Added) ++report.failures;
  }
  board.writersLeft.fetch_sub(1, std::memory_order_release);
  ::_exit(0);
}

[[noreturn]] void RunReader(const fs::path& path, int reader, Board& board) {
  ReaderReport& report = board.readers[reader];
  auto table = OpenTable(path);
  const auto& sample = Source().sample;
  WaitForGo(board);
  // Starts the readers 977 samples apart, so that they do not search for the same words in step.
  size_t next = static_cast<size_t>(reader) * 977;
  while (table && board.writersLeft.load(std::memory_order_acquire) > 0) {
    const auto& [code, phrase] = sample[next++ % sample.size()];
    ++report.searches;
    // The sample words are in the table from the start and writers only add, so a false result
    // counts as a miss.
    if (!ReadConsistently(*table, [&] { return HasWord(*table, code, phrase); })) ++report.misses;
  }
  ::_exit(0);
}

void BM_ContendedAdds(benchmark::State& state) {
  const bench::WubiLikeTable& source = Source();
  const fs::path folder =
      fs::temp_directory_path() / ("kal_contention_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path path = folder / "main.kmg";
  // A shared mapping made before the fork lets the parent see what the children write; ordinary
  // memory would become a private copy in each child.
  void* shared =
      ::mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    state.SkipWithError("no shared memory");
    return;
  }
  double worst = 0, total = 0, adds = 0, failures = 0, searches = 0, misses = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::WriteFileBytes(path, source.image);
    // Constructing the board anew sets go to 0 and clears all reports for this iteration.
    Board& board = *new (shared) Board;
    // Must be set before go, or a reader would see 0 and stop without searching.
    board.writersLeft = kWriters;
    std::vector<pid_t> children;
    for (int i = 0; i < kWriters + kReaders; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        // RunWriter does not return, so only children 8 and 9 reach the next line, as readers 0
        // and 1.
        if (i < kWriters) RunWriter(path, i, board);
        RunReader(path, i - kWriters, board);
      }
      if (pid > 0) children.push_back(pid);
    }
    state.ResumeTiming();
    board.go.store(1, std::memory_order_release);
    // The reports are plain fields, so they are read only after the children have ended.
    for (const pid_t pid : children) ::waitpid(pid, nullptr, 0);
    for (const WriterReport& w : board.writers) {
      worst = std::max(worst, w.worstMs);
      total += w.totalMs;
      adds += w.adds;
      failures += w.failures;
    }
    for (const ReaderReport& r : board.readers) {
      searches += double(r.searches);
      misses += double(r.misses);
    }
  }
  ::munmap(shared, sizeof(Board));
  std::error_code ec;
  fs::remove_all(folder, ec);
  state.counters["worst_add_ms"] = worst;
  // The mean is taken over the adds of all writers, and is 0 if there were none.
  state.counters["mean_add_ms"] = adds > 0 ? total / adds : 0;
  state.counters["adds"] = adds;
  state.counters["failed_adds"] = failures;
  state.counters["reader_searches"] = searches;
  state.counters["reader_misses"] = misses;
}

BENCHMARK(BM_ContendedAdds)
    ->Name("ContendedAdds/writers:8/readers:2")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kal::store

BENCHMARK_MAIN();
