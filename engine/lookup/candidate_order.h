// Pieces of the ordering that a kept result reuses when it recombines its parts.
#pragma once

#include <cstdint>

#include "engine/input_context.h"

namespace kal::engine {

// Reads the sort keys of candidates that lack them and merges equal words in the list (one kept
// of each word, as the ordering keeps it).
void MergeEqualWords(CandidateList& list);
// Reads the sort keys of candidates that lack them.
void PrepareSortKeys(CandidateList& list);
// Whether a comes before b in the order of the list under criteria (CandidateList::orderCriteria).
bool OrderedBefore(const Candidate& a, const Candidate& b, uint8_t criteria);
// What std::partial_sort gives: [first, mid) holds the first candidates of [first, last) in
// order, the rest follows in no order.
void SelectInOrder(Candidate* first, Candidate* mid, Candidate* last, uint8_t criteria);

}  // namespace kal::engine
