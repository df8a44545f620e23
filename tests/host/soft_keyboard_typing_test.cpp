// Typing on the physical keyboard while a soft-keyboard layout is on, through the host session.
#include <gtest/gtest.h>

#include <string>

#include "engine/modes/modes.h"
#include "host/sim/host_key_script.h"
#include "settings/key_code.h"
#include "settings/key_names.h"
#include "settings/key_table.h"
#include "tests/host/host_session_fixture.h"

namespace kal::host::test {
namespace {

TEST(SoftKeyboardTyping, LayoutsTypeTheirCharacters) {
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"{Command:513:2:1}qQ", "αΑ"},
      // The table holds: A is kappa's key, alpha sits on Q.
      {"{Command:513:2:1}aA", "κΚ"},
      // Keys without a character on the layout reach the application as they are.
      {"{Command:513:2:1}1p;q", "1p;α"},
      {"{Command:513:6:1}ff", "ぺぺ"},
      {"{Command:513:11:1}{Shift+m}", "╊"},
      {"{Command:513:12:1}1!", "一壹"},
      // Ctrl and Alt combinations are the application's.
      {"{Command:513:2:1}{Ctrl+q}w", "β"},
      // The PC layout types through the input method as if it were off.
      {"{Command:513:1:1}wo ", "我"},
      // Esc ("清除输入") switches the keyboard off; typing is Chinese again.
      {"{Command:513:2:1}q{Esc}wo ", "α我"},
      // The status bar button toggles; "skbd(" and the close button switch off.
      {"{Command:513:2:1}{Command:513}wo ", "我"},
      {"{Command:513:2:1}{Command:513}{Command:513}q", "α"},
      {"{Command:513:2:1}{Command:513:0:1}wo ", "我"},
      {"{Command:513:2:1}{Command:513:22:1}wo ", "我"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    DataFolder folder;
    Typist t(folder);
    std::string text = t.Type(c.script);
    // Letters that go into a composition stay there until committed.
    if (t.Context().compositionOpen) text = t.Type(" ");
    EXPECT_EQ(text, c.expected);
  }
}

TEST(SoftKeyboardTyping, SwitchCyclesAndRecordsTheLastOutput) {
  DataFolder folder;
  Typist t(folder);
  // "软键盘切换" is bound to Esc+Shift in the shipped settings.
  EXPECT_EQ(t.Type("{Shift+Esc}{Shift+Esc}w"), "β");
  EXPECT_EQ(t.Context().softKeyboardLayout, 2);
  EXPECT_EQ(t.Context().lastOutputLength, 1);
  EXPECT_EQ(t.Context().lastOutput[0], u'β');
  for (int i = 0; i < 12; ++i) t.Type("{Shift+Esc}");
  EXPECT_FALSE(t.Context().modes & engine::kModeSoftKeyboard);
}

TEST(SoftKeyboardTyping, AnOpenCompositionGivesWayToTheLayoutCharacter) {
  DataFolder folder;
  Typist t(folder);
  t.Type("wo");
  ASSERT_TRUE(t.Context().compositionOpen);
  engine::SetSoftKeyboardLayout(t.Context(), 2, true);
  EXPECT_EQ(t.Type("q"), "α");
  EXPECT_FALSE(t.Context().compositionOpen);
  EXPECT_EQ(t.Context().codeLength, 0);
}

TEST(SoftKeyboardTyping, ShiftAloneChoosesTheShiftedRow) {
  DataFolder folder;
  Typist t(folder);
  engine::SetSoftKeyboardLayout(t.Context(), 3, true);
  HostSession& session = t.Session();
  struct Case {
    ModifierState modifiers;
    const char16_t* expected;
  };
  ModifierState capsLock;
  capsLock.capsLock = true;
  ModifierState shift;
  shift.shift = shift.leftShift = true;
  ModifierState both = shift;
  both.capsLock = true;
  for (const Case& c : {Case{capsLock, u"а"}, Case{shift, u"А"}, Case{both, u"А"}}) {
    const KeyEvent q = KeyEventFor('Q', false);
    ASSERT_TRUE(session.HandleKey(q, c.modifiers, 0));
    std::u16string result;
    for (const Notice& n : session.Notices()) result += session.NoticeText(n);
    EXPECT_EQ(result, c.expected);
  }
}

TEST(SoftKeyboardTyping, ActionsOfKeysWithoutCharactersStillRun) {
  DataFolder folder;
  folder.EditSettings([](const settings::Settings& s) {
    ASSERT_TRUE(settings::SetBinding(s.WriteKme(), settings::ParseKeyName(u"键F12"),
                                     settings::kActionSoftKeyboard));
  });
  Typist t(folder);
  // Off, PC keyboard, Greek, Russian: F12 types nothing on any layout.
  EXPECT_EQ(t.Type("{F12}{F12}{F12}q"), "а");
  EXPECT_EQ(t.Context().softKeyboardLayout, 3);
}

TEST(SoftKeyboardTyping, TheEraseReplacementStillComesOutWhileALayoutIsOn) {
  DataFolder folder;
  Typist t(folder);
  engine::InputContext& c = t.Context();
  engine::SetSoftKeyboardLayout(c, 2, true);
  // The engine has injected its Backspaces; the marker key asks for the replacement text.
  c.erasePending = true;
  c.lastOutput[0] = u'好';
  c.lastOutput[1] = 0;
  c.lastOutputLength = 1;
  HostSession& session = t.Session();
  ASSERT_TRUE(session.HandleKey(KeyEvent{vk::kEraseMarker, 0, false, false}, {}, 0));
  std::u16string result;
  for (const Notice& n : session.Notices()) result += session.NoticeText(n);
  EXPECT_EQ(result, u"好");
}

}  // namespace
}  // namespace kal::host::test
