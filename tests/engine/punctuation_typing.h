// Typing through the simulated host for the commit-rule, punctuation and conversion tests: a
// data folder with the shipped settings, a small main.kmg and optional conversion maps, a host
// session over it, settings lines applied the way `kalime type --set` applies them, and what
// the application's edit control holds afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "host/sim/host_simulation.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/default_settings.h"
#include "settings/text_settings.h"
#include "store/changes.h"
#include "store/new_table.h"
#include "store/table_layout.h"
#include "tests/support/temp_dir.h"

namespace kal::engine::test {

struct Word {
  std::u16string code;
  std::u16string phrase;
};

// One key and value of a conversion map.
struct MapPair {
  std::u16string key;
  std::u16string value;
};

// A string map as the builder writes it: records ordered by key, values of one key in the
// order given.
inline std::vector<uint8_t> StringMapImage(const std::vector<MapPair>& pairs) {
  std::vector<store::RecordBytes> records;
  for (const MapPair& pair : pairs) {
    const std::string key = platform::Utf16ToUtf8(pair.key);
    const std::string value = platform::Utf16ToUtf8(pair.value);
    store::RecordBytes record(4);
    store::StoreU32(record.data(), static_cast<uint32_t>(1 + key.size() + 1 + value.size() + 1));
    record.push_back(static_cast<uint8_t>(key.size()));
    record.insert(record.end(), key.begin(), key.end());
    record.push_back(0);
    record.insert(record.end(), value.begin(), value.end());
    record.push_back(0);
    records.push_back(std::move(record));
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const store::RecordBytes& a, const store::RecordBytes& b) {
                     const std::string_view ka(reinterpret_cast<const char*>(a.data()) + 5, a[4]);
                     const std::string_view kb(reinterpret_cast<const char*>(b.data()) + 5, b[4]);
                     return ka < kb;
                   });
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return store::MakeTableImage(store::kKindStringMap, spans);
}

inline std::vector<uint8_t> CodeTableImage(const std::vector<Word>& words) {
  std::vector<store::RecordBytes> records;
  for (const Word& word : words) {
    auto record = store::MakeEntry(word.code, word.phrase);
    EXPECT_TRUE(record.has_value()) << platform::Utf16ToUtf8(word.code);
    if (record) records.push_back(std::move(*record));
  }
  std::sort(records.begin(), records.end(),
            [](const store::RecordBytes& a, const store::RecordBytes& b) {
              return store::CompareRecords(a.data(), b.data()) < 0;
            });
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return store::MakeTableImage(store::kKindCodeTable, spans);
}

class TypingTest : public ::testing::Test {
 protected:
  kal::test::TempDir dir;
  std::unique_ptr<host::SimulatedHost> host;

  platform::Path DataFolder() const { return dir.Path() / "data"; }

  // Writes the data folder; empty map lists leave that map out.
  void WriteData(const std::vector<Word>& words, const std::vector<MapPair>& traditional = {},
                 const std::vector<MapPair>& simplified = {}) {
    ASSERT_TRUE(platform::CreateDirectories(DataFolder()));
    ASSERT_TRUE(settings::WriteDefaultContainer(DataFolder() / "config.ksc"));
    ASSERT_TRUE(platform::WriteFileBytes(DataFolder() / "main.kmg", CodeTableImage(words)));
    ASSERT_TRUE(store::CreateEmptyTempTable(DataFolder() / "temp.kmg"));
    if (!traditional.empty()) {
      ASSERT_TRUE(
          platform::WriteFileBytes(DataFolder() / "traditional.kms", StringMapImage(traditional)));
    }
    if (!simplified.empty()) {
      ASSERT_TRUE(
          platform::WriteFileBytes(DataFolder() / "simplified.kms", StringMapImage(simplified)));
    }
  }

  // Selects the input method over the data folder, then applies the settings lines
  // ("[-KME设置-]候选唯一自动上屏码长=4") to its live settings.
  void Start(const std::vector<std::u16string>& settingLines = {}) {
    ContextLocation location;
    location.dataFolder = platform::PathToUtf16(DataFolder()) + u"/";
    location.installFolder = location.dataFolder;
    location.imeName = u"kalIME";
    host = std::make_unique<host::SimulatedHost>(&location);
    ASSERT_TRUE(host->Session().HasContext());
    for (const std::u16string& line : settingLines) Set(line);
  }

  void Set(std::u16string_view line) {
    ASSERT_TRUE(settings::ApplySectionedSettingLine(SettingsOf(C()),
                                                    settings::ModuleGroupTextService(), line))
        << platform::Utf16ToUtf8(line);
  }

  InputContext& C() { return *host->Session().Context(); }

  // Types a key script; returns what the application's edit control holds.
  std::u16string Type(std::string_view script) {
    std::string error;
    EXPECT_TRUE(host->RunScript(script, &error)) << error;
    return Text();
  }

  std::u16string Text() const { return host->TextBox().Text(); }
  size_t Caret() const { return host->TextBox().Caret(); }
  std::u16string Code() const {
    const InputContext& c = *host->Session().Context();
    return {c.code.units, static_cast<size_t>(c.code.length)};
  }
  // Display texts of the current page.
  std::vector<std::u16string> Page() const {
    const CandidateList& list = host->Session().Context()->candidates;
    std::vector<std::u16string> out;
    for (int i = 0; i < list.onPage; ++i) {
      out.emplace_back(list.slots[i].display, list.slots[i].displayLength);
    }
    return out;
  }
};

inline std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

}  // namespace kal::engine::test
