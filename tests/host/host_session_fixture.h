// A small data folder for host-session tests: the shipped config.ksc and a main.kmg built from
// a handful of entries, with hooks to change settings before a context is made.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/host_simulation.h"
#include "platform/files.h"
#include "platform/mapped_file.h"
#include "platform/text.h"
#include "settings/default_settings.h"
#include "settings/settings_container.h"
#include "store/new_table.h"
#include "store/record_ops.h"
#include "store/table_layout.h"
#include "tests/support/temp_dir.h"

namespace kal::host::test {

struct FixtureEntry {
  std::u16string code;
  std::string phrase;  // UTF-8
  uint32_t flags = 0;  // order value in the low 16 bits
};

// Entries with distinct order values so that the order of candidates is known: earlier
// entries of one code come first.
inline std::vector<FixtureEntry> DefaultEntries() {
  return {
      {u"a", "\xE5\x95\x8A", 900},                                         // 啊
      {u"a", "\xE9\x98\xBF", 800},                                         // 阿
      {u"ab", "\xE5\x91\xB5", 700},                                        // 呵
      {u"nihk", "\xE4\xBD\xA0\xE5\xA5\xBD", 900},                          // 你好
      {u"wo", "\xE6\x88\x91", 900},                                        // 我
      {u"wo", "\xE7\xAA\x9D", 800},                                        // 窝
      {u"zgrm", "\xE4\xB8\xAD\xE5\x9B\xBD\xE4\xBA\xBA\xE6\xB0\x91", 900},  // 中国人民
      {u"uu", "\xE5\x94\xAF", 900},  // 唯 (the only entry of uu)
  };
}

inline std::vector<uint8_t> EntryRecord(const FixtureEntry& e) {
  std::vector<uint8_t> record(4);
  std::memcpy(record.data(), &e.flags, 4);
  uint8_t packed[256];
  const size_t n = store::PackCode(e.code, packed, sizeof packed);
  record.insert(record.end(), packed, packed + 1 + n);  // the length byte and the code
  record.push_back(static_cast<uint8_t>(e.phrase.size()));
  record.insert(record.end(), e.phrase.begin(), e.phrase.end());
  return record;
}

class DataFolder {
 public:
  explicit DataFolder(std::vector<FixtureEntry> entries = DefaultEntries()) {
    settings::WriteDefaultContainer(dir_ / "config.ksc");
    std::vector<std::vector<uint8_t>> records;
    for (const auto& e : entries) records.push_back(EntryRecord(e));
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
      return store::CompareRecords(a.data(), b.data()) < 0;
    });
    std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
    const auto image = store::MakeTableImage(store::kKindCodeTable, spans);
    platform::WriteFileBytes(dir_ / "main.kmg", image);
  }

  const std::filesystem::path& Path() const { return dir_.Path(); }

  // Changes settings in config.ksc before a context is made.
  void EditSettings(const std::function<void(const settings::Settings&)>& edit) {
    platform::MappedFile file;
    ASSERT_TRUE(file.Open(dir_ / "config.ksc"));
    const auto bound = settings::BindSettings(std::span<uint8_t>(file.Data(), file.Size()));
    ASSERT_TRUE(bound.has_value());
    edit(*bound);
    file.Flush();
  }

  void CorruptMainGuid() {
    auto bytes = *platform::ReadFileBytes(dir_ / "main.kmg");
    bytes[store::kGuidOffset] ^= 0xFF;
    platform::WriteFileBytes(dir_ / "main.kmg", bytes);
  }

  engine::ContextLocation Location() const {
    engine::ContextLocation location;
    location.dataFolder = platform::PathToUtf16(dir_.Path()) + u"/";
    location.installFolder = location.dataFolder;
    location.imeName = u"kalIME";
    return location;
  }

 private:
  kal::test::TempDir dir_;
};

// A simulated host over a fixture folder, typed with key scripts.
class Typist {
 public:
  explicit Typist(const DataFolder& folder) : location_(folder.Location()), host_(&location_) {}

  SimulatedHost& Host() { return host_; }
  HostSession& Session() { return host_.Session(); }
  engine::InputContext& Context() { return *host_.Session().Context(); }

  // Types a script; the application's text afterwards (UTF-8).
  std::string Type(std::string_view script) {
    std::string error;
    EXPECT_TRUE(host_.RunScript(script, &error)) << error;
    return Text();
  }
  std::string Text() const { return platform::Utf16ToUtf8(host_.TextBox().Text()); }
  std::string Code() {
    return platform::Utf16ToUtf8(std::u16string_view(Context().code.units, Context().code.length));
  }
  // The current page's display texts, joined by spaces (UTF-8).
  std::string Page() {
    std::string out;
    const auto& list = Context().candidates;
    for (int i = 0; i < list.onPage; ++i) {
      if (i) out += " ";
      out += platform::Utf16ToUtf8(
          std::u16string_view(list.slots[i].display, list.slots[i].displayLength));
    }
    return out;
  }

 private:
  engine::ContextLocation location_;
  SimulatedHost host_;
};

}  // namespace kal::host::test
