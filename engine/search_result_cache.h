// Ordered results of one-letter searches, kept per context: the first key of every code lists
// the one-letter range of the main table (thousands of records, up to 2000 candidates). A kept
// result is used only while everything it came from is unchanged: the search parameters and
// ordering settings, and main.kmg and temp.kmg (the same view, size, count and record area, and
// the same change stamp, which every writer of a shared table raises after any change, in any
// process). So an order value, a pin, a deletion or a new word is seen at the next key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/candidate_search.h"
#include "engine/input_context.h"

namespace kal::engine {

struct TableFingerprint {
  const uint8_t* view = nullptr;
  size_t size = 0;
  uint32_t count = 0;
  uint32_t recordAreaStart = 0;
  uint32_t changeStamp = 0;
  bool operator==(const TableFingerprint&) const = default;
};

struct ResultFingerprint {
  TableFingerprint main;
  TableFingerprint temp;
  uint32_t features = 0;     // the merge of equal words
  uint32_t listOptions = 0;  // the ordering criteria
};

struct SearchResultCache {
  struct Kept {
    bool valid = false;
    ResultFingerprint fingerprint;
    SearchParams params;
    std::vector<Candidate> ordered;
  };
  Kept letters[128];
};

// Whether the search of this key may use a kept result: a one-byte key in following-code mode
// with nothing else in the list (no smart-association words to add), no lead key, association,
// guide, conversion or key-root hints, over mapped tables.
bool ResultCacheApplies(const InputContext& context, const SearchKeys& keys,
                        const SearchParams& params);
// Taken before a search whose result may be kept (the stamps before the tables are read).
ResultFingerprint CurrentFingerprint(const InputContext& context);
// Fills the list from a kept result when one is valid: the count, the first page's candidates in
// order, the rest copied in when a later page needs it. False when there is none.
bool TakeKeptResult(InputContext& context, const SearchParams& params, uint8_t letter);
// Keeps the list's result (ordering all of it) for the letter.
void KeepResult(InputContext& context, const SearchParams& params, uint8_t letter,
                const ResultFingerprint& before);

}  // namespace kal::engine
