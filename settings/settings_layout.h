// Byte layout of config.ksc: the container header, the section header and every field of the four
// groups. Offsets of group fields count from the start of the section (its 36-byte header
// included), so the first data field of every group is at 36. All integers are little-endian;
// texts are UTF-16 code units, NUL-terminated inside fields whose size (in characters) includes
// the terminator.
//
// This file holds the container, the section header and the structured tables of each group;
// every scalar field (its offset, width, bits and text key) is declared in settings_fields.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kal::settings::layout {

// ---- container -------------------------------------------------------------------------------
inline constexpr size_t kSectionCount = 0;    // u32
inline constexpr size_t kSectionOffsets = 4;  // u32[32], from the start of the file
inline constexpr size_t kMaxSections = 32;
inline constexpr size_t kContainerHeaderSize = 132;

// ---- section header --------------------------------------------------------------------------
inline constexpr size_t kSectionSize = 0;  // u32, whole section including this header
inline constexpr size_t kSectionType = 4;  // u8
inline constexpr size_t kSectionName = 5;  // ASCII, NUL-padded
inline constexpr size_t kSectionNameSize = 31;
inline constexpr size_t kSectionHeaderSize = 36;

enum class GroupType : uint8_t { Ime = 1, Kme = 2, Skin = 3, Soft = 4 };

inline constexpr const char* kImeSectionName = "kl_ime_config_data_default";
inline constexpr const char* kKmeSectionName = "kl_kme_config_data_default";
inline constexpr const char* kSkinSectionName = "kl_skin_config_data_default";
inline constexpr const char* kSoftSectionName = "kl_soft_config_data_default";

// ---- ImeGroup (type 1) -----------------------------------------------------------------------
namespace ime {
inline constexpr size_t kSize = 21892;
inline constexpr size_t kPunctTable = 60;  // PunctEntry[128], indexed by key slot
inline constexpr size_t kPunctEntrySize = 64;
inline constexpr size_t kPunctEntryCount = 128;
inline constexpr size_t kKeyRootTable = 8252;  // wchar[32][128], indexed by key slot
inline constexpr size_t kKeyRootChars = 32;
inline constexpr size_t kKeyRootCount = 128;
inline constexpr size_t kHistoryCount = 16444;  // i32, 0..16
inline constexpr size_t kHistory = 16448;       // 16 entries of 330 bytes, the engine's layout
inline constexpr size_t kHistoryEntrySize = 330;
inline constexpr size_t kHistoryMax = 16;
inline constexpr size_t kReserved = 21868;  // 24 bytes

// PunctEntry, offsets inside one 64-byte entry.
inline constexpr size_t kPunctKind = 0;  // u16
inline constexpr size_t kPunctText = 2;  // kinds 1, 3, 4: wchar[31]
inline constexpr size_t kPunctTextChars = 31;
inline constexpr size_t kPunctFirst = 2;  // kind 2: wchar[15]
inline constexpr size_t kPunctFirstChars = 15;
inline constexpr size_t kPunctSecond = 32;  // kind 2: wchar[16]
inline constexpr size_t kPunctSecondChars = 16;

enum PunctKind : uint16_t {
  kPunctNone = 0,
  kPunctSingle = 1,
  kPunctPair = 2,
  kPunctCaretLeft = 3,
  kPunctSmart = 4,
};
}  // namespace ime

namespace visibility {  // ImeGroup visibility word
// Pages of the configuration program's settings dialog.
inline constexpr uint32_t kPageAdvanced = 0x1;  // 高级
inline constexpr uint32_t kPageCommon = 0x2;    // 常用
inline constexpr uint32_t kPageLook = 0x4;      // 界面
inline constexpr uint32_t kPageTables = 0x8;    // 码表
inline constexpr uint32_t kPageAbout = 0x10;    // 关于
inline constexpr uint32_t kAllPages = 0xFFFF;   // what a stored 0 stands for
// Language-bar items of the TSF text service.
inline constexpr uint32_t kItemWidth = 0x40;
inline constexpr uint32_t kItemPunctuation = 0x80;
inline constexpr uint32_t kItemSoftKeyboard = 0x100;
inline constexpr uint32_t kItemFunctionMenu = 0x200;
}  // namespace visibility

