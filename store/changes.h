// In-place changes of code tables. Every change that moves records, offsets, the count or the
// prefix table is a TableChange: it holds the table's cross-process writer lock and keeps the
// change counter odd meanwhile (callers may hold either around a longer sequence, both nest).
// Single flag words are written in place without the lock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "store/code_table.h"
#include "store/record_ops.h"
#include "store/table_layout.h"

namespace kal::store {

// A whole record built in memory (flags, code field, phrase field).
using RecordBytes = std::vector<uint8_t>;

// A code packer with the contract of PackCode.
using Packer = size_t (*)(std::u16string_view codeText, uint8_t* out, size_t capacity);

// Flags and the code text left after cutting the markers ("#序" number, "#类" number, "#用",
// "#次", "#辅", "#固", "#删") off the code text.
struct ParsedCode {
  std::u16string_view code;
  uint32_t flags = 0;
};
ParsedCode ParseMarkers(std::u16string_view codeText);

// Builds a record from entry text with markers; nothing when the packed code or the UTF-8 phrase
// is empty or longer than 250 bytes.
std::optional<RecordBytes> MakeEntry(std::u16string_view codeText, std::u16string_view phraseText,
                                     Packer packer = PackCode);
// The same from flags and a packed code and UTF-8 phrase (no markers).
std::optional<RecordBytes> MakeEntryFromParts(uint32_t flags, Key code,
                                              std::span<const uint8_t> phrase);

// Adds a record to an entry table, its offset at the end of the offset table (unsorted): into
// the free gap, or at the end of the file (moving the lowest record along when the gap cannot
// hold the new offset). Picks up another process's growth first. False when the file could not
// grow (the table is then empty) or the record or header is unusable; count is then unchanged.
bool AppendEntry(CodeTable& table, std::span<const uint8_t> record);

// Moves the last offset to index, shifting the offsets from index on up by one. A negative index
// means: find the insertion index of the last record among the others with comparator.
void PlaceLastEntry(CodeTable& table, int64_t index, Comparator comparator = CompareKeys);

// Recomputes the prefix table from the offset table over the 111-byte index alphabet.
void RebuildPrefixTable(CodeTable& table, Comparator comparator = CompareKeys);
// The prefix table RebuildPrefixTable would write, without writing it.
std::vector<uint32_t> ComputePrefixTable(const CodeTable& table,
                                         Comparator comparator = CompareKeys);
// True when row c1 of the stored prefix table holds what a rebuild (CompareKeys) would write.
bool PrefixRowMatches(const CodeTable& table, uint8_t c1);
// After one record with this code went into a sorted table: the prefix table a rebuild would
// write, from the one that was right before (every value below which the code sorts grows by
// one). The writer checks first (PrefixRowMatches) that the stored table was right.
void AdjustPrefixTableForInsert(CodeTable& table, Key code);
// The same after records with these codes went in (one pass over the prefix table).
void AdjustPrefixTableForInserts(CodeTable& table, std::span<const Key> codes);

// Sorts the offset table by code (comparator), then phrase (CompareKeys). Records outside the
// view sort last.
void SortTable(CodeTable& table, Comparator comparator = CompareKeys);

// Stores a record (at most 250 bytes) in the temporary-words table: a free slot while fewer
// than 512 are used, else over the oldest; the new word gets the highest age number.
bool AddTempEntry(CodeTable& temp, std::span<const uint8_t> record,
                  Comparator comparator = CompareKeys);
// Takes the record at index out of the temporary-words table; ages stay 0 .. count - 1.
bool RemoveEntryAt(CodeTable& temp, uint32_t index);
// The same for the record at a file offset; false (nothing changed) when no index points at it.
bool RemoveEntry(CodeTable& temp, uint32_t recordOffset);
// Empty temporary-words table: count 0, record-area start = file size, prefix table zero; the
// slot offsets stay.
void ResetTempTable(CodeTable& temp);

// Raises the stamps of the header after a change (kLayoutStampOffset, kChangeStampOffset): the
// change stamp always, the layout stamp for a change of layout (records or offsets moved, a
// common or pinned mark set or cleared). Every writer of a shared table calls it; private
// copies stay unstamped.
enum class StampKind { Flags, Layout };
void BumpChangeStamps(CodeTable& table, StampKind change);
uint32_t LayoutStamp(const CodeTable& table);
uint32_t ChangeStamp(const CodeTable& table);
// For a writer that copies a whole header over a table: the stamps before, and after the copy
// both one above them (a copied header would otherwise bring its own, older stamps).
struct TableStamps {
  uint32_t layout = 0;
  uint32_t change = 0;
};
TableStamps ReadStamps(const CodeTable& table);
void RaiseStampsAbove(CodeTable& table, TableStamps before);

// Flag changes in place (no reordering: flags do not take part in the order). The entry is
// looked up again by its offset in the current view; false when it is not inside it.
bool SetEntryFlags(CodeTable& table, const CodeEntry& entry, uint32_t flags);
bool SetEntryDeleted(CodeTable& table, const CodeEntry& entry, bool deleted);
bool SetEntryOrder(CodeTable& table, const CodeEntry& entry, uint32_t order);

enum class AddResult {
  Added,
  AlreadyExists,  // the same code and phrase is in the table (deleted or not)
  Invalid,        // the record cannot be built (empty or too long code or phrase)
  Failed,         // the table could not take it (growth failed, unusable header)
};
// The usual sequence for adding a word to main.kmg, under the writer lock: refresh, locate,
// append, refresh, place, rebuild the prefix table.
AddResult AddRecord(CodeTable& table, std::span<const uint8_t> record);
AddResult AddEntry(CodeTable& table, std::u16string_view codeText, std::u16string_view phraseText);

}  // namespace kal::store
