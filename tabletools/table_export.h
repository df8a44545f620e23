// Export of tables as text: the entries of the main table (one category or the whole table) and
// the words of a word-list table, in the canonical written form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/code_table.h"
#include "tabletools/progress.h"
#include "tabletools/text_writer.h"

namespace kal::tabletools {

struct MainExportOptions {
  uint32_t category = 0;     // 0: the whole table, with category markers and its header lines
  bool editableOnly = true;  // whole table: only the categories the settings let users edit
  ProgressFn progress;
};

// Writes the header lines and the entries, grouped by category, then by code bytes, pinned and
// higher order first, then by position in the file. Deleted entries are written with "#删".
// Returns the number of entries written. A table of another kind than 1 writes nothing, not
// even the header lines.
size_t ExportMainTable(const store::CodeTable& main, const CategoryInfo& info,
                       const MainExportOptions& options, TableTextWriter& out);

// One word per line for a word-list table (kind 5); nothing for other kinds.
size_t ExportWordList(const store::CodeTable& table, TableTextWriter& out);

}  // namespace kal::tabletools
