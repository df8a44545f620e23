/*
 * Checks the two text forms of a key binding: key names that convert to and from a KeyCode, and
 * action lists that convert to and from an ActionCode. Each half runs a table of texts with their
 * expected codes, then some formatting examples, then a round trip over the named keys or the
 * action table. Parsing accepts more than formatting writes, so a text may come back different,
 * while the code of a named key or a listed action must come back unchanged.
 */
#include "settings/key_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "settings/key_actions.h"

namespace kal::settings {
namespace {

// Makes the names readable in failure messages.
std::string U8(std::u16string_view s) { return platform::Utf16ToUtf8(s); }

struct NameCase {
  std::u16string_view text;
  KeyCode code;
};

// A code is the virtual key in the low byte plus modifier bits: 0x100 Shift, 0x200 Alt, 0x400
// Ctrl. So "=+键Alt+键Ctrl" is 0xBB + 0x200 + 0x400 = 0x6BB. A sided modifier sets the general bit
// as well as its own: "a+键左Ctrl" is 0x41 + 0x400 + 0x4000 = 0x4441.
TEST(KeyNames, ParseTable) {
  const NameCase cases[] = {
      {u"a", 0x41},
      {u"A", 0x141},  // shifted slot of the A key
      {u"z", 0x5A},
      {u"1", 0x31},
      {u")", 0x130},
      {u"@", 0x132},
      {u"(", 0x139},
      {u"`", 0xC0},
      {u"~", 0x1C0},
      {u"'", 0xDE},
      {u"\"", 0x1DE},
      {u"\\", 0xDC},
      {u"|", 0x1DC},
      {u"?", 0x1BF},
      {u" ", 0x20},
      {u"\t", 0x09},
      {u"０", 0x60},
      {u"９", 0x69},
      {u"＊", 0x6A},
      {u"＋", 0x6B},
      {u"－", 0x6D},
      {u"．", 0x6E},
      {u"／", 0x6F},
      {u"键Enter", 0x0D},
      {u"键F1", 0x70},
      {u"键F10", 0x79},
      {u"键F12", 0x7B},
      {u"键F13", 0x7C},  // not "键F1" by prefix
      {u"键F24", 0x87},
      {u"键左Shift", 0xA0},
      {u"键右Ctrl", 0xA3},
      {u"键左箭头", 0x25},
      {u"1+键Ctrl", 0x431},
      {u"=+键Alt+键Ctrl", 0x6BB},
      {u"a+键左Ctrl", 0x4441},
      {u"a+键右Alt", 0x20241},
      {u"键Esc+键Shift", 0x11B},
      {u"键Enter+键Shift", 0x10D},
      {u"", kNoKey},
      {u"键X", kNoKey},
      {u"键", kNoKey},
      {u"，", kNoKey},  // a full-width comma is no keypad key
      {u"é", kNoKey},
      {u"+键Ctrl", 0x5BB},  // "+" is Shift with the "=" key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseKeyName(c.text), c.code) << U8(c.text);
  }
}

// The shifted name stands in for Shift only when no other modifier is held: 0x141 gives "A", but
// 0x541 gives "a+键Shift+键Ctrl". Space has no shifted name, so its Shift is written out.
TEST(KeyNames, FormatExamples) {
  EXPECT_EQ(FormatKeyName(0x41), u"a");
  EXPECT_EQ(FormatKeyName(0x141), u"A");
  EXPECT_EQ(FormatKeyName(0x431), u"1+键Ctrl");
  EXPECT_EQ(FormatKeyName(0x6BB), u"=+键Alt+键Ctrl");
  EXPECT_EQ(FormatKeyName(0x541), u"a+键Shift+键Ctrl");
  EXPECT_EQ(FormatKeyName(0x4441), u"a+键左Ctrl");
  EXPECT_EQ(FormatKeyName(0x7C), u"键F13");
  EXPECT_EQ(FormatKeyName(0x120), u" +键Shift");
  // The shifted names of Enter and Shift are their unshifted names: written bare they would
  // read back unshifted.
  EXPECT_EQ(FormatKeyName(0x10D), u"键Enter+键Shift");
  EXPECT_EQ(FormatKeyName(0x110), u"键Shift+键Shift");
}

TEST(KeyNames, EveryNamedKeyRoundTrips) {
  const KeyCode modifierSets[] = {0,
                                  kKeyShift,
                                  kKeyCtrl,
                                  kKeyAlt,
                                  kKeyCtrl | kKeyAlt,
                                  kKeyCtrl | kKeyShift,
                                  kKeyLeftCtrl,
                                  kKeyRightAlt,
                                  kKeyLeftShift | kKeyRightCtrl,
                                  kKeyLeftCtrl | kKeyRightCtrl};
  int named = 0;
  for (uint32_t vk = 1; vk < 255; ++vk) {
    // Unnamed keys are skipped, so a name lost from the table would go unnoticed here; the count
    // after the loop catches it.
    if (UnshiftedKeyName(vk).empty()) continue;
    ++named;
    for (KeyCode mods : modifierSets) {
      const KeyCode code = vk | mods;
      const std::u16string name = FormatKeyName(code);
      EXPECT_LE(name.size(), kMaxKeyNameLength);
      EXPECT_EQ(ParseKeyName(name), code) << U8(name);
    }
  }
  // The sum is 115 names, which with ten modifier sets makes 1150 codes tried. It has to change
  // along with the name table.
  EXPECT_EQ(named, 26 + 10 + 11 + 1 + 15 + 5 + 3 + 4 + 4 + 4 + 24 + 2 + 6);
}

// Backspace with the six sided modifiers: 10 units for the key, then 2 x 8 for Shift, 2 x 6 for
// Alt and 2 x 7 for Ctrl, separators included, make 52.
TEST(KeyNames, LongNameStaysWithin63Characters) {
  const KeyCode all = 0x08 | kKeyLeftShift | kKeyRightShift | kKeyLeftAlt | kKeyRightAlt |
                      kKeyLeftCtrl | kKeyRightCtrl;
  EXPECT_LE(FormatKeyName(all).size(), kMaxKeyNameLength);
}

struct ActionCase {
  std::u16string_view text;
  ActionCode code;
};

// Candidate actions share one index field, so the first one in the text keeps its number and a
// later one is dropped. Names are found anywhere in the text, and a longer name must win over one
// inside it: "倒数第1候选上屏" also contains "第1候选上屏", yet has to give kCommitLast.
TEST(KeyActions, ParseTable) {
  const ActionCase cases[] = {
      {u"倒数第1候选上屏", WithActionIndex(kActionCommit, kCommitLast)},
      {u"第1候选上屏", WithActionIndex(kActionCommit, 1)},
      {u"第10候选上屏", WithActionIndex(kActionCommit, 10)},
      {u"首选上屏", WithActionIndex(kActionCommit, kCommitFirst)},
      {u"英文上屏", WithActionIndex(kActionCommit, kCommitEnglish)},
      {u"首选顶屏", WithActionIndex(kActionCommit, kCommitTopFirst)},
      {u"第2候选上屏,第3候选上屏", WithActionIndex(kActionCommit, 2)},
      // Two indexed groups: the first one keeps the shared index field.
      {u"第2候选上屏,第3候选调频", WithActionIndex(kActionCommit, 2)},
      {u"首选上屏,第3候选调频", WithActionIndex(kActionCommit, 0)},
      {u"第3候选调频,第4候选删除", WithActionIndex(kActionPromote, 3)},
      {u"第10候选删除", WithActionIndex(kActionDeleteEntry, 10)},
      {u"第2候选上屏,第5候选定制", WithActionIndex(kActionCommit, 2)},
      {u"第5候选定制", WithActionIndex(kActionCustomCandidate, 5)},
      {u"清除输入,撤销输入,", kActionClearInput | kActionUndoInput},
      {u"后翻页 前翻页", kActionPageUp | kActionPageDown},
      {u"光标右移,光标左移", kActionCaretLeft},  // single choice: first in group order
      {u"编码后删,编码前删", kActionDeleteBefore},
      {u"显示|关闭候选窗口,显示|关闭界面", kActionToggleUi},
      {u"上屏转换 - 繁体", kActionOutputTraditional},
      {u"上屏转换 - 繁体,上屏转换 - 简体", kActionOutputSimplified},
      {u"在线删词,在线加词", kActionAddWordOnline},
      {u"配置 - 词典查询,配置 - 帮助", kActionConfigHelp},
      {u"配置 - 剪贴板反查", kActionClipboardLookup},
      {u"定制2,定制1", kActionCustom1},
      {u"定制3", kActionCustom3},
      {u"前翻页,定制1,第2候选定制", kActionPageUp | kActionCustom1},
      {u"输入法打开/关闭,软键盘切换", kActionImeToggle | kActionSoftKeyboard},
      {u"检索范围主/次切换", kActionScopeMainSecond},
      // Names run together, inside other text, or cut short at the end.
      {u"清除输入撤销输入", kActionClearInput | kActionUndoInput},
      {u"x前翻页y", kActionPageUp},
      {u"第第2候选删除", WithActionIndex(kActionDeleteEntry, 2)},
      {u"光标右移光标左", kActionCaretRight},
      {u"前翻", 0},
      {u"定制", 0},
      {u"", 0},
      {u"nothing here", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseActions(c.text), c.code) << U8(c.text);
  }
}

// Output follows a fixed group order. The comma belongs to the action and not to the gap between
// two: "撤销输入" and "倒数第1候选上屏" carry one even at the end, "定制1" has none. The parser accepts such a
// trailing comma.
TEST(KeyActions, FormatOrderAndSeparators) {
  EXPECT_EQ(FormatActions(kActionClearInput | kActionUndoInput), u"清除输入,撤销输入,");
  EXPECT_EQ(FormatActions(kActionPageUp | kActionCustom1), u"前翻页,定制1");
  EXPECT_EQ(FormatActions(kActionCustom2 | kActionOutputLookup), u"配置 - 输出反查,定制2");
  EXPECT_EQ(FormatActions(WithActionIndex(kActionCommit, kCommitLast)), u"倒数第1候选上屏,");
  EXPECT_EQ(FormatActions(0), u"");
  // An index no action uses writes nothing for its group.
  EXPECT_EQ(FormatActions(WithActionIndex(kActionPromote, 12)), u"");
}

TEST(KeyActions, EveryActionRoundTrips) {
  for (const auto& a : AllKeyActions()) {
    EXPECT_EQ(ParseActions(FormatActions(a.code)), a.code) << U8(a.name);
    // Compares addresses: the lookup must return the very entry of the table, so two entries with
    // the same name would fail here.
    EXPECT_EQ(FindKeyAction(a.name), &a);
  }
  // The sum is 80. The loop alone would also pass on a table that had lost entries.
  EXPECT_EQ(AllKeyActions().size(), 7u + 14 + 6 + 2 + 10 + 10 + 4 + 14 + 3 + 10);
}

}  // namespace
}  // namespace kal::settings
