/*
 * Runs the simulated keyboard from script text to typed text. A script is parsed into steps, a
 * step is expanded into key-down and key-up events, and those events update a key state tracker or
 * are written back as a script. The text box and the character lookup are driven with single key
 * events and modifier states. Order matters throughout, because a held modifier or a Caps Lock
 * toggle depends on the events applied before it.
 */
#include <gtest/gtest.h>

#include "host/host_key_event.h"
#include "host/sim/host_key_script.h"
#include "host/sim/host_text_box.h"

namespace kal::host {
namespace {

// Returns a value, so it can't use ASSERT: a failed parse records the parser's message and the
// caller goes on with whatever steps were filled in. The next two tests therefore assert the size
// before indexing.
std::vector<ScriptStep> Parse(std::string_view script) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(script, &steps, &error)) << error;
  return steps;
}

TEST(KeyScript, CharactersNamesChordsTapsAndWaits) {
  const auto steps = Parse(
      "aA!{Enter}{Num7}{F12}{Ctrl+Space}{Ctrl+Shift+a}{Ctrl+.}{RShift}"
      "{Wait:600}{{}}");
  // The count has to agree with the table and the loop bound below. ASSERT ends the test here, so
  // a short result can't be indexed past its end.
  ASSERT_EQ(steps.size(), 13u);
  struct Expected {
    const char* label;
    ScriptStepKind kind;
    uint8_t key;
    uint8_t held;
  };
  // Virtual keys carry no case: a and A are both 'A' and differ in the held left Shift. A doubled
  // brace in the script gives one step for the single brace.
  const Expected expected[] = {
      {"a", ScriptStepKind::Press, 'A', 0},
      {"A", ScriptStepKind::Press, 'A', kHeldLeftShift},
      {"!", ScriptStepKind::Press, '1', kHeldLeftShift},
      {"{Enter}", ScriptStepKind::Press, vk::kEnter, 0},
      {"{Num7}", ScriptStepKind::Press, 0x67, 0},
      {"{F12}", ScriptStepKind::Press, 0x7B, 0},
      {"{Ctrl+Space}", ScriptStepKind::Press, vk::kSpace, kHeldLeftControl},
      {"{Ctrl+Shift+a}", ScriptStepKind::Press, 'A', kHeldLeftControl | kHeldLeftShift},
      {"{Ctrl+.}", ScriptStepKind::Press, vk::kOemPeriod, kHeldLeftControl},
      {"{RShift}", ScriptStepKind::ModifierTap, vk::kShift, 0},
      {"{Wait:600}", ScriptStepKind::Wait, 0, 0},
      {"{", ScriptStepKind::Press, 0xDB, kHeldLeftShift},
      {"}", ScriptStepKind::Press, 0xDD, kHeldLeftShift},
  };
  for (size_t i = 0; i < 13; ++i) {
    SCOPED_TRACE(expected[i].label);
    EXPECT_EQ(steps[i].label, expected[i].label);
    EXPECT_EQ(steps[i].kind, expected[i].kind);
    EXPECT_EQ(steps[i].virtualKey, expected[i].key);
    EXPECT_EQ(steps[i].held, expected[i].held);
  }
  // A lone Shift tap has the same virtual key for both sides, so the scan code is what tells the
  // right one.
  EXPECT_EQ(steps[9].scanCode, scan::kRightShift);
  EXPECT_EQ(steps[10].waitMilliseconds, 600u);
  // In a chord the scan code is that of the main key, here Space, not of the held Ctrl.
  EXPECT_TRUE(steps[6].scanCode == 0x39 && !steps[6].extended);
}

TEST(KeyScript, ChordPlusKeyAndSideSpecificModifiers) {
  // In {Ctrl++} the first plus separates and the second is the key. Typing a plus needs Shift, so
  // the step holds left Shift as well, although the script names only Ctrl. The lower-case {enter}
  // shows that case is ignored in that name.
  std::vector<ScriptStep> steps = Parse("{Ctrl++}{RCtrl+a}{LAlt+1}{enter}");
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].virtualKey, 0xBB);
  EXPECT_EQ(steps[0].held, kHeldLeftControl | kHeldLeftShift);
  EXPECT_EQ(steps[1].held, kHeldRightControl);
  EXPECT_EQ(steps[2].held, kHeldLeftAlt);
  EXPECT_EQ(steps[3].virtualKey, vk::kEnter);
}

