/*
 * Checks where a key binding is stored and how a key press finds it again. SetBinding puts a plain
 * key, or a key with a shifted form, into a fixed slot, and other combinations into a packed list
 * of at most 64. Key-down lookup and modifier taps are tested on slot bindings, while the hot key
 * list is built from the combinations. The tests write through a writer and read through a view
 * over the same bytes, and the last one loads the shipped scheme.
 */
#include "settings/key_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "settings/key_actions.h"
#include "settings/key_defaults.h"
#include "settings/key_names.h"
#include "settings/settings_layout.h"

namespace kal::settings {
namespace {

class KeyTableTest : public ::testing::Test {
 protected:
  // Declared first because the writer and the view take its address during construction. It must
  // not be resized afterwards, or both would point at freed memory.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(layout::kme::kSize, 0);
  KmeGroupWriter writer{bytes.data()};
  KmeGroup kme{bytes.data()};
};

TEST_F(KeyTableTest, SlotsAndCombinations) {
  EXPECT_TRUE(SetBinding(writer, ParseKeyName(u"1"), kActionPageUp));
  EXPECT_EQ(kme.KeyBinding(0x31), kActionPageUp);
  // Shift with a key uses the second half of the slots, at 256 + virtual key, so the plain slot
  // 0x41 stays empty.
  EXPECT_TRUE(SetBinding(writer, ParseKeyName(u"A"), kActionPageDown));
  EXPECT_EQ(kme.KeyBinding(256 + 0x41), kActionPageDown);
  EXPECT_EQ(kme.KeyBinding(0x41), 0u);
  EXPECT_TRUE(SetBinding(writer, ParseKeyName(u"键Enter+键Shift"), kActionClearInput));
  EXPECT_EQ(kme.KeyBinding(256 + 0x0D), kActionClearInput);

  EXPECT_TRUE(SetBinding(writer, ParseKeyName(u"1+键Ctrl"), kActionCustom1));
  ASSERT_EQ(kme.ComboCount(), 1u);
  EXPECT_EQ(kme.Combo(0).keyCode, 0x431u);
  EXPECT_EQ(kme.Combo(0).Action(), kActionCustom1);
  // Space has no shifted name, so Shift+Space is a combination.
  EXPECT_TRUE(SetBinding(writer, 0x120, kActionUndoInput));
  EXPECT_EQ(kme.ComboCount(), 2u);
  // The same key again replaces its action.
  EXPECT_TRUE(SetBinding(writer, 0x431, kActionCustom2));
  EXPECT_EQ(kme.ComboCount(), 2u);
  EXPECT_EQ(GetBinding(kme, 0x431), kActionCustom2);
  // Clearing a combination removes it and keeps the rest packed.
  EXPECT_TRUE(SetBinding(writer, 0x431, 0));
  // The entry for 0x120 moved down from index 1 to index 0, and its old place reads as zero.
  ASSERT_EQ(kme.ComboCount(), 1u);
  EXPECT_EQ(kme.Combo(0).keyCode, 0x120u);
  EXPECT_EQ(kme.Combo(1).keyCode, 0u);
}

// A name that does not parse arrives as kNoKey, so both calls take the same path: false is
// returned and no combination is added.
TEST_F(KeyTableTest, UnparsedKeyIsDropped) {
  EXPECT_FALSE(SetBinding(writer, ParseKeyName(u"键Nothing"), kActionPageUp));
  EXPECT_FALSE(SetBinding(writer, kNoKey, kActionPageUp));
  EXPECT_EQ(kme.ComboCount(), 0u);
  EXPECT_TRUE(ListHotKeys(kme, false).empty());
}

TEST_F(KeyTableTest, SixtyFourCombinationsFull) {
  for (uint32_t i = 0; i < 64; ++i) {
    // Gives 64 distinct codes: i = 0 to 25 is Ctrl with A to Z, 26 to 51 adds Alt, and 52 to 63
    // adds Alt and Shift for A to L.
    const KeyCode extra = i < 26 ? 0 : (i < 52 ? kKeyAlt : kKeyAlt | kKeyShift);
    EXPECT_TRUE(SetBinding(writer, kKeyCtrl | extra | (0x41 + i % 26), kActionCustom1));
  }
  ASSERT_EQ(kme.ComboCount(), 64u);
  // Ctrl+Shift without Alt is not used above, so this is a 65th combination and not a replacement.
  // It must fail and leave the list as it was.
  EXPECT_FALSE(SetBinding(writer, kKeyCtrl | kKeyShift | 0x5A, kActionCustom2));
  EXPECT_EQ(kme.ComboCount(), 64u);
  EXPECT_EQ(GetBinding(kme, kKeyCtrl | kKeyShift | 0x5A), 0u);
  // Replacing one that exists still works at the limit.
  EXPECT_TRUE(SetBinding(writer, kKeyCtrl | 0x41, kActionCustom3));
  EXPECT_EQ(GetBinding(kme, kKeyCtrl | 0x41), kActionCustom3);
}

// Shift and Caps Lock cancel out for a letter, so both together give the plain binding. With Ctrl
// or Alt held the lookup returns 0, which keeps Ctrl+A from firing the action bound to "a".
TEST_F(KeyTableTest, KeyDownLookup) {
  SetBinding(writer, ParseKeyName(u"a"), kActionPageUp);
  SetBinding(writer, ParseKeyName(u"A"), kActionPageDown);
  SetBinding(writer, ParseKeyName(u"1"), kActionUndoInput);
  SetBinding(writer, ParseKeyName(u"!"), kActionClearInput);
  struct Case {
    uint32_t vk;
    KeyboardState state;
    ActionCode expected;
  };
  const Case cases[] = {
      {0x41, {}, kActionPageUp},
      {0x41, {.shift = true}, kActionPageDown},
      {0x41, {.capsLock = true}, kActionPageDown},  // Caps Lock inverts letters
      {0x41, {.shift = true, .capsLock = true}, kActionPageUp},
      {0x31, {.capsLock = true}, kActionUndoInput},  // but not digits
      {0x31, {.shift = true, .capsLock = true}, kActionClearInput},
      {0x41, {.ctrl = true}, 0},
      {0x31, {.alt = true}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookupKeyDown(kme, c.vk, c.state), c.expected) << c.vk;
  }
}

TEST_F(KeyTableTest, ModifierTapWithin500Ms) {
  SetBinding(writer, ParseKeyName(u"键右Shift"), kActionImeToggle);
  SetBinding(writer, ParseKeyName(u"键Shift"), kActionEnglishToggle);
  SetBinding(writer, ParseKeyName(u"键右Ctrl"), kActionSoftKeyboard);
  ModifierTapTracker tap;

  // Both Shift keys arrive as kVkShift; scan code 0x36 marks the right one and 0x2A the left. The
  // limit is exclusive: 499 ms is a tap, exactly 500 ms is not.
  tap.KeyDown(kVkShift, 0x36, false, 1000);
  EXPECT_EQ(tap.KeyUp(kme, kVkShift, 1499), kActionImeToggle);
  tap.KeyDown(kVkShift, 0x36, false, 2000);
  EXPECT_EQ(tap.KeyUp(kme, kVkShift, 2500), 0u);
  // Left Shift has no slot binding of its own: the generic Shift slot answers.
  tap.KeyDown(kVkShift, 0x2A, false, 3000);
  EXPECT_EQ(tap.KeyUp(kme, kVkShift, 3010), kActionEnglishToggle);
  // Another key in between: no tap.
  tap.KeyDown(kVkShift, 0x36, false, 4000);
  tap.KeyDown(0x41, 0x1E, false, 4010);
  EXPECT_EQ(tap.KeyUp(kme, kVkShift, 4020), 0u);
  // Auto-repeat does not restart the clock.
  tap.KeyDown(kVkShift, 0x36, false, 5000);
  // Counted from the first press at 5000, the release comes after 600 ms. Counting from the repeat
  // at 5400 would give 200 ms and a false tap.
  tap.KeyDown(kVkShift, 0x36, false, 5400, true);
  EXPECT_EQ(tap.KeyUp(kme, kVkShift, 5600), 0u);
  // Right Ctrl is the extended form of scan code 0x1D; left Ctrl has nothing bound.
  tap.KeyDown(kVkCtrl, 0x1D, true, 6000);
  EXPECT_EQ(tap.KeyUp(kme, kVkCtrl, 6100), kActionSoftKeyboard);
  // Without the extended flag the same scan code means left Ctrl. The generic Ctrl slot is empty
  // too, so the fallback that worked for left Shift finds nothing.
  tap.KeyDown(kVkCtrl, 0x1D, false, 7000);
  EXPECT_EQ(tap.KeyUp(kme, kVkCtrl, 7100), 0u);
  // A release without its key-down is no tap.
  EXPECT_EQ(tap.KeyUp(kme, kVkShift, 7200), 0u);
}

TEST_F(KeyTableTest, HotKeys) {
  SetBinding(writer, ParseKeyName(u"1+键Ctrl"), kActionCustom1);
  SetBinding(writer, ParseKeyName(u"=+键Alt+键Ctrl"), kActionCustom2);
  SetBinding(writer, ParseKeyName(u"键Esc+键Shift"), kActionSoftKeyboard);
  SetBinding(writer, ParseKeyName(u"a+键左Ctrl"), kActionCustom3);
  // A stray "no key" entry left by an older writer is never registered.
  writer.SetCombo(4, ComboBinding{kNoKey, 0, 1, 0});
  // SetBinding refuses kNoKey, so the writer places the entry directly after the four real ones,
  // and a count of 5 makes it part of the list.
  writer.SetComboCount(5);

  const auto keys = ListHotKeys(kme, false);
  ASSERT_EQ(keys.size(), 4u);
  // An id is 123 plus the index of the combination, which lets HotKeyAction turn 124 back into
  // entry 1.
  EXPECT_EQ(keys[0].id, 123);
  EXPECT_EQ(keys[0].virtualKey, 0x31u);
  EXPECT_EQ(keys[0].modifiers, kHotKeyModControl);
  EXPECT_EQ(keys[1].id, 124);
  EXPECT_EQ(keys[1].modifiers, kHotKeyModControl | kHotKeyModAlt);
  EXPECT_EQ(keys[2].modifiers, kHotKeyModShift);
  EXPECT_EQ(keys[2].virtualKey, 0x1Bu);
  // The modifiers of a hot key carry no side, so left Ctrl is listed as plain Control, while key
  // keeps the full code with the left bit.
  EXPECT_EQ(keys[3].modifiers, kHotKeyModControl);
  EXPECT_EQ(keys[3].key, 0x4441u);
  EXPECT_EQ(HotKeyAction(kme, 124), kActionCustom2);
  // Ids below 123, or past the last combination, give no action: with five entries the valid range
  // is 123 to 127.
  EXPECT_EQ(HotKeyAction(kme, 122), 0u);
  EXPECT_EQ(HotKeyAction(kme, 123 + 5), 0u);
  EXPECT_TRUE(ListHotKeys(kme, true).empty());
}

TEST_F(KeyTableTest, ShippedScheme) {
  FillDefaultKeyTable(bytes.data(), bytes.size());
  EXPECT_EQ(kme.ComboCount(), 42u);
  struct Case {
    std::u16string_view key;
    ActionCode action;
  };
  const Case cases[] = {
      {u"键Backspace", kActionDeleteBefore},
      {u"键Tab", WithActionIndex(kActionCommit, kCommitTopFirst)},
      {u"键Esc", kActionClearInput | kActionUndoInput},
      {u" ", WithActionIndex(kActionCommit, kCommitFirst)},
      {u"[", kActionPageUp},
      {u"]", kActionPageDown},
      {u"键Home", kActionCaretHome},
      {u"键End", kActionCaretEnd},  // its own row: the end of the code, not its start
      {u"0", WithActionIndex(kActionCommit, 10)},
      {u"'", WithActionIndex(kActionCommit, 3)},
      {u"键右Shift", kActionImeToggle},
      {u"0+键Ctrl", WithActionIndex(kActionPromote, 10)},
      {u"1+键Alt+键Ctrl", WithActionIndex(kActionDeleteEntry, 1)},
      {u"9+键Shift+键Ctrl", WithActionIndex(kActionCustomCandidate, 9)},
      {u"键左箭头+键Ctrl", kActionToggleCandidates},
      {u"键Esc+键Shift", kActionSoftKeyboard},
      {u"\\+键Ctrl", kActionSchemeMainMixed},
      {u"-+键Alt+键Ctrl", kActionCustom2},
  };
  for (const auto& c : cases) {
    // GetBinding picks slot or combination from the parsed code, so one table covers both kinds of
    // storage.
    EXPECT_EQ(GetBinding(kme, ParseKeyName(c.key)), c.action);
  }
  EXPECT_EQ(FormatActions(GetBinding(kme, ParseKeyName(u"键Esc"))), u"清除输入,撤销输入,");
  EXPECT_EQ(kme.Combo(0).keyCode, 0x431u);
  // The last of the 42 is the "-" key with Alt and Ctrl: 0xBD + 0x200 + 0x400.
  EXPECT_EQ(kme.Combo(41).keyCode, 0x6BDu);
  // Refilling starts from an empty table.
  SetBinding(writer, ParseKeyName(u"q"), kActionPageUp);
  FillDefaultKeyTable(bytes.data(), bytes.size());
  // 0x51 is the Q key. Its binding was added after the first fill, so it shows that a refill
  // clears slots the scheme leaves empty.
  EXPECT_EQ(GetBinding(kme, 0x51), 0u);
  EXPECT_EQ(kme.ComboCount(), 42u);
}

}  // namespace
}  // namespace kal::settings
