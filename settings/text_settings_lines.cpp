/*
 * Breaks a settings text into its meaningful lines, identifies section lines and splits a setting
 * into key and value. ForEachSettingLine removes comments and hands the remaining lines to a
 * callback as views into the caller's text, so they are valid only as long as that text. The other
 * functions look at a single line and keep no state; following the current section is left to the
 * caller.
 */
#include "settings/text_settings_lines.h"

#include "settings/text_settings_values.h"

namespace kal::settings {

namespace {

struct SectionName {
  std::u16string_view line;
  SettingsSection section;
};

// Serves both directions, so a section is read and written with the same spelling.
constexpr SectionName kSectionLines[] = {
    {u"[-生成器选项-]", SettingsSection::kGenerator},
    {u"[-按键功能-]", SettingsSection::kKeyBindings},
    {u"[-IME设置-]", SettingsSection::kIme},
    {u"[-KME设置-]", SettingsSection::kKme},
    {u"[-SKIN设置-]", SettingsSection::kSkin},
    {u"[-构词规则定义-]", SettingsSection::kWordRules},
    {u"[-非编码符号转义定义表-]", SettingsSection::kPunctuation},
    {u"[-键位字根表-]", SettingsSection::kKeyRoots},
    {u"[-其他安装文件-]", SettingsSection::kOtherFiles},
    {u"[-软件选项-]", SettingsSection::kSoftware},
};

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

void ForEachSettingLine(std::u16string_view text,
                        const std::function<void(std::u16string_view line)>& line) {
  bool inBlockComment = false;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsBreak(text[pos])) ++pos;
    if (pos >= text.size()) break;
    size_t end = pos;
    while (end < text.size() && !IsBreak(text[end]) && end - pos < kMaxSettingLineLength) ++end;
    std::u16string_view raw = text.substr(pos, end - pos);
    // After a cut at the length limit, pos stands on the next character instead of a break: 2000
    // characters come out as 1023 and 977, and the second part is tested for comment marks like a
    // new line.
    pos = end;

    if (inBlockComment) {
      if (raw.find(u"*/") != std::u16string_view::npos) inBlockComment = false;
      continue;
    }
    if (raw.starts_with(u"//")) continue;
    if (raw.starts_with(u"/*")) {
      inBlockComment = raw.find(u"*/", 2) == std::u16string_view::npos;
      continue;
    }
    const size_t doubleBackslash = raw.find(u"\\\\");
    if (doubleBackslash != std::u16string_view::npos) {
      // Without the skip that follows, the tail of a line above the length limit would return as a
      // line of its own.
      raw = raw.substr(0, doubleBackslash);
      // Drop the rest of this physical line.
      while (pos < text.size() && !IsBreak(text[pos])) ++pos;
      if (raw.empty()) continue;
    }
    line(raw);
  }
}

bool IsSectionLine(std::u16string_view line) { return line.starts_with(u"[-"); }

SettingsSection SectionOfLine(std::u16string_view line) {
  for (const auto& s : kSectionLines) {
    if (SameText(line, s.line)) return s.section;
  }
  return SettingsSection::kNone;
}

std::u16string_view SectionLineText(SettingsSection section) {
  for (const auto& s : kSectionLines) {
    if (s.section == section) return s.line;
  }
  return {};
}

bool SplitSettingLine(std::u16string_view line, std::u16string_view& key,
                      std::u16string_view& value) {
  if (line.empty()) return false;
  const size_t separator = line.find(u'=', 1);
  if (separator == std::u16string_view::npos) return false;
  key = line.substr(0, separator);
  value = line.substr(separator + 1);
  // The length test keeps a lone quote from serving as both ends. "" gives an empty value.
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') {
    const size_t close = value.find(u'"', 1);
    value = value.substr(1, close - 1);
  }
  return true;
}

}  // namespace kal::settings
