// The word-list build of the English table (engl.kmg) and the association table (sysl.kmg):
// one record per distinct word, order values counting down per first character in text order,
// the index sorted by word.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"
#include "store/code_table.h"

namespace kal::tabletools {

inline constexpr size_t kMaxWordBytes = 250;
inline constexpr uint32_t kWordOrderStart = 32767;
inline constexpr std::u16string_view kWordListTempName = u"__templx_.kmg";

struct WordListBuild {
  bool ok = false;
  size_t words = 0;
  bool firstWordHasHash = false;  // the association key then carries a "#"
};

// The word-list table's bytes for the decoded list: records in text order, index sorted by
// word, header kind 5, mark, "lxmb", "YN" and nothing else.
std::vector<uint8_t> MakeWordListImage(std::u16string_view text, WordListBuild& result);

// Writes the word-list table for the decoded list to out (replacing it).
WordListBuild BuildWordListTable(std::u16string_view text, const platform::Path& out);

// "__templx_.kmg" in the temporary folder.
platform::Path WordListTempPath();

// The whole word-list build into an open table: the temporary table is built at tempFile,
// copied over it and removed (ok false when either step fails).
WordListBuild ReplaceWordListTable(store::CodeTable& target, std::u16string_view text,
                                   const platform::Path& tempFile = WordListTempPath());

// Copies a built table file over an open table, growing the open file first when the new
// content is larger. False when the file cannot be read or the table cannot grow.
bool CopyTableOver(store::CodeTable& target, const platform::Path& built);

}  // namespace kal::tabletools
