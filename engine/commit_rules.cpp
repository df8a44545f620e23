/*
 * Answers Normal for each search, so callers just refresh the display.
 */
#include "engine/commit_rules.h"

#include "engine/input_context.h"

namespace kal::engine {

SearchOutcome ApplyCommitRules(InputContext&, int) { return SearchOutcome::Normal; }

}  // namespace kal::engine