TEST(KeyScript, BadScriptsNameTheSpot) {
  // Offsets count from zero and point at the brace: in ab{Foo} it stands at 2.
  const struct {
    const char* script;
    const char* fragment;
  } cases[] = {
      {"ab{Foo}", "unknown key name {Foo} at offset 2"},
      {"{Enter", "unclosed { at offset 0"},
      {"a}b", "unmatched } at offset 1"},
      {"{Ctrl+Shift}", "must end with a key"},
      {"{Wait:x}", "bad wait time"},
      {"{F13}", "unknown key name"},
      {"{Ctrl+}", "unknown key name"},
      {"\xE4\xBD\xA0", "cannot be typed"},
      {"a\tb", "cannot be typed"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, &steps, &error)) << c.script;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.script << ": " << error;
  }
}

TEST(KeyScript, ExpandsToKeyboardOrderAndTracksState) {
  const auto steps = Parse("{Ctrl+Shift+a}");
  const auto events = ExpandStep(steps[0]);
  ASSERT_EQ(events.size(), 6u);
  // Modifiers go down in the order written and come up in reverse, around the key: Ctrl, Shift, A
  // down, then A, Shift, Ctrl up, six events.
  const uint8_t keys[] = {vk::kControl, vk::kShift, 'A', 'A', vk::kShift, vk::kControl};
  const bool ups[] = {false, false, false, true, true, true};
  KeyStateTracker keyboard;
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(events[i].virtualKey, keys[i]);
    EXPECT_EQ(events[i].keyUp, ups[i]);
    keyboard.Apply(events[i]);
    // After the third event the whole chord is down, the one moment when both modifiers and the
    // key are held.
    if (i == 2) {
      const auto m = keyboard.Modifiers();
      EXPECT_TRUE(m.control && m.shift && !m.alt);
    }
  }
  const auto m = keyboard.Modifiers();
  EXPECT_FALSE(m.control || m.shift || m.alt);
}

TEST(KeyScript, EventsWriteBackAsTheScriptThatTypesThem) {
  // script typed -> text written back from its events
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"aA!{{}} ", "aA!{{}} "},
      {"{Enter}{Backspace}{Left}{Num7}{F12}{NumAdd}{Insert}", ""},
      {"{Ctrl+Space}{Shift+Space}{Ctrl+.}{Ctrl+Shift+a}{Shift+Tab}{RCtrl+a}{Alt+1}", ""},
      {"{Shift}{RShift}{Ctrl}{RCtrl}{Alt}{RAlt}", ""},
      {"{LShift}{LCtrl+v}", "{Shift}{Ctrl+v}"},
  };
  for (const auto& [script, expected] : cases) {
    SCOPED_TRACE(script);
    std::vector<KeyEvent> events;
    for (const auto& step : Parse(script)) {
      for (const auto& e : ExpandStep(step)) events.push_back(e);
    }
    // A row with no expected text must come back unchanged. The last row differs because the left
    // side is written without its side.
    EXPECT_EQ(KeyScriptText(events), expected.empty() ? script : expected);
  }
  // Injected strokes: side-specific modifier codes, a modifier held across several keys, a
  // key without a name, key-ups alone.
  const std::vector<KeyEvent> injected = {{vk::kLeftControl, 0, false, false},
                                          {'V', 0, false, false},
                                          {'V', 0, false, true},
                                          {'C', 0, false, false},
                                          {vk::kLeftControl, 0, false, true},
                                          {0x5B, 0, true, false},
                                          {'R', 0, false, false},
                                          {0x5B, 0, true, true},
                                          {0xE7, 0, false, false},
                                          {vk::kEnter, 0, false, true}};
  // The Ctrl held across V and C is written into both chords, the nameless key comes out as its
  // hex code, and the lone Enter key-up writes nothing.
  EXPECT_EQ(KeyScriptText(injected), "{Ctrl+v}{Ctrl+c}{Win+r}{VK:E7}");
}

