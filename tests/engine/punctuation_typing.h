// Typing through the simulated host for the commit-rule, punctuation and conversion tests: a
// data folder of the support library with the shipped settings, a small main.kmg and optional
// conversion maps, its Typist over it, settings lines applied the way `kalime type --set`
// applies them, and what the application's edit control holds afterwards (UTF-8).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "platform/text.h"
#include "tests/support/support.h"

namespace kal::engine::test {

using ::kal::test::MapPair;
using ::kal::test::Typist;
using ::kal::test::Word;

class TypingTest : public ::testing::Test {
 protected:
  ::kal::test::DataFolder folder;
  std::unique_ptr<Typist> typist;

  // Writes the data folder; empty map lists leave that map out.
  void WriteData(const std::vector<Word>& words, const std::vector<MapPair>& traditional = {},
                 const std::vector<MapPair>& simplified = {}) {
    folder.Standard(words);
    if (!traditional.empty()) folder.StringMap("traditional.kms", traditional);
    if (!simplified.empty()) folder.StringMap("simplified.kms", simplified);
    ASSERT_TRUE(folder.Ok()) << folder.Error();
  }

  // Selects the input method over the data folder, then applies the settings lines
  // ("[-KME设置-]候选唯一自动上屏码长=4") to its live settings.
  void Start(const std::vector<std::u16string>& settingLines = {}) {
    typist = std::make_unique<Typist>(folder);
    ASSERT_TRUE(typist->HasContext());
    for (const std::u16string& line : settingLines) Set(line);
  }

  void Set(std::u16string_view line) {
    ASSERT_TRUE(typist->Set(line)) << platform::Utf16ToUtf8(line);
  }

  InputContext& C() { return typist->Context(); }

  // Types a key script; returns what the application's edit control holds.
  std::string Type(std::string_view script) { return typist->Type(script); }
  std::string Text() const { return typist->Text(); }
  size_t Caret() const { return typist->Caret(); }
  std::string Code() const { return typist->Code(); }
  std::vector<std::string> Page() const { return typist->Page(); }
};

inline std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

}  // namespace kal::engine::test