namespace options {                                    // ImeGroup Options
inline constexpr uint32_t kCommitCodeOnSwitch = 0x1;   // 中英文切换时上屏输入字符
inline constexpr uint32_t kAssociateOnCommit = 0x2;    // 是否在上屏时开启词语联想
inline constexpr uint32_t kNonCodeKeyTopCommit = 0x4;  // 是否打开非编码按键顶屏
inline constexpr uint32_t kNoComboKeys = 0x8;          // 禁用组合快捷键
inline constexpr uint32_t kConvertTraditional = 0x10;
inline constexpr uint32_t kConvertSimplified = 0x20;
inline constexpr uint32_t kCandidateFixed = 0x40;         // 候选窗口位置 固定位置
inline constexpr uint32_t kCandidateFollowStatus = 0x80;  // 候选窗口位置 跟随状态栏
inline constexpr uint32_t kHideStatusWindow = 0x100;
inline constexpr uint32_t kEmbedStatusWindow = 0x200;
inline constexpr uint32_t kHideCandidateWindow = 0x400;
inline constexpr uint32_t kCapitalStartsEnglish = 0x800;
inline constexpr uint32_t kTsfEmbedCode = 0x1000;  // 编码窗口样式
inline constexpr uint32_t kTsfEmbedFirst = 0x2000;
inline constexpr uint32_t kTsfClassic = 0x4000;
inline constexpr uint32_t kSchemeMain = 0x8000;  // 输入方案
inline constexpr uint32_t kSchemeAux = 0x10000;
inline constexpr uint32_t kSchemeMask = kSchemeMain | kSchemeAux;
inline constexpr uint32_t kSearchSecondary = 0x20000;   // 检索次显码表
inline constexpr uint32_t kSecondaryOnEmpty = 0x40000;  // 空码时检索次显码表
inline constexpr uint32_t kTempWords = 0x100000;        // 临时词功能开启
inline constexpr uint32_t kTempWordsSaveOnCommit = 0x200000;
inline constexpr uint32_t kTempWordsClearOnReboot = 0x400000;
inline constexpr uint32_t kTempWordsSmart = 0x800000;
inline constexpr uint32_t kNoHoverDictionary = 0x1000000;
inline constexpr uint32_t kSmartAssociation = 0x4000000;
inline constexpr uint32_t kSmartAssociationTempColour = 0x8000000;
}  // namespace options

namespace list_options {                         // ImeGroup ListOptions
inline constexpr uint32_t kFrequencyMask = 0x7;  // 1 一次到顶, 2 逐渐调整, 4 累加上屏数, 0 禁止
inline constexpr uint32_t kSingleCharsFirst = 0x8;
inline constexpr uint32_t kSortByCode = 0x10;
inline constexpr uint32_t kDisplayCountShift = 28;  // bits 28..31, 1..10, anything else is 5
inline constexpr uint32_t kDefaultDisplayCount = 5;
}  // namespace list_options

namespace features {                              // ImeGroup Features
inline constexpr uint32_t kEmptySpaceMask = 0x7;  // 1 上屏英文, 2 上屏英文+空格, 4 清屏
inline constexpr uint32_t kHideSameWordOtherCodes = 0x8;
inline constexpr uint32_t kCommandShortcut = 0x20;
inline constexpr uint32_t kCandidatesOnlyWhenAmbiguous = 0x40;
inline constexpr uint32_t kHideEmbeddedFirst = 0x80;
inline constexpr uint32_t kCustomInitialMode = 0x100;
inline constexpr uint32_t kSaveInitialMode = 0x200;
inline constexpr uint32_t kAssociationHashSeparator = 0x400;
inline constexpr uint32_t kHasTsf = 0x1000;
inline constexpr uint32_t kHasAssociation = 0x2000;
inline constexpr uint32_t kHasTempWords = 0x4000;
inline constexpr uint32_t kUseKeyRoots = 0x10000;
inline constexpr uint32_t kCapsLockEnglishPunct = 0x20000;
}  // namespace features

// ---- KmeGroup (type 2) -----------------------------------------------------------------------
namespace kme {
inline constexpr size_t kSize = 13888;
inline constexpr size_t kKeyClasses = 50;  // u8[256], indexed by key slot
inline constexpr size_t kKeyClassCount = 256;
inline constexpr size_t kWordRules = 306;     // WordRule[32], indexed by phrase length
inline constexpr size_t kWordRuleSize = 256;  // up to 128 u16 terms, ended by 0
inline constexpr size_t kWordRuleCount = 32;
inline constexpr size_t kWordRuleTerms = 128;
inline constexpr size_t kReserved1 = 8498;  // 6 bytes
inline constexpr size_t kKeyTable = 8504;   // u64[512]: unshifted 0..255, shifted 256..511
inline constexpr size_t kKeyTableSlots = 512;
inline constexpr size_t kKeyTableShifted = 256;  // slot of the shifted half
inline constexpr size_t kComboCount = 12600;     // u8, 0..64
inline constexpr size_t kReserved2 = 12601;      // 7 bytes
inline constexpr size_t kCombos = 12608;         // ComboBinding[64]
inline constexpr size_t kComboSize = 16;
inline constexpr size_t kComboMax = 64;
inline constexpr size_t kReserved3 = 13632;  // 256 bytes

// ComboBinding, offsets inside one 16-byte entry.
inline constexpr size_t kComboKeyCode = 0;      // u32
inline constexpr size_t kComboReserved = 4;     // u32, 0
inline constexpr size_t kComboActionLow = 8;    // u32
inline constexpr size_t kComboActionHigh = 12;  // u32
}  // namespace kme