TEST(KeyStateTracker, CapsLockTogglesOnPressAndEitherShiftHolds) {
  KeyStateTracker k;
  k.Apply(KeyEventFor(vk::kCapsLock, false));
  k.Apply(KeyEventFor(vk::kCapsLock, false));  // auto-repeat does not toggle again
  k.Apply(KeyEventFor(vk::kCapsLock, true));
  EXPECT_TRUE(k.Modifiers().capsLock);
  k.Apply({vk::kShift, scan::kLeftShift, false, false});
  k.Apply({vk::kShift, scan::kRightShift, false, false});
  k.Apply({vk::kShift, scan::kLeftShift, false, true});
  EXPECT_TRUE(k.Modifiers().shift);
  // The events carried the general Shift code; the tracker used the scan code to file them under
  // the right-hand one.
  EXPECT_TRUE(k.IsDown(vk::kRightShift));
  k.Apply({vk::kShift, scan::kRightShift, false, true});
  EXPECT_FALSE(k.Modifiers().shift);
}

TEST(SimulatedTextBox, EditsLikeAnEditControl) {
  SimulatedTextBox box;
  ModifierState none;
  for (uint8_t key : {uint8_t('A'), uint8_t('B'), vk::kEnter, uint8_t('C')}) {
    box.ReceiveKey(KeyEventFor(key, false), none);
  }
  EXPECT_EQ(box.Text(), u"ab\nc");
  box.ReceiveKey(KeyEventFor(vk::kHome, false), none);
  // Home goes to the start of the line, not of the text: in ab, newline, c the last line begins at
  // 3.
  EXPECT_EQ(box.Caret(), 3u);
  box.ReceiveKey(KeyEventFor(vk::kLeft, false), none);
  box.ReceiveKey(KeyEventFor(vk::kHome, false), none);
  EXPECT_EQ(box.Caret(), 0u);
  box.ReceiveKey(KeyEventFor(vk::kEnd, false), none);
  EXPECT_EQ(box.Caret(), 2u);
  box.Insert(u"\U0001F600");
  // Caret positions count UTF-16 units, so one emoji moves the caret from 2 to 4.
  EXPECT_EQ(box.Caret(), 4u);
  box.MoveLeft();  // a surrogate pair is one character
  EXPECT_EQ(box.Caret(), 2u);
  box.Delete();
  EXPECT_EQ(box.Text(), u"ab\nc");
  box.ReceiveKey(KeyEventFor(vk::kBackspace, false), none);
  EXPECT_EQ(box.Text(), u"a\nc");
  box.ReceiveKey(KeyEventFor(vk::kBackspace, true), none);  // key up does nothing
  box.ReceiveKey(KeyEventFor(vk::kEscape, false), none);
  box.ReceiveKey(KeyEventFor('X', false), ModifierState{.control = true});
  EXPECT_EQ(box.Text(), u"a\nc");
  EXPECT_EQ(box.Caret(), 1u);
}

TEST(TypedCharacter, ShiftCapsAndKeypad) {
  EXPECT_EQ(TypedCharacter('A', {.capsLock = true}), u'A');
  // For letters Shift and Caps Lock cancel out; the digit below ignores Caps Lock.
  EXPECT_EQ(TypedCharacter('A', {.shift = true, .capsLock = true}), u'a');
  EXPECT_EQ(TypedCharacter('1', {.capsLock = true}), u'1');
  EXPECT_EQ(TypedCharacter('1', {.shift = true}), u'!');
  EXPECT_EQ(TypedCharacter(0xDE, {.shift = true}), u'"');
  EXPECT_EQ(TypedCharacter(vk::kNumpad0 + 5, {}), u'5');
  EXPECT_EQ(TypedCharacter(vk::kDivide, {}), u'/');
  EXPECT_FALSE(TypedCharacter(vk::kF1, {}).has_value());
}

}  // namespace
}  // namespace kal::host
