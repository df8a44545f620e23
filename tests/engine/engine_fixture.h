// A small data folder for engine tests (the shipped config.ksc, a main.kmg built from a list of
// words, an empty temp.kmg), a desktop that records what the engine asks of it, and helpers that
// type keys through the engine the way both hosts do.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/default_settings.h"
#include "settings/key_code.h"
#include "settings/key_slot.h"
#include "store/changes.h"
#include "store/new_table.h"
#include "store/table_layout.h"
#include "tests/support/temp_dir.h"

namespace kal::engine::test {

namespace lo = settings::layout;

// One word of the test table: a code text (markers such as "#固" allowed) and its phrase.
struct Word {
  std::u16string code;
  std::u16string phrase;
};

// Flags markers, so tables read naturally.
inline std::u16string Pinned(std::u16string code) { return code + u"#固"; }
inline std::u16string Order(std::u16string code, int order) {
  return code + u"#序" + platform::Utf8ToUtf16(std::to_string(order));
}

inline std::vector<uint8_t> TableImage(const std::vector<store::RecordBytes>& unsorted,
                                       uint32_t kind = store::kKindCodeTable) {
  std::vector<store::RecordBytes> records = unsorted;
  std::sort(records.begin(), records.end(),
            [](const store::RecordBytes& a, const store::RecordBytes& b) {
              return store::CompareRecords(a.data(), b.data()) < 0;
            });
  std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
  return store::MakeTableImage(kind, spans);
}

inline std::vector<store::RecordBytes> Records(const std::vector<Word>& words) {
  std::vector<store::RecordBytes> records;
  for (const Word& w : words) {
    auto record = store::MakeEntry(w.code, w.phrase);
    EXPECT_TRUE(record.has_value()) << platform::Utf16ToUtf8(w.code);
    if (record) records.push_back(std::move(*record));
  }
  return records;
}

// A record with explicit flags (category, common mark).
inline store::RecordBytes RecordWithFlags(std::u16string_view code, std::u16string_view phrase,
                                          uint32_t flags) {
  auto record = store::MakeEntry(code, phrase);
  EXPECT_TRUE(record.has_value());
  store::StoreU32(record->data(), flags);
  return *record;
}

inline uint32_t Category(uint32_t category) { return category << store::kCategoryShift; }

struct RecordingDesktop : platform::Desktop {
  struct ShellCall {
    std::u16string file, parameters;
    bool hidden;
  };
  std::vector<ShellCall> shellCalls;
  std::vector<platform::KeyStroke> injected;

  std::optional<std::u16string> ReadClipboardText() override { return std::nullopt; }
  bool WriteClipboardText(const std::u16string&) override { return true; }
  void InjectKeys(const std::vector<platform::KeyStroke>& keys) override {
    injected.insert(injected.end(), keys.begin(), keys.end());
  }
  bool ShellOpen(const std::u16string& file, const std::u16string& parameters,
                 bool hidden) override {
    shellCalls.push_back({file, parameters, hidden});
    return true;
  }
  platform::MessageBoxAnswer ShowMessageBox(const std::u16string&, const std::u16string&,
                                            platform::MessageBoxStyle) override {
    return platform::MessageBoxAnswer::Ok;
  }
  int CountDown(uint16_t virtualKey) const {
    int n = 0;
    for (const auto& k : injected) n += (k.virtualKey == virtualKey && !k.keyUp) ? 1 : 0;
    return n;
  }
};

struct RecordingHost : HostEvents {
  std::vector<std::u16string> results;
  int ended = 0;
  int conversionChanges = 0;
  int windowChanges = 0;
  bool capsLock = false;
  void ResultReady(InputContext& c) override {
    results.emplace_back(c.result.units, static_cast<size_t>(c.result.length));
  }
  void CompositionEnded(InputContext&) override { ++ended; }
  void ConversionModeChanged(InputContext&) override { ++conversionChanges; }
  void WindowsChanged(InputContext&) override { ++windowChanges; }
  bool IsCapsLockOn(const InputContext&) override { return capsLock; }
};

class EngineTest : public ::testing::Test {
 protected:
  kal::test::TempDir dir;
  RecordingDesktop desktop;
  RecordingHost host;
  InputContextPtr context;

  platform::Path DataFolder() const { return dir.Path() / "data"; }

