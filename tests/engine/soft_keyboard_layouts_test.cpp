/*
 * Checks the soft keyboard's character tables from two sides: by the virtual-key code and shift
 * state of a typed key, and by a key's index within a layout. Spot checks and a sweep of
 * non-character keys go through SoftKeyCharacter, where 0 means that the key types nothing. The
 * remaining tests read a layout's key array through FindSoftKeyboardLayout and convert between key
 * index and virtual key. The lookups take plain values and no engine context, so no fixture is
 * needed.
 */
#include "engine/modes/soft_keyboard_layouts.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kal::engine {
namespace {

// One key press and its result. Letters and digits use their ASCII codes as virtual keys,
// punctuation uses the Windows OEM codes: {1, 0xC0, true, u'~'} is the grave key with Shift on
// layout 1. A key may be filled at one shift state only, as '1' on layout 4 gives ㄅ plain and 0
// shifted.
struct TypedCase {
  int layout;
  uint8_t virtualKey;
  bool shift;
  char16_t expected;  // 0: no character
};

// Every layout, each of the four rows of keys, both ends of the runs, empty slots and the
// spots where neighbouring characters are easy to confuse.
constexpr TypedCase kTyped[] = {
    {1, 0xC0, false, u'`'},  {1, 0xC0, true, u'~'},   {1, '1', true, u'!'},
    {1, 0xBB, false, u'='},  {1, 0xBB, true, u'+'},   {1, 'Q', false, u'q'},
    {1, 'Q', true, u'Q'},    {1, 0xDC, false, u'\\'}, {1, 0xDC, true, u'|'},
    {1, 0xDE, false, u'\''}, {1, 0xDE, true, u'"'},   {1, 0xBF, true, u'?'},
    {2, '1', false, 0},      {2, 'Q', false, u'α'},   {2, 'Q', true, u'Α'},
    {2, 'O', false, u'ι'},   {2, 'P', false, 0},      {2, 'A', false, u'κ'},
    {2, 'A', true, u'Κ'},    {2, 'K', true, u'Ρ'},    {2, 'L', false, 0},
    {2, 'Z', false, u'σ'},   {2, 'M', true, u'Ω'},    {2, 0xBC, false, 0},
    {3, 'Q', false, u'а'},   {3, 'U', false, u'ё'},   {3, 0xDD, true, u'К'},
    {3, 0xDC, false, 0},     {3, 0xDE, false, u'х'},  {3, 0xBF, true, u'Я'},
    {4, 0xC0, false, 0},     {4, '1', false, u'ㄅ'},  {4, '3', false, u'ˇ'},
    {4, '7', false, u'˙'},   {4, 0xBD, false, u'ㄦ'}, {4, 'P', false, u'ㄣ'},
    {4, 0xBA, false, u'ㄤ'}, {4, 0xBF, false, u'ㄥ'}, {4, '1', true, 0},
    {5, 'Q', false, u'ā'},   {5, 'T', false, 0},      {5, 0xDB, false, u'ê'},
    {5, 'F', false, u'è'},   {5, 0xBF, false, u'ü'},  {5, 'Q', true, 0},
    {6, 0xC0, false, u'ぁ'}, {6, 0xC0, true, u'あ'},  {6, '0', false, 0},
    {6, 0xBD, false, u'ん'}, {6, 'F', false, u'ぺ'},  {6, 'F', true, u'ぺ'},
    {6, 0xDB, false, u'と'}, {6, 0xDD, false, u'ゐ'}, {6, 'I', true, u'づ'},
    {6, 'O', true, 0},       {6, 0xBE, true, u'わ'},  {7, '6', false, u'ヵ'},
    {7, '7', false, u'ヵ'},  {7, '6', true, 0},       {7, '3', false, u'ヴ'},
    {7, 0xBB, true, u'ゴ'},  {7, 0xDC, false, u'ン'}, {7, 0xDE, false, u'ヱ'},
    {7, 0xBF, false, u'ヲ'}, {8, 0xC0, false, u'。'}, {8, '8', false, u'—'},
    {8, 0xBB, false, u'¨'},  {8, 'Q', false, u'‘'},   {8, 0xDC, false, u'〃'},
    {8, 0xDE, false, u'．'}, {8, 0xBF, false, u'｝'}, {8, 'Q', true, 0},
    {9, 0xBD, false, u'Ⅻ'},  {9, 0xBB, false, 0},     {9, 'P', false, u'⒑'},
    {9, 'P', true, u'⒛'},    {9, 'A', true, u'①'},    {9, 'Z', false, u'⑴'},
    {9, 0xBF, true, u'⒇'},   {9, '1', true, 0},       {10, '2', false, u'≠'},
    {10, '3', false, u'＝'}, {10, '0', false, 0},     {10, 0xBD, false, u'∷'},
    {10, 'U', false, 0},     {10, 'L', false, u'∵'},  {10, 'K', false, 0},
    {10, 0xBE, false, u'√'}, {10, 0xBF, false, 0},    {11, '7', false, u'┓'},
    {11, '8', false, 0},     {11, '7', true, u'┛'},   {11, '9', true, u'━'},
    {11, '0', true, u'┅'},   {11, 'P', false, u'│'},  {11, 'O', false, 0},
    {11, 'M', false, u'╂'},  {11, 'M', true, u'╊'},   {11, 0xBC, true, u'╋'},
    {11, 0xBE, true, 0},     {12, '1', false, u'一'}, {12, '0', true, u'零'},
    {12, 'W', true, u'微'},  {12, 'P', false, u'拍'}, {12, 'F', true, u'飞'},
    {12, 'L', false, u'厘'}, {12, 'B', true, u'佰'},  {12, 'N', false, u'纳'},
    {13, 'Q', false, u'§'},  {13, 0xDC, false, u'€'}, {13, 0xDE, false, u'°'},
    {13, 0xBF, false, u'♀'}, {13, 'Q', true, 0},
};

TEST(SoftKeyboardLayouts, TypedKeysGiveTheLayoutsCharacters) {
  for (const auto& c : kTyped) {
    // All rows share one loop, so the trace is what identifies a failing row. The cast matters: a
    // uint8_t would be streamed as a character, not as a number.
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " vk " << int(c.virtualKey)
                                    << (c.shift ? " shifted" : ""));
    EXPECT_EQ(SoftKeyCharacter(c.layout, c.virtualKey, c.shift), c.expected);
  }
}

