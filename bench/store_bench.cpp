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
#include "platform/files.h"
#include "platform/text.h"
#include "store/changes.h"
#include "store/code_table.h"
#include "store/new_table.h"
#include "store/search.h"
#include "tests/support/support.h"

namespace kal::store {
namespace {

namespace fs = std::filesystem;

struct Generated {
  fs::path folder;
  std::unique_ptr<CodeTable> main;
  std::unique_ptr<CodeTable> map;
  std::vector<std::string> keysByLength[5];  // existing codes of 1..4 bytes
  std::vector<std::u16string> mapKeys;
};

std::string RandomPhrase(std::mt19937& rng, int chars) {
  std::u16string text;
  for (int i = 0; i < chars; ++i) text += char16_t(0x4E00 + rng() % 20902);
  return platform::Utf16ToUtf8(text);
}

// Wubi-like: few one-letter codes, most words under four-letter codes; a code has 1..4 phrases.
std::string RandomCode(std::mt19937& rng) {
  const uint32_t roll = rng() % 1000;
  const int length = roll < 2 ? 1 : roll < 40 ? 2 : roll < 200 ? 3 : 4;
  std::string code;
  for (int i = 0; i < length; ++i) code += char('a' + rng() % 25);  // wubi uses a..y
  return code;
}

}  // namespace

Generated& Tables(size_t records) {
  static std::map<size_t, std::unique_ptr<Generated>> cache;
  auto& slot = cache[records];
  if (slot) return *slot;
  slot = std::make_unique<Generated>();
  Generated& g = *slot;
  g.folder = fs::temp_directory_path() /
             ("kal_store_bench_" + std::to_string(::getpid()) + "_" + std::to_string(records));
  fs::create_directories(g.folder);

  std::mt19937 rng{static_cast<uint32_t>(records)};
  std::vector<RecordBytes> entries;
  entries.reserve(records);
  while (entries.size() < records) {
    const std::string code = RandomCode(rng);
    const int phrases = 1 + int(rng() % 3);
    for (int p = 0; p < phrases && entries.size() < records; ++p) {
      const std::string phrase = RandomPhrase(rng, 1 + int(rng() % 4));
      auto record = MakeEntryFromParts(
          uint32_t(1024 + rng() % 15000) | (kCategorySystem << kCategoryShift),
          Key(reinterpret_cast<const uint8_t*>(code.data()), code.size()),
          std::span(reinterpret_cast<const uint8_t*>(phrase.data()), phrase.size()));
      entries.push_back(std::move(*record));
      if (g.keysByLength[code.size()].size() < 4096) g.keysByLength[code.size()].push_back(code);
    }
  }
  // Duplicates of code and phrase are harmless for searching.
  platform::WriteFileBytes(g.folder / "main.kmg", test::EntryTableImage(std::move(entries)));
  g.main = OpenTable(g.folder / "main.kmg");

  // A string map of the same size: CJK text to a letter string.
  std::vector<test::MapPair> pairs;
  pairs.reserve(records);
  for (size_t i = 0; i < records; ++i) {
    std::u16string key = platform::Utf8ToUtf16(RandomPhrase(rng, 1 + int(rng() % 3)));
    std::u16string value = platform::Utf8ToUtf16(RandomCode(rng));
    if (g.mapKeys.size() < 4096) g.mapKeys.push_back(key);
    pairs.push_back({std::move(key), std::move(value)});
  }
  platform::WriteFileBytes(g.folder / "dict.kms", test::StringMapImage(pairs));
  g.map = OpenTable(g.folder / "dict.kms");
  return g;
}

namespace {

void Cleanup() {
  std::error_code ec;
  for (size_t records : {size_t{140000}, size_t{1360000}}) {
    fs::remove_all(fs::temp_directory_path() / ("kal_store_bench_" + std::to_string(::getpid()) +
                                                "_" + std::to_string(records)),
                   ec);
  }
}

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
  const uint64_t before = ::kal::bench::AllocationCount();
  for (auto _ : state) {
    const std::string& key = keys[i++ % keys.size()];
    const Range range =
        Find(*g.main, Key(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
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
  Generated& g = Tables(size_t(state.range(0)));
  const fs::path path = g.folder / "add.kmg";
  fs::copy_file(g.folder / "main.kmg", path, fs::copy_options::overwrite_existing);
  auto table = OpenTable(path);
  std::mt19937 rng(99);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::u16string code = platform::Utf8ToUtf16(RandomCode(rng));
    const std::u16string phrase = u"\u3007" + std::u16string(1, char16_t(0x4E00 + n++));
    state.ResumeTiming();
    if (AddEntry(*table, code, phrase) != AddResult::Added) {
      state.SkipWithError("add failed");
      break;
    }
  }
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
BENCHMARK(BM_AddWord)
    ->Name("AddWord")
    ->Apply(TableArgs)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal::store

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
