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
#include <cstdlib>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/bench_data.h"
#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"

namespace kal::engine {
namespace {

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

double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
  return values[index];
}

void TypeCodes(benchmark::State& state, const bench::DataSet& data) {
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
  InputContextPtr context = bench::OpenContext(data.folder);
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

void BM_TypeWubiCodes(benchmark::State& state) { TypeCodes(state, bench::WubiData()); }
void BM_TypeGeneratedCodes(benchmark::State& state) { TypeCodes(state, bench::GeneratedData()); }

BENCHMARK(BM_TypeWubiCodes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeGeneratedCodes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kal::engine

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kal::bench::RemoveBenchData();
  return 0;
}
