// User words and frequency: what a commit teaches the tables, and the per-candidate commands.
//
// Every change is written in place into the mapped main.kmg / temp.kmg, so it persists and every
// other context sees it at once. Flag words are stored without a lock; anything that moves
// records or offsets goes through the store's locked operations.
//
// A candidate's group is the run of candidates directly above it with the same priority and the
// same pinned bit; order values only decide the order inside a group.
#pragma once

namespace kal::engine {

struct InputContext;

// Frequency adjustment for the committed candidate at list index candidateIndex, by the IME
// setting "词频调整" (一次到顶, 逐渐调整, 累加上屏数; nothing for 禁止调整). Temporary words and
// search-local records are left alone.
void AdjustFrequency(InputContext& context, int candidateIndex);
// Commit bookkeeping for the candidate at list index candidateIndex: it becomes the last selected
// entry (for 在线删词), "临时词上屏即存" saves a temporary word into main.kmg, the word joins the
// commit history, and temporary words are built from the history. Nothing at all in English or
// temporary English mode.
void RecordCommit(InputContext& context, int candidateIndex);
// Builds temporary words from the last commits of the history by the word-building rules.
void BuildTemporaryWords(InputContext& context);
// "第n候选调频": page slot n (1..10) to the top of its group, then a new search. False when
// refused (the code starts with the temporary-English lead) or the slot is empty.
bool RaiseToTop(InputContext& context, int slot);
// "第n候选删除": marks page slot n deleted; closes the composition when it was the only
// candidate, else searches again. False when refused or the slot is empty.
bool DeleteCandidate(InputContext& context, int slot);
// "在线删词": asks whether to delete (or undelete) the last committed main.kmg entry. False when
// there is no such entry.
bool OnlineDeleteDialog(InputContext& context);
// Candidate-menu command 1..9 on page slot 1..10 (0 is the selected slot): move up, move down,
// top of group, bottom of group, pin/unpin, secondary/system, delete, entry information, web
// dictionary. Changes are followed by a new search. False when nothing was done.
bool CandidateMenuCommand(InputContext& context, int command, int slot);
// Empties the temporary-words table (boot stamp changed). Implemented by the engine.
void ResetTemporaryWords(InputContext& context);

}  // namespace kal::engine
