// Looking up the code: the search after every change of the code, ordering and paging of the
// candidate list, and reading what a candidate shows. The search keys and parameters, the
// candidate groups and the output conversion have their own headers beside this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kal::engine {

struct InputContext;
struct Candidate;
enum class SearchOutcome : int;

// Searches the tables for the code (or the mode's own source) and builds the first page.
SearchOutcome SearchCode(InputContext& context);
struct CandidateList;

// Merges duplicates (when "隐藏词条相同编码不同的后续候选" is on), sorts, and builds the first
// page. Nothing is reordered for fewer than 2 candidates or a string-map first candidate.
void OrderCandidates(InputContext& context);
// "候选列表显示个数" when it is 1..10, else 5.
int CurrentPageSize(const InputContext& context);
// Empties the list, keeping its first candidate for the empty-code top commit.
void ClearCandidatesRememberingFirst(InputContext& context);
// Empties the list and forgets its first candidate: the records it points at are gone (a table
// was remapped).
void DropCandidates(InputContext& context);
// Resets the page state and builds the first page without reordering (the list stands in its
// final order).
void BuildFirstPage(InputContext& context);
// The same after OrderCandidates, whose unordered tail is ordered as pages reach it.
void BuildPageFromOrderedList(InputContext& context);
// OrderCandidates without building a page: equal words merged, the first page's candidates
// selected in order, the rest left behind them.
void OrderCandidateList(InputContext& context);
// Orders the list so that at least entries [0, end) are final. Anything that reads candidates
// beyond the pages built so far calls this (or OrderAllCandidates) first.
void OrderCandidatesThrough(InputContext& context, int end);
void OrderAllCandidates(InputContext& context);

// Build the following / preceding page; false (nothing changed) at either end.
bool NextPage(InputContext& context);
bool PrevPage(InputContext& context);
void TurnPage(InputContext& context, bool forward);
void MoveSelection(InputContext& context, int delta);

// A 64-bit hash of a word: equal words have equal hashes (the merge of equal words).
uint64_t WordHash(std::span<const uint8_t> word);
// WordHash of a word of at most 16 bytes at word, where 16 bytes can be read. Inline: the walk
// of a long range calls it for every record.
inline uint64_t ShortWordHash(const uint8_t* word, size_t size) {
  // The same steps as WordHash, with the tail read by one load and masked.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  uint64_t first;
  uint64_t second;
  std::memcpy(&first, word, 8);
  std::memcpy(&second, word + 8, 8);
  uint64_t tail;
  if (size >= 8) {
    h = (h ^ first) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    if (size == 16) {
      h = (h ^ second) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
      tail = 0;
    } else {
      tail = second & ((uint64_t{1} << (8 * (size - 8))) - 1);
    }
  } else {
    tail = size == 0 ? 0 : first & (~uint64_t{0} >> (8 * (8 - size)));
  }
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

// The word of a candidate as UTF-8 bytes inside its record: the phrase for kinds with bit 0x20 or
// 0x80, the code field for bit 0x10, the map value for 0x40. Empty when the record is unusable.
std::span<const uint8_t> CandidateWord(const Candidate& candidate);
// The packed code of a candidate's record (empty for string-map values).
std::span<const uint8_t> CandidateCode(const Candidate& candidate);
uint32_t CandidateFlags(const Candidate& candidate);

// Page access for hosts and windows. Slot numbers are 1..onPage.
bool PageSlotValid(const InputContext& context, int slot);
const Candidate* PageSlotCandidate(const InputContext& context, int slot);

}  // namespace kal::engine
