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
// The erase's marker key has arrived (or another key ended the wait).
void EndErase(InputContext& context);
// Keeps the pending key to be handled once the erase is done.
void QueuePendingKey(InputContext& context);
// Makes the key that waited for the erase the pending one; false when none waits.
bool TakeQueuedKey(InputContext& context);
// What the application received while the engine let the key through.
void NoteOutputPassedThrough(InputContext& context, std::u16string_view text);

}  // namespace kal::engine
