// The table sections of the settings text: punctuation ("[-非编码符号转义定义表-]"), key roots
// ("[-键位字根表-]"), word rules ("[-构词规则定义-]") and key bindings ("[-按键功能-]").
#pragma once

#include <string>
#include <string_view>

#include "settings/settings_groups.h"

namespace kal::settings {

// Each Apply* takes one line and returns false when the line is not one the section accepts
// (nothing changes then).
bool ApplyPunctuationLine(const ImeGroupWriter& ime, std::u16string_view key,
                          std::u16string_view value);
std::u16string FormatPunctuation(const ImeGroup& ime);

bool ApplyKeyRootLine(const ImeGroupWriter& ime, std::u16string_view key,
                      std::u16string_view value);
std::u16string FormatKeyRoots(const ImeGroup& ime);

// "P" + length (2..30) = terms "L"/"R" + character position (1..30), "B"/"F" + code-letter
// position (1..127), joined by "+". The rule is built in slot 0, the working area, and copied
// to its length's slot; a line with any fault, or more than 127 terms, changes nothing.
bool ApplyWordRuleLine(const KmeGroupWriter& kme, std::u16string_view key,
                       std::u16string_view value);
std::u16string FormatWordRules(const KmeGroup& kme);

// A key name and an action list. A key name that does not parse is dropped.
bool ApplyKeyBindingLine(const KmeGroupWriter& kme, std::u16string_view key,
                         std::u16string_view value);
std::u16string FormatKeyBindings(const KmeGroup& kme);

}  // namespace kal::settings
