// The scalar fields of the four groups of config.ksc, each declared once: offset, width or bits,
// range, shipped value, and its line in the text form. The tables at the end of each group list
// every field in the order the text form writes them; the readers, writers, text form, the
// shipped container and the round-trip tests all walk them. Structured tables (punctuation,
// key roots, history, word rules, key bindings, combinations, prefixes, categories, GUID) keep
// their layout in settings_layout.h and their own accessors in settings_groups.h.
//
// Offsets count from the start of the section, its 36-byte header included.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings_field.h"
#include "settings/settings_layout.h"
#include "settings/text_settings_values.h"

namespace kal::settings {

using ImeField = Field<GroupId::Ime>;
using KmeField = Field<GroupId::Kme>;
using SkinField = Field<GroupId::Skin>;
using SoftField = Field<GroupId::Soft>;

// Values of the text form that no plain rule expresses (text_settings_ime.cpp and
// text_settings_groups.cpp).
namespace field_text {
// The value spans two places, a bit of the Features word and the conversion mode at 56, so a
// single mask cannot describe it. FormatInitialMode is the writing half of the pair, and a change
// to the accepted texts must be made in both.
bool ParseInitialMode(uint8_t* ime, std::u16string_view value);
std::u16string FormatInitialMode(const uint8_t* ime);
// Replaces only the reading side of a Choice field. Writing still follows the choice table, so
// kWindowStyle names no format function.
bool ParseWindowStyle(uint8_t* ime, std::u16string_view value);
// The field has four bits, so the number must be in range before it is stored. Through WriteField,
// 16 shifted up by 28 leaves no bit in the 32-bit word, and the stored 0 would then read back as
// 5.
bool ParseDisplayCount(uint8_t* ime, std::u16string_view value);
// Reads and writes more than the field's own word: kVerticalPrefixes describes only the count at
// 44, while the prefixes themselves start at 48. Count and prefixes have to change together.
bool ParseVerticalPrefixes(uint8_t* skin, std::u16string_view value);
std::u16string FormatVerticalPrefixes(const uint8_t* skin);
}  // namespace field_text

// ---- ImeGroup --------------------------------------------------------------------------------
namespace ime_field {
namespace opt = layout::options;
namespace feat = layout::features;
namespace list = layout::list_options;
using enum FieldWidth;
using enum TextRule;

// The whole options word, shared by the fields below that have offset 36 and a mask. Those ship
// through this value and carry no shipped value of their own, so a changed default for one of them
// belongs here. Storing this field replaces all of their bits at once, while storing one of them
// through WriteField keeps the rest.
inline constexpr ImeField kOptions{.offset = 36, .shipped = 0x04F18205};
// Pages of the settings dialog and language-bar items (layout::visibility); 0 means all pages.
inline constexpr ImeField kVisibility{.offset = 40, .shipped = 0x000003FF};
// Holds the sort order, the frequency mode and, in its top four bits, the display count. The
// shipped value gives a count of 0x50000001 >> 28 = 5. Code that stores the whole word must carry
// the count along, or its bits become 0 and the count falls back to its default.
inline constexpr ImeField kListOptions{.offset = 44, .shipped = 0x50000001};
// The documented 0x512C plus the association capability: the default data ships sysl.kmg.
inline constexpr ImeField kFeatures{.offset = 48, .shipped = 0x0000712C};
// Without a shipped value the mode starts as 0. It has no text key, so the text form neither shows
// nor sets it.
inline constexpr ImeField kSentenceMode{.offset = 52};  // saved IMM32 sentence mode
// The initial mode's text line also reads and writes this word, although kInitialMode is declared
// at the Features offset. The two must be kept in step.
inline constexpr ImeField kConversionMode{.offset = 56, .shipped = 0x00000401};
// 66 units take 132 bytes, so the text ends at 21860, exactly where the boot stamp begins. A
// larger `chars` would let a long text overwrite the stamp.
inline constexpr ImeField kLastMacroText{.offset = 21728, .width = Text, .chars = 66};
// Eight bytes wide, but ReadField returns 32 bits and would drop the upper half. LoadFieldWord
// gives the full value.
inline constexpr ImeField kBootStamp{.offset = 21860, .width = U64};

// The values are bits counted from the mask's lowest bit, not positions in this list. The field
// keeps a span over the array and not a copy, which is why the choices are a named constant with
// static storage.
inline constexpr FieldChoice kSpaceChoices[] = {
    {u"上屏英文", 1}, {u"上屏英文+空格", 2}, {u"清屏", 4}};
// The two fallbacks differ on purpose of direction: a stored word with none of the bits set is
// written as `otherText`, while a text that names no choice is stored as `otherValue`, 2, the bit
// of the second choice. Changing one does not change the other.
inline constexpr ImeField kSpaceBehaviour{
    .offset = 48,
    .mask = feat::kEmptySpaceMask,
    .key = u"空码时空格行为",
    .alias = u"英文状态时空格行为",
    .rule = Choice,
    .choices = kSpaceChoices,
    .otherText = u"上屏英文",
    .otherValue = 2,
    .before = u"//可选：“上屏英文”、“上屏英文+空格”、“清屏”之一\n",
    .spaced = true};
// Custom: Features 0x100 and the conversion mode at 56.
inline constexpr ImeField kInitialMode{
    .offset = 48,
    .mask = feat::kCustomInitialMode,
    .key = u"初始化转换状态",
    .rule = Custom,
    .before =
        u"//每次打开输入法时的标点符号状态,一般设置为“与系统转换状态一致”\n"
        u"//如需特别指定，可设置“输入法打开”或“输入法关闭”、“中文标点”或“英文标点”、"
        u"“全角”或“半角”\n",
    .spaced = true,
    .parse = field_text::ParseInitialMode,
    .format = field_text::FormatInitialMode};
// A separate bit of the same Features word as the initial mode, so storing it leaves the mode's
// own bit alone. Its comment lines tell the user that it matters only while a custom initial mode
// is set; the description itself does not enforce that.
inline constexpr ImeField kSaveInitialMode{
    .offset = 48,
    .mask = feat::kSaveInitialMode,
    .key = u"保存自定义的初始化转换状态",
    .rule = Bool,
    .before =
        u"//关闭输入法时，将当前的标点状态保存为“初始化转换状态”，"
        u"下次打开输入法时标点状态与此一致。\n"
        u"//该选项仅当“初始化转换状态”为“自定义”时有效。\n",
    .spaced = true};
// If several style bits are set, the first match in this order is written, so embedding the code
// wins over the other two. With no bit set the `otherText` of kWindowStyle is written. That field
// and kClassicWindowStyle use the same key, but opposite conditions on the TSF capability let only
// one of the two lines appear.
inline constexpr FieldChoice kWindowStyleChoices[] = {
    {u"TSF-嵌入编码", 1}, {u"TSF-嵌入首选", 2}, {u"TSF-传统样式", 4}};
// Read without the TSF capability too, but then every value clears the style.
inline constexpr ImeField kWindowStyle{
    .offset = 36,
    .mask = opt::kTsfEmbedCode | opt::kTsfEmbedFirst | opt::kTsfClassic,
    .key = u"编码窗口样式",
    .rule = Choice,
    .choices = kWindowStyleChoices,
    .otherText = u"IME-传统样式",
    .shownWith = feat::kHasTsf,
    .before = u"//可选：“TSF-嵌入编码”、“TSF-嵌入首选”、“TSF-传统样式”、“IME-传统样式”之一\n",
    .spaced = true,
    .parse = field_text::ParseWindowStyle};
// Uses `needs` where its neighbours use `shownWith`. The key has no effect without TSF, but no
// capability condition is set on writing the line.
inline constexpr ImeField kEmbedStatusWindow{.offset = 36,
                                             .mask = opt::kEmbedStatusWindow,
                                             .key = u"是否嵌入状态栏窗口",
                                             .rule = Bool,
                                             .boolRules = kAllowToggle,
                                             .needs = feat::kHasTsf};
// Sits in the Features word at 48, unlike the window style and the status window bit at 36.
// `shownWith` limits only the writing of the line; no `needs` is set, so the description does not
// make the key inert without TSF.
inline constexpr ImeField kHideEmbeddedFirst{.offset = 48,
                                             .mask = feat::kHideEmbeddedFirst,
                                             .key = u"隐藏嵌入的首候选",
                                             .rule = Bool,
                                             .boolRules = kAllowToggle,
                                             .shownWith = feat::kHasTsf};
// Closes the run of TSF lines, so the empty line that ends the block depends on this field being
// written. The classic style line has its own `spaced` for the other case.
inline constexpr ImeField kCandidatesOnlyWhenAmbiguous{.offset = 48,
                                                       .mask = feat::kCandidatesOnlyWhenAmbiguous,
                                                       .key = u"仅重码时显示候选窗口",
                                                       .rule = Bool,
                                                       .boolRules = kAllowToggle,
                                                       .shownWith = feat::kHasTsf,
                                                       .spaced = true};
// What an input method without TSF writes in place of the style block.
inline constexpr ImeField kClassicWindowStyle{
    .offset = 36,
    .key = u"编码窗口样式",
    .rule = Fixed,
    .otherText = u"IME-传统样式",
    .shownWithout = feat::kHasTsf,
    .before = u"//未包含TSF框架,此处只能设置为IME-传统样式\n",
    .spaced = true};
// Two bits for three positions: neither bit set means the cursor position, written from
// `otherText`. If both are set, the fixed position is written because it comes first.
inline constexpr FieldChoice kCandidatePositionChoices[] = {{u"固定位置", 1}, {u"跟随状态栏", 2}};
// `otherValue` stays 0, so the cursor text, like a text that names no choice, clears both bits.
inline constexpr ImeField kCandidatePosition{
    .offset = 36,
    .mask = opt::kCandidateFixed | opt::kCandidateFollowStatus,
    .key = u"候选窗口位置",
    .rule = Choice,
    .choices = kCandidatePositionChoices,
    .otherText = u"跟随光标",
    .before = u"//可选：“固定位置”、“跟随状态栏”、“跟随光标”之一\n",
    .spaced = true};
// The sense is negative: a set bit turns the hover dictionary off, and so does a "是" in the text
// form. Callers that want to know whether the dictionary may open must invert the value.
inline constexpr ImeField kNoHoverDictionary{
    .offset = 36,
    .mask = opt::kNoHoverDictionary,
    .key = u"禁用鼠标悬停词典",
    .rule = Bool,
    .boolRules = kAllowToggle,
    .before =
        u"//如果生成时包含了词典，系统默认当鼠标在候选窗口悬停800毫秒后打开词典窗口。"
        u"如果您不需要该功能，可在此处关闭\n",
    .spaced = true};
// Also negative: set means hidden, so a cleared options word shows the window.
inline constexpr ImeField kHideCandidateWindow{.offset = 36,
                                               .mask = opt::kHideCandidateWindow,
                                               .key = u"隐藏候选窗口",
                                               .rule = Bool,
                                               .boolRules = kAllowToggle};
// Independent of the candidate window's bit; hiding one window leaves the other as it is. The
// empty line after it ends the group of window lines.
inline constexpr ImeField kHideStatusWindow{.offset = 36,
                                            .mask = opt::kHideStatusWindow,
                                            .key = u"隐藏状态条窗口",
                                            .rule = Bool,
                                            .boolRules = kAllowToggle,
                                            .spaced = true};
// Kept in the Features word, next to capability bits, so it must be stored through WriteField or
// with a mask. Overwriting the word at 48 would also change which lines the text form shows.
inline constexpr ImeField kHideSameWordOtherCodes{.offset = 48,
                                                  .mask = feat::kHideSameWordOtherCodes,
                                                  .key = u"隐藏词条相同编码不同的后续候选",
                                                  .rule = Bool};
// Part of a run of plain switches that share the options word. The order of their lines comes from
// kImeFields, not from their bit positions or from this order of declaration.
inline constexpr ImeField kNonCodeKeyTopCommit{.offset = 36,
                                               .mask = opt::kNonCodeKeyTopCommit,
                                               .key = u"是否打开非编码按键顶屏",
                                               .rule = Bool,
                                               .boolRules = kAllowToggle};
inline constexpr ImeField kCommitCodeOnSwitch{.offset = 36,
                                              .mask = opt::kCommitCodeOnSwitch,
                                              .key = u"中英文切换时上屏输入字符",
                                              .rule = Bool,
                                              .boolRules = kAllowToggle};
// This switch and the colour switch below are separate bits, and neither description names the
// other under `needs`. Turning association off therefore keeps the stored colour choice for later.
inline constexpr ImeField kSmartAssociation{.offset = 36,
                                            .mask = opt::kSmartAssociation,
                                            .key = u"开启智能联想",
                                            .rule = Bool,
                                            .boolRules = kAllowToggle};
inline constexpr ImeField kSmartAssociationTempColour{.offset = 36,
                                                      .mask = opt::kSmartAssociationTempColour,
                                                      .key = u"智能联想词与临时词颜色相同",
                                                      .rule = Bool,
                                                      .boolRules = kAllowToggle};
// `boolRules` stays 0 here and in the Caps Lock field below, unlike the neighbours at offset 36.
// Adding kAllowToggle would change which texts the key accepts.
inline constexpr ImeField kCommandShortcut{
    .offset = 48, .mask = feat::kCommandShortcut, .key = u"是否开启命令直通车", .rule = Bool};
inline constexpr ImeField kCapsLockEnglishPunct{
    .offset = 48, .mask = feat::kCapsLockEnglishPunct, .key = u"Capslock转英文标点", .rule = Bool};
// A set bit disables the combinations, so the shipped and stored values must be read as "off when
// set".
inline constexpr ImeField kNoComboKeys{.offset = 36,
                                       .mask = opt::kNoComboKeys,
                                       .key = u"禁用组合快捷键",
                                       .rule = Bool,
                                       .boolRules = kAllowToggle};
// In the options word like its neighbours, but without kAllowToggle, so the toggle rule cannot be
// assumed for every switch at offset 36.
inline constexpr ImeField kCapitalStartsEnglish{.offset = 36,
                                                .mask = opt::kCapitalStartsEnglish,
                                                .key = u"首字母大写开启临时英文输入",
                                                .rule = Bool};
// Depends on the association capability in the Features word, a different word from the one that
// holds the bit. The bit alone therefore does not tell whether the feature works; both have to be
// looked at.
inline constexpr ImeField kAssociateOnCommit{.offset = 36,
                                             .mask = opt::kAssociateOnCommit,
                                             .key = u"是否在上屏时开启词语联想",
                                             .rule = Bool,
                                             .boolRules = kAllowToggle,
                                             .needs = feat::kHasAssociation};
// First of four temporary-word switches that share one capability. The newline in `before` sets
// the block apart from the line above without relying on that line being `spaced`.
inline constexpr ImeField kTempWords{.offset = 36,
                                     .mask = opt::kTempWords,
                                     .key = u"临时词功能开启",
                                     .rule = Bool,
                                     .boolRules = kAllowToggle,
                                     .needs = feat::kHasTempWords,
                                     .before = u"\n"};
// A bit of its own: nothing in the description ties it to kTempWords, so it may be set while
// temporary words are switched off.
inline constexpr ImeField kTempWordsSaveOnCommit{.offset = 36,
                                                 .mask = opt::kTempWordsSaveOnCommit,
                                                 .key = u"临时词上屏即存",
                                                 .rule = Bool,
                                                 .boolRules = kAllowToggle,
                                                 .needs = feat::kHasTempWords};
// The empty line here separates the three short switches from the next one, which brings its own
// explanatory lines.
inline constexpr ImeField kTempWordsClearOnReboot{.offset = 36,
                                                  .mask = opt::kTempWordsClearOnReboot,
                                                  .key = u"临时词重启电脑后清空",
                                                  .rule = Bool,
                                                  .boolRules = kAllowToggle,
                                                  .needs = feat::kHasTempWords,
                                                  .spaced = true};
// The bit chooses between two ways of making temporary words, not between on and off. When it is
// clear, words are still built by the word rules, but from codes looked up in the single-character
// table, as the comment lines tell the user.
inline constexpr ImeField kTempWordsSmart{
    .offset = 36,
    .mask = opt::kTempWordsSmart,
    .key = u"智能模式生成临时词",
    .rule = Bool,
    .boolRules = kAllowToggle,
    .needs = feat::kHasTempWords,
    .before =
        u"//如果此项设置为是，程序依据每次上屏时的编码和构词规则生成临时词\n"
        u"//否则，程序在单字编码表中查询每个单字编码后，依据构词规则生成临时词\n",
    .spaced = true};
// Both bits "主+辅", 0x10000 alone "辅", 0x8000 alone or neither "主"; a value that names no
// choice reads as "辅".
inline constexpr FieldChoice kSchemeChoices[] = {{u"主+辅", 3}, {u"辅", 2}, {u"主", 1}};
// The choice with both bits must come first. Writing takes the first choice whose bits are all
// set, and a stored 3 also contains 2 and 1, so any other order would hide "主+辅". The shipped
// options word shows the path: 0x04F18205 & 0x18000 is 0x18000, shifted down by 15 gives 3, which
// is written as "主+辅".
inline constexpr ImeField kScheme{.offset = 36,
                                  .mask = opt::kSchemeMask,
                                  .key = u"输入方案",
                                  .rule = Choice,
                                  .choices = kSchemeChoices,
                                  .otherText = u"主",
                                  .otherValue = 2,
                                  .before = u"//可选：“主+辅”、“主”、“辅”之一\n",
                                  .spaced = true};
// Stored independently of the switch below, although the comment lines say that the other one
// counts only while this is "否". Storing one never clears the other, so code that uses them must
// test this bit first.
inline constexpr ImeField kSearchSecondary{
    .offset = 36,
    .mask = opt::kSearchSecondary,
    .key = u"检索次显码表",
    .rule = Bool,
    .boolRules = kAllowToggle,
    .before = u"//检索范围仅限定次显码表，当“检索次显码表为否”时,“候选为空时检索次显码表”有效\n"};
// Meaningful only when the secondary table is not already searched on its own, so a set bit here
// does not prove that a fallback search takes place.
inline constexpr ImeField kSecondaryOnEmpty{.offset = 36,
                                            .mask = opt::kSecondaryOnEmpty,
                                            .key = u"空码时检索次显码表",
                                            .rule = Bool,
                                            .boolRules = kAllowToggle,
                                            .spaced = true};
// Unlike the Choice tables, these two may be set together. Each text found in the value sets its
// bit, and both bits are written as "单字先见,按编码排序,".
inline constexpr FieldChoice kSortChoices[] = {{u"单字先见", 1}, {u"按编码排序", 2}};
// With neither bit set the table's original order is written from `otherText`. Reading that text
// back finds no choice in it, so both bits end up clear and the round trip holds.
inline constexpr ImeField kSortOrder{
    .offset = 44,
    .mask = list::kSingleCharsFirst | list::kSortByCode,
    .key = u"候选列表排序依据",
    .rule = ChoiceSet,
    .choices = kSortChoices,
    .otherText = u"码表原始序",
    .before = u"//可选：“单字先见”、“按编码排序”、“码表原始序”之一\n",
    .spaced = true};
// Bits 28..31, 1..10; anything else reads as 5.
inline constexpr ImeField kDisplayCount{.offset = 44,
                                        .mask = 0xF0000000,
                                        .min = 1,
                                        .max = 10,
                                        .fallback = list::kDefaultDisplayCount,
                                        .key = u"候选列表显示个数",
                                        .rule = Custom,
                                        .before = u"//可选：1~10之间整数\n",
                                        .spaced = true,
                                        .parse = field_text::ParseDisplayCount};
// One bit for each mode, with no bit for "禁止调整": adjusting is off when all three are clear. If
// more than one is set, the earliest in this list is written.
inline constexpr FieldChoice kFrequencyChoices[] = {
    {u"一次到顶", 1}, {u"逐渐调整", 2}, {u"累加上屏数", 4}};
// `otherValue` is left at 0, so a text that names no mode stores no adjustment. The field shares
// its word with the sort order and the display count, which WriteField leaves untouched.
inline constexpr ImeField kFrequencyMode{
    .offset = 44,
    .mask = list::kFrequencyMask,
    .key = u"词频调整",
    .rule = Choice,
    .choices = kFrequencyChoices,
    .otherText = u"禁止调整",
    .before = u"//可选：“一次到顶”、“逐渐调整”、“累加上屏数”、“禁止调整”之一\n",
    .spaced = true};
}  // namespace ime_field

// Every ImeGroup field, text lines in the order they are written.
inline constexpr const ImeField* kImeFields[] = {
    &ime_field::kOptions,
    &ime_field::kVisibility,
    &ime_field::kListOptions,
    &ime_field::kFeatures,
    &ime_field::kSentenceMode,
    &ime_field::kConversionMode,
    &ime_field::kLastMacroText,
    &ime_field::kBootStamp,
    &ime_field::kSpaceBehaviour,
    &ime_field::kInitialMode,
    &ime_field::kSaveInitialMode,
    &ime_field::kWindowStyle,
    &ime_field::kEmbedStatusWindow,
    &ime_field::kHideEmbeddedFirst,
    &ime_field::kCandidatesOnlyWhenAmbiguous,
    &ime_field::kClassicWindowStyle,
    &ime_field::kCandidatePosition,
    &ime_field::kNoHoverDictionary,
    &ime_field::kHideCandidateWindow,
    &ime_field::kHideStatusWindow,
    &ime_field::kHideSameWordOtherCodes,
    &ime_field::kNonCodeKeyTopCommit,
    &ime_field::kCommitCodeOnSwitch,
    &ime_field::kSmartAssociation,
    &ime_field::kSmartAssociationTempColour,
    &ime_field::kCommandShortcut,
    &ime_field::kCapsLockEnglishPunct,
    &ime_field::kNoComboKeys,
    &ime_field::kCapitalStartsEnglish,
    &ime_field::kAssociateOnCommit,
    &ime_field::kTempWords,
    &ime_field::kTempWordsSaveOnCommit,
    &ime_field::kTempWordsClearOnReboot,
    &ime_field::kTempWordsSmart,
    &ime_field::kScheme,
    &ime_field::kSearchSecondary,
    &ime_field::kSecondaryOnEmpty,
    &ime_field::kSortOrder,
    &ime_field::kDisplayCount,
    &ime_field::kFrequencyMode,
};

// ---- KmeGroup --------------------------------------------------------------------------------
namespace kme_field {
namespace kf = layout::kme_flags;
namespace kc = layout::key_class;
using enum FieldWidth;
using enum TextRule;

// Bits in layout::kme_flags; 0x1 and 0x10 are the engine's run-time state.
inline constexpr KmeField kFlags{.offset = 36};
// Numbers are stored modulo 256, so a text value of 260 becomes 4. No range is set (`max` is 0),
// which means any stored byte reads back as it is and users of the value must cope with all of 0
// to 255.
inline constexpr KmeField kAutoCommitLength{
    .offset = 40, .width = U8, .key = u"候选唯一自动上屏码长", .rule = Number, .before = u"\n"};
// The alias is a second key text for the same byte. If a text held both keys, they would address
// one value and not two settings.
inline constexpr KmeField kEmptyTopCommitLength{.offset = 41,
                                                .width = U8,
                                                .key = u"空码顶屏码长",
                                                .alias = u"智能动态上屏码长",
                                                .rule = Number};
// Adjacent to the commit lengths but a separate byte: 40, 41 and 42 hold three independent
// lengths, and a wider field at one of them would run into the next.
inline constexpr KmeField kEmptyClearLength{.offset = 42,
                                            .width = U8,
                                            .key = u"空码清屏码长",
                                            .alias = u"空码自动清除码长",
                                            .rule = Number};
// The shipped 1 has to be stated because an omitted value means 0.
inline constexpr KmeField kShowWordCodeLength{
    .offset = 43, .width = U8, .shipped = 1, .key = u"显示码表词语码长", .rule = Number};
// Also decides whether the next switch has any effect, as that switch's comment line says.
inline constexpr KmeField kShowNextCodeLength{.offset = 44,
                                              .width = U8,
                                              .shipped = 1,
                                              .key = u"显示后续编码码长",
                                              .rule = Number,
                                              .spaced = true};
// From here the switches are bits of kFlags at 36. That word has no shipped value, so they all
// start clear. It also holds the engine's run-time bits, so a switch must be changed through its
// mask and never by storing a fresh word.
inline constexpr KmeField kNextCodeOnlyWhenEmpty{
    .offset = 36,
    .mask = kf::kNextCodeOnlyWhenEmpty,
    .key = u"仅在空码时显示后续编码",
    .rule = Bool,
    .boolRules = kAllowToggle | kAllowShi,
    .before = u"//如果未设置 显示后续编码码长，此项设置无效\n",
    .spaced = true};
// Narrows the automatic commit without touching its length at 40: the two are stored apart, and
// the length remains when this bit is cleared.
inline constexpr KmeField kAutoCommitFullCodeOnly{
    .offset = 36,
    .mask = kf::kAutoCommitFullCodeOnly,
    .key = u"自动上屏仅限全码",
    .rule = Bool,
    .boolRules = kAllowToggle | kAllowShi,
    .before = u"//仅在第一候选为全码输入(与输入编码完全匹配)时执行自动上屏\n",
    .spaced = true};
// The same restriction for the top commit, in its own bit, so full codes can be required for one
// action and not for the other.
inline constexpr KmeField kTopCommitFullCodeOnly{
    .offset = 36,
    .mask = kf::kTopCommitFullCodeOnly,
    .key = u"智能顶屏仅限全码",
    .rule = Bool,
    .boolRules = kAllowToggle | kAllowShi,
    .before = u"//仅在第一候选为全码输入(与输入编码完全匹配)时执行顶屏操作\n",
    .spaced = true};
// Changes when the lengths at 40 to 42 are tested. With a length of 4, automatic commit and
// clearing are judged at the fourth code only, but the top commit at the fifth, because it takes a
// further key to push out the four codes already typed.
inline constexpr KmeField kSimplestMode{.offset = 36,
                                        .mask = kf::kSimplestMode,
                                        .key = u"以最简模式识别上/顶/清屏",
                                        .rule = Bool,
                                        .boolRules = kAllowToggle | kAllowShi,
                                        .before =
                                            u"//此项为是时, 自动上屏/智能顶屏/空码清屏行为如下:\n"
                                            u"//如自动上屏码长为4, 仅在第4码时判断自动上屏, "
                                            u"清屏同理\n"
                                            u"//如顶屏码长为4, 仅在第5码时判断顶屏\n",
                                        .spaced = true};
inline constexpr KmeField kQueryFirstKey{.offset = 36,
                                         .mask = kf::kQueryFirstKey,
                                         .key = u"开启首键查询",
                                         .rule = Bool,
                                         .boolRules = kAllowToggle | kAllowShi};
// Lacks kAllowShi, which the switches on either side have, so the accepted texts differ between
// these three neighbouring lines.
inline constexpr KmeField kQueryKeyRepeats{.offset = 36,
                                           .mask = kf::kQueryKeyRepeats,
                                           .key = u"开启查询键重复输入",
                                           .rule = Bool,
                                           .boolRules = kAllowToggle};
// Last switch of the query group. The key that starts a query is not a bit but the slot at 45,
// described next.
inline constexpr KmeField kQuerySingleCharsOnly{.offset = 36,
                                                .mask = kf::kQuerySingleCharsOnly,
                                                .key = u"查询输入只查单字",
                                                .rule = Bool,
                                                .boolRules = kAllowToggle | kAllowShi,
                                                .spaced = true};
// Lead keys: key slots, 0 for none.
inline constexpr KmeField kQueryKey{
    .offset = 45,
    .width = U8,
    .key = u"查询输入字符",
    .alias = u"万能键",
    .rule = KeyChar,
    .before =
        u"//以下内容如无需定义，在 = 后留空。如设定需包含小键盘字符的，请使用全角字符指定，"
        u"如：１２３４５６７８９０＋－＊／．\n"
        u"//查询字符即万能键\n",
    .spaced = true};
// The byte is a key slot and not a character code, so it must be converted before it is compared
// with typed text. Leaving the value empty is the documented way to have no lead key, which is
// stored as slot 0.
inline constexpr KmeField kEnglishLeadKey{
    .offset = 46,
    .width = U8,
    .key = u"临时英文引导字符",
    .rule = KeyChar,
    .before = u"//开启临时英文输入状态，此时可使用快捷日期、人民币大写金额输入\n",
    .spaced = true};
// With "~" as the key, typing "~abc" looks up "abc" in the auxiliary codes; the lead character is
// not part of the code searched.
inline constexpr KmeField kAuxLeadKey{
    .offset = 47,
    .width = U8,
    .key = u"临时辅码引导字符",
    .rule = KeyChar,
    .before = u"//如该引导符设为“~”，则“~abc”检索辅码中的“abc”开头的编码\n",
    .spaced = true};
// Works like the auxiliary lead key but for the secondary table. The description does not check
// whether two lead keys use the same slot.
inline constexpr KmeField kSecondaryLeadKey{
    .offset = 48,
    .width = U8,
    .key = u"临时次显引导字符",
    .rule = KeyChar,
    .before = u"//如该引导符设为“~”，则“~abc”检索次显码表中的“abc”开头的编码\n",
    .spaced = true};
// Listed among the fields although it has no text line, so that code walking the table still meets
// the byte.
inline constexpr KmeField kExtraLeadKey{.offset = 49, .width = U8};  // no text key sets it
// `offset` is the start of the 256-entry table and `mask` one bit in each entry. Storing a list
// sets the bit for its keys and clears it elsewhere: two keys leave 254 entries without it.
// ReadField and WriteField do not serve this width: LoadFieldWord returns 0 for it and
// StoreFieldWord does nothing.
inline constexpr KmeField kCommitLeadKeys{
    .offset = layout::kme::kKeyClasses,
    .width = KeyClassBit,
    .mask = kc::kCommitLead,
    .key = u"上屏引导键",
    .rule = KeyList,
    .before = u"//当首键输入引导键时，无论码长，在候选唯一时自动上屏\n",
    .spaced = true};
// Shares its table with the lists before and after it, each with its own mask. One key can be in
// several lists, so storing this list must leave the other bits of every entry alone.
inline constexpr KmeField kCodeTerminatorKeys{.offset = layout::kme::kKeyClasses,
                                              .width = KeyClassBit,
                                              .mask = kc::kCodeTerminator,
                                              .key = u"编码截止键",
                                              .rule = KeyList,
                                              .before = u"//如果输入后有候选，则自动上屏\n",
                                              .spaced = true};
// The last of the three classes kept in that table that have a text line. A class added to it
// needs a free bit, its own description and an entry in kKmeFields.
inline constexpr KmeField kEnglishAfterDigitKeys{
    .offset = layout::kme::kKeyClasses,
    .width = KeyClassBit,
    .mask = kc::kEnglishAfterDigit,
    .key = u"数字后英文标点",
    .rule = KeyList,
    .before = u"//如果在输入数字后立即输入如下符号，则总是以英文符号上屏\n",
    .spaced = true};
}  // namespace kme_field

// A field declared above takes part in the text form and the shipped container only once it is
// listed here. The two fields without a text key stand first and do not affect the line order;
// moving any of the others moves its line in the written text.
inline constexpr const KmeField* kKmeFields[] = {
    &kme_field::kFlags,
    &kme_field::kExtraLeadKey,
    &kme_field::kAutoCommitLength,
    &kme_field::kEmptyTopCommitLength,
    &kme_field::kEmptyClearLength,
    &kme_field::kShowWordCodeLength,
    &kme_field::kShowNextCodeLength,
    &kme_field::kNextCodeOnlyWhenEmpty,
    &kme_field::kAutoCommitFullCodeOnly,
    &kme_field::kTopCommitFullCodeOnly,
    &kme_field::kSimplestMode,
    &kme_field::kQueryFirstKey,
    &kme_field::kQueryKeyRepeats,
    &kme_field::kQuerySingleCharsOnly,
    &kme_field::kQueryKey,
    &kme_field::kEnglishLeadKey,
    &kme_field::kAuxLeadKey,
    &kme_field::kSecondaryLeadKey,
    &kme_field::kCommitLeadKeys,
    &kme_field::kCodeTerminatorKeys,
    &kme_field::kEnglishAfterDigitKeys,
};

// ---- SkinGroup -------------------------------------------------------------------------------
// Reserved bytes that no field names stay as they are: 36..39, 208..211, 308..311, 403,
// 664..691 and 708..731.
namespace skin_field {
namespace sf = layout::skin_flags;
using enum FieldWidth;
using enum TextRule;

// One word for all the skin switches and styles below with offset 40. Their defaults are contained
// in this shipped value, so a new default for one of them is made here. Storing the whole word
// replaces them all.
inline constexpr SkinField kSkinFlags{.offset = 40, .shipped = 0x0008000F};
// "更改显示字体": the two font records below apply only with this flag.
inline constexpr SkinField kCustomFonts{.offset = 40, .mask = sf::kCustomFonts};

// Font records: name, size in pixels, then weight (0 normal), italic, underline and strike-out
// (non-zero on) and the text colour (COLORREF), in the bytes the documented layout reserves
// after each size.
inline constexpr SkinField kCandidateFontName{.offset = 212, .width = Text, .chars = 40};
// The name before it takes 40 units, 80 bytes from 212, so it ends right at this size. The code
// font record repeats the same arrangement 100 bytes further on, from 312.
inline constexpr SkinField kCandidateFontSize{.offset = 292};
// Zero, the shipped value, stands for normal weight, so a record that was never filled in asks for
// nothing unusual.
inline constexpr SkinField kCandidateFontWeight{.offset = 296};
// The three style switches are whole bytes, not bits of one word. Any non-zero value counts as on,
// so test them against 0 and not against 1.
inline constexpr SkinField kCandidateFontItalic{.offset = 300, .width = U8};
inline constexpr SkinField kCandidateFontUnderline{.offset = 301, .width = U8};
inline constexpr SkinField kCandidateFontStrikeOut{.offset = 302, .width = U8};
// A COLORREF keeps red in the lowest byte: 0x000000FF is pure red, not blue. The four bytes after
// it, 308 to 311, are reserved and keep this record at 100 bytes.
inline constexpr SkinField kCandidateFontColour{.offset = 304};
// Starts the second record. Each of its offsets is the candidate font's plus 100, so 292 becomes
// 392 and 304 becomes 404; a change to one record's layout has to be made in both.
inline constexpr SkinField kCodeFontName{.offset = 312, .width = Text, .chars = 40};
inline constexpr SkinField kCodeFontSize{.offset = 392};
inline constexpr SkinField kCodeFontWeight{.offset = 396};
inline constexpr SkinField kCodeFontItalic{.offset = 400, .width = U8};
inline constexpr SkinField kCodeFontUnderline{.offset = 401, .width = U8};
inline constexpr SkinField kCodeFontStrikeOut{.offset = 402, .width = U8};
// Ends at 408, where the skin name begins, so this record has no reserved bytes behind its colour.
inline constexpr SkinField kCodeFontColour{.offset = 404};

// "使用皮肤名称" and the name of the skin loaded last (the second copy, written with it).
inline constexpr SkinField kSkinName{.offset = 408,
                                     .width = Text,
                                     .chars = 64,
                                     .shippedText = u"四君子-兰2.col",
                                     .key = u"使用皮肤名称",
                                     .alias = u"shiyongpifumingcheng",
                                     .rule = TextValue,
                                     .textMax = 39,
                                     .spaced = true};
// Follows the first name directly: 408 plus 128 bytes is 536. It has no text key and no shipped
// text, so it starts empty while kSkinName ships filled, and the two may differ until a skin is
// loaded.
inline constexpr SkinField kCurrentSkinName{.offset = 536, .width = Text, .chars = 64};

// Window positions in screen pixels. The status bar's is (-1, -1) until the bar is placed (the
// shipped file's eight 0xFF bytes at 692); the candidate window's fixed position is (0, 0) when
// none is stored.
inline constexpr SkinField kStatusBarX{.offset = 692, .width = I32, .shipped = 0xFFFFFFFF};
// 0xFFFFFFFF is -1 in a signed 32-bit field. ReadField returns an unsigned number even for I32, so
// callers must convert it to a signed one before testing for -1 or for positions left of or above
// the main screen.
inline constexpr SkinField kStatusBarY{.offset = 696, .width = I32, .shipped = 0xFFFFFFFF};
// Zero is both the unset value and a real screen position, so a stored (0, 0) cannot be told from
// no position at all.
inline constexpr SkinField kCandidateFixedX{.offset = 700, .width = I32};
inline constexpr SkinField kCandidateFixedY{.offset = 704, .width = I32};

// The alias is compared exactly, so only the lower-case spelling is recognised. The leading
// newline in `before` separates the skin switches from whatever line was written above them.
inline constexpr SkinField kShowCandidateNumbers{
    .offset = 40,
    .mask = sf::kShowCandidateNumbers,
    .key = u"候选序号是否可见",
    .alias = u"houxuanxuhaoshifoukejian",
    .rule = Bool,
    .boolRules = kAllowToggle | kAllowShi | kShiLowerCaseOnly,
    .before = u"\n"};
// Takes the same three `boolRules` as the fields before and after it, so these keys accept the
// same texts; keep them alike when changing one.
inline constexpr SkinField kShowCodeHint{.offset = 40,
                                         .mask = sf::kShowCodeHint,
                                         .key = u"编码提示是否可见",
                                         .alias = u"bianmatishishifoukejian",
                                         .rule = Bool,
                                         .boolRules = kAllowToggle | kAllowShi | kShiLowerCaseOnly};
// The alias has to stay letter for letter as spelled here. It is part of the text format, and a
// different spelling would no longer match texts that use this one.
inline constexpr SkinField kShowButtons{.offset = 40,
                                        .mask = sf::kShowButtons,
                                        .key = u"界面按钮是否可见",
                                        .alias = u"jiemiananniusihfoukejian",
                                        .rule = Bool,
                                        .boolRules = kAllowToggle | kAllowShi | kShiLowerCaseOnly};
// Has neither an alias nor any `boolRules`, unlike the three switches above. It covers English and
// lead-key input; kVerticalPrefixes handles the switch to a vertical window by code prefix.
inline constexpr SkinField kAutoVerticalWindow{.offset = 40,
                                               .mask = sf::kAutoVerticalWindow,
                                               .key = u"英文和引导模式自动切换竖排窗口",
                                               .rule = Bool,
                                               .spaced = true};
// Custom: the count at 44 and the prefixes at 48.
inline constexpr SkinField kVerticalPrefixes{
    .offset = 44,
    .width = I32,
    .key = u"自动竖排的编码前缀",
    .rule = Custom,
    .before =
        u"//如果当前输入以下列编码开头，程序自动切换竖排窗口，最多可以定义16组编码，"
        u"每组编码最长4个字符，每组之间使用英文,分割，如zx,zy,zz\n",
    .spaced = true,
    .parse = field_text::ParseVerticalPrefixes,
    .format = field_text::FormatVerticalPrefixes};
// Allows the toggle rule but not kAllowShi, so its accepted texts are narrower than those of the
// visibility switches.
inline constexpr SkinField kRightToLeft{.offset = 40,
                                        .mask = sf::kRightToLeft,
                                        .key = u"从右向左的文本",
                                        .rule = Bool,
                                        .boolRules = kAllowToggle,
                                        .spaced = true};
// The two bits give three layouts. Neither set means "竖排", which therefore has no entry here; both
// set is written as "横排", the first match.
inline constexpr FieldChoice kListStyleChoices[] = {{u"横排", 1}, {u"左起纵向", 2}};
// An unknown text clears both bits, since `otherValue` is 0, and so selects the vertical list.
inline constexpr SkinField kListStyle{.offset = 40,
                                      .mask = sf::kListHorizontal | sf::kListLeftVertical,
                                      .key = u"候选列表排列样式",
                                      .rule = Choice,
                                      .choices = kListStyleChoices,
                                      .otherText = u"竖排",
                                      .before = u"//可选：“横排”、“竖排”、“左起纵向”之一\n",
                                      .spaced = true};
// The vertical bar has the lower bit and comes first, so it is written if both bits are set. No
// caret is the state with both clear.
inline constexpr FieldChoice kCaretStyleChoices[] = {{u"竖线", 1}, {u"横线", 2}};
// The hint line names the texts in another order than the table. Only the table's order decides
// which one is written.
inline constexpr SkinField kCaretStyle{.offset = 40,
                                       .mask = sf::kCaretBar | sf::kCaretLine,
                                       .key = u"光标样式",
                                       .rule = Choice,
                                       .choices = kCaretStyleChoices,
                                       .otherText = u"不显示",
                                       .before = u"//可选：“横线”、“竖线”、“不显示”之一\n",
                                       .spaced = true};
// A single bit marks width 1. "2" matches no entry, stores the default `otherValue` of 0 and
// clears the bit, which is then written as "2" again. Any other text, such as "3", ends the same
// way.
inline constexpr FieldChoice kCaretWidthChoices[] = {{u"1", 1}};
inline constexpr SkinField kCaretWidth{.offset = 40,
                                       .mask = sf::kCaretWidthOne,
                                       .key = u"光标宽度",
                                       .rule = Choice,
                                       .choices = kCaretWidthChoices,
                                       .otherText = u"2",
                                       .before = u"//可选：“1”、“2”之一\n",
                                       .spaced = true};
}  // namespace skin_field

// The order is that of the text lines, not of the offsets: kSkinName at 408 comes after the
// switches at 40 because its line belongs there. Fields without a text rule come first, where
// their position does not matter to the text.
inline constexpr const SkinField* kSkinFields[] = {
    &skin_field::kSkinFlags,
    &skin_field::kCustomFonts,
    &skin_field::kCandidateFontName,
    &skin_field::kCandidateFontSize,
    &skin_field::kCandidateFontWeight,
    &skin_field::kCandidateFontItalic,
    &skin_field::kCandidateFontUnderline,
    &skin_field::kCandidateFontStrikeOut,
    &skin_field::kCandidateFontColour,
    &skin_field::kCodeFontName,
    &skin_field::kCodeFontSize,
    &skin_field::kCodeFontWeight,
    &skin_field::kCodeFontItalic,
    &skin_field::kCodeFontUnderline,
    &skin_field::kCodeFontStrikeOut,
    &skin_field::kCodeFontColour,
    &skin_field::kCurrentSkinName,
    &skin_field::kStatusBarX,
    &skin_field::kStatusBarY,
    &skin_field::kCandidateFixedX,
    &skin_field::kCandidateFixedY,
    &skin_field::kShowCandidateNumbers,
    &skin_field::kShowCodeHint,
    &skin_field::kShowButtons,
    &skin_field::kAutoVerticalWindow,
    &skin_field::kVerticalPrefixes,
    &skin_field::kRightToLeft,
    &skin_field::kSkinName,
    &skin_field::kListStyle,
    &skin_field::kCaretStyle,
    &skin_field::kCaretWidth,
};

// ---- SoftGroup -------------------------------------------------------------------------------
// No text form; written when the input method is generated and installed.
namespace soft_field {
using enum FieldWidth;

// The mask limits reading to the low 16 bits of the word, and WriteField keeps the upper half as
// it was. 0x0804 is the Windows language identifier for Chinese (Simplified, China).
inline constexpr SoftField kLangId{.offset = 36, .mask = 0xFFFF, .shipped = 0x0804};
// The first of several texts laid end to end: 64 units are 128 bytes, so 56 runs up to 184, 184 to
// 312 and so on. Each size counts the terminator, which leaves room for 63 characters.
inline constexpr SoftField kDisplayName{
    .offset = 56, .width = Text, .chars = 64, .shippedText = u"竹影输入法"};
inline constexpr SoftField kLanguageName{
    .offset = 184, .width = Text, .chars = 64, .shippedText = u"中文(简体) - 竹影输入法"};
inline constexpr SoftField kImeName{
    .offset = 312, .width = Text, .chars = 64, .shippedText = u"kalIME"};
// Kept apart from the display name even though both ship with the same text, so changing one does
// not rename the other.
inline constexpr SoftField kInstallFolderName{
    .offset = 440, .width = Text, .chars = 64, .shippedText = u"竹影输入法"};
// Half the length of the neighbouring texts: 32 units end at 632. The last part of the shipped
// version equals kBuildNumber's shipped value, but they are separate fields with nothing here
// linking them, so a new build has to change both.
inline constexpr SoftField kDisplayVersion{
    .offset = 568, .width = Text, .chars = 32, .shippedText = u"3.0.220"};
// Starts at 760, not directly behind the version text; no field in this table covers 632 to 759. A
// new field must not be placed there without checking the structured layout.
inline constexpr SoftField kComments{.offset = 760, .width = Text, .chars = 64};
inline constexpr SoftField kPublisher{
    .offset = 888, .width = Text, .chars = 64, .shippedText = u"青禾输入系统"};
// 512 units take 1024 bytes, which leads exactly to the next address at 2040. No text is shipped,
// so it starts empty.
inline constexpr SoftField kWebAddress{.offset = 1016, .width = Text, .chars = 512};
inline constexpr SoftField kInfoAddress{.offset = 2040, .width = Text, .chars = 512};
inline constexpr SoftField kUpdateInfoAddress{.offset = 3064, .width = Text, .chars = 512};
inline constexpr SoftField kContact{.offset = 4088, .width = Text, .chars = 64};
inline constexpr SoftField kHelpTelephone{.offset = 4216, .width = Text, .chars = 64};
// 260 units make 520 bytes, ending at 4864 where the uninstall command begins, and that one ends
// at 5384 with the flags. A longer command needs a changed layout, not just a larger `chars`.
inline constexpr SoftField kPostInstallCommand{.offset = 4344, .width = Text, .chars = 260};
inline constexpr SoftField kUninstallCommand{.offset = 4864, .width = Text, .chars = 260};
// TSF capability plus every shortcut of the installer.
inline constexpr SoftField kInstallFlags{
    .offset = 5384, .shipped = layout::soft::kInstallFlagTsf | layout::soft::kAllShortcuts};
// A single byte with 0 as its shipped value, so the licence is not shown unless the byte is set.
// The scalar fields resume only at 7636.
inline constexpr SoftField kShowLicence{.offset = 5388, .width = U8};
// Used in the folder name of the protected copy together with the data version: the shipped values
// give "220.154". Raising either number makes RefreshProtectedCopy look in a different folder,
// where a copy made under the old numbers is not found.
inline constexpr SoftField kBuildNumber{.offset = 7636, .shipped = 220};
// The second half of that folder name. It must be stored in the live container before the refresh,
// because the refresh reads both numbers from there.
inline constexpr SoftField kDataVersion{.offset = 7640, .shipped = 154};
}  // namespace soft_field

// Here the order follows the offsets, since there are no text lines to arrange. A field left out
// of the list is still readable by name, but code that walks the table passes it over.
inline constexpr const SoftField* kSoftFields[] = {
    &soft_field::kLangId,        &soft_field::kDisplayName,        &soft_field::kLanguageName,
    &soft_field::kImeName,       &soft_field::kInstallFolderName,  &soft_field::kDisplayVersion,
    &soft_field::kComments,      &soft_field::kPublisher,          &soft_field::kWebAddress,
    &soft_field::kInfoAddress,   &soft_field::kUpdateInfoAddress,  &soft_field::kContact,
    &soft_field::kHelpTelephone, &soft_field::kPostInstallCommand, &soft_field::kUninstallCommand,
    &soft_field::kInstallFlags,  &soft_field::kShowLicence,        &soft_field::kBuildNumber,
    &soft_field::kDataVersion,
};

}  // namespace kal::settings
