// Searches over the sorted offset table, in place: no search allocates or copies the table.
//
// A range is [first, end) of offset-table indices. A position result is k > 0 when the record at
// index k - 1 compares equal, else -i (i >= 0) with i the index where the key would be inserted.
// Ranges are supersets that callers re-test record by record (EntryAt etc. skip records outside
// the view). Searches in an empty table return an empty range or 0.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "store/code_table.h"
#include "store/record_ops.h"
#include "store/table_layout.h"

namespace kal::store {

// ---- Consistent reads ----
// Readers take no lock. A read (one search and the use of its records) that overlapped a change
// by another process is repeated: the change counter (header word at 136) is odd during every
// change and moves on with each one. Before each attempt the view catches up with a file that
// another process grew (CatchUp), so no record that moved to the new end is out of reach.

// Waits while a change is in progress, catches up, and returns the counter the read starts
// from. A change that stays open for 2 s is taken for one whose writer died in it: it is not
// waited for again (the wait is bounded so that such a writer cannot hang every application).
uint32_t BeginRead(CodeTable& table);
// True when no change happened since BeginRead returned start.
bool ReadStillValid(const CodeTable& table, uint32_t start);

// While other processes keep changing the table a read is repeated for at most 2 s (a change
// storm, never seen at the writers' pace), and then takes what it got.
using ReadClock = std::chrono::steady_clock;
bool ReadTimeLeft(ReadClock::time_point start);

// Runs read() until it overlapped no change and returns its last result. read must not keep
// anything from an attempt that did not count.
template <typename Read>
auto ReadConsistently(CodeTable& table, Read&& read) {
  const auto start = ReadClock::now();
  for (;;) {
    const uint32_t counter = BeginRead(table);
    auto result = read();
    if (ReadStillValid(table, counter) || !ReadTimeLeft(start)) return result;
  }
}
// Catching up changes only which mapping the table object reads through, never the table's
// contents: a search handed a const table may do it as well.
template <typename Read>
auto ReadConsistently(const CodeTable& table, Read&& read) {
  return ReadConsistently(const_cast<CodeTable&>(table), std::forward<Read>(read));
}

struct Range {
  uint32_t first = 0;
  uint32_t end = 0;
  bool Empty() const { return end <= first; }
  uint32_t Size() const { return end > first ? end - first : 0; }
  friend bool operator==(const Range&, const Range&) = default;
};

// Binary search of keyField (a length-prefixed key, compared against the records' code fields
// with comparator) inside the window [lo, hi) of the offset table. Records that lie outside the
// view compare greater than every key.
int32_t SearchWindow(const CodeTable& table, const uint8_t* keyField, int64_t lo, int64_t hi,
                     Comparator comparator = CompareKeys);

// The field of the record at index that comparator reads (from its code's length byte on), or
// null when the index is not below the usable count or the record is outside the view (such a
// record sorts after every key, as in SearchWindow).
const uint8_t* RecordField(const CodeTable& table, uint32_t index,
                           Comparator comparator = CompareKeys);

// The window the prefix table gives for a key (the whole table unless the table has kind 1 and
// the key's first byte is below 0x80). Values are cut to the usable count.
Range PrefixWindow(const CodeTable& table, Key code);

// Records whose code equals code.
Range FindExact(const CodeTable& table, Key code);
// Records whose code starts with code.
Range FindPrefix(const CodeTable& table, Key code);
// Records whose code starts with the first n bytes of code, searched over the whole table without
// the prefix table (wildcard searches: n is the number of bytes before the first 0x02). n == 0
// gives the whole table.
Range FindPrefixRange(const CodeTable& table, Key code, size_t n,
                      Comparator comparator = CompareKeys);
// English and association tables (engl.kmg, sysl.kmg): records whose word starts with word,
// searched over the whole table with the sentinel 0xFE (UTF-8 words may hold 0xF0).
Range FindWordRange(const CodeTable& table, Key word);

// Position of an entry (its code field: length-prefixed code, then phrase) among all records.
// Records are read whole (code and phrase) before the comparator sees them.
int32_t LocateEntry(const CodeTable& table, const uint8_t* entryCodeField,
                    Comparator comparator = CompareEntries);

// String maps (.kmi/.kms): k + 1 for a record at index k whose key equals key, else 0.
int32_t MapFind(const CodeTable& map, std::string_view key);
// All records whose key equals keyText (UTF-16, at most 250 UTF-8 bytes), in file-offset order.
std::vector<MapRecord> MapLookup(const CodeTable& map, std::u16string_view keyText);
// The same with a UTF-8 key.
std::vector<MapRecord> MapLookupUtf8(const CodeTable& map, std::string_view key);

}  // namespace kal::store
