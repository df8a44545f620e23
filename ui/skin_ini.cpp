// "skin.ini": sections of key=value lines, keys compared exactly, nothing trimmed.
#include <climits>

#include "settings/text_settings_values.h"
#include "ui/skin.h"

namespace kal::ui {

namespace {

using settings::SameText;
using Text = std::u16string_view;

constexpr size_t kMaxLineUnits = 127;

// Decimal with an optional sign up to the first non-digit, as the C runtime reads it (leading
// blanks skipped); saturated to the int range.
int64_t ParseWide(Text value, int64_t lo, int64_t hi) {
  size_t i = 0;
  while (i < value.size() && (value[i] == u' ' || value[i] == u'\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) negative = value[i++] == u'-';
  int64_t n = 0;
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
    n = n * 10 + (value[i] - u'0');
    if (n > hi + 1) n = hi + 1;  // keeps n bounded; saturated below
  }
  if (negative) n = -n;
  return n < lo ? lo : (n > hi ? hi : n);
}

int ParseInt(Text value) { return static_cast<int>(ParseWide(value, INT_MIN, INT_MAX)); }

SkinColor ParseColor(Text value) {
  if (value.empty() || value[0] != u'#') return 0;
  // A signed 32-bit value; larger unsigned spellings keep their low 32 bits.
  const int64_t n = ParseWide(value.substr(1), INT64_MIN / 16, INT64_MAX / 16);
  return static_cast<SkinColor>(static_cast<uint32_t>(static_cast<uint64_t>(n)));
}

void ParsePoint(Text value, SkinPoint* point) {
  const size_t comma = value.find(u',');
  if (comma == Text::npos) return;
  point->x = ParseInt(value.substr(0, comma));
  point->y = ParseInt(value.substr(comma + 1));
}

void ParseRange(Text value, int* first, int* second) {
  SkinPoint p{*first, *second};
  ParsePoint(value, &p);
  *first = p.x;
  *second = p.y;
}

void ParseText(Text value, size_t limit, std::u16string* out) {
  *out = std::u16string(value.substr(0, limit));
}

int FontSize(Text value) {
  const int size = ParseInt(value);
  return size == 0 ? 12 : size;
}

int FontWeight(Text value) {
  const int weight = ParseInt(value);
  return weight < 100 ? 100 : weight;
}

template <typename Target>
struct KeyRule {
  Text key;
  void (*apply)(Target&, Text);
};

const KeyRule<SkinInfo> kInfoKeys[] = {
    {u"名称", [](SkinInfo& s, Text v) { ParseText(v, kSkinNameChars, &s.name); }},
    {u"描述", [](SkinInfo& s, Text v) { ParseText(v, kSkinInfoChars, &s.description); }},
    {u"版本", [](SkinInfo& s, Text v) { ParseText(v, kSkinInfoChars, &s.version); }},
    {u"所有者名称", [](SkinInfo& s, Text v) { ParseText(v, kSkinInfoChars, &s.ownerName); }},
    {u"所有者联系方式",
     [](SkinInfo& s, Text v) { ParseText(v, kSkinContactChars, &s.ownerContact); }},
};

const KeyRule<SkinTextStyle> kTextKeys[] = {
    {u"编码字体名称",
     [](SkinTextStyle& s, Text v) { ParseText(v, kSkinFontFaceChars, &s.codeFont.face); }},
    {u"编码字体大小", [](SkinTextStyle& s, Text v) { s.codeFont.size = FontSize(v); }},
    {u"编码字体颜色", [](SkinTextStyle& s, Text v) { s.codeFont.color = ParseColor(v); }},
    {u"编码字体粗细", [](SkinTextStyle& s, Text v) { s.codeFont.weight = FontWeight(v); }},
    {u"候选字体名称",
     [](SkinTextStyle& s, Text v) { ParseText(v, kSkinFontFaceChars, &s.candidateFont.face); }},
    {u"候选字体大小", [](SkinTextStyle& s, Text v) { s.candidateFont.size = FontSize(v); }},
    {u"候选字体颜色", [](SkinTextStyle& s, Text v) { s.candidateFont.color = ParseColor(v); }},
    {u"候选字体粗细", [](SkinTextStyle& s, Text v) { s.candidateFont.weight = FontWeight(v); }},
    {u"序号字体颜色", [](SkinTextStyle& s, Text v) { s.indexColor = ParseColor(v); }},
    {u"提示字体颜色", [](SkinTextStyle& s, Text v) { s.hintColor = ParseColor(v); }},
    {u"提示编码颜色", [](SkinTextStyle& s, Text v) { s.hintColor = ParseColor(v); }},
    {u"第一候选颜色", [](SkinTextStyle& s, Text v) { s.firstColor = ParseColor(v); }},
    {u"第一候选背景色", [](SkinTextStyle& s, Text v) { s.firstBackground = ParseColor(v); }},
    {u"临时词候选颜色", [](SkinTextStyle& s, Text v) { s.temporaryWordColor = ParseColor(v); }},
    {u"用户词候选颜色", [](SkinTextStyle& s, Text v) { s.userWordColor = ParseColor(v); }},
    {u"光标颜色", [](SkinTextStyle& s, Text v) { s.cursorColor = ParseColor(v); }},
    {u"鼠标处候选颜色",
     [](SkinTextStyle& s, Text v) {
       const SkinColor c = ParseColor(v);
       if (c > 0) s.hoverColor = c;
     }},
    {u"鼠标处候选背景色", [](SkinTextStyle& s, Text v) { s.hoverBackground = ParseColor(v); }},
    {u"编码最多显示个数", [](SkinTextStyle& s, Text v) { s.codeLimit = ParseInt(v); }},
    {u"候选最多显示个数", [](SkinTextStyle& s, Text v) { s.candidateLimit = ParseInt(v); }},
    {u"从右向左的文字", [](SkinTextStyle& s, Text v) { s.rightToLeft = ParseInt(v); }},
};

const KeyRule<StatusBarLayout> kStatusKeys[] = {
    {u"中英文状态按钮位置", [](StatusBarLayout& s, Text v) { ParsePoint(v, &s.chineseEnglish); }},
    {u"全角半角按钮位置", [](StatusBarLayout& s, Text v) { ParsePoint(v, &s.fullHalf); }},
    {u"中英文标点按钮位置", [](StatusBarLayout& s, Text v) { ParsePoint(v, &s.punctuation); }},
    {u"软键盘按钮位置", [](StatusBarLayout& s, Text v) { ParsePoint(v, &s.softKeyboard); }},
    {u"菜单按钮位置", [](StatusBarLayout& s, Text v) { ParsePoint(v, &s.menu); }},
    {u"输入法标志位置", [](StatusBarLayout& s, Text v) { ParsePoint(v, &s.logo); }},
    {u"扩展按钮1位置", [](StatusBarLayout& s, Text v) { ParsePoint(v, &s.extension1); }},
    {u"扩展按钮2位置", [](StatusBarLayout& s, Text v) { ParsePoint(v, &s.extension2); }},
    {u"简繁切换按钮位置",
     [](StatusBarLayout& s, Text v) { ParsePoint(v, &s.simplifiedTraditional); }},
    {u"状态栏默认位置", [](StatusBarLayout& s, Text v) { s.defaultPosition = ParseInt(v); }},
};

void ParseBorder(Text value, CandidateLayout* l) {
  int* const fields[] = {&l->borderLeft, &l->borderRight, &l->borderTop, &l->borderBottom};
  size_t start = 0;
  for (int* field : fields) {
    *field = ParseInt(value.substr(start));
    const size_t comma = value.find(u',', start);
    if (comma == Text::npos) break;
    start = comma + 1;
  }
}

const KeyRule<CandidateLayout> kCandidateKeys[] = {
    {u"前翻页按钮位置", [](CandidateLayout& l, Text v) { ParsePoint(v, &l.previousPage); }},
    {u"后翻页按钮位置", [](CandidateLayout& l, Text v) { ParsePoint(v, &l.nextPage); }},
    {u"中英文标点按钮位置", [](CandidateLayout& l, Text v) { ParsePoint(v, &l.punctuation); }},
    {u"全角半角按钮位置", [](CandidateLayout& l, Text v) { ParsePoint(v, &l.fullHalf); }},
    {u"扩展按钮1位置", [](CandidateLayout& l, Text v) { ParsePoint(v, &l.extension1); }},
    {u"扩展按钮2位置", [](CandidateLayout& l, Text v) { ParsePoint(v, &l.extension2); }},
    {u"编码起始位置", [](CandidateLayout& l, Text v) { ParsePoint(v, &l.codeStart); }},
    {u"候选起始位置", [](CandidateLayout& l, Text v) { ParsePoint(v, &l.candidateStart); }},
    {u"序号-字词间距", [](CandidateLayout& l, Text v) { l.indexGap = ParseInt(v); }},
    {u"字词-提示间距", [](CandidateLayout& l, Text v) { l.hintGap = ParseInt(v); }},
    {u"候选间距", [](CandidateLayout& l, Text v) { l.candidateGap = ParseInt(v); }},
    {u"行间距", [](CandidateLayout& l, Text v) { l.lineGap = ParseInt(v); }},
    {u"横向拉伸区域",
     [](CandidateLayout& l, Text v) { ParseRange(v, &l.stretchX1, &l.stretchX2); }},
    {u"纵向拉伸区域",
     [](CandidateLayout& l, Text v) { ParseRange(v, &l.stretchY1, &l.stretchY2); }},
    {u"右边距", [](CandidateLayout& l, Text v) { l.rightMargin = ParseInt(v); }},
    {u"右边据", [](CandidateLayout& l, Text v) { l.rightMargin = ParseInt(v); }},
    {u"下边距", [](CandidateLayout& l, Text v) { l.bottomMargin = ParseInt(v); }},
    {u"下边据", [](CandidateLayout& l, Text v) { l.bottomMargin = ParseInt(v); }},
    {u"最小宽度", [](CandidateLayout& l, Text v) { l.minWidth = ParseInt(v); }},
    {u"最小高度", [](CandidateLayout& l, Text v) { l.minHeight = ParseInt(v); }},
    {u"嵌入窗口偏移", [](CandidateLayout& l, Text v) { ParsePoint(v, &l.embeddedOffset); }},
    {u"序号后缀",
     [](CandidateLayout& l, Text v) { l.indexSuffix = v.empty() ? char16_t{0} : v[0]; }},
    {u"文字背景边框", [](CandidateLayout& l, Text v) { ParseBorder(v, &l); }},
};

template <typename Target, size_t N>
void ApplyKey(const KeyRule<Target> (&rules)[N], Target& target, Text key, Text value) {
  for (const auto& rule : rules) {
    if (rule.key == key) {
      rule.apply(target, value);
      return;
    }
  }
}

enum class Section { None, Info, Text, Status, Candidate };

struct SectionName {
  Text name;
  Section section;
  int layout;
};
const SectionName kSections[] = {
    {u"[-皮肤信息-]", Section::Info, 0},
    {u"[-文字显示-]", Section::Text, 0},
    {u"[-状态栏窗口-]", Section::Status, 0},
    {u"[-候选窗口-合并-]", Section::Candidate, kMergedHorizontal},
    {u"[-候选窗口-合并-竖排-]", Section::Candidate, kMergedVertical},
    {u"[-候选窗口-嵌入-]", Section::Candidate, kEmbeddedHorizontal},
    {u"[-候选窗口-嵌入-竖排-]", Section::Candidate, kEmbeddedVertical},
};

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

int ParseSkinIni(std::span<const uint8_t> bytes, SkinDescription* out, settings::AnsiDecoder ansi) {
  *out = SkinDescription{};
  const std::u16string text = settings::DecodeSettingsText(bytes, ansi);
  if (text.empty()) return kSkinIniNoText;
  if (!Text(text).starts_with(kSkinVersionLine)) return kSkinIniWrongVersion;

  Section section = Section::None;
  int layout = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsLineBreak(text[pos])) ++pos;
    size_t end = pos;
    while (end < text.size() && end - pos < kMaxLineUnits && !IsLineBreak(text[end])) ++end;
    const Text line = Text(text).substr(pos, end - pos);
    pos = end;
    if (line.empty()) continue;

    if (line.starts_with(u"[-")) {
      section = Section::None;
      for (const auto& s : kSections) {
        if (SameText(line, s.name)) {
          section = s.section;
          layout = s.layout;
        }
      }
      continue;
    }
    if (line[0] == u';') continue;
    const size_t eq = line.find(u'=');
    if (eq == Text::npos) continue;
    const Text key = line.substr(0, eq);
    const Text value = line.substr(eq + 1);
    switch (section) {
      case Section::Info:
        ApplyKey(kInfoKeys, out->info, key, value);
        break;
      case Section::Text:
        ApplyKey(kTextKeys, out->text, key, value);
        break;
      case Section::Status:
        ApplyKey(kStatusKeys, out->statusBar, key, value);
        break;
      case Section::Candidate:
        ApplyKey(kCandidateKeys, out->candidate[layout], key, value);
        break;
      case Section::None:
        break;
    }
  }
  return out->info.name.empty() ? kSkinIniNoName : kSkinIniValid;
}

}  // namespace kal::ui
