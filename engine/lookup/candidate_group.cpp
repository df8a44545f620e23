/*
 * Finds a group's ends by stepping outward from an index until SameGroup fails against it.
 */
#include "engine/lookup/candidate_group.h"

#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "store/table_layout.h"

namespace kal::engine {

bool SameGroup(const CandidateList& list, int a, int b) {
  if (a < 0 || b < 0 || a >= list.count || b >= list.count) return false;
  const Candidate& x = list.entries[a];
  const Candidate& y = list.entries[b];
  // The pinned bit is read from the record now, not from sortFlags.
  return x.priority == y.priority &&
         (CandidateFlags(x) & store::kPinnedFlag) == (CandidateFlags(y) & store::kPinnedFlag);
}

// An i outside the list comes back unchanged.
int GroupTop(const CandidateList& list, int i) {
  int top = i;
  while (top > 0 && SameGroup(list, top - 1, i)) --top;
  return top;
}

int GroupBottom(const CandidateList& list, int i) {
  // Priorities 9, 7, 7, 5, all unpinned: i = 1 gives 2.
  int bottom = i;
  while (bottom + 1 < list.count && SameGroup(list, bottom + 1, i)) ++bottom;
  return bottom;
}

}  // namespace kal::engine
