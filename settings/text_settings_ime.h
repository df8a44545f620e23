// The "[-IME设置-]" section: ImeGroup settings as text.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings_groups.h"

namespace kal::settings {

// Applies one line; false when the key is not one of the group's (or its capability is
// missing), in which case nothing changes.
bool ApplyImeSetting(const ImeGroupWriter& ime, std::u16string_view key, std::u16string_view value);

// The section body, every line ended by CR LF.
std::u16string FormatImeSettings(const ImeGroup& ime);

}  // namespace kal::settings
