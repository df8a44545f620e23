/*
 * Gives the engine neutral answers for association and English input. Only EnglishLookup touches
 * the context: it empties the candidate list and rebuilds the composition text.
 */
#include "engine/association.h"

#include "engine/input_context.h"

namespace kal::engine {

int AssociateAfterCommit(InputContext&) { return 0; }

SearchOutcome EnglishLookup(InputContext& context) {
  context.candidates.count = 0;
  context.candidates.onPage = 0;
  // With no candidates the last index is -1, one before the first.
  context.candidates.pageLast = -1;
  context.candidates.selection = 0;
  BuildCompositionText(context);
  return SearchOutcome::Normal;
}

bool TemporaryEnglishSearch(InputContext&, SearchOutcome*) { return false; }

int EnglishKeyClass(InputContext&) { return 0; }

void LoadFollowLists(InputContext&, const char16_t*, int) {}

void AddSmartAssociation(InputContext&, const uint8_t*, int) {}

}  // namespace kal::engine
