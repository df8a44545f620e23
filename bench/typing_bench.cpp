// Typing latency through the host session, the way a Windows host delivers keys: each code of a
// code list is typed key by key (key down timed from the event to a built first page, key up
// untimed), and Esc clears the composition before the next code. Prints per-key p50/p90/p99/max,
// the same by key position (key#1 is the first key of a code), the time to open a session and
// heap allocations per key, in the format of the peer harnesses, for two data sets: the Wubi 86
// table and a generated table of 1 360 000 entries.
//
//   KALIME_CODE_LIST=FILE   codes, one a line, typed on the Wubi table (e.g. the peers' list);
//                           by default 5 000 codes drawn from the table itself
//   KALIME_BENCH_CODES=N    codes typed on the generated table (default 20 000)
//   KALIME_ROUNDS=N         types the list N times in one session, figures per round (default 1:
//                           every short code's first visit is in it)
//   KALIME_COMMIT=1         ends each code with Space (the first candidate committed, its order
//                           value adjusted as the frequency settings say) instead of Esc
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "bench/support/bench_data.h"
#include "host/host_session.h"
#include "platform/text.h"

namespace kal::host {
namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// The p-th value of sorted values, as the peers pick it.
double Pick(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[static_cast<size_t>(p * static_cast<double>(sorted.size() - 1))];
}

std::vector<std::u16string> ReadCodeList(const char* path) {
  std::vector<std::u16string> codes;
  std::ifstream in(path);
  std::string line;
  while (in >> line) codes.push_back(platform::Utf8ToUtf16(line));
  return codes;
}

// Codes of lower-case letters only, the keys every table here types.
std::vector<std::u16string> LetterCodes(const std::vector<std::u16string>& codes) {
  std::vector<std::u16string> out;
  for (const auto& code : codes) {
    if (!code.empty() &&
        std::all_of(code.begin(), code.end(), [](char16_t c) { return c >= u'a' && c <= u'z'; })) {
      out.push_back(code);
    }
  }
  return out;
}

std::vector<std::u16string> WubiCodes(const bench::DataSet& data) {
  if (const char* list = std::getenv("KALIME_CODE_LIST")) return LetterCodes(ReadCodeList(list));
  std::vector<std::u16string> codes = LetterCodes(data.codes);
  std::mt19937 rng{5000};
  std::shuffle(codes.begin(), codes.end(), rng);
  if (codes.size() > 5000) codes.resize(5000);
  return codes;
}

std::vector<std::u16string> GeneratedCodes(const bench::DataSet& data) {
  size_t count = 20000;
  if (const char* limit = std::getenv("KALIME_BENCH_CODES")) {
    count = static_cast<size_t>(std::strtoul(limit, nullptr, 10));
  }
  std::vector<std::u16string> codes = data.codes;
  if (codes.size() > count) codes.resize(count);
  return codes;
}

KeyEvent LetterKey(char16_t letter, bool up) {
  KeyEvent e;
  e.virtualKey = static_cast<uint8_t>(letter - u'a' + 'A');
  e.scanCode = 0x1E;
  e.keyUp = up;
  return e;
}

void Type(benchmark::State& state, const bench::DataSet& data,
          const std::vector<std::u16string>& codes, const char* name) {
  if (!data.error.empty()) {
    state.SkipWithError(data.error.c_str());
    return;
  }
  const engine::ContextLocation location = bench::LocationOf(data.folder);
  SessionSetup setup;
  setup.location = &location;
  size_t totalKeys = 0;
  for (const auto& code : codes) totalKeys += code.size();
  int rounds = 1;
  if (const char* env = std::getenv("KALIME_ROUNDS")) rounds = std::max(1, std::atoi(env));
  std::vector<double> all;
  std::vector<double> byPosition[5];
  // The same split by whether the prefix typed so far is typed for the first time in the session.
  std::vector<double> firstVisits[5];
  std::unordered_set<std::u16string> seen;
  all.reserve(totalKeys);
  for (auto& v : byPosition) v.reserve(totalKeys);
  for (auto& v : firstVisits) v.reserve(totalKeys);
  double openMs = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    const auto openStart = Clock::now();
    HostSession session(setup);
    openMs = Microseconds(Clock::now() - openStart) / 1000.0;
    if (!session.HasContext()) {
      state.SkipWithError("cannot open a session");
      return;
    }
    const ModifierState none;
    KeyEvent escape;
    escape.virtualKey = vk::kEscape;
    escape.scanCode = 0x01;
    if (const char* commit = std::getenv("KALIME_COMMIT"); commit && std::atoi(commit) != 0) {
      escape.virtualKey = vk::kSpace;
      escape.scanCode = 0x39;
    }
    uint64_t now = 1000;
    for (int round = 1; round <= rounds; ++round) {
      all.clear();
      for (auto& v : byPosition) v.clear();
      for (auto& v : firstVisits) v.clear();
      allocations = 0;
      for (const auto& code : codes) {
        for (size_t i = 0; i < code.size(); ++i) {
          const KeyEvent down = LetterKey(code[i], false);
          const uint64_t allocationsBefore = ::kal::bench::AllocationCount();
          const auto start = Clock::now();
          session.HandleKey(down, none, now);
          benchmark::DoNotOptimize(session.Context()->candidates.onPage);
          const double us = Microseconds(Clock::now() - start);
          allocations += ::kal::bench::AllocationCount() - allocationsBefore;
          all.push_back(us);
          if (i + 1 < 5) {
            byPosition[i + 1].push_back(us);
            if (seen.insert(code.substr(0, i + 1)).second) firstVisits[i + 1].push_back(us);
          }
          session.HandleKey(LetterKey(code[i], true), none, now += 30);
        }
        session.HandleKey(escape, none, now += 30);
        escape.keyUp = true;
        session.HandleKey(escape, none, now += 30);
        escape.keyUp = false;
      }
      std::sort(all.begin(), all.end());
      std::printf(
          "%s%s: open %.2f ms; keys=%zu p50=%.2fus p90=%.2fus p99=%.2fus max=%.1fus "
          "allocs_per_key=%.3f\n",
          name, rounds > 1 ? (" round " + std::to_string(round)).c_str() : "", openMs, all.size(),
          Pick(all, 0.5), Pick(all, 0.9), Pick(all, 0.99), Pick(all, 1.0),
          all.empty() ? 0.0 : static_cast<double>(allocations) / all.size());
      for (int position = 1; position < 5; ++position) {
        auto& v = byPosition[position];
        std::sort(v.begin(), v.end());
        if (!v.empty()) {
          std::printf("  key#%d n=%zu p50=%.2fus p90=%.2fus p99=%.2fus max=%.1fus\n", position,
                      v.size(), Pick(v, 0.5), Pick(v, 0.9), Pick(v, 0.99), Pick(v, 1.0));
        }
      }
      for (int position = 1; position < 5; ++position) {
        auto& v = firstVisits[position];
        std::sort(v.begin(), v.end());
        if (!v.empty()) {
          std::printf("  key#%d first visits n=%zu p50=%.2fus p90=%.2fus max=%.1fus\n", position,
                      v.size(), Pick(v, 0.5), Pick(v, 0.9), Pick(v, 1.0));
        }
      }
      std::fflush(stdout);
    }
  }
  state.counters["p50_us"] = Pick(all, 0.5);
  state.counters["p99_us"] = Pick(all, 0.99);
  state.counters["allocs_per_key"] =
      all.empty() ? 0.0 : static_cast<double>(allocations) / static_cast<double>(all.size());
  state.counters["open_ms"] = openMs;
}

void BM_TypeWubiThroughSession(benchmark::State& state) {
  const bench::DataSet& data = bench::WubiData();
  Type(state, data, WubiCodes(data), "wubi86");
}
void BM_TypeGeneratedThroughSession(benchmark::State& state) {
  const bench::DataSet& data = bench::GeneratedData();
  Type(state, data, GeneratedCodes(data), "generated 1.36M");
}

BENCHMARK(BM_TypeWubiThroughSession)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeGeneratedThroughSession)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kal::host

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kal::bench::RemoveBenchData();
  return 0;
}
