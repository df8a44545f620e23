// Typing through the engine: every key of realistic codes goes through ClassifyKeyChar,
// InsertCodeChar and SearchCode (lookup, ordering and the first page), as a host drives it.
// Two data sets: every code of the Wubi 86 table that the default data folder is built from
// (Debian's rime-data-wubi, or KALIME_WUBI_DICT), and a generated wubi-like table of 1 360 000
// entries typed with 200 000 of its codes.
//
// Counters: the median and 99th percentile of the CPU time per key (microseconds), heap
// allocations per key, and the memory of one input context: its size, and the heap that
// creating it and typing every code added to the process (the mapped tables are shared, not
// counted).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/default_settings.h"
#include "store/changes.h"
#include "store/new_table.h"
#include "store/table_layout.h"
#include "tabletools/dictionary_sources.h"
#include "tabletools/full_build.h"
#include "tabletools/text_decode.h"
#include "tests/support/support.h"

namespace kal::engine {
namespace {

namespace fs = std::filesystem;

// Heap bytes in use (small blocks and mmapped ones): what a context and its tables' bookkeeping
// cost the process privately. The mapped table files are shared and not counted.
double HeapKilobytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
}

// The thread's CPU time: per-key times that other load on the machine does not inflate.
double ThreadCpuMicroseconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

struct DataSet {
  test::DataFolder folder;
  std::vector<std::u16string> codes;
  std::string error;
};

const DataSet& WubiData() {
  static DataSet data = [] {
    DataSet d;
    const char* env = std::getenv("KALIME_WUBI_DICT");
    const fs::path source = env ? env : "/usr/share/rime-data/wubi86.dict.yaml";
    const auto yaml = tabletools::ReadTableText(source);
    if (!yaml) {
      d.error = "cannot read " + source.string() + " (install rime-data-wubi)";
      return d;
    }
    auto entries = tabletools::ParseRimeDictionary(*yaml);
    tabletools::SortByWeight(entries);
    if (tabletools::BuildMainTable(tabletools::CodeTableText(entries), d.folder / "main.kmg") ==
            0 ||
        !tabletools::StampMainTableSignature(d.folder / "main.kmg") ||
        !d.folder.Settings().EmptyTemp().Ok()) {
      d.error = "cannot build the table";
      return d;
    }
    for (const auto& e : entries) d.codes.push_back(e.code);
    std::sort(d.codes.begin(), d.codes.end());
    d.codes.erase(std::unique(d.codes.begin(), d.codes.end()), d.codes.end());
    return d;
  }();
  return data;
}

// Wubi-like: few one-letter codes, most words under four-letter codes; one to three phrases a
// code; the first 35 000 entries carry the common mark, as the builder gives it.
const DataSet& GeneratedData() {
  static DataSet data = [] {
    DataSet d;
    constexpr size_t kRecords = 1360000;
    std::mt19937 rng{1360000};
    std::vector<store::RecordBytes> records;
    records.reserve(kRecords);
    std::vector<std::u16string> codes;
    while (records.size() < kRecords) {
      const uint32_t roll = rng() % 1000;
      const int length = roll < 2 ? 1 : roll < 40 ? 2 : roll < 200 ? 3 : 4;
      std::string code;
      for (int i = 0; i < length; ++i) code += char('a' + rng() % 25);
      const int phrases = 1 + static_cast<int>(rng() % 3);
      for (int p = 0; p < phrases && records.size() < kRecords; ++p) {
        std::u16string phrase;
        const int chars = 1 + static_cast<int>(rng() % 4);
        for (int c = 0; c < chars; ++c) phrase += char16_t(0x4E00 + rng() % 20902);
        uint32_t flags = (1024 + rng() % 15000) | (store::kCategorySystem << store::kCategoryShift);
        if (records.size() < 35000) flags |= store::kCommonFlag;
        records.push_back(test::EntryRecord(platform::Utf8ToUtf16(code), phrase, flags));
      }
      if (codes.size() < 200000) codes.push_back(platform::Utf8ToUtf16(code));
    }
    if (!d.folder.Settings().MainRecords(std::move(records)).EmptyTemp().Ok()) {
      d.error = "cannot write the table";
      return d;
    }
    d.codes = std::move(codes);
    return d;
  }();
  return data;
}

InputContextPtr OpenContext(const test::DataFolder& folder) {
  ContextOptions options;
  options.guidText = kImeGuidText;
  return CreateInputContextAt(folder.Location(u"kalido"), options);
}

double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
  return values[index];
}

void TypeCodes(benchmark::State& state, const DataSet& data) {
  if (!data.error.empty()) {
    state.SkipWithError(data.error.c_str());
    return;
  }
  // KALIME_BENCH_CODES=N types only the first N codes (a quicker run).
  size_t codeCount = data.codes.size();
  if (const char* limit = std::getenv("KALIME_BENCH_CODES")) {
    codeCount = std::min(codeCount, static_cast<size_t>(std::strtoul(limit, nullptr, 10)));
  }
  const std::span<const std::u16string> codes(data.codes.data(), codeCount);
  std::vector<double> perKey;
  size_t maxKeys = 0;
  for (const auto& code : codes) maxKeys += code.size();
  perKey.reserve(maxKeys);  // before measuring, so only the context's memory is counted
  const double heapBefore = HeapKilobytesInUse();
  InputContextPtr context = OpenContext(data.folder);
  if (!context) {
    state.SkipWithError("cannot create an input context");
    return;
  }
  uint64_t keys = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    perKey.clear();
    for (const std::u16string& code : codes) {
      ResetComposition(*context);
      for (char16_t ch : code) {
        const uint64_t allocationsBefore = ::kal::bench::AllocationCount();
        const double start = ThreadCpuMicroseconds();
        context->pending = PendingKey{};
        context->pending.text[0] = ch;
        context->pending.keyCode = ch;
        const KeyClass k = ClassifyKeyChar(*context, ch);
        if (k == KeyClass::Code || k == KeyClass::ActionFirst) {
          OpenComposition(*context);
          InsertCodeChar(*context);
          benchmark::DoNotOptimize(SearchCode(*context));
        }
        const double end = ThreadCpuMicroseconds();
        allocations += ::kal::bench::AllocationCount() - allocationsBefore;
        perKey.push_back(end - start);
        ++keys;
      }
    }
  }
  const double heapAfter = HeapKilobytesInUse();
  state.counters["keys"] = static_cast<double>(perKey.size());
  state.counters["median_us"] = Percentile(perKey, 0.5);
  state.counters["p99_us"] = Percentile(perKey, 0.99);
  state.counters["allocs_per_key"] = keys ? static_cast<double>(allocations) / keys : 0;
  state.counters["context_kB"] = static_cast<double>(sizeof(InputContext)) / 1024.0;
  state.counters["context_heap_kB"] = heapAfter - heapBefore;
}

void BM_TypeWubiCodes(benchmark::State& state) { TypeCodes(state, WubiData()); }
void BM_TypeGeneratedCodes(benchmark::State& state) { TypeCodes(state, GeneratedData()); }

BENCHMARK(BM_TypeWubiCodes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeGeneratedCodes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kal::engine

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
