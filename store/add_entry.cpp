// The usual sequence for adding one word to an entry table, as one locked change.
#include "store/changes.h"
#include "store/search.h"

namespace kal::store {

AddResult AddRecord(CodeTable& table, std::span<const uint8_t> record) {
  const auto size = EntryRecordSize(record);
  if (!size) return AddResult::Invalid;
  record = record.first(*size);

  TableWriteLock lock(table);
  // Under the lock: first take in what other writers appended, so that the insertion index is
  // computed over every record.
  if (!RefreshTable(table)) return AddResult::Failed;
  const int32_t position = LocateEntry(table, record.data() + kFlagsSize, CompareEntries);
  if (position > 0) return AddResult::AlreadyExists;
  if (!AppendEntry(table, record)) return AddResult::Failed;
  if (!RefreshTable(table)) return AddResult::Failed;
  PlaceLastEntry(table, -int64_t{position}, CompareKeys);
  if (HeaderKind(table) == kKindCodeTable) RebuildPrefixTable(table, CompareKeys);
  return AddResult::Added;
}

AddResult AddEntry(CodeTable& table, std::u16string_view codeText, std::u16string_view phraseText) {
  const auto record = MakeEntry(codeText, phraseText);
  if (!record) return AddResult::Invalid;
  return AddRecord(table, *record);
}

}  // namespace kal::store
