// The candidate sources beside the main table, on generated tables of realistic size:
// English words typed letter by letter (120 000 words), association after a commit (300 000
// association words under 3 000 heads), smart association (20 000 guide records of 40 follow
// words: the lists of a commit, then a one-letter search), and the number forms of temporary
// English. Counters: time per operation (microseconds) and heap allocations per operation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/default_settings.h"
#include "settings/key_slot.h"
#include "store/changes.h"
#include "store/new_table.h"
#include "store/record_ops.h"
#include "store/table_layout.h"
#include "tests/support/support.h"

namespace kal::engine {
namespace {

namespace fs = std::filesystem;

// Each drawn character lies between U+4E00 and U+59B7, so it takes one UTF-16 unit and three UTF-8
// bytes; n = 2 gives a key of 6 bytes.
std::string Characters(std::mt19937& rng, int n) {
  std::u16string text;
  for (int i = 0; i < n; ++i) text += static_cast<char16_t>(0x4E00 + rng() % 3000);
  return platform::Utf16ToUtf8(text);
}

// A guide word of 40 follow entries.
test::GuideWord GuideOf(const std::string& key, std::mt19937& rng) {
  test::GuideWord g{key, {}};
  for (int k = 0; k < 40; ++k) {
    std::u16string code;
    // Codes get two to four letters, and each phrase one or two characters.
    const int length = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < length; ++i) code += static_cast<char16_t>('a' + rng() % 26);
    g.follows.push_back({code, Characters(rng, 1 + static_cast<int>(rng() % 2))});
  }
  return g;
}

// One record per word: the first of equal words stays.
std::vector<test::ListWord> Distinct(std::vector<test::ListWord> words) {
  std::set<std::string> seen;
  // Only the word is compared: insert reports false for a word already in the set, and that later
  // copy goes together with its own number.
  std::erase_if(words, [&](const test::ListWord& w) { return !seen.insert(w.word).second; });
  return words;
}

// The folder object stays with the word lists drawn from it, because the contexts are opened at
// its location; ok stays false until the tables are written.
struct Data {
  test::DataFolder folder;
  std::vector<std::string> englishWords;
  std::vector<std::string> heads;  // association keys and guide keys
  bool ok = false;
};

// Built on the first call and kept for the whole process, so all benchmarks here share one set of
// tables. The fixed seed repeats the data from run to run, but all lists draw from the same
// generator: adding or removing one draw changes everything generated after it.
const Data& Tables() {
  static Data data = [] {
    Data d;
    std::mt19937 rng{2026};
    std::vector<test::Word> main;
    for (char16_t c = u'a'; c <= u'z'; ++c) {
      main.push_back({std::u16string(1, c), platform::Utf8ToUtf16(Characters(rng, 1)), 1024});
    }
    std::vector<test::ListWord> english;
    for (int i = 0; i < 120000; ++i) {
      std::string word;
      // Two to eleven letters; the first letter comes from the first twelve of the string below,
      // the others from all 26.
      const int length = 2 + static_cast<int>(rng() % 10);
      // Common letters first, as English words have them.
      for (int k = 0; k < length; ++k)
        word += "etaoinshrdlucmfwypvbgkjqxz"[rng() % (k == 0 ? 12 : 26)];
      english.push_back({word, static_cast<uint32_t>(1 + rng() % 60000)});
      // Every 40th word is typed later: 120000 / 40 = 3000 words. They are taken before equal
      // words are removed, which is harmless since one copy of each stays in the table.
      if (i % 40 == 0) d.englishWords.push_back(word);
    }
    for (int i = 0; i < 3000; ++i) d.heads.push_back(Characters(rng, 2));
    std::vector<test::ListWord> association;
    for (int i = 0; i < 300000; ++i) {
      // With 300000 words over 3000 heads, a head gets about 100 continuations, each one or two
      // characters long.
      association.push_back(
          {d.heads[rng() % d.heads.size()] + Characters(rng, 1 + static_cast<int>(rng() % 2)),
           static_cast<uint32_t>(1 + rng() % 60000)});
    }
    std::vector<test::GuideWord> guide;
    std::set<std::string> guideKeys;
    for (int i = 0; i < 20000; ++i) {
      // The first 3000 records reuse the association heads, so each head that the benchmarks look
      // up also has a guide record; the rest get random two-character keys.
      test::GuideWord g =
          GuideOf(i < 3000 ? d.heads[static_cast<size_t>(i)] : Characters(rng, 2), rng);
      // A repeated key is dropped, so the guide can hold somewhat fewer than 20000 records. The
      // set copies the key before the record is moved away.
      if (guideKeys.insert(g.key).second) guide.push_back(std::move(g));
    }
    d.folder.Standard(main)
        .WordList("engl.kmg", Distinct(std::move(english)))
        .WordList("sysl.kmg", Distinct(std::move(association)))
        .Guide(guide);
    d.ok = d.folder.Ok();
    return d;
  }();
  return data;
}

// A null result means the benchmark has already been marked as skipped, so callers just return.
// The first call also pays for building the tables, which happens before Measure starts its clock.
InputContextPtr OpenContext(benchmark::State& state) {
  const Data& data = Tables();
  if (!data.ok) {
    state.SkipWithError("cannot write the tables");
    return nullptr;
  }
  ContextOptions options;
  options.guidText = kImeGuidText;
  InputContextPtr context = CreateInputContextAt(data.folder.Location(u"kalido"), options);
  if (!context) state.SkipWithError("cannot create an input context");
  return context;
}

// Runs op once per iteration; reports the time and allocations per operation.
template <typename Op>
void Measure(benchmark::State& state, Op op) {
  // op returns how many operations it did, so an iteration may count for more than one: typing a
  // seven-letter word adds 7.
  uint64_t operations = 0;
  const uint64_t allocationsBefore = ::kal::bench::AllocationCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) operations += op();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The fallback to 1 avoids a division by zero when no iteration ran.
  const double n = operations > 0 ? static_cast<double>(operations) : 1.0;
  // For example, 0.5 seconds over 100000 operations gives 5 microseconds.
  state.counters["us_per_op"] = seconds * 1e6 / n;
  state.counters["allocs_per_op"] =
      static_cast<double>(::kal::bench::AllocationCount() - allocationsBefore) / n;
}

