// The usual sequence for adding one word to an entry table, as one locked change.
#include "store/changes.h"
#include "store/search.h"

namespace kal::store {

namespace {

// The row whose values a check of the stored prefix table compares: the new code's own row,
// or the first row of the alphabet for a code outside it.
uint8_t RowToCheck(Key code) {
  return kIndexAlphabet.find(static_cast<char>(code[0])) != std::string_view::npos
             ? code[0]
             : static_cast<uint8_t>(kIndexAlphabet[0]);
}

}  // namespace

AddResult AddRecord(CodeTable& table, std::span<const uint8_t> record) {
  const auto size = EntryRecordSize(record);
  if (!size) return AddResult::Invalid;
  record = record.first(*size);
  const Key code(record.data() + kFlagsSize + 1, record[kFlagsSize]);

  TableWriteLock lock(table);
  // Under the lock: first take in what other writers appended, so that the insertion index is
  // computed over every record. Old views stay mapped for the pointers into them.
  if (!CatchUp(table)) return AddResult::Failed;
  const int32_t position = LocateEntry(table, record.data() + kFlagsSize, CompareEntries);
  if (position > 0) return AddResult::AlreadyExists;
  // Readers see only the steps from here on as a change; the search above was the writer's own.
  // One record moves each prefix value by at most one, which is far cheaper than a rebuild, as
  // long as the stored table was right to begin with.
  const bool prefixed = HeaderKind(table) == kKindCodeTable;
  const bool adjustable = prefixed && !code.empty() && PrefixRowMatches(table, RowToCheck(code));
  TableChange change(table);
  if (!AppendEntry(table, record)) return AddResult::Failed;
  PlaceLastEntry(table, -int64_t{position}, CompareKeys);
  if (adjustable) {
    AdjustPrefixTableForInsert(table, code);
  } else if (prefixed) {
    RebuildPrefixTable(table, CompareKeys);
  }
  return AddResult::Added;
}

AddResult AddEntry(CodeTable& table, std::u16string_view codeText, std::u16string_view phraseText) {
  const auto record = MakeEntry(codeText, phraseText);
  if (!record) return AddResult::Invalid;
  return AddRecord(table, *record);
}

}  // namespace kal::store
