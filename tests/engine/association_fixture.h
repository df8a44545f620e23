// The association, English and guide tests: the engine fixture with companion tables of the
// support library (word lists, the guide library) and typing in the English modes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/keys/keys.h"
#include "engine/lookup/lookup.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {

class AssociationTest : public EngineTest {
 protected:
  void WriteEnglish(const std::vector<ListWord>& words) {
    auto folder = Data();
    folder.WordList("engl.kmg", words);
    ASSERT_TRUE(folder.Ok()) << folder.Error();
  }
  void WriteGuide(const std::vector<GuideWord>& words) {
    auto folder = Data();
    folder.Guide(words);
    ASSERT_TRUE(folder.Ok()) << folder.Error();
  }

  // Types one character key the way the hosts do in English or temporary English mode.
  void TypeEnglishKey(char16_t ch, uint64_t action = 0) {
    SetPending(ch, action);
    switch (static_cast<KeyClass>(EnglishKeyClass(C()))) {
      case KeyClass::Code:
        OpenComposition(C());
        if (InsertCodeChar(C())) SearchCode(C());
        break;
      case KeyClass::ActionFirst:
        if (!RunKeyAction(C()).handled) {
          OpenComposition(C());
          if (InsertCodeChar(C())) SearchCode(C());
        }
        break;
      case KeyClass::CommitWithKey:
        CommitPunctuation(C(), C().pending.text);
        break;
      default:
        FAIL() << "unexpected key class";
    }
  }

  std::u16string U(std::string_view utf8) { return platform::Utf8ToUtf16(utf8); }
};

}  // namespace kal::engine::test
