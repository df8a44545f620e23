// Engine tests that drive the engine's functions directly: a data folder of the support library
// (the shipped config.ksc, a main.kmg built from a list of words, an empty temp.kmg), its fake
// desktop, and helpers that put a code into the engine. Tests of what a user sees type key
// scripts through the host with the support library's Typist instead.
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
#include "store/table_layout.h"
#include "tests/support/support.h"

namespace kal::engine::test {

namespace lo = settings::layout;

// Words, table images, the data folder and the fake desktop come from the support library.
using namespace ::kal::test;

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
  TempDir dir;
  FakeDesktop desktop;
  RecordingHost host;
  InputContextPtr context;

  platform::Path DataFolder() const { return dir.Path() / "data"; }

  // Writes the data folder: shipped settings, main.kmg from the records, empty temp.kmg.
  void WriteData(const std::vector<store::RecordBytes>& mainRecords) {
    auto folder = Data();
    folder.Settings().MainRecords(mainRecords).EmptyTemp();
    ASSERT_TRUE(folder.Ok()) << folder.Error();
  }
  void WriteWords(const std::vector<Word>& words) {
    auto folder = Data();
    folder.Standard(words);
    ASSERT_TRUE(folder.Ok()) << folder.Error();
  }
  // The builder over the data folder, for companion tables.
  kal::test::DataFolder Data() const { return kal::test::DataFolder(DataFolder()); }

  ContextLocation Location() const {
    return LocationOf(DataFolder(), dir.Path() / "program", u"kalido");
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
    OrderAllCandidates(*context);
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
