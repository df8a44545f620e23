// Code-table searches and adding a word, on generated wubi-like tables of 140 000 and 1 360 000
// records (codes of 1 to 4 lower-case letters, phrases of 1 to 4 CJK characters), mapped from
// files as the module maps them. The "allocs" counter shows heap allocations per operation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/wubi_like_table.h"
#include "platform/files.h"
#include "platform/text.h"
#include "store/changes.h"
#include "store/code_table.h"
#include "store/new_table.h"
#include "store/search.h"

namespace kal::store {
namespace {

namespace fs = std::filesystem;

// One generated data set: the folder with its files, the two tables opened from them, and keys to
// search for. BM_Find and BM_MapLookup test the table pointer before they use it.
struct Generated {
  fs::path folder;
  std::unique_ptr<CodeTable> main;
  std::unique_ptr<CodeTable> map;
  std::vector<std::string> keysByLength[5];  // existing codes of 1..4 bytes
  std::vector<std::u16string> mapKeys;
};

// Sorts the caller's records in place, so the image gets them in the order of less. The spans
// point into the records and are taken after the sort, which moves the records' contents.
std::vector<uint8_t> MakeImage(std::vector<RecordBytes>& records, uint32_t kind,
                               bool (*less)(const RecordBytes&, const RecordBytes&)) {
  std::sort(records.begin(), records.end(), less);
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return MakeTableImage(kind, spans);
}

}  // namespace

// Builds the data set for a record count on the first call and returns the kept one afterwards.
// The reference stays valid because a std::map does not move its elements when others are added.
// main asks for both sizes first, so no benchmark pays for the generation.
Generated& Tables(size_t records) {
  static std::map<size_t, std::unique_ptr<Generated>> cache;
  auto& slot = cache[records];
  if (slot) return *slot;
  slot = std::make_unique<Generated>();
  Generated& g = *slot;
  g.folder = fs::temp_directory_path() /
             ("kal_store_bench_" + std::to_string(::getpid()) + "_" + std::to_string(records));
  fs::create_directories(g.folder);

  // The record count is also the seed, so a given size yields the same table in each run.
  bench::WubiLikeTable generated = bench::MakeWubiLikeTable(records, uint32_t(records));
  for (int length = 0; length < 5; ++length)
    g.keysByLength[length] = generated.keysByLength[length];
  platform::WriteFileBytes(g.folder / "main.kmg", generated.image);
  g.main = OpenTable(g.folder / "main.kmg");

  std::mt19937 rng{static_cast<uint32_t>(records) + 1};
  // A string map of the same size: CJK text to a letter string.
  std::vector<RecordBytes> mapRecords;
  mapRecords.reserve(records);
  for (size_t i = 0; i < records; ++i) {
    const std::string key = bench::RandomPhrase(rng, 1 + int(rng() % 3));
    const std::string value = bench::RandomCode(rng);
    // Layout: four bytes of length, one byte of key length, the key, a zero, the value, a zero.
    // The length field leaves out its own four bytes: a three-byte key with a two-letter value
    // takes 12 bytes and stores 8. The zero fill supplies both terminators, so the copies below
    // must skip them.
    RecordBytes record(4 + 1 + key.size() + 1 + value.size() + 1, 0);
    StoreU32(record.data(), uint32_t(record.size() - 4));
    record[4] = uint8_t(key.size());
    std::copy(key.begin(), key.end(), record.begin() + 5);
    std::copy(value.begin(), value.end(), record.begin() + 5 + key.size() + 1);
    // Taken before the records are sorted, so lookups follow the random order of generation and
    // jump about the table.
    if (g.mapKeys.size() < 4096) g.mapKeys.push_back(platform::Utf8ToUtf16(key));
    mapRecords.push_back(std::move(record));
  }
  const auto mapImage =
      MakeImage(mapRecords, kKindStringMap, [](const RecordBytes& a, const RecordBytes& b) {
        // Orders by key bytes alone, with the length from byte 4 and the text from byte 5; a key
        // that is a prefix of another comes first. Records with equal keys end up in no particular
        // order.
        return std::string_view(reinterpret_cast<const char*>(a.data() + 5), a[4]) <
               std::string_view(reinterpret_cast<const char*>(b.data() + 5), b[4]);
      });
  platform::WriteFileBytes(g.folder / "dict.kms", mapImage);
  g.map = OpenTable(g.folder / "dict.kms");
  return g;
}

namespace {

// Rebuilds the folder names that Tables made, so the process id and both record counts must match
// the ones used there. The error code keeps a failed removal from throwing.
void Cleanup() {
  std::error_code ec;
  for (size_t records : {size_t{140000}, size_t{1360000}}) {
    fs::remove_all(fs::temp_directory_path() / ("kal_store_bench_" + std::to_string(::getpid()) +
                                                "_" + std::to_string(records)),
                   ec);
  }
}

// The search function is a template argument, so one body measures both FindExact and FindPrefix.
template <Range (*Find)(const CodeTable&, Key)>
void BM_Find(benchmark::State& state) {
  Generated& g = Tables(size_t(state.range(0)));
  const auto& keys = g.keysByLength[state.range(1)];
  if (keys.empty() || !g.main) {
    state.SkipWithError("no table");
    return;
  }
  size_t i = 0;
  uint64_t found = 0;
  // Read after the set-up, so only allocations made during the loop are counted. The loop takes
  // its key by reference and adds no string copy to the figure.
  const uint64_t before = ::kal::bench::AllocationCount();
  for (auto _ : state) {
    const std::string& key = keys[i++ % keys.size()];
    const Range range =
        Find(*g.main, Key(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
    // Summed over all searches and averaged below, so the "records" counter is the mean number of
    // matches per search.
    found += range.Size();
    benchmark::DoNotOptimize(range);
  }
  state.counters["allocs"] = benchmark::Counter(double(::kal::bench::AllocationCount() - before),
                                                benchmark::Counter::kAvgIterations);
  state.counters["records"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}

void BM_MapLookup(benchmark::State& state) {
  Generated& g = Tables(size_t(state.range(0)));
  if (!g.map) {
    state.SkipWithError("no map");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    auto list = MapLookup(*g.map, g.mapKeys[i++ % g.mapKeys.size()]);
    benchmark::DoNotOptimize(list);
  }
}

// MakeEntry .. RebuildPrefixTable under the writer lock, on a copy of the generated table.
void BM_AddWord(benchmark::State& state) {
  // Adds go to a copy, since the other benchmarks share main.kmg and must find it unchanged.
  Generated& g = Tables(size_t(state.range(0)));
  const fs::path path = g.folder / "add.kmg";
  fs::copy_file(g.folder / "main.kmg", path, fs::copy_options::overwrite_existing);
  auto table = OpenTable(path);
  std::mt19937 rng(99);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::u16string code = platform::Utf8ToUtf16(bench::RandomCode(rng));
    // The second character changes each round, so no phrase is added twice: the 200 rounds use
    // U+4E00 to U+4EC7. The text is made while the timer is paused, leaving only AddEntry in the
    // figure.
    const std::u16string phrase = u"\u3007" + std::u16string(1, char16_t(0x4E00 + n++));
    state.ResumeTiming();
    if (AddEntry(*table, code, phrase) != AddResult::Added) {
      state.SkipWithError("add failed");
      break;
    }
  }
  // The table is closed before its file is deleted.
  table.reset();
  fs::remove(path);
}

void BM_RebuildPrefixTable(benchmark::State& state) {
  Generated& g = Tables(size_t(state.range(0)));
  for (auto _ : state) {
    auto values = ComputePrefixTable(*g.main);
    benchmark::DoNotOptimize(values);
  }
}

// Registers each table size with each key length, six runs in all; range(0) is the record count
// and range(1) the key length that picks the list in keysByLength.
void FindArgs(benchmark::internal::Benchmark* b) {
  for (int64_t records : {140000, 1360000}) {
    for (int64_t length : {1, 2, 4}) b->Args({records, length});
  }
  b->ArgNames({"records", "keyBytes"});
}

void TableArgs(benchmark::internal::Benchmark* b) {
  b->Arg(140000)->Arg(1360000)->ArgName("records");
}

BENCHMARK(BM_Find<FindExact>)->Name("FindExact")->Apply(FindArgs);
BENCHMARK(BM_Find<FindPrefix>)->Name("FindPrefix")->Apply(FindArgs);
BENCHMARK(BM_MapLookup)->Name("MapLookup")->Apply(TableArgs);
BENCHMARK(BM_RebuildPrefixTable)
    ->Name("ComputePrefixTable")
    ->Apply(TableArgs)
    ->Unit(benchmark::kMicrosecond);
// Each iteration adds a word to the copy, so the fixed count limits how far the table grows while
// it is measured.
BENCHMARK(BM_AddWord)
    ->Name("AddWord")
    ->Apply(TableArgs)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal::store

// Replaces the stock main so that the tables can be built before the run and deleted after it.
// Setting KAL_BENCH_KEEP to any value leaves the folders in place.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Generated before any timing starts.
  kal::store::Tables(140000);
  kal::store::Tables(1360000);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!std::getenv("KAL_BENCH_KEEP")) kal::store::Cleanup();
  return 0;
}
