// The two encodings the key-function table rests on: a key with its modifiers (`KeyCode`) and
// a set of actions (`ActionCode`).
#pragma once

#include <cstdint>

namespace kal::settings {

// Bits 0..7 the Windows virtual-key code, above them the modifiers. A side-specific modifier
// always carries its generic bit too.
using KeyCode = uint32_t;

inline constexpr KeyCode kNoKey = 0xFFFFFFFF;  // no key was recognised
inline constexpr KeyCode kVirtualKeyMask = 0xFF;
inline constexpr KeyCode kKeyShift = 0x100;
inline constexpr KeyCode kKeyAlt = 0x200;
inline constexpr KeyCode kKeyCtrl = 0x400;
inline constexpr KeyCode kKeyLeftShift = 0x1100;
inline constexpr KeyCode kKeyLeftAlt = 0x2200;
inline constexpr KeyCode kKeyLeftCtrl = 0x4400;
inline constexpr KeyCode kKeyRightShift = 0x10100;
inline constexpr KeyCode kKeyRightAlt = 0x20200;
inline constexpr KeyCode kKeyRightCtrl = 0x40400;

constexpr uint32_t VirtualKeyOf(KeyCode key) { return key & kVirtualKeyMask; }

// Virtual-key codes the table itself refers to.
inline constexpr uint32_t kVkBackspace = 0x08;
inline constexpr uint32_t kVkTab = 0x09;
inline constexpr uint32_t kVkEnter = 0x0D;
inline constexpr uint32_t kVkShift = 0x10;
inline constexpr uint32_t kVkCtrl = 0x11;
inline constexpr uint32_t kVkAlt = 0x12;
inline constexpr uint32_t kVkCapsLock = 0x14;
inline constexpr uint32_t kVkEsc = 0x1B;
inline constexpr uint32_t kVkSpace = 0x20;
inline constexpr uint32_t kVkLeftShift = 0xA0;
inline constexpr uint32_t kVkRightShift = 0xA1;
inline constexpr uint32_t kVkLeftCtrl = 0xA2;
inline constexpr uint32_t kVkRightCtrl = 0xA3;
inline constexpr uint32_t kVkLeftAlt = 0xA4;
inline constexpr uint32_t kVkRightAlt = 0xA5;

// A set of `KeyAction`s. Stored as two u32, low word first; the high word sits in bits 32..63.
// 0 means "not bound".
using ActionCode = uint64_t;

constexpr uint32_t ActionLowWord(ActionCode action) { return static_cast<uint32_t>(action); }
constexpr uint32_t ActionHighWord(ActionCode action) { return static_cast<uint32_t>(action >> 32); }
constexpr ActionCode MakeActionCode(uint32_t low, uint32_t high) {
  return (static_cast<ActionCode>(high) << 32) | low;
}

// Low word.
inline constexpr ActionCode kActionImeToggle = 0x1;              // 输入法打开/关闭
inline constexpr ActionCode kActionEnglishToggle = 0x2;          // 英文输入开关
inline constexpr ActionCode kActionClearInput = 0x4;             // 清除输入
inline constexpr ActionCode kActionRepeatInput = 0x8;            // 重复输入
inline constexpr ActionCode kActionUndoInput = 0x10;             // 撤销输入
inline constexpr ActionCode kActionPageUp = 0x20;                // 前翻页
inline constexpr ActionCode kActionPageDown = 0x40;              // 后翻页
inline constexpr ActionCode kActionCommit = 0x80;                // commit group, index below
inline constexpr ActionCode kActionIndexMask = 0xF00;            // shared by the indexed groups
inline constexpr ActionCode kActionCaretLeft = 0x1000;           // 光标左移
inline constexpr ActionCode kActionCaretRight = 0x2000;          // 光标右移
inline constexpr ActionCode kActionCaretHome = 0x4000;           // 光标至头
inline constexpr ActionCode kActionCaretEnd = 0x8000;            // 光标至尾
inline constexpr ActionCode kActionDeleteBefore = 0x10000;       // 编码前删
inline constexpr ActionCode kActionDeleteAfter = 0x20000;        // 编码后删
inline constexpr ActionCode kActionFirstForward = 0x40000;       // 首选前移
inline constexpr ActionCode kActionFirstBackward = 0x80000;      // 首选后移
inline constexpr ActionCode kActionPromote = 0x100000;           // 第n候选调频, index 1..10
inline constexpr ActionCode kActionDeleteEntry = 0x200000;       // 第n候选删除, index 1..10
inline constexpr ActionCode kActionSchemeMainMixed = 0x400000;   // 输入方案主/混切换
inline constexpr ActionCode kActionSchemeMainAux = 0x800000;     // 输入方案主/辅切换
inline constexpr ActionCode kActionScopeMainMixed = 0x1000000;   // 检索范围主/混切换
inline constexpr ActionCode kActionScopeMainSecond = 0x2000000;  // 检索范围主/次切换

// High word.
inline constexpr ActionCode kActionConfigHome = 0x1ull << 32;           // 配置 - 主页
inline constexpr ActionCode kActionConfigHelp = 0x2ull << 32;           // 配置 - 帮助
inline constexpr ActionCode kActionConfigAbout = 0x4ull << 32;          // 配置 - 关于
inline constexpr ActionCode kActionConfigKeys = 0x8ull << 32;           // 配置 - 按键设置
inline constexpr ActionCode kActionOutputLookup = 0x10ull << 32;        // 配置 - 输出反查
inline constexpr ActionCode kActionAddWordOnline = 0x20ull << 32;       // 在线加词
inline constexpr ActionCode kActionClipboardLookup = 0x80ull << 32;     // 配置 - 剪贴板反查
inline constexpr ActionCode kActionToggleUi = 0x100ull << 32;           // 显示|关闭界面
inline constexpr ActionCode kActionToggleCandidates = 0x200ull << 32;   // 显示|关闭候选窗口
inline constexpr ActionCode kActionOutputSimplified = 0x400ull << 32;   // 上屏转换 - 简体
inline constexpr ActionCode kActionOutputTraditional = 0x800ull << 32;  // 上屏转换 - 繁体
inline constexpr ActionCode kActionDeleteWordOnline = 0x2000ull << 32;  // 在线删词
inline constexpr ActionCode kActionSoftKeyboard = 0x4000ull << 32;      // 软键盘切换
inline constexpr ActionCode kActionDictionary = 0x8000ull << 32;        // 配置 - 词典查询
inline constexpr ActionCode kActionCustom1 = 0x10000000ull << 32;       // 定制1
inline constexpr ActionCode kActionCustom2 = 0x20000000ull << 32;       // 定制2
inline constexpr ActionCode kActionCustom3 = 0x40000000ull << 32;       // 定制3
inline constexpr ActionCode kActionCustomCandidate = 0x80000000ull << 32;  // 第n候选定制

// Action groups of the key test, named once so that every action a user can bind is in the
// group where it works.
inline constexpr ActionCode kCaretActions = kActionCaretLeft | kActionCaretRight |
                                            kActionCaretHome | kActionCaretEnd |
                                            kActionDeleteBefore | kActionDeleteAfter;
// Taken in every state: opening, English, scheme and scope, configuration, windows, output
// conversion, soft keyboard.
inline constexpr ActionCode kAlwaysTakenActions =
    kActionImeToggle | kActionEnglishToggle | kActionSchemeMainMixed | kActionSchemeMainAux |
    kActionScopeMainMixed | kActionScopeMainSecond | kActionConfigHome | kActionConfigHelp |
    kActionConfigAbout | kActionConfigKeys | kActionOutputLookup | kActionAddWordOnline |
    kActionClipboardLookup | kActionToggleUi | kActionToggleCandidates | kActionOutputSimplified |
    kActionOutputTraditional | kActionSoftKeyboard | kActionDictionary;
// Work on an open composition: clear, paging, commit, caret and editing, selection, frequency and
// delete of a candidate.
inline constexpr ActionCode kCompositionActions =
    kActionClearInput | kActionPageUp | kActionPageDown | kActionCommit | kCaretActions |
    kActionFirstForward | kActionFirstBackward | kActionPromote | kActionDeleteEntry;
// Stay meaningful while association words are shown (the commit group apart from "英文上屏" is
// tested on its own).
inline constexpr ActionCode kAssociationActions = kActionClearInput | kActionPageUp |
                                                  kActionPageDown | kActionFirstForward |
                                                  kActionFirstBackward;
// Need something that was output: repeat, undo, online delete.
inline constexpr ActionCode kOutputActions =
    kActionRepeatInput | kActionUndoInput | kActionDeleteWordOnline;

// Indices of the commit group.
inline constexpr unsigned kCommitFirst = 0;      // 首选上屏; 1..10 第n候选上屏
inline constexpr unsigned kCommitEnglish = 11;   // 英文上屏
inline constexpr unsigned kCommitLast = 12;      // 倒数第1候选上屏
inline constexpr unsigned kCommitTopFirst = 13;  // 首选顶屏

constexpr unsigned ActionIndex(ActionCode action) {
  return static_cast<unsigned>((action & kActionIndexMask) >> 8);
}
constexpr ActionCode WithActionIndex(ActionCode group, unsigned index) {
  return group | ((static_cast<ActionCode>(index) << 8) & kActionIndexMask);
}

}  // namespace kal::settings
