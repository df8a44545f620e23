// Frequency adjustment after a commit (词频调整) and "第n候选调频".
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/learning/learning.h"
#include "engine/learning/learning_records.h"
#include "engine/lookup/candidate_group.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/modes.h"

namespace kal::engine {

namespace {

namespace lo = settings::layout;
using store::kOrderMask;
using store::OrderValue;
using store::WithOrderValue;

enum class FrequencyRule { None, ToTop, Halfway, CountCommits };

FrequencyRule RuleOfSetting(uint32_t mode) {
  if (mode & 0x1) return FrequencyRule::ToTop;
  if (mode & 0x2) return FrequencyRule::Halfway;
  if (mode & 0x4) return FrequencyRule::CountCommits;
  return FrequencyRule::None;
}

// The committed record takes the order of candidate j: just above it, or, when j already holds
// the highest value, j steps down to make room.
void GiveOrderOf(InputContext& context, const TableRecord& committed, const Candidate& j) {
  const uint32_t orderOfJ = OrderValue(CandidateFlags(j));
  if (orderOfJ == kOrderMask) {
    if (const auto other = FindCandidateRecord(context, j, kRankedTables)) {
      WriteFlags(*other, WithOrderValue(other->entry.Flags(), kOrderMask - 1));
    }
    WriteFlags(committed, WithOrderValue(committed.entry.Flags(), kOrderMask));
    return;
  }
  WriteFlags(committed, WithOrderValue(committed.entry.Flags(), orderOfJ + 1));
}

void Adjust(InputContext& context, int i, FrequencyRule rule) {
  const CandidateList& list = context.candidates;
  if (rule == FrequencyRule::None || i < 0 || i >= list.count) return;
  // Temporary words keep their age numbers in the order field; main.kmg, engl.kmg and sysl.kmg
  // learn.
  const auto committed = FindCandidateRecord(context, list.entries[i], kRankedTables);
  if (!committed) return;
  const int top = GroupTop(list, i);
  switch (rule) {
    case FrequencyRule::ToTop:
      if (top < i) GiveOrderOf(context, *committed, list.entries[top]);
      break;
    case FrequencyRule::Halfway: {
      if (committed->entry.Flags() & store::kPinnedFlag) break;
      const int j = top + (i - top) / 2;
      if (j < i) GiveOrderOf(context, *committed, list.entries[j]);
      break;
    }
    case FrequencyRule::CountCommits: {
      const uint32_t flags = committed->entry.Flags();
      if (OrderValue(flags) < kOrderMask) {
        WriteFlags(*committed, WithOrderValue(flags, OrderValue(flags) + 1));
        break;
      }
      // At the ceiling: the others that share it give way.
      for (int k = top; k < i; ++k) {
        if (OrderValue(CandidateFlags(list.entries[k])) != kOrderMask) continue;
        if (const auto other = FindCandidateRecord(context, list.entries[k], kRankedTables)) {
          WriteFlags(*other, WithOrderValue(other->entry.Flags(), kOrderMask - 1));
        }
      }
      break;
    }
    case FrequencyRule::None:
      break;
  }
}

}  // namespace

void AdjustFrequency(InputContext& context, int candidateIndex) {
  if (context.resources == nullptr) return;
  Adjust(context, candidateIndex,
         RuleOfSetting(Ime(context).Get(settings::ime_field::kFrequencyMode)));
}

bool RaiseToTop(InputContext& context, int slot) {
  if (context.resources == nullptr || CodeStartsWithEnglishLead(context)) return false;
  const int index = SlotCandidateIndex(context, slot);
  if (index < 0) return false;
  Adjust(context, index, FrequencyRule::ToTop);
  ShowChangedList(context);
  return true;
}

}  // namespace kal::engine