// Puts a whole code into the composition without searching in between, so the caller's single
// SearchCode sees the finished code. The pending key is cleared for each character so that nothing
// of the previous key remains.
void SetCode(InputContext& c, std::u16string_view code) {
  ResetComposition(c);
  for (char16_t ch : code) {
    c.pending = PendingKey{};
    c.pending.text[0] = ch;
    InsertCodeChar(c);
  }
}

void BM_EnglishWordLetterByLetter(benchmark::State& state) {
  InputContextPtr context = OpenContext(state);
  if (!context) return;
  const auto& words = Tables().englishWords;
  size_t next = 0;
  Measure(state, [&]() -> uint64_t {
    InputContext& c = *context;
    ResetComposition(c);
    // Or-ed in after the reset, so English mode is on for each word and the other mode bits stay
    // as they are.
    c.modes |= kModeEnglish;
    // The index wraps around, so any number of iterations cycles through the same words in the
    // same order.
    const std::string& word = words[next++ % words.size()];
    for (char ch : word) {
      c.pending = PendingKey{};
      c.pending.text[0] = static_cast<char16_t>(ch);
      InsertCodeChar(c);
      benchmark::DoNotOptimize(SearchCode(c));
    }
    // Counts letters, not words, so the reported figures are per key typed.
    return word.size();
  });
}
BENCHMARK(BM_EnglishWordLetterByLetter);

void BM_AssociationAfterCommit(benchmark::State& state) {
  InputContextPtr context = OpenContext(state);
  if (!context) return;
  // Set once before the measurement, so the cost of changing the setting is not counted.
  WriteIme(*context).SetBits(settings::ime_field::kOptions,
                             settings::layout::options::kAssociateOnCommit, true);
  const auto& heads = Tables().heads;
  size_t next = 0;
  Measure(state, [&]() -> uint64_t {
    InputContext& c = *context;
    const std::string& head = heads[next++ % heads.size()];
    // The key is filled in directly instead of committing a word, so only the association lookup
    // is timed. Its length is in UTF-8 bytes, 6 for a two-character head.
    std::copy(head.begin(), head.end(), c.association.key);
    c.association.keyLength = static_cast<int>(head.size());
    benchmark::DoNotOptimize(AssociateAfterCommit(c));
    return 1;
  });
}
BENCHMARK(BM_AssociationAfterCommit);

void BM_SmartAssociationCommitThenKey(benchmark::State& state) {
  InputContextPtr context = OpenContext(state);
  if (!context) return;
  const auto& heads = Tables().heads;
  std::vector<std::u16string> texts;
  // Converted beforehand, so neither the time nor the allocations of the conversion reach the
  // counters.
  for (const auto& h : heads) texts.push_back(platform::Utf8ToUtf16(h));
  size_t next = 0;
  Measure(state, [&]() -> uint64_t {
    InputContext& c = *context;
    const std::u16string& text = texts[next++ % texts.size()];
    // One operation covers both the loading of the lists and the search that follows; the length
    // passed here is in UTF-16 units, 2 for a head.
    LoadFollowLists(c, text.data(), static_cast<int>(text.size()));
    SetCode(c, u"d");
    benchmark::DoNotOptimize(SearchCode(c));
    return 1;
  });
}
BENCHMARK(BM_SmartAssociationCommitThenKey);

void BM_TemporaryEnglishNumberForms(benchmark::State& state) {
  InputContextPtr context = OpenContext(state);
  if (!context) return;
  // The codes below start with this character, so it has to be the lead key before any of them is
  // typed.
  WriteKme(*context).Set(settings::kme_field::kEnglishLeadKey, *settings::KeySlotFromChar(u'`'));
  const std::u16string codes[] = {u"`2024.5.1", u"`123.45", u"`100000005", u"`12.25"};
  size_t next = 0;
  Measure(state, [&]() -> uint64_t {
    // The 4 must match the number of codes above. One operation is a whole code with one search at
    // its end, not one key.
    SetCode(*context, codes[next++ % 4]);
    benchmark::DoNotOptimize(SearchCode(*context));
    return 1;
  });
}
BENCHMARK(BM_TemporaryEnglishNumberForms);

}  // namespace
}  // namespace kal::engine

BENCHMARK_MAIN();
