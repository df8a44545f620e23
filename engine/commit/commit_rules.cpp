// The commit rules that look at a finished search.
#include "engine/commit/commit_rules.h"

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/candidate_search.h"
#include "engine/lookup/lookup.h"
#include "settings/key_slot.h"

namespace kal::engine {

namespace {

namespace lo = settings::layout;

struct RuleSettings {
  uint8_t autoCommitLength = 0;  // "候选唯一自动上屏码长"
  uint8_t topCommitLength = 0;   // "空码顶屏码长"
  uint8_t clearLength = 0;       // "空码清屏码长"
  bool autoCommitFullCodeOnly = false;
  bool topCommitFullCodeOnly = false;
  bool simplest = false;  // "以最简模式识别上/顶/清屏": each length is tested at one length only
};

RuleSettings ReadRuleSettings(const settings::KmeGroup& kme) {
  RuleSettings rules;
  rules.autoCommitLength = kme.Get(settings::kme_field::kAutoCommitLength);
  rules.topCommitLength = kme.Get(settings::kme_field::kEmptyTopCommitLength);
  rules.clearLength = kme.Get(settings::kme_field::kEmptyClearLength);
  rules.autoCommitFullCodeOnly =
      kme.Has(settings::kme_field::kFlags, lo::kme_flags::kAutoCommitFullCodeOnly);
  rules.topCommitFullCodeOnly =
      kme.Has(settings::kme_field::kFlags, lo::kme_flags::kTopCommitFullCodeOnly);
  rules.simplest = kme.Has(settings::kme_field::kFlags, lo::kme_flags::kSimplestMode);
  return rules;
}

bool HasKeyClass(const settings::KmeGroup& kme, uint8_t slot, uint8_t bits) {
  return slot != 0 && kme.HasKeyClass(slot, bits);
}

uint8_t FirstCodeSlot(const InputContext& context) {
  return context.code.length > 0 ? settings::KeySlotOrNone(context.code.units[0]) : 0;
}

// A code with candidates (or one that entries continue): commit the unique candidate?
SearchOutcome RuleForFoundCode(InputContext& context, const settings::KmeGroup& kme,
                               const RuleSettings& rules, store::Key fullKey) {
  const CandidateList& list = context.candidates;
  // 1. Exactly one choice in the whole list: a page of one slot alone says nothing, since the
  //    other homonyms may only be on the following pages.
  if (list.count != 1 || list.onPage != 1) return SearchOutcome::Normal;
  const Candidate& only = list.entries[0];
  if (only.kind == kKindTemp) return SearchOutcome::Normal;
  if (rules.autoCommitFullCodeOnly && only.hint[0] != 0) return SearchOutcome::Normal;

  // 2. The length rule, unless a commit-leading key began the code or a code-terminating key
  //    ended it.
  const int length = static_cast<int>(fullKey.size());
  const bool leadBegan = HasKeyClass(kme, FirstCodeSlot(context), lo::key_class::kCommitLead);
  const bool terminated =
      !fullKey.empty() && HasKeyClass(kme, fullKey.back(), lo::key_class::kCodeTerminator);
  if (!leadBegan && !terminated) {
    const int wanted = rules.autoCommitLength;
    if (wanted == 0) return SearchOutcome::Normal;
    if (rules.simplest ? length != wanted : length < wanted) return SearchOutcome::Normal;
  }

  // 3. Only when no other entry continues the code.
  return AnyLongerEntry(context, fullKey, only.record) ? SearchOutcome::Normal
                                                       : SearchOutcome::CommitUnique;
}

// A code that nothing matches or continues: top-commit the previous first candidate, clear, or
// wait.
SearchOutcome RuleForEmptyCode(InputContext& context, const settings::KmeGroup& kme,
                               const RuleSettings& rules, store::Key fullKey) {
  const int length = static_cast<int>(fullKey.size());
  const int top = rules.topCommitLength;
  if (top != 0 && context.hasRememberedFirst &&
      (context.rememberedFirst.hint[0] == 0 || !rules.topCommitFullCodeOnly) &&
      (rules.simplest ? length == top + 1 : length > top)) {
    CandidateList& list = context.candidates;
    list.entries[0] = context.rememberedFirst;
    list.count = 1;
    BuildFirstPage(context);
    const uint8_t last = fullKey.empty() ? 0 : fullKey.back();
    const bool startsCode = last != 0 && (HasKeyClass(kme, last, lo::key_class::kCommitLead) ||
                                          last == kme.Get(settings::kme_field::kQueryKey) ||
                                          last == kme.Get(settings::kme_field::kEnglishLeadKey) ||
                                          HasKeyClass(kme, last, lo::key_class::kCodeElement));
    return startsCode ? SearchOutcome::TopCommitRestart : SearchOutcome::TopCommitPunct;
  }
  const int clear = rules.clearLength;
  if (clear != 0 && (rules.simplest ? length == clear : length >= clear)) {
    return SearchOutcome::Clear;
  }
  return SearchOutcome::Normal;
}

}  // namespace

SearchOutcome ApplyCommitRules(InputContext& context, int fullKeyLength) {
  if (context.resources == nullptr || MainTable(context) == nullptr) {
    return SearchOutcome::Normal;
  }
  SearchKeys keys;
  if (!BuildSearchKeys(context, &keys) || keys.fullLength != fullKeyLength) {
    return SearchOutcome::Normal;
  }
  const store::Key fullKey(keys.fullKey, static_cast<size_t>(keys.fullLength));
  const settings::KmeGroup kme = Kme(context);
  const RuleSettings rules = ReadRuleSettings(kme);
  if (context.candidates.count > 0 || AnyLongerEntry(context, fullKey, nullptr)) {
    return RuleForFoundCode(context, kme, rules, fullKey);
  }
  return RuleForEmptyCode(context, kme, rules, fullKey);
}

}  // namespace kal::engine
