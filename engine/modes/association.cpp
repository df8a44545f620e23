// Association after a commit: the words of sysl.kmg that continue what was just committed.
#include <cstring>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/candidate_search.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/modes.h"
#include "settings/key_slot.h"
#include "store/search.h"

namespace kal::engine {

namespace lo = settings::layout;

namespace {

constexpr int kMaxAssociationCandidates = 2500;
constexpr uint32_t kAssociationPriority = 1;

bool CodeStartsWith(std::span<const uint8_t> word, std::span<const uint8_t> key) {
  return word.size() >= key.size() && std::memcmp(word.data(), key.data(), key.size()) == 0;
}

}  // namespace

int AssociateAfterCommit(InputContext& context) {
  if (context.resources == nullptr) return 0;
  const store::CodeTable* sysl = context.resources->store.sysl.get();
  const settings::ImeGroup ime = Ime(context);
  if (!(ime.Get(settings::ime_field::kOptions) & lo::options::kAssociateOnCommit) ||
      sysl == nullptr || context.association.keyLength <= 0 || (context.modes & kModeEnglish) ||
      InTemporaryEnglishCode(context)) {
    return 0;
  }
  ResetComposition(context);

  // The key, with the "#" separator when the table uses it.
  uint8_t key[sizeof(context.association.key) + 1];
  int keyLength = context.association.keyLength;
  if (keyLength > static_cast<int>(sizeof(context.association.key))) return 0;
  std::memcpy(key, context.association.key, static_cast<size_t>(keyLength));
  if (ime.Get(settings::ime_field::kFeatures) & lo::features::kAssociationHashSeparator)
    key[keyLength++] = '#';
  const store::Key searchKey(key, static_cast<size_t>(keyLength));

  const store::Range range = store::FindWordRange(*sysl, searchKey);
  int found = 0;
  for (uint32_t i = range.first; i < range.end && found < kMaxAssociationCandidates; ++i) {
    const auto word = store::WordAt(*sysl, i);
    if (!word || word->code.size() <= searchKey.size() || !CodeStartsWith(word->code, searchKey)) {
      continue;
    }
    // A word deleted from the candidate list stays hidden here too.
    if (word->Flags() & store::kDeletedFlag) continue;
    Candidate c;
    c.record = word->record;
    c.kind = kKindEnglish;
    c.priority = kAssociationPriority;
    c.codeLength = static_cast<uint8_t>(word->code.size());
    if (!AddCandidate(context, c)) break;
    ++found;
  }
  if (found == 0) return 0;
  // Ordering and the page depend on the association state (display skips the key).
  context.modes |= kModeAssociation;
  OrderCandidates(context);
  return found;
}

void LeaveAssociationForCode(InputContext& context) {
  context.code.Clear();
  context.modes &= ~kModeAssociation;
}

void ForgetAssociationKey(InputContext& context) { context.association.keyLength = 0; }

}  // namespace kal::engine
