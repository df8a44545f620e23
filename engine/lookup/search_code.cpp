// SearchCode: from the code buffer to a filled, ordered candidate list.
#include <cstring>

#include "engine/commit/commit_rules.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/candidate_search.h"
#include "engine/lookup/lookup.h"
#include "engine/lookup/search_result_cache.h"
#include "engine/modes/guide_mode.h"
#include "engine/modes/modes.h"
#include "engine/text/text_buffer.h"
#include "settings/key_slot.h"

namespace kal::engine {

namespace lo = settings::layout;

namespace {

// Searches main.kmg and temp.kmg the same way; the number of candidates added.
int SearchBoth(InputContext& context, const SearchParams& params, store::Key key, bool prefix) {
  int added = SearchTable(context, params, MainTable(context), key, prefix, kKindMain);
  added += SearchTable(context, params, TempTable(context), key, prefix, kKindTemp);
  return added;
}

bool SecondaryFallbackApplies(const SearchParams& params) {
  return !params.secondaryOnly && params.schemeMain && !params.secondaryMixed &&
         params.secondaryOnEmpty;
}

int NormalSearch(InputContext& context, const SearchParams& params, store::Key key) {
  const int before = context.candidates.count;
  if (Ime(context).Get(settings::ime_field::kOptions) & lo::options::kSmartAssociation) {
    AddSmartAssociation(context, key.data(), static_cast<int>(key.size()));
  }
  if (params.followingCodes) {
    SearchBoth(context, params, key, true);
    return context.candidates.count - before;
  }
  SearchBoth(context, params, key, false);
  if (context.candidates.count > before) return context.candidates.count - before;
  if (SecondaryFallbackApplies(params)) {
    SearchParams secondary = params;
    secondary.secondaryOnly = true;
    SearchBoth(context, secondary, key, false);
  }
  if (context.candidates.count == before && params.nextCodeOnlyWhenEmpty) {
    SearchParams following = params;
    following.followingCodes = true;
    SearchBoth(context, following, key, true);
  }
  return context.candidates.count - before;
}

int WildcardSearch(InputContext& context, const SearchParams& base, store::Key key) {
  SearchParams params = base;
  params.queryMode = true;
  const int before = context.candidates.count;
  const store::CodeTable* main = MainTable(context);
  if (key[0] != kWildcardByte) {
    SearchTable(context, params, main, key, true, kKindMain);
    return context.candidates.count - before;
  }
  if (key.size() == 1 && !params.queryFirstKey) return 0;
  const bool prefix = key.size() > 1;
  uint8_t variant[kMaxKeyBytes + 1];
  std::memcpy(variant, key.data(), key.size());
  const settings::KmeGroup kme = Kme(context);
  for (int slot = 1; slot < 0x80; ++slot) {
    if (!kme.HasKeyClass(static_cast<size_t>(slot), lo::key_class::kCodeElement)) continue;
    variant[0] = static_cast<uint8_t>(slot);
    SearchTable(context, params, main, store::Key(variant, key.size()), prefix, kKindMain);
    if (context.candidates.count >= kMaxCandidates) break;
  }
  return context.candidates.count - before;
}

void FinishSearch(InputContext& context) {
  OrderCandidates(context);
  BuildCompositionText(context);
}

// The repeat-query candidate: a record whose code field holds the last output.
void AddRepeatCandidate(InputContext& context) {
  uint8_t* record = context.repeatRecord;
  std::memset(record, 0, sizeof(context.repeatRecord));
  const int n = EncodeUtf8(context.lastOutput.units, context.lastOutput.length, record + 5,
                           static_cast<int>(store::kMaxPackedBytes));
  record[4] = static_cast<uint8_t>(n);
  Candidate c;
  c.record = record;
  c.kind = kKindRepeat;
  c.priority = kPriorityRepeat;
  c.codeLength = static_cast<uint8_t>(n);
  AddCandidate(context, c);
}

uint8_t FirstUnitSlot(const InputContext& context) {
  return context.code.length > 0 ? settings::KeySlotOrNone(context.code.units[0]) : 0;
}

}  // namespace

SearchOutcome SearchCode(InputContext& context) {
  if (context.resources == nullptr) return SearchOutcome::Unpackable;
  if (context.modes & kModeEnglishAny) {
    if (!(context.modes & kModeTempEnglish) && context.resources->store.engl == nullptr) {
      // Without an English table the typed key is already the whole code: committing the code
      // as typed outputs it once (a commit with the key text would output it twice).
      return SearchOutcome::CommitUnique;
    }
    return EnglishLookup(context);
  }

  CandidateList& list = context.candidates;
  // 1. Remember the first candidate for the empty-code top commit, then empty the list.
  ClearCandidatesRememberingFirst(context);

  if (context.code.length == 0) {
    BuildCompositionText(context);
    return SearchOutcome::Normal;
  }

  // 2. The two keys.
  SearchKeys keys;
  if (!BuildSearchKeys(context, &keys)) {
    BuildCompositionText(context);
    return SearchOutcome::Unpackable;
  }
  const store::Key cursorKey(keys.cursorKey, static_cast<size_t>(keys.cursorLength));
  const store::Key fullKey(keys.fullKey, static_cast<size_t>(keys.fullLength));
  const bool sameLength = keys.cursorLength == keys.fullLength;

  const SearchParams shared = CurrentSearchParams(context);
  const settings::KmeGroup kme = Kme(context);

  // 3. Repeat query: the query key alone repeats the last output.
  if (keys.cursorLength == 1 && shared.queryKeySlot != 0 &&
      keys.cursorKey[0] == shared.queryKeySlot &&
      kme.Has(settings::kme_field::kFlags, lo::kme_flags::kQueryKeyRepeats) &&
      context.lastOutput.length > 0) {
    AddRepeatCandidate(context);
  }

  bool keepable = false;  // a one- or two-letter search whose result is kept
  bool kept = false;      // the list came from a kept result
  ResultFingerprint before;

  // 4. While searching the query key is an ordinary character.
  SearchParams params = shared;
  params.queryKeySlot = 0;
  const uint8_t nextCodeLength = kme.Get(settings::kme_field::kShowNextCodeLength);
  params.followingCodes = nextCodeLength != 0 && keys.fullLength >= nextCodeLength;

  if (keys.fullHasWildcard) {
    // 5. Wildcard: the literal code first, then the wildcard matches.
    SearchParams literal = params;
    literal.followingCodes = false;
    literal.nextCodeOnlyWhenEmpty = false;
    SearchBoth(context, literal, cursorKey, false);
    SearchParams query = params;
    query.queryKeySlot = shared.queryKeySlot;
    const int found = fullKey.empty() ? 0 : WildcardSearch(context, query, fullKey);
    if (found == 0 && (params.followingCodes || params.nextCodeOnlyWhenEmpty)) {
      NormalSearch(context, params, cursorKey);
    }
    if (sameLength) {
      FinishSearch(context);
      return SearchOutcome::Normal;
    }
  } else if (sameLength) {
    // 6. The cursor at the end: the normal search, or the result kept from the same search
    // over unchanged tables.
    keepable = ResultCacheApplies(context, keys, params);
    if (keepable) {
      before = CurrentFingerprint(context, cursorKey);
      kept = TakeKeptResult(context, params, cursorKey, before);
    }
    if (!kept) NormalSearch(context, params, cursorKey);
  } else {
    // The cursor inside the code: exact matches of the part before it.
    SearchParams exact = params;
    exact.followingCodes = false;
    SearchBoth(context, exact, cursorKey, false);
  }

  // 7. Lead keys, judged by the first code unit.
  const uint8_t first = FirstUnitSlot(context);
  if (first != 0 && !fullKey.empty()) {
    if (first == kme.Get(settings::kme_field::kEnglishLeadKey)) {
      SearchOutcome outcome = SearchOutcome::Normal;
      if (TemporaryEnglishSearch(context, &outcome)) return outcome;
    } else if (first == kme.Get(settings::kme_field::kAuxLeadKey) && !shared.schemeAux) {
      SearchParams aux = params;
      aux.schemeMain = false;
      aux.schemeAux = true;
      aux.secondaryMixed = false;
      NormalSearch(context, aux, fullKey);
    } else if (first == kme.Get(settings::kme_field::kSecondaryLeadKey) && !shared.secondaryMixed &&
               !shared.secondaryOnly) {
      SearchParams secondary = params;
      secondary.schemeMain = false;
      secondary.schemeAux = false;
      secondary.secondaryMixed = true;
      NormalSearch(context, secondary, fullKey);
    }
  }

  // 8. The cursor inside the code: no rules apply. In guide mode the part before the cursor is
  // searched alone, but a pick there only splits the code: nothing may commit by itself.
  if (!sameLength || (context.guide.mode != 0 && context.code.cursor < context.code.length)) {
    FinishSearch(context);
    return SearchOutcome::Normal;
  }

  // 9. Nothing found: the secondary table, when the settings ask for it.
  if (list.count == 0 && SecondaryFallbackApplies(params) && !fullKey.empty()) {
    SearchParams secondary = params;
    secondary.secondaryOnly = true;
    NormalSearch(context, secondary, fullKey);
  }

  // 10. The guide library takes over a long code without candidates.
  if (GuideUsable(context) && context.guide.mode == 0 && list.count == 0 &&
      context.code.length >= 3 && context.guide.position == 0) {
    EnterGuideMode(context, 1);
    BuildCompositionText(context);
    return SearchOutcome::Normal;
  }

  // 11. Order, then the commit rules decide.
  if (kept) {
    BuildPageFromOrderedList(context);
  } else {
    OrderCandidates(context);
    if (keepable) KeepResult(context, params, cursorKey, before);
  }
  const SearchOutcome outcome = ApplyCommitRules(context, keys.fullLength);
  if (outcome == SearchOutcome::Normal) BuildCompositionText(context);
  return outcome;
}

}  // namespace kal::engine
