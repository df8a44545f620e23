// Batch add: the entries of a code-table text go into an open main table. Each line is checked
// against the table (and may set or clear an existing entry's deleted flag); new records are
// collected and written in one go, then the index is sorted and the prefix table rebuilt once.
// Every line that is not added, or that changed an existing entry, gets a report line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "store/code_table.h"
#include "tabletools/progress.h"
#include "tabletools/word_rules.h"

namespace kal::tabletools {

inline constexpr uint32_t kBatchDefaultOrder = 1024;
inline constexpr std::u16string_view kBatchReportName = u"未能添加的词条.txt";

struct BatchAddOptions {
  uint32_t targetCategory = 0;       // 0 = the whole main table
  const WordRules* rules = nullptr;  // for phrase-only lines; none: they get no code
  const store::CodeTable* danzi = nullptr;
  ProgressFn progress;
};

enum class BatchAddStatus {
  Done,
  NoText,        // the source is unreadable or empty: nothing changed
  DamagedTable,  // the main table's frame or index is unusable: nothing changed
  GrowFailed,    // the table could not grow: no new record written (flag changes remain)
};

struct BatchAddResult {
  BatchAddStatus status = BatchAddStatus::Done;
  size_t added = 0;        // new records written
  size_t reportLines = 0;  // lines of the report
  std::u16string report;   // one line per line not added or changing an existing entry
};

BatchAddResult BatchAdd(store::CodeTable& main, std::u16string text,
                        const BatchAddOptions& options);
BatchAddResult BatchAddFromFile(store::CodeTable& main, const platform::Path& source,
                                const BatchAddOptions& options);

// The report file: UTF-16 little-endian with a byte-order mark.
bool WriteBatchReport(const platform::Path& path, std::u16string_view report);
// "未能添加的词条.txt" in the temporary folder.
platform::Path BatchReportPath();

}  // namespace kal::tabletools
