// User words and frequency: what a commit teaches the tables, and the per-candidate commands.
//
// Seam: filled by the user-words work that follows the composition engine. Each function
// documents what it does today; none changes a table yet.
#pragma once

namespace kal::engine {

struct InputContext;

// Frequency adjustment for the committed candidate (not for temporary words). Today: nothing.
void AdjustFrequency(InputContext& context, int candidateIndex);
// Commit bookkeeping after the last selected entry was remembered: saving temporary words,
// the commit history, building temporary words. Today: nothing.
void RecordCommit(InputContext& context, int candidateIndex);
// "第n候选调频": move page slot n (1..10) to the top. Today: nothing; returns false.
bool RaiseToTop(InputContext& context, int slot);
// "第n候选删除": mark page slot n deleted. Today: nothing; returns false.
bool DeleteCandidate(InputContext& context, int slot);
// "在线删词": the delete dialog for the last selected entry. Today: nothing; returns false.
bool OnlineDeleteDialog(InputContext& context);
// Candidate-menu command a on page slot b. Today: nothing; returns false.
bool CandidateMenuCommand(InputContext& context, int command, int slot);
// Empties the temporary-words table (boot stamp changed). Implemented by the engine.
void ResetTemporaryWords(InputContext& context);

}  // namespace kal::engine
