/*
 * Exports a table as text through a TableTextWriter, which collects the output in memory. The main
 * table takes two passes: the first filters the entries and gathers them with their sort keys, the
 * second writes them in sorted order after the header lines. Word lists need no sorting and are
 * written straight in index order. Both exports check the table kind before writing anything.
 */
#include "tabletools/table_export.h"

#include <algorithm>
#include <vector>

#include "platform/text.h"
#include "store/record_ops.h"
#include "store/table_layout.h"

namespace kal::tabletools {

namespace {

struct ExportItem {
  store::CodeEntry entry;
  uint32_t category;
  uint32_t rank;  // pinned and order value together
};

}  // namespace

size_t ExportMainTable(const store::CodeTable& main, const CategoryInfo& info,
                       const MainExportOptions& options, TableTextWriter& out) {
  // Only a searchable code table holds entries; any other kind exports no lines at all.
  if (store::HeaderKind(main) != store::kKindCodeTable) return 0;
  const bool whole = options.category == 0;
  const uint32_t count = store::EntryCount(main);
  ProgressThrottle throttle(options.progress);
  std::vector<ExportItem> items;
  for (uint32_t i = 0; i < count; ++i) {
    throttle.Step(i + 1, count);
    const auto entry = store::EntryAt(main, i);
    // An index without a readable entry is skipped, but it still counts towards the progress.
    if (!entry) continue;
    const uint32_t flags = entry->Flags();
    const uint32_t category = store::CategoryOf(flags);
    // The editable flag matters only for a whole-table export; a category asked for by number is
    // exported even when it is not editable.
    if (whole ? (options.editableOnly && !info.Editable(category)) : category != options.category) {
      continue;
    }
    // The pinned bit lies above 16 bits of order value: a pinned entry with order 5 ranks 65541
    // and goes before an unpinned one with order 60000.
    const uint32_t rank = ((flags & store::kPinnedFlag) ? 0x10000u : 0u) | store::OrderValue(flags);
    items.push_back({*entry, category, rank});
  }
  std::stable_sort(items.begin(), items.end(), [](const ExportItem& a, const ExportItem& b) {
    if (a.category != b.category) return a.category < b.category;
    const int byCode = store::CompareKeyBytes(a.entry.code, b.entry.code);
    if (byCode != 0) return byCode < 0;
    if (a.rank != b.rank) return a.rank > b.rank;
    return a.entry.offset < b.entry.offset;
  });

  // The header lines are written even when no entry passed the filter.
  if (whole) {
    out.WriteWholeTableHeader(info);
  } else {
    // The mask keeps the index inside the 32 names.
    out.WriteCategoryHeader(options.category, info.names[options.category & 31]);
  }
  // The first pass ended at 100 percent. Without the restart, a single exported entry, which also
  // reports 100, would send no progress.
  throttle.Restart();
  size_t written = 0;
  for (const auto& item : items) {
    const std::u16string phrase = platform::Utf8ToUtf16(item.entry.PhraseText());
    const std::u16string code = store::UnpackCodeText(item.entry.code);
    // Re-read the flags: they live in the shared mapping.
    out.WriteEntry(phrase, code, item.entry.Flags(), whole);
    ++written;
    throttle.Step(written, items.size());
  }
  return written;
}

size_t ExportWordList(const store::CodeTable& table, TableTextWriter& out) {
  if (store::HeaderKind(table) != store::kKindWordList) return 0;
  const uint32_t count = store::EntryCount(table);
  size_t written = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const auto word = store::WordAt(table, i);
    if (!word) continue;
    // A word list keeps its word in the code field of the record.
    out.WriteWord(platform::Utf8ToUtf16(word->CodeText()));
    ++written;
  }
  return written;
}

}  // namespace kal::tabletools
