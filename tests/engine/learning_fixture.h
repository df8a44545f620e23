// What the learning tests share: the engine fixture (whose fake desktop records message boxes
// and web pages and answers Yes or No), a danzi.kmi of readings, and reading flags and words
// back from main.kmg and temp.kmg.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/commit/commit.h"
#include "engine/learning/learning.h"
#include "store/search.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {

// One reading of a character in danzi.kmi: the character and the initial of the reading.
struct Reading {
  std::u16string character;
  std::u16string initial;
};

class LearningTest : public EngineTest {
 protected:
  // danzi.kmi as the builder writes it: characters in order, the readings of one in order.
  void WriteDanzi(const std::vector<Reading>& readings) {
    std::vector<MapPair> pairs;
    for (const Reading& r : readings) pairs.push_back({r.character, r.initial});
    auto folder = Data();
    folder.StringMap("danzi.kmi", pairs);
    ASSERT_TRUE(folder.Ok()) << folder.Error();
  }

  void OpenLearning() { Open(); }
  void Restart() {
    context.reset();
    OpenLearning();
  }

  void SetFrequencyMode(uint32_t mode) {
    const uint32_t list = Ime().View().Get(settings::ime_field::kListOptions);
    Ime().Set(settings::ime_field::kListOptions, (list & ~lo::list_options::kFrequencyMask) | mode);
  }

  store::CodeTable& MainKmg() { return *C().resources->store.main; }
  store::CodeTable& TempKmg() { return *C().resources->store.temp; }

  // Code and phrase of every word, flags left out.
  static std::vector<std::pair<std::u16string, std::u16string>> Pairs(
      const store::CodeTable& table) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (const TableEntry& w : TableEntries(table)) out.emplace_back(w.code, w.phrase);
    return out;
  }
  static std::optional<uint32_t> FlagsIn(const store::CodeTable& table, std::u16string_view code,
                                         std::u16string_view phrase) {
    for (const TableEntry& w : TableEntries(table)) {
      if (w.code == code && w.phrase == phrase) return w.flags;
    }
    return std::nullopt;
  }
  uint32_t MainFlags(std::u16string_view code, std::u16string_view phrase) {
    const auto flags = FlagsIn(MainKmg(), code, phrase);
    EXPECT_TRUE(flags.has_value()) << platform::Utf16ToUtf8(phrase);
    return flags.value_or(0);
  }
  uint32_t MainOrder(std::u16string_view code, std::u16string_view phrase) {
    return store::OrderValue(MainFlags(code, phrase));
  }

  // Types the code and commits page slot n, as a host does for the commit actions.
  void CommitSlot(std::u16string_view code, int slot) {
    SetCode(code);
    ASSERT_GE(C().candidates.onPage, slot) << platform::Utf16ToUtf8(code);
    CommitCandidate(C(), slot, false, true);
  }
};

}  // namespace kal::engine::test
