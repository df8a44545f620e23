// Typing with traditional output on: every key of the codes of a data folder's main.kmg goes
// through ClassifyKeyChar, InsertCodeChar and SearchCode, whose first page then shows converted
// words (each word looked up in traditional.kms, words with several forms expanded into several
// list entries). The same codes with the conversion off give the baseline.
//
// The data folder is the one the build makes from Debian's packages (KALIME_DATA, default
// build-tables/default-data under the current folder); it is copied, so the original stays as
// it is. Counters: median and 99th percentile of the time per key (microseconds) and heap
// allocations per key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"
#include "engine/lookup/output_conversion.h"
#include "platform/files.h"
#include "store/code_table.h"
#include "store/record_ops.h"
#include "store/table_layout.h"

namespace kal::engine {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxCodes = 60000;

struct Data {
  fs::path folder;
  std::vector<std::u16string> codes;
  std::string error;
};

const Data& TestData() {
  static Data data = [] {
    Data d;
    const char* env = std::getenv("KALIME_DATA");
    const fs::path source = env ? env : "build-tables/default-data";
    if (!fs::exists(source / "main.kmg") || !fs::exists(source / "traditional.kms")) {
      d.error = "no main.kmg and traditional.kms in " + source.string() + " (set KALIME_DATA)";
      return d;
    }
    d.folder = fs::temp_directory_path() / ("kal_conversion_bench_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::copy(source, d.folder, fs::copy_options::recursive, ec);
    if (ec) {
      d.error = "cannot copy " + source.string();
      return d;
    }
    auto main = store::OpenTable(d.folder / "main.kmg");
    if (!main) {
      d.error = "cannot open main.kmg";
      return d;
    }
    const uint32_t count = store::EntryCount(*main);
    for (uint32_t i = 0; i < count; ++i) {
      const auto entry = store::EntryAt(*main, i);
      if (!entry) continue;
      std::u16string code = store::UnpackCodeText(entry->code);
      if (d.codes.empty() || d.codes.back() != code) d.codes.push_back(std::move(code));
    }
    // An even spread over the table when it holds more codes than are typed.
    if (d.codes.size() > kMaxCodes) {
      std::vector<std::u16string> picked;
      const double step = static_cast<double>(d.codes.size()) / kMaxCodes;
      for (size_t k = 0; k < kMaxCodes; ++k) picked.push_back(d.codes[size_t(k * step)]);
      d.codes = std::move(picked);
    }
    return d;
  }();
  return data;
}

double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * values.size()));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
  return values[index];
}

void TypeCodes(benchmark::State& state, bool traditional) {
  const Data& data = TestData();
  if (!data.error.empty()) {
    state.SkipWithError(data.error.c_str());
    return;
  }
  ContextLocation location;
  location.dataFolder = platform::PathToUtf16(data.folder) + u"/";
  location.installFolder = location.dataFolder;
  location.imeName = u"kalido";
  ContextOptions options;
  options.guidText = kImeGuidText;
  InputContextPtr context = CreateInputContextAt(location, options);
  if (!context) {
    state.SkipWithError("cannot create an input context");
    return;
  }
  SetOutputConversion(*context, true, traditional);
  std::vector<double> perKey;
  size_t maxKeys = 0;
  for (const auto& code : data.codes) maxKeys += code.size();
  perKey.reserve(maxKeys);
  uint64_t keys = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    perKey.clear();
    for (const std::u16string& code : data.codes) {
      ResetComposition(*context);
      for (char16_t ch : code) {
        const uint64_t allocationsBefore = ::kal::bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        context->pending = PendingKey{};
        context->pending.text[0] = ch;
        context->pending.keyCode = ch;
        const KeyClass k = ClassifyKeyChar(*context, ch);
        if (k == KeyClass::Code || k == KeyClass::ActionFirst) {
          OpenComposition(*context);
          InsertCodeChar(*context);
          benchmark::DoNotOptimize(SearchCode(*context));
        }
        const auto end = std::chrono::steady_clock::now();
        allocations += ::kal::bench::AllocationCount() - allocationsBefore;
        perKey.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        ++keys;
      }
    }
  }
  SetOutputConversion(*context, true, false);
  state.counters["keys"] = static_cast<double>(perKey.size());
  state.counters["median_us"] = Percentile(perKey, 0.5);
  state.counters["p99_us"] = Percentile(perKey, 0.99);
  state.counters["allocs_per_key"] = keys ? static_cast<double>(allocations) / keys : 0;
}

void BM_TypeConversionOff(benchmark::State& state) { TypeCodes(state, false); }
void BM_TypeTraditional(benchmark::State& state) { TypeCodes(state, true); }

BENCHMARK(BM_TypeConversionOff)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeTraditional)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kal::engine

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(kal::engine::TestData().folder, ec);
  return 0;
}
