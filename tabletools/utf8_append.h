// Appending UTF-16 text as UTF-8 to a byte buffer without a temporary string: the builders
// encode a million phrases and codes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kal::tabletools {

// Bytes the UTF-8 form of text takes (a lone surrogate counts as U+FFFD, as the converters of
// the platform write it).
size_t Utf8Length(std::u16string_view text);
void AppendUtf8(std::vector<uint8_t>& out, std::u16string_view text);

// The longest prefix of at most maxUnits units that does not split a surrogate pair.
std::u16string_view PrefixUnits(std::u16string_view text, size_t maxUnits);

}  // namespace kal::tabletools
