// The settings as one editable text: sections of "key=value" lines with comments, covering
// ImeGroup, KmeGroup, SkinGroup, the key-function table and the word rules (SoftGroup has no
// text form). Reading writes straight into the mapped groups, so every process sees the result
// at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_container.h"
#include "settings/text_settings_encoding.h"
#include "settings/text_settings_lines.h"

namespace kal::settings {

// The conversion of the kme and skin groups, which the module provides and the configuration
// program reaches through the service table; the shapes are those of the table's slots.
struct GroupTextService {
  int (*parseGroupLine)(void* group, const char16_t* key, const char16_t* value, int kind);
  int (*formatGroup)(void* group, char16_t* buffer, int capacity, int kind);
};

// The module's own conversion (text_settings_groups.h).
const GroupTextService* ModuleGroupTextService();

// Characters of the buffer the kme and skin sections are formatted into.
inline constexpr int kGroupTextCapacity = 4096;

// The whole text, without the byte-order mark (EncodeSettingsText adds it), CR LF line ends.
// Without a service the kme and skin sections carry their banners only.
std::u16string WriteSettingsText(const Settings& settings, const GroupTextService* service);

// Applies a whole text as the advanced editor does: first clears the tables the text rebuilds
// (all key bindings, the word rules, the punctuation and key-root tables), then applies the
// table sections line by line and the ime, kme and skin lines in that order at the end.
// Settings whose keys are absent keep their values. Without a service the kme and skin lines
// are read but not applied.
void ReadSettingsText(const Settings& settings, const GroupTextService* service,
                      std::u16string_view text);

// Applies one line of a section. False when the section takes no lines, the key is not one it
// knows (as far as can be told: a foreign service only applies), or the group needs a service
// that is absent.
bool ApplySettingLine(const Settings& settings, const GroupTextService* service,
                      SettingsSection section, std::u16string_view key, std::u16string_view value);

// A line with its section line in front, "[-KME设置-]候选唯一自动上屏码长=4", as the
// command-line tool and the phrase command take it. False when the section is unknown, the
// rest is no "key=value" line, or ApplySettingLine refuses it.
bool ApplySectionedSettingLine(const Settings& settings, const GroupTextService* service,
                               std::u16string_view line);

// File forms: UTF-8 with its byte-order mark; reading detects the encoding.
std::vector<uint8_t> WriteSettingsFile(const Settings& settings, const GroupTextService* service);
void ReadSettingsFile(const Settings& settings, const GroupTextService* service,
                      std::span<const uint8_t> bytes, AnsiDecoder ansi = nullptr);

}  // namespace kal::settings