TEST(SoftKeyboardLayouts, KeysThatTypeNoCharacterAndBadLayoutsGiveNothing) {
  // Backspace, Tab, Caps Lock, Enter, Shift, Space, Esc, keypad, F1 on every layout.
  for (int layout = 1; layout <= kSoftKeyboardLayouts; ++layout) {
    // Shift appears twice, as the left key 0xA0 and as the generic code 0x10, because a caller may
    // pass either.
    for (uint8_t vk : {0x08, 0x09, 0x14, 0x0D, 0xA0, 0x10, 0x20, 0x1B, 0x2D, 0x2E, 0x61, 0x70}) {
      EXPECT_EQ(SoftKeyCharacter(layout, vk, false), 0) << layout << " " << int(vk);
      EXPECT_EQ(SoftKeyCharacter(layout, vk, true), 0) << layout << " " << int(vk);
    }
  }
  // 0 and 14 are the nearest values outside the valid range 1 to 13. SoftKeyCharacter has to cope
  // with a layout for which the lookup gives null.
  for (int layout : {-1, 0, 14, 22}) {
    EXPECT_EQ(FindSoftKeyboardLayout(layout), nullptr);
    EXPECT_EQ(SoftKeyCharacter(layout, 'Q', false), 0);
  }
}

TEST(SoftKeyboardLayouts, KeysWithoutCharactersAreEmptyOnEveryLayout) {
  for (int layout = 1; layout <= kSoftKeyboardLayouts; ++layout) {
    const SoftKeyboardLayout* keys = FindSoftKeyboardLayout(layout);
    // An assertion rather than an expectation, since the pointer is dereferenced below.
    ASSERT_NE(keys, nullptr);
    // These are positions in the key array, not virtual keys; 55, for example, is the space bar.
    for (int key : {13, 14, 28, 40, 41, 52, 53, 54, 55, 56, 57}) {
      EXPECT_EQ(keys->keys[key].normal, 0) << layout << " " << key;
      EXPECT_EQ(keys->keys[key].shifted, 0) << layout << " " << key;
    }
  }
}

TEST(SoftKeyboardLayouts, TypedKeyMapFollowsThePicture) {
  int mapped = 0;
  for (int key = 0; key < kSoftKeyCount; ++key) {
    // Going to the virtual key and back must end at the same index, so two character keys sharing
    // one virtual key would fail here. A negative result marks a key without characters and is
    // skipped.
    const int back = SoftKeyForVirtualKey(SoftKeyVirtualKey(key));
    if (back >= 0) {
      EXPECT_EQ(back, key);
      ++mapped;
    }
  }
  // Without this count the loop would also pass if the reverse lookup rejected every key.
  EXPECT_EQ(mapped, 47);  // the character keys of a PC keyboard
  // The first index on either side of the valid range gives 0 instead of reading outside the
  // table.
  EXPECT_EQ(SoftKeyVirtualKey(-1), 0);
  EXPECT_EQ(SoftKeyVirtualKey(kSoftKeyCount), 0);
  EXPECT_EQ(SoftKeyVirtualKey(kSoftKeyShift), 0xA0);
  EXPECT_EQ(SoftKeyVirtualKey(55), 0x20);
}

}  // namespace
}  // namespace kal::engine
