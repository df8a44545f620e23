// The builder at the scale of a full shipped table: a 1 360 000-entry text built into main.kmg,
// then 100 000 entries batch-added into it. Reports times and the peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <random>
#include <string>

#include "store/code_table.h"
#include "tabletools/batch_add.h"
#include "tabletools/full_build.h"

namespace {

namespace fs = std::filesystem;

// Deterministic table text: codes of 1 to 4 letters, phrases of 1 to 4 common CJK characters.
std::u16string SyntheticText(size_t entries, uint32_t seed) {
  // The sequence depends on the seed alone: mt19937 is specified exactly, and the ranges are cut
  // with % rather than a library distribution, so equal arguments give equal text.
  std::mt19937 random(seed);
  std::u16string text;
  // A line averages 8 units (2.5 for the phrase, a tab, 2.5 for the code, CR LF) and takes 11 at
  // most, so reserving 10 per entry avoids regrowth in practice.
  text.reserve(entries * 10);
  for (size_t i = 0; i < entries; ++i) {
    const size_t phraseLength = 1 + random() % 4;
    for (size_t k = 0; k < phraseLength; ++k) {
      text += static_cast<char16_t>(0x4E00 + random() % 0x5000);
    }
    text += u'\t';
    const size_t codeLength = 1 + random() % 4;
    for (size_t k = 0; k < codeLength; ++k) text += static_cast<char16_t>(u'a' + random() % 25);
    text += u"\r\n";
  }
  return text;
}

// Linux gives ru_maxrss in KiB, hence the division. It is the high-water mark of the whole process
// and never falls, so a benchmark that runs later also reports the peaks of earlier ones.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

fs::path BenchFolder() {
  const fs::path folder = fs::temp_directory_path() / "kal_tabletools_bench";
  fs::create_directories(folder);
  return folder;
}

void BM_FullBuild(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  const std::u16string text = SyntheticText(entries, 1);
  const fs::path out = BenchFolder() / "main.kmg";
  size_t unique = 0;
  // The text is generated before the loop and stays out of the time, though its memory counts in
  // the peak.
  for (auto _ : state) unique = kal::tabletools::BuildMainTable(text, out);
  state.counters["entries"] = static_cast<double>(unique);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_FullBuild)->Arg(1360000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BatchAdd(benchmark::State& state) {
  const size_t entries = static_cast<size_t>(state.range(0));
  const fs::path base = BenchFolder() / "base.kmg";
  const fs::path work = BenchFolder() / "work.kmg";
  // The base table is built once, untimed. Seed 2 then gives additions drawn from a different
  // sequence than the base.
  kal::tabletools::BuildMainTable(SyntheticText(1360000, 1), base);
  const std::u16string additions = SyntheticText(entries, 2);
  size_t added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // BatchAdd changes the table it is given, so each iteration starts from a fresh copy of the
    // base; copying and opening happen while the timer is paused.
    fs::copy_file(base, work, fs::copy_options::overwrite_existing);
    auto table = kal::store::OpenTable(work);
    state.ResumeTiming();
    added = kal::tabletools::BatchAdd(*table, additions, {}).added;
  }
  state.counters["added"] = static_cast<double>(added);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_BatchAdd)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
