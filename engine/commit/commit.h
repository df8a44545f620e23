// Committing: a candidate or the typed code to the application, and replacing earlier output.
// The commit rules and punctuation have their own headers beside this one.
#pragma once

#include "engine/input_context.h"

namespace kal::engine {

enum class CommitResult {
  Empty,         // the slot holds nothing; nothing committed
  Committed,     // text went out (or a phrase command ran); composition closed unless noted
  Association,   // committed, and association candidates are now shown
  CodeReplaced,  // the candidate replaced the code; the search ran again (see searchOutcome)
  Refreshed,     // the guide mode refreshed the list
  Swallowed,     // the guide mode swallowed the key
};
struct CommitOutcome {
  CommitResult result = CommitResult::Empty;
  SearchOutcome search = SearchOutcome::Normal;  // when result is CodeReplaced
};
CommitOutcome CommitCandidate(InputContext& context, int slot, bool noFollowUp, bool notify);
// Loads the commit buffer from a slot; the candidate index, or kSlotEmpty.
int TakeCandidateText(InputContext& context, int slot);
// Injects n Backspaces and the marker key; the host commits lastOutput when the marker arrives.
void EraseOutput(InputContext& context, int count);

}  // namespace kal::engine
