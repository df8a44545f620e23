#include "settings/text_settings_ime.h"

#include "settings/text_settings_values.h"

namespace kal::settings {

namespace {

namespace opt = layout::options;
namespace feat = layout::features;
namespace list = layout::list_options;

enum class Word { kOptions, kFeatures };

// Boolean keys that map to one bit.
struct BoolKey {
  std::u16string_view key;
  Word word;
  uint32_t bit;
  unsigned rules;
  uint32_t capability;  // Features bits required, 0 for none
};

constexpr BoolKey kBoolKeys[] = {
    {u"保存自定义的初始化转换状态", Word::kFeatures, feat::kSaveInitialMode, kBoolPlain, 0},
    {u"是否嵌入状态栏窗口", Word::kOptions, opt::kEmbedStatusWindow, kAllowToggle, feat::kHasTsf},
    {u"仅重码时显示候选窗口", Word::kFeatures, feat::kCandidatesOnlyWhenAmbiguous, kAllowToggle, 0},
    {u"隐藏嵌入的首候选", Word::kFeatures, feat::kHideEmbeddedFirst, kAllowToggle, 0},
    {u"禁用鼠标悬停词典", Word::kOptions, opt::kNoHoverDictionary, kAllowToggle, 0},
    {u"隐藏候选窗口", Word::kOptions, opt::kHideCandidateWindow, kAllowToggle, 0},
    {u"隐藏状态条窗口", Word::kOptions, opt::kHideStatusWindow, kAllowToggle, 0},
    {u"隐藏词条相同编码不同的后续候选", Word::kFeatures, feat::kHideSameWordOtherCodes, kBoolPlain,
     0},
    {u"是否打开非编码按键顶屏", Word::kOptions, opt::kNonCodeKeyTopCommit, kAllowToggle, 0},
    {u"中英文切换时上屏输入字符", Word::kOptions, opt::kCommitCodeOnSwitch, kAllowToggle, 0},
    {u"开启智能联想", Word::kOptions, opt::kSmartAssociation, kAllowToggle, 0},
    {u"智能联想词与临时词颜色相同", Word::kOptions, opt::kSmartAssociationTempColour, kAllowToggle,
     0},
    {u"是否开启命令直通车", Word::kFeatures, feat::kCommandShortcut, kBoolPlain, 0},
    {u"Capslock转英文标点", Word::kFeatures, feat::kCapsLockEnglishPunct, kBoolPlain, 0},
    {u"禁用组合快捷键", Word::kOptions, opt::kNoComboKeys, kAllowToggle, 0},
    {u"首字母大写开启临时英文输入", Word::kOptions, opt::kCapitalStartsEnglish, kBoolPlain, 0},
    {u"是否在上屏时开启词语联想", Word::kOptions, opt::kAssociateOnCommit, kAllowToggle,
     feat::kHasAssociation},
    {u"临时词功能开启", Word::kOptions, opt::kTempWords, kAllowToggle, feat::kHasTempWords},
    {u"临时词上屏即存", Word::kOptions, opt::kTempWordsSaveOnCommit, kAllowToggle,
     feat::kHasTempWords},
    {u"临时词重启电脑后清空", Word::kOptions, opt::kTempWordsClearOnReboot, kAllowToggle,
     feat::kHasTempWords},
    {u"智能模式生成临时词", Word::kOptions, opt::kTempWordsSmart, kAllowToggle,
     feat::kHasTempWords},
    {u"检索次显码表", Word::kOptions, opt::kSearchSecondary, kAllowToggle, 0},
    {u"空码时检索次显码表", Word::kOptions, opt::kSecondaryOnEmpty, kAllowToggle, 0},
};

constexpr uint32_t kTsfStyleMask = opt::kTsfEmbedCode | opt::kTsfEmbedFirst | opt::kTsfClassic;
constexpr uint32_t kCandidatePositionMask = opt::kCandidateFixed | opt::kCandidateFollowStatus;
constexpr uint32_t kSortMask = list::kSingleCharsFirst | list::kSortByCode;
constexpr uint32_t kDisplayCountMask = 0xFu << list::kDisplayCountShift;

// Initial conversion mode bits (IMM32).
constexpr uint32_t kModeNative = 0x1;
constexpr uint32_t kModeFullShape = 0x8;
constexpr uint32_t kModeNoConversion = 0x100;
constexpr uint32_t kModeSymbol = 0x400;
constexpr uint32_t kModeFollowSystem = kModeNative | kModeSymbol;

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

uint32_t WithBits(uint32_t word, uint32_t mask, uint32_t bits) { return (word & ~mask) | bits; }

bool ApplyBoolKey(const ImeGroupWriter& ime, const BoolKey& k, std::u16string_view value) {
  const ImeGroup view = ime.View();
  if (k.capability != 0 && !view.HasFeature(k.capability)) return false;
  const uint32_t word = k.word == Word::kOptions ? view.Options() : view.Features();
  const bool on = ParseSettingBool(value, (word & k.bit) != 0, k.rules);
  if (k.word == Word::kOptions) {
    ime.SetOptionBits(k.bit, on);
  } else {
    ime.SetFeatureBits(k.bit, on);
  }
  return true;
}

uint32_t DisplayCountOf(std::u16string_view value) {
  if (value == u"10") return 10;
  if (!value.empty() && value.front() >= u'1' && value.front() <= u'9') {
    return value.front() - u'0';
  }
  return list::kDefaultDisplayCount;
}

}  // namespace

bool ApplyImeSetting(const ImeGroupWriter& ime, std::u16string_view key,
                     std::u16string_view value) {
  const ImeGroup view = ime.View();
  for (const auto& k : kBoolKeys) {
    if (SameText(key, k.key)) return ApplyBoolKey(ime, k, value);
  }
  if (SameText(key, u"空码时空格行为") || SameText(key, u"英文状态时空格行为")) {
    uint32_t mode = 2;
    if (SameText(value, u"上屏英文")) mode = 1;
    if (SameText(value, u"清屏")) mode = 4;
    ime.SetFeatures(WithBits(view.Features(), feat::kEmptySpaceMask, mode));
    return true;
  }
  if (SameText(key, u"初始化转换状态")) {
    if (SameText(value, u"与系统转换状态一致")) {
      ime.SetFeatureBits(feat::kCustomInitialMode, false);
      ime.SetConversionMode(kModeFollowSystem);
      return true;
    }
    uint32_t mode = kModeNative;
    if (Contains(value, u"中文标点")) mode |= kModeSymbol;
    if (Contains(value, u"全角")) mode |= kModeFullShape;
    if (Contains(value, u"输入法关闭")) mode |= kModeNoConversion;
    ime.SetFeatureBits(feat::kCustomInitialMode, true);
    ime.SetConversionMode(mode);
    return true;
  }
  if (SameText(key, u"编码窗口样式")) {
    uint32_t style = 0;
    if (view.HasFeature(feat::kHasTsf)) {
      if (SameText(value, u"TSF-嵌入编码")) style = opt::kTsfEmbedCode;
      if (SameText(value, u"TSF-嵌入首选")) style = opt::kTsfEmbedFirst;
      if (SameText(value, u"TSF-传统样式")) style = opt::kTsfClassic;
    }
    ime.SetOptions(WithBits(view.Options(), kTsfStyleMask, style));
    return true;
  }
  if (SameText(key, u"候选窗口位置")) {
    uint32_t position = 0;
    if (SameText(value, u"固定位置")) position = opt::kCandidateFixed;
    if (SameText(value, u"跟随状态栏")) position = opt::kCandidateFollowStatus;
    ime.SetOptions(WithBits(view.Options(), kCandidatePositionMask, position));
    return true;
  }
  if (SameText(key, u"输入方案")) {
    uint32_t scheme = opt::kSchemeAux;
    if (SameText(value, u"主+辅")) scheme = opt::kSchemeMask;
    if (SameText(value, u"主")) scheme = opt::kSchemeMain;
    ime.SetOptions(WithBits(view.Options(), opt::kSchemeMask, scheme));
    return true;
  }
  if (SameText(key, u"候选列表排序依据")) {
    uint32_t sort = 0;
    if (Contains(value, u"单字先见")) sort |= list::kSingleCharsFirst;
    if (Contains(value, u"按编码排序")) sort |= list::kSortByCode;
    ime.SetListOptions(WithBits(view.ListOptions(), kSortMask, sort));
    return true;
  }
  if (SameText(key, u"候选列表显示个数")) {
    ime.SetListOptions(WithBits(view.ListOptions(), kDisplayCountMask,
                                DisplayCountOf(value) << list::kDisplayCountShift));
    return true;
  }
  if (SameText(key, u"词频调整")) {
    uint32_t mode = 0;
    if (SameText(value, u"一次到顶")) mode = 1;
    if (SameText(value, u"逐渐调整")) mode = 2;
    if (SameText(value, u"累加上屏数")) mode = 4;
    ime.SetListOptions(WithBits(view.ListOptions(), list::kFrequencyMask, mode));
    return true;
  }
  return false;
}

std::u16string FormatImeSettings(const ImeGroup& ime) {
  const uint32_t options = ime.Options();
  const uint32_t features = ime.Features();
  const uint32_t listOptions = ime.ListOptions();
  auto opt = [options](uint32_t bit) { return YesNo((options & bit) != 0); };
  auto feature = [features](uint32_t bit) { return YesNo((features & bit) != 0); };
  SettingsTextBuilder out;

  out.Line(u"//可选：“上屏英文”、“上屏英文+空格”、“清屏”之一");
  std::u16string_view space = u"上屏英文";
  if (!(features & 1) && (features & 2)) space = u"上屏英文+空格";
  if (!(features & 3) && (features & 4)) space = u"清屏";
  out.Spaced(u"空码时空格行为=", space);

  out.Line(u"//每次打开输入法时的标点符号状态,一般设置为“与系统转换状态一致”");
  out.Line(
      u"//如需特别指定，可设置“输入法打开”或“输入法关闭”、“中文标点”或“英文标点”、“全角”或“半角”");
  if (!(features & feat::kCustomInitialMode)) {
    out.Spaced(u"初始化转换状态=与系统转换状态一致");
  } else {
    const uint32_t mode = ime.ConversionMode();
    std::u16string custom = u"初始化转换状态=自定义：";
    custom += (mode & kModeSymbol) ? u"中文标点+" : u"英文标点+";
    custom += (mode & kModeFullShape) ? u"全角+" : u"半角+";
    custom += (mode & kModeNoConversion) ? u"输入法关闭" : u"输入法打开";
    out.Spaced(custom);
  }

  out.Line(
      u"//"
      u"关闭输入法时，将当前的标点状态保存为“初始化转换状态”，下次打开输入法时标点状态与此一致。");
  out.Line(u"//该选项仅当“初始化转换状态”为“自定义”时有效。");
  out.Spaced(u"保存自定义的初始化转换状态=", feature(feat::kSaveInitialMode));

  if (features & feat::kHasTsf) {
    out.Line(u"//可选：“TSF-嵌入编码”、“TSF-嵌入首选”、“TSF-传统样式”、“IME-传统样式”之一");
    std::u16string_view style = u"IME-传统样式";
    if (options & opt::kTsfClassic) style = u"TSF-传统样式";
    if (options & opt::kTsfEmbedFirst) style = u"TSF-嵌入首选";
    if (options & opt::kTsfEmbedCode) style = u"TSF-嵌入编码";
    out.Spaced(u"编码窗口样式=", style);
    out.Line(u"是否嵌入状态栏窗口=", opt(opt::kEmbedStatusWindow));
    out.Line(u"隐藏嵌入的首候选=", feature(feat::kHideEmbeddedFirst));
    out.Spaced(u"仅重码时显示候选窗口=", feature(feat::kCandidatesOnlyWhenAmbiguous));
  } else {
    out.Line(u"//未包含TSF框架,此处只能设置为IME-传统样式");
    out.Spaced(u"编码窗口样式=IME-传统样式");
  }

  out.Line(u"//可选：“固定位置”、“跟随状态栏”、“跟随光标”之一");
  std::u16string_view position = u"跟随光标";
  if (options & opt::kCandidateFollowStatus) position = u"跟随状态栏";
  if (options & opt::kCandidateFixed) position = u"固定位置";
  out.Spaced(u"候选窗口位置=", position);

  out.Line(
      u"//如果生成时包含了词典，系统默认当鼠标在候选窗口悬停800毫秒后打开词典窗口。"
      u"如果您不需要该功能，可在此处关闭");
  out.Spaced(u"禁用鼠标悬停词典=", opt(opt::kNoHoverDictionary));

  out.Line(u"隐藏候选窗口=", opt(opt::kHideCandidateWindow));
  out.Spaced(u"隐藏状态条窗口=", opt(opt::kHideStatusWindow));
  out.Line(u"隐藏词条相同编码不同的后续候选=", feature(feat::kHideSameWordOtherCodes));
  out.Line(u"是否打开非编码按键顶屏=", opt(opt::kNonCodeKeyTopCommit));
  out.Line(u"中英文切换时上屏输入字符=", opt(opt::kCommitCodeOnSwitch));
  out.Line(u"开启智能联想=", opt(opt::kSmartAssociation));
  out.Line(u"智能联想词与临时词颜色相同=", opt(opt::kSmartAssociationTempColour));
  out.Line(u"是否开启命令直通车=", feature(feat::kCommandShortcut));
  out.Line(u"Capslock转英文标点=", feature(feat::kCapsLockEnglishPunct));
  out.Line(u"禁用组合快捷键=", opt(opt::kNoComboKeys));
  out.Line(u"首字母大写开启临时英文输入=", opt(opt::kCapitalStartsEnglish));

  if (features & feat::kHasAssociation) {
    out.Line(u"是否在上屏时开启词语联想=", opt(opt::kAssociateOnCommit));
  }
  if (features & feat::kHasTempWords) {
    out.Empty();
    out.Line(u"临时词功能开启=", opt(opt::kTempWords));
    out.Line(u"临时词上屏即存=", opt(opt::kTempWordsSaveOnCommit));
    out.Spaced(u"临时词重启电脑后清空=", opt(opt::kTempWordsClearOnReboot));
    out.Line(u"//如果此项设置为是，程序依据每次上屏时的编码和构词规则生成临时词");
    out.Line(u"//否则，程序在单字编码表中查询每个单字编码后，依据构词规则生成临时词");
    out.Line(u"智能模式生成临时词=", opt(opt::kTempWordsSmart));
    out.Empty();
  }

  out.Line(u"//可选：“主+辅”、“主”、“辅”之一");
  std::u16string_view scheme = u"主";
  const uint32_t schemeBits = options & opt::kSchemeMask;
  if (schemeBits == opt::kSchemeMask) scheme = u"主+辅";
  if (schemeBits == opt::kSchemeAux) scheme = u"辅";
  out.Spaced(u"输入方案=", scheme);

  out.Line(u"//检索范围仅限定次显码表，当“检索次显码表为否”时,“候选为空时检索次显码表”有效");
  out.Line(u"检索次显码表=", opt(opt::kSearchSecondary));
  out.Spaced(u"空码时检索次显码表=", opt(opt::kSecondaryOnEmpty));

  out.Line(u"//可选：“单字先见”、“按编码排序”、“码表原始序”之一");
  std::u16string sort;
  if (listOptions & list::kSingleCharsFirst) sort += u"单字先见,";
  if (listOptions & list::kSortByCode) sort += u"按编码排序,";
  if (sort.empty()) sort = u"码表原始序";
  out.Spaced(u"候选列表排序依据=", sort);

  out.Line(u"//可选：1~10之间整数");
  out.Spaced(u"候选列表显示个数=", DecimalText(ime.CandidateDisplayCount()));

  out.Line(u"//可选：“一次到顶”、“逐渐调整”、“累加上屏数”、“禁止调整”之一");
  std::u16string_view frequency = u"禁止调整";
  const uint32_t freq = listOptions & list::kFrequencyMask;
  if (freq & 4) frequency = u"累加上屏数";
  if (freq & 2) frequency = u"逐渐调整";
  if (freq & 1) frequency = u"一次到顶";
  out.Spaced(u"词频调整=", frequency);
  return out.Take();
}

}  // namespace kal::settings
