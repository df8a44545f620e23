// The two columns of an entry line: the code column with its markers and the escaped phrase.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tabletools/text_lines.h"

namespace kal::tabletools {

struct CodeColumn {
  std::u16string_view code;  // the column in front of the first marker found
  uint16_t order = 0;        // "#序N"; 0 when absent
  bool hasOrder = false;
  uint32_t category = 0;  // from "#用" "#次" "#辅" "#类N"; 0 when none
  bool pinned = false;    // "#固"
  bool deleted = false;   // "#删" (the build path rejects such lines)
};

// Markers are searched one after the other in the path's fixed order, each search cutting the
// column at the marker found, so only markers written in the canonical order all survive. On the
// build path a marker whose "#" follows another "#" is not a marker.
CodeColumn ParseCodeColumn(std::u16string_view column, ReadPath path);

// Single left-to-right pass: "\r" becomes CR LF, "\t" a TAB, "\\" one backslash, and (build
// path only) "\s" a space; any other backslash stays. Never longer than the input, so it can
// work in place: returns the new length of text[0, size).
size_t UnescapePhraseInPlace(char16_t* text, size_t size, ReadPath path);
std::u16string UnescapePhrase(std::u16string_view phrase, ReadPath path);

// The writer's escaping: CR (with an LF behind it) and a lone LF become "\r", TAB "\t",
// backslash "\\".
std::u16string EscapePhrase(std::u16string_view phrase);

}  // namespace kal::tabletools
