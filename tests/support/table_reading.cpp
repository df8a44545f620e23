/*
 * Copies a table's entries into plain values that tests can compare and print, and checks the
 * index order. Both walks go by index position through EntryAt.
 */
#include "tests/support/table_reading.h"

#include "platform/text.h"
#include "store/record_ops.h"
#include "store/search.h"

namespace kal::test {

void PrintTo(const TableEntry& entry, std::ostream* os) {
  *os << platform::Utf16ToUtf8(entry.code) << "=" << platform::Utf16ToUtf8(entry.phrase) << " #"
      << entry.flags;
}

std::vector<TableEntry> TableEntries(const store::CodeTable& table) {
  std::vector<TableEntry> out;
  for (uint32_t i = 0; i < store::EntryCount(table); ++i) {
    const auto e = store::EntryAt(table, i);
    // An unreadable record is left out, so the result can be shorter than EntryCount.
    if (!e) continue;
    out.push_back(
        {store::UnpackCodeText(e->code), platform::Utf8ToUtf16(e->PhraseText()), e->Flags()});
  }
  return out;
}

bool IsSorted(const store::CodeTable& table) {
  const uint32_t count = store::EntryCount(table);
  // Written as i + 1 < count because count - 1 would wrap for an empty table.
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const auto a = store::EntryAt(table, i);
    const auto b = store::EntryAt(table, i + 1);
    if (!a || !b || store::CompareEntries(a->CodeField(), b->CodeField()) > 0) return false;
  }
  return true;
}

}  // namespace kal::test
