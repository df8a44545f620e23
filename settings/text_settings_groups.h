// The "[-KME设置-]" and "[-SKIN设置-]" sections. The module hands these two conversions to
// the configuration program through its service table, so besides the C++ functions they come
// as plain functions over the group's bytes.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings_groups.h"

namespace kal::settings {

// Kinds of the service-table functions.
inline constexpr int kGroupKindKme = 1;
inline constexpr int kGroupKindSkin = 2;

// Apply one line; false when the key is not one of the group's (nothing changes then).
bool ApplyKmeSetting(const KmeGroupWriter& kme, std::u16string_view key, std::u16string_view value);
bool ApplySkinSetting(const SkinGroupWriter& skin, std::u16string_view key,
                      std::u16string_view value);

// The section bodies, every line ended by CR LF.
std::u16string FormatKmeSettings(const KmeGroup& kme);
std::u16string FormatSkinSettings(const SkinGroup& skin);

// Service-table forms. `group` is the start of the group's section, which must hold the whole
// group; `key` and `value` are NUL-terminated. Returns 0 when the line was applied, 1 when the
// key (or the kind, or a null argument) was not recognised; nothing changes then.
int ParseGroupLine(void* group, const char16_t* key, const char16_t* value, int kind);
// Writes the group's text into `buffer` (capacity in characters, terminator included), whole
// lines only, stopping at the first line that does not fit, and terminates it. Returns the
// number of characters written without the terminator; 0 for an unknown kind.
int FormatGroup(void* group, char16_t* buffer, int capacity, int kind);

}  // namespace kal::settings