namespace key_class {                               // KmeGroup key classes
inline constexpr uint8_t kCommitLead = 0x1;         // 上屏引导键
inline constexpr uint8_t kCodeTerminator = 0x2;     // 编码截止键
inline constexpr uint8_t kEnglishAfterDigit = 0x4;  // 数字后英文标点
inline constexpr uint8_t kCodeElement = 0x10;
inline constexpr uint8_t kCheckedCodeElement = 0x20;
}  // namespace key_class

namespace kme_flags {
inline constexpr uint32_t kRuntime1 = 0x1;  // engine run-time state
inline constexpr uint32_t kNextCodeOnlyWhenEmpty = 0x2;
inline constexpr uint32_t kQuerySingleCharsOnly = 0x4;
inline constexpr uint32_t kQueryFirstKey = 0x8;
inline constexpr uint32_t kRuntime10 = 0x10;  // engine run-time state
inline constexpr uint32_t kQueryKeyRepeats = 0x20;
inline constexpr uint32_t kAutoCommitFullCodeOnly = 0x100;
inline constexpr uint32_t kTopCommitFullCodeOnly = 0x200;
inline constexpr uint32_t kSimplestMode = 0x400;
}  // namespace kme_flags

namespace word_rule {                          // one u16 term
inline constexpr uint16_t kLetterMask = 0x7F;  // bits 0..6: code-letter position 1..127
inline constexpr unsigned kCharShift = 8;      // bits 8..14: character position 1..30
inline constexpr uint16_t kCharMask = 0x7F;
inline constexpr uint16_t kFlagF = 0x8000;  // written "F" in the text, "B" when clear
}  // namespace word_rule

// ---- SkinGroup (type 3) ----------------------------------------------------------------------
namespace skin {
inline constexpr size_t kSize = 732;
inline constexpr size_t kVerticalPrefixCount = 44;  // i32, 0..16
inline constexpr size_t kVerticalPrefixes = 48;     // wchar[5][16]
inline constexpr size_t kVerticalPrefixChars = 5;
inline constexpr size_t kVerticalPrefixMax = 16;
}  // namespace skin

namespace skin_flags {
inline constexpr uint32_t kShowCandidateNumbers = 0x1;
inline constexpr uint32_t kShowCodeHint = 0x2;
inline constexpr uint32_t kShowButtons = 0x4;
inline constexpr uint32_t kListHorizontal = 0x8;     // 横排
inline constexpr uint32_t kListLeftVertical = 0x10;  // 左起纵向; neither bit is 竖排
inline constexpr uint32_t kCaretBar = 0x100;         // 竖线
inline constexpr uint32_t kCaretLine = 0x200;        // 横线; neither is 不显示
inline constexpr uint32_t kCaretWidthOne = 0x2000;
inline constexpr uint32_t kRightToLeft = 0x4000;
inline constexpr uint32_t kCustomFonts = 0x8000;
inline constexpr uint32_t kAutoVerticalWindow = 0x80000;
}  // namespace skin_flags

// ---- SoftGroup (type 4) ----------------------------------------------------------------------
namespace soft {
inline constexpr size_t kSize = 7676;
inline constexpr size_t kGuid = 40;  // 16 raw bytes
inline constexpr size_t kGuidSize = 16;
inline constexpr size_t kReserved1 = 632;       // 128 bytes
inline constexpr size_t kReserved2 = 5389;      // 71 bytes
inline constexpr size_t kCategoryNames = 5460;  // wchar[32][32], by code-table category
inline constexpr size_t kCategoryNameChars = 32;
inline constexpr size_t kCategoryCount = 32;
inline constexpr size_t kCategoryFlags = 7508;  // u32[32]
inline constexpr size_t kReserved3 = 7644;      // 32 bytes

inline constexpr uint32_t kInstallFlagTsf = 0x20000000;
// Installation flags: the shortcuts the installer creates.
inline constexpr uint32_t kShortcutUpdate = 0x20;        // 更新
inline constexpr uint32_t kShortcutHelp = 0x40;          // 帮助文档
inline constexpr uint32_t kShortcutSettings = 0x80;      // 设置
inline constexpr uint32_t kShortcutKeySettings = 0x100;  // 按键功能设定
inline constexpr uint32_t kShortcutUninstall = 0x800;    // 卸载
inline constexpr uint32_t kShortcutRepair = 0x1000;      // 修复
inline constexpr uint32_t kAllShortcuts = 0x19E0;
inline constexpr uint32_t kCategoryWritable = 0x1;  // 可写
inline constexpr uint32_t kCategoryInUse = 0x2;     // 使用
}  // namespace soft

}  // namespace kal::settings::layout
