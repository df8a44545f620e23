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

namespace kal::engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes WordRecord(const std::string& word, uint32_t flags) {
  Bytes r(4);
  store::StoreU32(r.data(), flags);
  r.push_back(static_cast<uint8_t>(word.size()));
  r.insert(r.end(), word.begin(), word.end());
  return r;
}

Bytes Image(uint32_t kind, std::vector<Bytes>& records) {
  std::sort(records.begin(), records.end(), [](const Bytes& a, const Bytes& b) {
    return store::CompareRecords(a.data(), b.data()) < 0;
  });
  records.erase(std::unique(records.begin(), records.end(),
                            [](const Bytes& a, const Bytes& b) {
                              return store::CompareKeys(a.data() + 4, b.data() + 4) == 0;
                            }),
                records.end());
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return store::MakeTableImage(kind, spans);
}

std::string Characters(std::mt19937& rng, int n) {
  std::u16string text;
  for (int i = 0; i < n; ++i) text += static_cast<char16_t>(0x4E00 + rng() % 3000);
  return platform::Utf16ToUtf8(text);
}

// A guide record: key, list (weight, n, offsets from the n field, reserved), follow entries.
Bytes GuideRecord(const std::string& key, std::mt19937& rng) {
  std::vector<Bytes> entries;
  for (int k = 0; k < 40; ++k) {
    std::string code;
    const int length = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < length; ++i) code += static_cast<char>('a' + rng() % 26);
    const std::string phrase = Characters(rng, 1 + static_cast<int>(rng() % 2));
    entries.push_back(*store::MakeEntryFromParts(
        0x01000000, store::Key(reinterpret_cast<const uint8_t*>(code.data()), code.size()),
        std::span(reinterpret_cast<const uint8_t*>(phrase.data()), phrase.size())));
  }
  std::sort(entries.begin(), entries.end(), [](const Bytes& a, const Bytes& b) {
    return store::CompareRecords(a.data(), b.data()) < 0;
  });
  const uint32_t n = static_cast<uint32_t>(entries.size());
  Bytes list(8 + 4 * n + 8);
  store::StoreU32(list.data() + 4, n);
  uint32_t at = 4 + 4 * n + 8;
  for (uint32_t k = 0; k < n; ++k) {
    store::StoreU32(list.data() + 8 + 4 * k, at + 4);
    at += static_cast<uint32_t>(entries[k].size());
    list.insert(list.end(), entries[k].begin(), entries[k].end());
  }
  Bytes r(4);
  store::StoreU32(r.data(), 0x01100000);
  r.push_back(static_cast<uint8_t>(key.size()));
  r.insert(r.end(), key.begin(), key.end());
  Bytes length(4);
  store::StoreU32(length.data(), static_cast<uint32_t>(list.size()));
  r.insert(r.end(), length.begin(), length.end());
  r.insert(r.end(), list.begin(), list.end());
  return r;
}

struct Data {
  fs::path folder;
  std::vector<std::string> englishWords;
  std::vector<std::string> heads;  // association keys and guide keys
  bool ok = false;
};

