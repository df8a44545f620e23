// The rules that look at a finished search: commit the unique candidate, top-commit when the code
// became empty, clear an impossible code.
//
// Seam: filled by the commit-rules work that follows the composition engine. Today every search
// answers "wait" (Normal), so nothing is committed or cleared automatically.
#pragma once

namespace kal::engine {

struct InputContext;
enum class SearchOutcome : int;

// The outcome of a search after ordering; fullKeyLength is the length of the full search key.
SearchOutcome ApplyCommitRules(InputContext& context, int fullKeyLength);

}  // namespace kal::engine
