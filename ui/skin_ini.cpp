// "skin.ini": sections of key=value lines, keys compared exactly, nothing trimmed.
#include <climits>

#include "settings/text_settings_values.h"
#include "ui/skin.h"

namespace kal::ui {

namespace {

using settings::SameText;
using Text = std::u16string_view;

// Counted in UTF-16 units. A longer line is not dropped: parsing resumes right after the first 127
// units, so a line of 200 is handled as one of 127 and one of 73.
constexpr size_t kMaxLineUnits = 127;

// Decimal with an optional sign up to the first non-digit, as the C runtime reads it (leading
// blanks skipped); saturated to the int range.
int64_t ParseWide(Text value, int64_t lo, int64_t hi) {
  size_t i = 0;
  while (i < value.size() && (value[i] == u' ' || value[i] == u'\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) negative = value[i++] == u'-';
  // Held as a positive magnitude of up to hi + 1, which lets a negative number reach lo. For int,
  // "-99999999999" stops at 2147483648 and returns -2147483648; without the sign it returns
  // 2147483647. Text with no digits gives 0.
  int64_t n = 0;
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
    n = n * 10 + (value[i] - u'0');
    if (n > hi + 1) n = hi + 1;  // keeps n bounded; saturated below
  }
  if (negative) n = -n;
  return n < lo ? lo : (n > hi ? hi : n);
}

int ParseInt(Text value) { return static_cast<int>(ParseWide(value, INT_MIN, INT_MAX)); }

// The number after '#' is decimal, so "#255" gives 255 while "#FF" gives 0.
SkinColor ParseColor(Text value) {
  if (value.empty() || value[0] != u'#') return 0;
  // A signed 32-bit value; larger unsigned spellings keep their low 32 bits.
  const int64_t n = ParseWide(value.substr(1), INT64_MIN / 16, INT64_MAX / 16);
  // The bounds passed above are divided by 16 to leave ParseWide room for one more n * 10 + digit
  // without overflow. The narrowing keeps the low bits, so "#-1" and "#4294967295" end as the same
  // colour.
  return static_cast<SkinColor>(static_cast<uint32_t>(static_cast<uint64_t>(n)));
}

// Without a comma the point keeps its earlier value. "10,20" gives x 10 and y 20, and "10," gives
// y 0 because an empty number parses as 0.
void ParsePoint(Text value, SkinPoint* point) {
  const size_t comma = value.find(u',');
  if (comma == Text::npos) return;
  point->x = ParseInt(value.substr(0, comma));
  point->y = ParseInt(value.substr(comma + 1));
}

// "a,b,c,d": each value is read only when the comma before it exists.
void ParseBorder(Text value, int* const* fields) {
  // "4,5" sets the first two fields and leaves the last two as they were. An empty value still
  // sets the first field to 0.
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    *fields[i] = ParseInt(value.substr(start));
    const size_t comma = value.find(u',', start);
    if (comma == Text::npos) break;
    start = comma + 1;
  }
}

void ParseText(Text value, size_t limit, std::u16string* out) {
  *out = std::u16string(value.substr(0, limit));
}

// Zero, which is also what empty or non-numeric text gives, becomes 12. Negative sizes pass
// through.
int FontSize(Text value) {
  const int size = ParseInt(value);
  return size == 0 ? 12 : size;
}

// Empty, zero and negative weights all end at the floor of 100; there is no upper limit here.
int FontWeight(Text value) {
  const int weight = ParseInt(value);
  return weight < 100 ? 100 : weight;
}

// How a key's value is read, and where it goes.
enum class Kind { Int, FontSize, FontWeight, Color, HoverColor, Point, Border, Text, Suffix };

// Points at the fields that one key fills; which members are set depends on the rule's kind. The
// pointers refer into the target object, own nothing and must not be used after it is gone.
struct FieldRef {
  int* n[4] = {};
  std::u16string* text = nullptr;
  size_t limit = 0;
  char16_t* suffix = nullptr;
};
// Col stores a colour through an int pointer, which needs both types to have the same size.
static_assert(sizeof(SkinColor) == sizeof(int));

// Fills only n[0] and leaves the other entries null, so it must not be paired with Kind::Point or
// Kind::Border, which go further into the array.
FieldRef Num(int* a) { return {{a}}; }
FieldRef Col(SkinColor* a) { return {{reinterpret_cast<int*>(a)}}; }
FieldRef Pair(int* a, int* b) { return {{a, b}}; }
FieldRef Pt(SkinPoint* p) { return {{&p->x, &p->y}}; }
FieldRef Txt(std::u16string* t, size_t limit) { return {{}, t, limit}; }
FieldRef Suf(char16_t* c) {
  FieldRef f;
  f.suffix = c;
  return f;
}

// One table row, used in both directions: ApplyKey writes through field and DescribeAll reads
// through it. The lambdas must capture nothing, or they would not convert to a plain function
// pointer. kind and field must agree, since ApplyValue follows the pointers without a null test.
template <typename Target>
struct KeyRule {
  Text key;
  Kind kind;
  FieldRef (*field)(Target&);
};

// Row order in these tables is also the order in which DescribeSkin lists the fields. The first
// row here fills the name without which ParseSkinIni returns kSkinIniNoName.
const KeyRule<SkinInfo> kInfoKeys[] = {
    {u"名称", Kind::Text, [](SkinInfo& s) { return Txt(&s.name, kSkinNameChars); }},
    {u"描述", Kind::Text, [](SkinInfo& s) { return Txt(&s.description, kSkinInfoChars); }},
    {u"版本", Kind::Text, [](SkinInfo& s) { return Txt(&s.version, kSkinInfoChars); }},
    {u"所有者名称", Kind::Text, [](SkinInfo& s) { return Txt(&s.ownerName, kSkinInfoChars); }},
    {u"所有者联系方式", Kind::Text,
     [](SkinInfo& s) { return Txt(&s.ownerContact, kSkinContactChars); }},
};

// Two keys fill hintColor. Whichever comes later in the file wins, and DescribeSkin lists both
// with the same value.
const KeyRule<SkinTextStyle> kTextKeys[] = {
    {u"编码字体名称", Kind::Text,
     [](SkinTextStyle& s) { return Txt(&s.codeFont.face, kSkinFontFaceChars); }},
    {u"编码字体大小", Kind::FontSize, [](SkinTextStyle& s) { return Num(&s.codeFont.size); }},
    {u"编码字体颜色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.codeFont.color); }},
    {u"编码字体粗细", Kind::FontWeight, [](SkinTextStyle& s) { return Num(&s.codeFont.weight); }},
    {u"候选字体名称", Kind::Text,
     [](SkinTextStyle& s) { return Txt(&s.candidateFont.face, kSkinFontFaceChars); }},
    {u"候选字体大小", Kind::FontSize, [](SkinTextStyle& s) { return Num(&s.candidateFont.size); }},
    {u"候选字体颜色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.candidateFont.color); }},
    {u"候选字体粗细", Kind::FontWeight,
     [](SkinTextStyle& s) { return Num(&s.candidateFont.weight); }},
    {u"序号字体颜色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.indexColor); }},
    {u"提示字体颜色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.hintColor); }},
    {u"提示编码颜色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.hintColor); }},
    {u"第一候选颜色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.firstColor); }},
    {u"第一候选背景色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.firstBackground); }},
    {u"临时词候选颜色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.temporaryWordColor); }},
    {u"用户词候选颜色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.userWordColor); }},
    {u"光标颜色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.cursorColor); }},
    {u"鼠标处候选颜色", Kind::HoverColor, [](SkinTextStyle& s) { return Col(&s.hoverColor); }},
    {u"鼠标处候选背景色", Kind::Color, [](SkinTextStyle& s) { return Col(&s.hoverBackground); }},
    {u"编码最多显示个数", Kind::Int, [](SkinTextStyle& s) { return Num(&s.codeLimit); }},
    {u"候选最多显示个数", Kind::Int, [](SkinTextStyle& s) { return Num(&s.candidateLimit); }},
    {u"从右向左的文字", Kind::Int, [](SkinTextStyle& s) { return Num(&s.rightToLeft); }},
};

const KeyRule<StatusBarLayout> kStatusKeys[] = {
    {u"中英文状态按钮位置", Kind::Point, [](StatusBarLayout& s) { return Pt(&s.chineseEnglish); }},
    {u"全角半角按钮位置", Kind::Point, [](StatusBarLayout& s) { return Pt(&s.fullHalf); }},
    {u"中英文标点按钮位置", Kind::Point, [](StatusBarLayout& s) { return Pt(&s.punctuation); }},
    {u"软键盘按钮位置", Kind::Point, [](StatusBarLayout& s) { return Pt(&s.softKeyboard); }},
    {u"菜单按钮位置", Kind::Point, [](StatusBarLayout& s) { return Pt(&s.menu); }},
    {u"输入法标志位置", Kind::Point, [](StatusBarLayout& s) { return Pt(&s.logo); }},
    {u"扩展按钮1位置", Kind::Point, [](StatusBarLayout& s) { return Pt(&s.extension1); }},
    {u"扩展按钮2位置", Kind::Point, [](StatusBarLayout& s) { return Pt(&s.extension2); }},
    {u"简繁切换按钮位置", Kind::Point,
     [](StatusBarLayout& s) { return Pt(&s.simplifiedTraditional); }},
    {u"状态栏默认位置", Kind::Int, [](StatusBarLayout& s) { return Num(&s.defaultPosition); }},
};

// Shared by the four candidate sections, with the section header choosing which layout is filled.
// The right and bottom margins each accept two spellings that share one field. The stretch areas
// use Kind::Point although their targets are pairs of plain ints, because the "a,b" syntax is the
// same.
const KeyRule<CandidateLayout> kCandidateKeys[] = {
    {u"前翻页按钮位置", Kind::Point, [](CandidateLayout& l) { return Pt(&l.previousPage); }},
    {u"后翻页按钮位置", Kind::Point, [](CandidateLayout& l) { return Pt(&l.nextPage); }},
    {u"中英文标点按钮位置", Kind::Point, [](CandidateLayout& l) { return Pt(&l.punctuation); }},
    {u"全角半角按钮位置", Kind::Point, [](CandidateLayout& l) { return Pt(&l.fullHalf); }},
    {u"扩展按钮1位置", Kind::Point, [](CandidateLayout& l) { return Pt(&l.extension1); }},
    {u"扩展按钮2位置", Kind::Point, [](CandidateLayout& l) { return Pt(&l.extension2); }},
    {u"编码起始位置", Kind::Point, [](CandidateLayout& l) { return Pt(&l.codeStart); }},
    {u"候选起始位置", Kind::Point, [](CandidateLayout& l) { return Pt(&l.candidateStart); }},
    {u"序号-字词间距", Kind::Int, [](CandidateLayout& l) { return Num(&l.indexGap); }},
    {u"字词-提示间距", Kind::Int, [](CandidateLayout& l) { return Num(&l.hintGap); }},
    {u"候选间距", Kind::Int, [](CandidateLayout& l) { return Num(&l.candidateGap); }},
    {u"行间距", Kind::Int, [](CandidateLayout& l) { return Num(&l.lineGap); }},
    {u"横向拉伸区域", Kind::Point,
     [](CandidateLayout& l) { return Pair(&l.stretchX1, &l.stretchX2); }},
    {u"纵向拉伸区域", Kind::Point,
     [](CandidateLayout& l) { return Pair(&l.stretchY1, &l.stretchY2); }},
    {u"右边距", Kind::Int, [](CandidateLayout& l) { return Num(&l.rightMargin); }},
    {u"右边据", Kind::Int, [](CandidateLayout& l) { return Num(&l.rightMargin); }},
    {u"下边距", Kind::Int, [](CandidateLayout& l) { return Num(&l.bottomMargin); }},
    {u"下边据", Kind::Int, [](CandidateLayout& l) { return Num(&l.bottomMargin); }},
    {u"最小宽度", Kind::Int, [](CandidateLayout& l) { return Num(&l.minWidth); }},
    {u"最小高度", Kind::Int, [](CandidateLayout& l) { return Num(&l.minHeight); }},
    {u"嵌入窗口偏移", Kind::Point, [](CandidateLayout& l) { return Pt(&l.embeddedOffset); }},
    {u"序号后缀", Kind::Suffix, [](CandidateLayout& l) { return Suf(&l.indexSuffix); }},
    {u"文字背景边框", Kind::Border,
     [](CandidateLayout& l) {
       // This order gives the four numbers their meaning: "1,2,3,4" is left 1, right 2, top 3,
       // bottom 4.
       return FieldRef{{&l.borderLeft, &l.borderRight, &l.borderTop, &l.borderBottom}};
     }},
};

void ApplyValue(Kind kind, const FieldRef& f, Text value) {
  switch (kind) {
    case Kind::Int:
      *f.n[0] = ParseInt(value);
      break;
    case Kind::FontSize:
      *f.n[0] = FontSize(value);
      break;
    case Kind::FontWeight:
      *f.n[0] = FontWeight(value);
      break;
    case Kind::Color:
      *f.n[0] = ParseColor(value);
      break;
    case Kind::HoverColor: {
      const SkinColor c = ParseColor(value);
      // Text without a leading '#' parses as 0, and that leaves the previous hover colour in
      // place, where Kind::Color would overwrite it.
      if (c > 0) *f.n[0] = c;
      break;
    }
    case Kind::Point: {
      // Starts from the current fields, so that a value without a comma writes the same numbers
      // back.
      SkinPoint p{*f.n[0], *f.n[1]};
      ParsePoint(value, &p);
      *f.n[0] = p.x;
      *f.n[1] = p.y;
      break;
    }
    case Kind::Border:
      ParseBorder(value, f.n);
      break;
    case Kind::Text:
      ParseText(value, f.limit, f.text);
      break;
    // Only the first UTF-16 unit is kept. An empty value stores 0, which Describe reports without
    // any text.
    case Kind::Suffix:
      *f.suffix = value.empty() ? char16_t{0} : value[0];
      break;
  }
}

// Keys must match exactly, and unknown ones are ignored without an error. The search ends at the
// first matching row.
template <typename Target, size_t N>
void ApplyKey(const KeyRule<Target> (&rules)[N], Target& target, Text key, Text value) {
  for (const auto& rule : rules) {
    if (rule.key == key) {
      ApplyValue(rule.kind, rule.field(target), value);
      return;
    }
  }
}

SkinField Describe(Text section, Text key, Kind kind, const FieldRef& f) {
  SkinField field;
  field.section = section;
  field.key = key;
  switch (kind) {
    case Kind::Int:
    case Kind::FontSize:
    case Kind::FontWeight:
    case Kind::Color:
    case Kind::HoverColor:
      field.numbers = {*f.n[0]};
      break;
    case Kind::Point:
      field.numbers = {*f.n[0], *f.n[1]};
      break;
    case Kind::Border:
      field.numbers = {*f.n[0], *f.n[1], *f.n[2], *f.n[3]};
      break;
    case Kind::Text:
      field.isText = true;
      field.text = *f.text;
      break;
    case Kind::Suffix:
      field.isText = true;
      if (*f.suffix != 0) field.text = std::u16string(1, *f.suffix);
      break;
  }
  return field;
}

// Takes target by value because the field functions want a non-const reference, while DescribeSkin
// holds a const description.
template <typename Target, size_t N>
void DescribeAll(const KeyRule<Target> (&rules)[N], Text section, Target target,
                 std::vector<SkinField>* out) {
  for (const auto& rule : rules) {
    out->push_back(Describe(section, rule.key, rule.kind, rule.field(target)));
  }
}

enum class Section { None, Info, Text, Status, Candidate };

struct SectionName {
  Text name;
  Section section;
  int layout;
};
// DescribeSkin addresses this table by position: info, text and status must stay at 0, 1 and 2,
// and everything from 3 on must be a candidate section. layout matters for candidate rows only.
const SectionName kSections[] = {
    {u"[-皮肤信息-]", Section::Info, 0},
    {u"[-文字显示-]", Section::Text, 0},
    {u"[-状态栏窗口-]", Section::Status, 0},
    {u"[-候选窗口-合并-]", Section::Candidate, kMergedHorizontal},
    {u"[-候选窗口-合并-竖排-]", Section::Candidate, kMergedVertical},
    {u"[-候选窗口-嵌入-]", Section::Candidate, kEmbeddedHorizontal},
    {u"[-候选窗口-嵌入-竖排-]", Section::Candidate, kEmbeddedVertical},
};

// Drops two units at each end: the first header has 8 units, so its title starts at 2 and has 4.
// The line must have at least 4 units, or the length would wrap.
Text SectionTitle(Text line) { return line.substr(2, line.size() - 4); }

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

// A missing name is reported only after the whole text has been parsed, so out then still holds
// everything that was read.
int ParseSkinIni(std::span<const uint8_t> bytes, SkinDescription* out, settings::AnsiDecoder ansi) {
  *out = SkinDescription{};
  const std::u16string text = settings::DecodeSettingsText(bytes, ansi);
  if (text.empty()) return kSkinIniNoText;
  // The version line must open the decoded text. It then passes through the loop like any other
  // line and has no effect, since no section is open yet.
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
      // Closes the previous section first, so keys under an unknown header are ignored and do not
      // land in the section before it.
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
    // Splits at the first '=', so the value may contain more of them: "a=b=c" has key "a" and
    // value "b=c". Blanks beside the sign stay part of the key or value.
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

std::vector<SkinField> DescribeSkin(const SkinDescription& d) {
  std::vector<SkinField> out;
  DescribeAll(kInfoKeys, SectionTitle(kSections[0].name), d.info, &out);
  DescribeAll(kTextKeys, SectionTitle(kSections[1].name), d.text, &out);
  DescribeAll(kStatusKeys, SectionTitle(kSections[2].name), d.statusBar, &out);
  // Rows from 3 on are the candidate sections; each one's layout picks the matching entry of
  // d.candidate, the same entry ParseSkinIni fills.
  for (size_t i = 3; i < std::size(kSections); ++i) {
    DescribeAll(kCandidateKeys, SectionTitle(kSections[i].name), d.candidate[kSections[i].layout],
                &out);
  }
  return out;
}

}  // namespace kal::ui