const Data& Tables() {
  static Data data = [] {
    Data d;
    std::mt19937 rng{2026};
    d.folder = fs::temp_directory_path() / ("kal_association_bench_" + std::to_string(::getpid()));
    fs::create_directories(d.folder);

    std::vector<Bytes> main;
    for (char c = 'a'; c <= 'z'; ++c) {
      const std::string code(1, c);
      const std::string phrase = Characters(rng, 1);
      main.push_back(*store::MakeEntryFromParts(
          1024, store::Key(reinterpret_cast<const uint8_t*>(code.data()), code.size()),
          std::span(reinterpret_cast<const uint8_t*>(phrase.data()), phrase.size())));
    }
    std::vector<Bytes> english;
    for (int i = 0; i < 120000; ++i) {
      std::string word;
      const int length = 2 + static_cast<int>(rng() % 10);
      // Common letters first, as English words have them.
      for (int k = 0; k < length; ++k)
        word += "etaoinshrdlucmfwypvbgkjqxz"[rng() % (k == 0 ? 12 : 26)];
      english.push_back(WordRecord(word, 1 + rng() % 60000));
      if (i % 40 == 0) d.englishWords.push_back(word);
    }
    for (int i = 0; i < 3000; ++i) d.heads.push_back(Characters(rng, 2));
    std::vector<Bytes> association;
    for (int i = 0; i < 300000; ++i) {
      association.push_back(WordRecord(
          d.heads[rng() % d.heads.size()] + Characters(rng, 1 + static_cast<int>(rng() % 2)),
          1 + rng() % 60000));
    }
    std::vector<Bytes> guide;
    for (int i = 0; i < 20000; ++i) {
      guide.push_back(
          GuideRecord(i < 3000 ? d.heads[static_cast<size_t>(i)] : Characters(rng, 2), rng));
    }
    d.ok =
        settings::WriteDefaultContainer(d.folder / "config.ksc") &&
        store::CreateEmptyTempTable(d.folder / "temp.kmg") &&
        platform::WriteFileBytes(d.folder / "main.kmg", Image(store::kKindCodeTable, main)) &&
        platform::WriteFileBytes(d.folder / "engl.kmg", Image(store::kKindWordList, english)) &&
        platform::WriteFileBytes(d.folder / "sysl.kmg", Image(store::kKindWordList, association)) &&
        platform::WriteFileBytes(d.folder / "yindaoku.kmg", Image(store::kKindCodeTable, guide));
    return d;
  }();
  return data;
}

InputContextPtr OpenContext(benchmark::State& state) {
  const Data& data = Tables();
  if (!data.ok) {
    state.SkipWithError("cannot write the tables");
    return nullptr;
  }
  ContextLocation location;
  location.dataFolder = platform::PathToUtf16(data.folder) + u"/";
  location.installFolder = location.dataFolder;
  location.imeName = u"kalido";
  ContextOptions options;
  options.guidText = kImeGuidText;
  InputContextPtr context = CreateInputContextAt(location, options);
  if (!context) state.SkipWithError("cannot create an input context");
  return context;
}

// Runs op once per iteration; reports the time and allocations per operation.
template <typename Op>
void Measure(benchmark::State& state, Op op) {
  uint64_t operations = 0;
  const uint64_t allocationsBefore = ::kal::bench::AllocationCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) operations += op();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double n = operations > 0 ? static_cast<double>(operations) : 1.0;
  state.counters["us_per_op"] = seconds * 1e6 / n;
  state.counters["allocs_per_op"] =
      static_cast<double>(::kal::bench::AllocationCount() - allocationsBefore) / n;
}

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
    c.modes |= kModeEnglish;
    const std::string& word = words[next++ % words.size()];
    for (char ch : word) {
      c.pending = PendingKey{};
      c.pending.text[0] = static_cast<char16_t>(ch);
      InsertCodeChar(c);
      benchmark::DoNotOptimize(SearchCode(c));
    }
    return word.size();
  });
}
BENCHMARK(BM_EnglishWordLetterByLetter);

void BM_AssociationAfterCommit(benchmark::State& state) {
  InputContextPtr context = OpenContext(state);
  if (!context) return;
  WriteIme(*context).SetBits(settings::ime_field::kOptions,
                             settings::layout::options::kAssociateOnCommit, true);
  const auto& heads = Tables().heads;
  size_t next = 0;
  Measure(state, [&]() -> uint64_t {
    InputContext& c = *context;
    const std::string& head = heads[next++ % heads.size()];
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
  for (const auto& h : heads) texts.push_back(platform::Utf8ToUtf16(h));
  size_t next = 0;
  Measure(state, [&]() -> uint64_t {
    InputContext& c = *context;
    const std::u16string& text = texts[next++ % texts.size()];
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
  WriteKme(*context).Set(settings::kme_field::kEnglishLeadKey, *settings::KeySlotFromChar(u'`'));
  const std::u16string codes[] = {u"`2024.5.1", u"`123.45", u"`100000005", u"`12.25"};
  size_t next = 0;
  Measure(state, [&]() -> uint64_t {
    SetCode(*context, codes[next++ % 4]);
    benchmark::DoNotOptimize(SearchCode(*context));
    return 1;
  });
}
BENCHMARK(BM_TemporaryEnglishNumberForms);

}  // namespace
}  // namespace kal::engine

BENCHMARK_MAIN();
