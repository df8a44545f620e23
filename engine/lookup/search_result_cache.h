// Results of one- and two-letter searches, kept per context: the first keys of every code list
// long ranges of the main table (thousands of records, up to 2000 candidates). What is kept is
// the count and the first page; the rest is searched again when a later page is turned to. A
// kept result is used only while everything it came from is unchanged: the search parameters and
// ordering settings, and main.kmg and temp.kmg (the same view, size, count and record area, and
// the same layout stamp, which every writer of a shared table raises after a change of layout,
// in any process), the flags of the records of main.kmg that the search read (checked again only
// when the change stamp moved, which any change raises), and the records of temp.kmg that the key
// reaches. So an order value, a pin, a deletion or a new word is seen at the next key, while a
// change to records the key does not reach (a commit's new order value elsewhere) leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/input_context.h"
#include "engine/lookup/candidate_search.h"

namespace kal::engine {

struct TableFingerprint {
  const uint8_t* view = nullptr;
  size_t size = 0;
  uint32_t count = 0;
  uint32_t recordAreaStart = 0;
  uint32_t layoutStamp = 0;
  uint32_t changeStamp = 0;
  bool operator==(const TableFingerprint&) const = default;
};

// The records of main.kmg whose flags a search read, in the order it read them: the range from
// first up to walkedEnd, then the first favouredCount records the favoured index named behind
// it; and a digest of those flags. Only the flags of these records can change what the search
// gave while the layout stays: when only flags changed (an order value, a deletion), the same
// digest over the current flags says whether the kept result still stands.
struct FlagsWalk {
  bool valid = false;
  uint8_t key[2] = {};
  int keyLength = 0;
  uint32_t first = 0;
  uint32_t walkedEnd = 0;
  uint32_t end = 0;
  uint32_t favouredCount = 0;
  uint64_t digest = 0;
  int taken = 0;  // the candidates the list held after main.kmg (the caps temp.kmg meets)
};

inline uint64_t MixFlags(uint64_t digest, uint32_t flags) {
  return (digest ^ flags) * 0x100000001B3ull + (digest >> 29);
}
inline constexpr uint64_t kFlagsDigestStart = 0xCBF29CE484222325ull;

// temp.kmg changes with almost every commit (words built from the input), so only its records
// that the key reaches count: a digest of their offsets, flags and bytes, in table order.
struct TempFingerprint {
  const uint8_t* view = nullptr;
  size_t size = 0;
  uint64_t digest = 0;
  bool operator==(const TempFingerprint&) const = default;
};

struct ResultFingerprint {
  TableFingerprint main;
  TempFingerprint temp;
  uint32_t features = 0;     // the merge of equal words
  uint32_t listOptions = 0;  // the ordering criteria
};

struct SearchResultCache {
  // What one search gave: its count and its first page's candidates, in order.
  struct Kept {
    ResultFingerprint fingerprint;
    SearchParams params;
    FlagsWalk walk;
    int count = 0;
    int first = 0;
    Candidate entries[kMaxPageSlots];
    // A result also keeps its main.kmg part apart (when no word had candidates from both
    // tables): the merged count and first ten of main.kmg's candidates, with their words in
    // mainWords (one-letter keys) or wordFilter (two-letter keys). When only the temporary words
    // the key reaches changed, they are searched again and joined to that part, which is what a
    // whole search gives while no word of theirs is among main.kmg's candidates.
    bool split = false;
    uint8_t criteria = 0;
    int mainCount = 0;
    int mainFirst = 0;
    Candidate mainEntries[kMaxPageSlots];
    // A two-letter result's words of main.kmg as a filter (three bits a word): a word of
    // temp.kmg whose bits are all set may be among them, and the key is searched whole.
    uint64_t wordFilter[64] = {};
  };
  // What the last search of main.kmg read (set by the search, taken by KeepResult).
  FlagsWalk lastWalk;
  // Per first code byte, the sorted word hashes of main.kmg's candidates of a split result.
  std::vector<uint64_t> mainWords[128];
  // The kept results, and by the key's one or two bytes the place of each in it plus one (0:
  // none). Both are made at the first result kept and never grow after: keeping allocates nothing.
  std::vector<Kept> kept;
  std::vector<uint16_t> placeOf;
  // The search that the list's tail still has to come from (CandidateList::tailBySearch).
  uint8_t tailKey[2] = {};
  int tailKeyLength = 0;
  SearchParams tailParams;
};

// Whether the search of this key may use a kept result: a one- or two-byte key in following-code
// mode with nothing else in the list (no smart-association words to add), no lead key, association,
// guide, conversion or key-root hints, over mapped tables.
bool ResultCacheApplies(const InputContext& context, const SearchKeys& keys,
                        const SearchParams& params);
// Taken before a search of key whose result may be kept (the stamps before the tables are read).
ResultFingerprint CurrentFingerprint(const InputContext& context, store::Key key);
// Fills the list from a kept result when one is valid (now: CurrentFingerprint before the
// search): the count and the first page's
// candidates in order; the rest is searched when a page needs it. False when there is none.
bool TakeKeptResult(InputContext& context, const SearchParams& params, store::Key key,
                    const ResultFingerprint& now);
// Keeps the count and first page of the ordered list for key.
void KeepResult(InputContext& context, const SearchParams& params, store::Key key,
                const ResultFingerprint& before);
// Searches the list of a kept result again and orders it (the entries already on the first page
// come out the same), for a page behind the first.
void SearchKeptTail(InputContext& context);

}  // namespace kal::engine
