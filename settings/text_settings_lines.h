// Lines of a settings text: breaks, comments, section lines and "key=value".
#pragma once

#include <functional>
#include <string_view>

namespace kal::settings {

// Section numbers of the text; 0 for an unknown "[-" line, whose lines are ignored, and for the
// lines before the first section line.
enum class SettingsSection : int {
  kNone = 0,
  kGenerator = 1,    // [-生成器选项-], recognised and ignored
  kKeyBindings = 3,  // [-按键功能-]
  kIme = 4,          // [-IME设置-]
  kKme = 5,          // [-KME设置-]
  kSkin = 6,         // [-SKIN设置-]
  kWordRules = 7,    // [-构词规则定义-]
  kPunctuation = 8,  // [-非编码符号转义定义表-]
  kKeyRoots = 9,     // [-键位字根表-]
  kOtherFiles = 10,  // [-其他安装文件-], recognised and ignored
  kSoftware = 11,    // [-软件选项-], recognised and ignored
};

inline constexpr size_t kMaxSettingLineLength = 1023;

// Calls `line` for every line that is not a comment, in order. A line ends at CR or LF (runs of
// them are one break) and holds at most 1023 characters, the rest being read as a further
// line. At the start of a line "//" comments out the line and "/*" starts a comment that ends
// with the line holding the next "*/". A line's text ends at a double backslash; the rest of
// that line is dropped.
void ForEachSettingLine(std::u16string_view text,
                        const std::function<void(std::u16string_view line)>& line);

bool IsSectionLine(std::u16string_view line);  // begins with "[-"
// The section a "[-" line names, comparing the whole line without regard to letter case.
SettingsSection SectionOfLine(std::u16string_view line);
// The section line of a section, "" for kNone.
std::u16string_view SectionLineText(SettingsSection section);

// Splits "key=value". A line starting with "=" looks for the separator from its second
// character on, so "=" can be a key. A value wrapped in double quotes is the text between the
// first and the second quote. False for a line without "=" or with an empty key.
bool SplitSettingLine(std::u16string_view line, std::u16string_view& key,
                      std::u16string_view& value);

}  // namespace kal::settings
