// Candidate groups: the run of neighbouring candidates with the same priority and the same pinned
// bit. Order values only decide the order inside a group, so every move stays within one.
#pragma once

namespace kal::engine {

struct CandidateList;

// Whether candidates a and b (list indices) belong to one group.
bool SameGroup(const CandidateList& list, int a, int b);
// The first candidate of the group of i (i itself when the one above differs).
int GroupTop(const CandidateList& list, int i);
// The last candidate of the group of i (i itself when the one below differs).
int GroupBottom(const CandidateList& list, int i);

}  // namespace kal::engine
