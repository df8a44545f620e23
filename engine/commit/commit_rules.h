// The rules that look at a finished search: commit the unique candidate, top-commit when the code
// became empty, clear an impossible code. Their lengths and switches are KME settings
// ("候选唯一自动上屏码长", "空码顶屏码长", "空码清屏码长", the full-code-only switches and the
// simplest mode); a code begun by a commit-leading key or ended by a code-terminating key commits
// its unique candidate whatever its length.
#pragma once

namespace kal::engine {

struct InputContext;
enum class SearchOutcome : int;

// The outcome of a search after ordering; fullKeyLength is the length of the full search key.
SearchOutcome ApplyCommitRules(InputContext& context, int fullKeyLength);

}  // namespace kal::engine
