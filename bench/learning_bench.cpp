// What a commit costs the learning: a generated wubi-like main.kmg of 1 360 000 entries (single
// characters under 1- to 4-letter codes among words), the shipped settings, and a danzi.kmi of
// one or two readings per character.
//
//  - CommitSingleCharacter: search a one-character code and commit it: frequency adjustment, the
//    commit history, and building temporary words from the last commits (up to twelve
//    characters, each candidate word looked up in main.kmg and temp.kmg before it is added).
//  - SaveTemporaryWord: commit a temporary word with "临时词上屏即存": it is appended to
//    main.kmg (placed, prefix table rebuilt) and taken out of temp.kmg.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/commit/commit.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/default_settings.h"
#include "store/changes.h"
#include "store/new_table.h"
#include "tests/support/support.h"

namespace kal::engine {
namespace {

namespace fs = std::filesystem;

struct Data {
  test::DataFolder folder;
  std::vector<std::u16string> singleCodes;  // codes whose first candidate is one character
  std::string error;
};

const Data& Generated() {
  static Data data = [] {
    Data d;
    constexpr size_t kRecords = 1360000;
    constexpr int kCharacters = 20902;
    std::mt19937 rng{2024};
    std::vector<store::RecordBytes> records;
    records.reserve(kRecords);
    while (records.size() < kRecords) {
      const uint32_t roll = rng() % 1000;
      const int length = roll < 2 ? 1 : roll < 40 ? 2 : roll < 200 ? 3 : 4;
      std::string code;
      for (int i = 0; i < length; ++i) code += char('a' + rng() % 25);
      const int chars = records.size() % 5 == 0 ? 1 : 2 + static_cast<int>(rng() % 3);
      std::u16string phrase;
      for (int c = 0; c < chars; ++c) phrase += char16_t(0x4E00 + rng() % kCharacters);
      const uint32_t flags =
          (1024 + rng() % 15000) | (store::kCategorySystem << store::kCategoryShift);
      records.push_back(test::EntryRecord(platform::Utf8ToUtf16(code), phrase, flags));
      if (chars == 1 && d.singleCodes.size() < 20000) {
        d.singleCodes.push_back(platform::Utf8ToUtf16(code));
      }
    }
    std::vector<test::MapPair> readings;
    for (int k = 0; k < kCharacters; ++k) {
      const std::u16string key(1, char16_t(0x4E00 + k));
      readings.push_back({key, std::u16string(1, char16_t('a' + k % 23))});
      if (k % 7 == 0) readings.push_back({key, std::u16string(1, char16_t('a' + k % 19))});
    }
    if (!d.folder.Settings()
             .MainRecords(std::move(records))
             .StringMap("danzi.kmi", readings)
             .EmptyTemp()
             .Ok()) {
      d.error = "cannot write the data folder";
    }
    return d;
  }();
  return data;
}

InputContextPtr OpenContext(const test::DataFolder& folder) {
  ContextOptions options;
  options.guidText = kImeGuidText;
  return CreateInputContextAt(folder.Location(u"kalido"), options);
}

void TypeCode(InputContext& context, std::u16string_view code) {
  ResetComposition(context);
  OpenComposition(context);
  for (char16_t ch : code) {
    context.pending = PendingKey{};
    context.pending.text[0] = ch;
    InsertCodeChar(context);
  }
  SearchCode(context);
}

void BM_CommitSingleCharacter(benchmark::State& state) {
  const Data& data = Generated();
  if (!data.error.empty()) return state.SkipWithError(data.error.c_str());
  InputContextPtr context = OpenContext(data.folder);
  if (!context) return state.SkipWithError("cannot create an input context");
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TypeCode(*context, data.singleCodes[next++ % data.singleCodes.size()]);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CommitCandidate(*context, 1, false, false));
  }
  state.counters["temp_words"] =
      static_cast<double>(store::EntryCount(*context->resources->store.temp));
}

void BM_SaveTemporaryWord(benchmark::State& state) {
  const Data& data = Generated();
  if (!data.error.empty()) return state.SkipWithError(data.error.c_str());
  InputContextPtr context = OpenContext(data.folder);
  if (!context) return state.SkipWithError("cannot create an input context");
  uint32_t serial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++serial;
    std::u16string code = u"zz";
    for (uint32_t n = serial; n > 0; n /= 26) code += char16_t(u'a' + n % 26);
    const auto record = store::MakeEntry(code, u"临时词语");
    store::AddTempEntry(*context->resources->store.temp, *record);
    TypeCode(*context, code);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CommitCandidate(*context, 1, false, false));
  }
}

BENCHMARK(BM_CommitSingleCharacter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveTemporaryWord)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal::engine

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
