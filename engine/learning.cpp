/*
 * Every definition here ignores its arguments and leaves the context untouched, and the four that
 * return bool give back false.
 */
#include "engine/learning.h"

#include "engine/input_context.h"

namespace kal::engine {

void AdjustFrequency(InputContext&, int) {}
void RecordCommit(InputContext&, int) {}
bool RaiseToTop(InputContext&, int) { return false; }
bool DeleteCandidate(InputContext&, int) { return false; }
bool OnlineDeleteDialog(InputContext&) { return false; }
bool CandidateMenuCommand(InputContext&, int, int) { return false; }

}  // namespace kal::engine
