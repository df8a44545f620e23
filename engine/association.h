// Association, English lookup, temporary English and smart association.
//
// Seam: these operations belong to the association and English work that follows the
// composition engine. Each function documents what it does today; none invents candidates.
#pragma once

#include <cstdint>

namespace kal::engine {

struct InputContext;
enum class SearchOutcome : int;

struct AssociationState {
  // UTF-8 of the last committed text: the key of association lookups and the prefix that the page
  // builder skips in the code field of association words.
  uint8_t key[256] = {};
  int keyLength = 0;
  // The English search key of temporary English (cleared by ResetComposition).
  char16_t englishKey[129] = {};
  int englishKeyLength = 0;
};

// Number of association candidates found after a commit (mode bit 29 is set by the caller).
// Today: association is not built yet; returns 0.
int AssociateAfterCommit(InputContext& context);

// Fills the list from the English table for English and temporary English mode.
// Today: leaves the list empty and returns Normal.
SearchOutcome EnglishLookup(InputContext& context);

// The temporary-English part of a search whose code starts with the temporary-English lead.
// Returns true when it ended the search (outcome in *outcome). Today: returns false.
bool TemporaryEnglishSearch(InputContext& context, SearchOutcome* outcome);

// Classification of a key in English or temporary English mode. Today: 0 (not a code key).
int EnglishKeyClass(InputContext& context);

// Smart association: collects follow lists for committed text, and adds their words at the start
// of every normal search. Today: no lists are collected and nothing is added.
void LoadFollowLists(InputContext& context, const char16_t* text, int length);
void AddSmartAssociation(InputContext& context, const uint8_t* key, int keyLength);

}  // namespace kal::engine
