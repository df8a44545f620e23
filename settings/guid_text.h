// The input method's GUID in its registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and
// as the 16 raw bytes stored in SoftGroup and main.kmg (the Windows GUID memory layout: the
// first three fields little-endian, the last eight bytes in order). The text is used to build
// registry and file paths, so nothing but that exact form is accepted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kal::settings {

using GuidBytes = std::array<uint8_t, 16>;

// The identity of the input method that this build ships.
inline constexpr std::u16string_view kShippedGuidText = u"{3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3}";

// The text in registry form with upper-case digits, or nothing when `text` is not exactly
// "{8-4-4-4-12 hex digits}" (hex digits of either case are accepted).
std::optional<std::u16string> NormalizeGuidText(std::u16string_view text);
std::optional<GuidBytes> ParseGuidText(std::u16string_view text);
std::u16string FormatGuidText(const GuidBytes& guid);

}  // namespace kal::settings