  // Writes the data folder: shipped settings, main.kmg from the records, empty temp.kmg.
  void WriteData(const std::vector<store::RecordBytes>& mainRecords) {
    ASSERT_TRUE(platform::CreateDirectories(DataFolder()));
    ASSERT_TRUE(settings::WriteDefaultContainer(DataFolder() / "config.ksc"));
    ASSERT_TRUE(platform::WriteFileBytes(DataFolder() / "main.kmg", TableImage(mainRecords)));
    ASSERT_TRUE(store::CreateEmptyTempTable(DataFolder() / "temp.kmg"));
  }
  void WriteWords(const std::vector<Word>& words) { WriteData(Records(words)); }

  ContextLocation Location() const {
    ContextLocation location;
    location.dataFolder = platform::PathToUtf16(DataFolder()) + u"/";
    location.installFolder = platform::PathToUtf16(dir.Path() / "program");
    location.imeName = u"kalido";
    return location;
  }

  InputContextPtr Create(const HostProfile& profile = kImmHostProfile) {
    ContextOptions options;
    options.hostProfile = profile;
    options.guidText = kImeGuidText;
    options.desktop = &desktop;
    options.host = &host;
    return CreateInputContextAt(Location(), options);
  }

  // Creates the context; fails the test when it cannot.
  void Open(const HostProfile& profile = kImmHostProfile) {
    context = Create(profile);
    ASSERT_NE(context, nullptr);
  }

  InputContext& C() { return *context; }
  settings::ImeGroupWriter Ime() { return WriteIme(*context); }
  settings::KmeGroupWriter Kme() { return WriteKme(*context); }

  void SetPending(char16_t ch, uint64_t action = 0) {
    C().pending = PendingKey{};
    C().pending.text[0] = ch;
    C().pending.keyCode = ch;
    C().pending.actionLow = static_cast<uint32_t>(action);
    C().pending.actionHigh = static_cast<uint32_t>(action >> 32);
  }

  // Puts a code into the buffer and searches, without classifying.
  SearchOutcome SetCode(std::u16string_view code) {
    ResetComposition(C());
    OpenComposition(C());
    for (char16_t ch : code) {
      SetPending(ch);
      InsertCodeChar(C());
    }
    return SearchCode(C());
  }

  // Types one character key as the hosts do for outcome 1 (code key); returns the class.
  KeyClass TypeCodeKey(char16_t ch) {
    SetPending(ch);
    const KeyClass k = ClassifyKeyChar(C(), ch);
    if (k == KeyClass::Code) {
      OpenComposition(C());
      InsertCodeChar(C());
      SearchCode(C());
    }
    return k;
  }

  std::u16string Code() const {
    return {context->code.units, static_cast<size_t>(context->code.length)};
  }

  // Display texts of the current page.
  std::vector<std::u16string> Page() const {
    std::vector<std::u16string> out;
    const CandidateList& list = context->candidates;
    for (int i = 0; i < list.onPage; ++i) {
      out.emplace_back(list.slots[i].display, list.slots[i].displayLength);
    }
    return out;
  }
  std::u16string Hint(int slot) const {
    const Candidate* c = PageSlotCandidate(*context, slot);
    return c ? std::u16string(c->hint) : std::u16string();
  }
  // Words of every candidate, in list order.
  std::vector<std::u16string> AllWords() const {
    std::vector<std::u16string> out;
    const CandidateList& list = context->candidates;
    for (int i = 0; i < list.count; ++i) {
      const auto w = CandidateWord(list.entries[i]);
      out.push_back(platform::Utf8ToUtf16(
          std::string_view(reinterpret_cast<const char*>(w.data()), w.size())));
    }
    return out;
  }
  std::u16string LastResult() const {
    return host.results.empty() ? std::u16string() : host.results.back();
  }
  std::u16string LastOutput() const {
    return {context->lastOutput.units, static_cast<size_t>(context->lastOutput.length)};
  }

  void SetOption(uint32_t bits, bool on) { Ime().SetBits(settings::ime_field::kOptions, bits, on); }
  // The scheme as its option bits (the shipped settings hold 主+辅).
  void SetScheme(uint32_t bits) {
    Ime().Set(settings::ime_field::kOptions,
              (Ime().View().Get(settings::ime_field::kOptions) & ~lo::options::kSchemeMask) | bits);
  }
  void SetFeature(uint32_t bits, bool on) {
    Ime().SetBits(settings::ime_field::kFeatures, bits, on);
  }
  void SetKmeFlag(uint32_t bits, bool on) { Kme().SetBits(settings::kme_field::kFlags, bits, on); }
  static uint8_t Slot(char16_t ch) { return *settings::KeySlotFromChar(ch); }
};

}  // namespace kal::engine::test
