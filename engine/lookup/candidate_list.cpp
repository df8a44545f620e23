// Ordering, merging and paging of the candidate list, and the display texts of a page.
#include <algorithm>
#include <cstring>

#include "engine/commands/phrase_commands.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "engine/lookup/output_conversion.h"
#include "engine/text/text_buffer.h"
#include "store/record_ops.h"
#include "store/table_layout.h"

namespace kal::engine {

namespace lo = settings::layout;

std::span<const uint8_t> CandidateCode(const Candidate& c) {
  if (c.record == nullptr || c.kind == kKindMapValue) return {};
  return {c.record + 5, c.codeLength};
}

std::span<const uint8_t> CandidateWord(const Candidate& c) {
  if (c.record == nullptr) return {};
  if (c.kind == kKindMapValue) {
    // rest length u32, key length u8, key, NUL, value, NUL
    return {c.record + 4 + 1 + c.codeLength + 1, c.phraseLength};
  }
  if (c.kind & (kKindPhraseBit | kKindGuideSpecial)) {
    return {c.record + 5 + c.codeLength + 1, c.phraseLength};
  }
  if (c.kind & kKindCodeFieldBit) return {c.record + 5, c.codeLength};
  return {};
}

uint32_t CandidateFlags(const Candidate& c) {
  if (c.record == nullptr || c.kind == kKindMapValue) return 0;
  return store::LoadU32(c.record);
}

namespace {

int CompareBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return store::CompareKeyBytes(a, b);
}

// The sort criteria end with the record's position, so the order is total and any sorting
// algorithm gives the same list. Heap sort: O(n log n) without allocation, and it stays inside
// the array even when another process rewrites a record (a reused temporary-word slot) while
// the list is sorted, which would break an introsort's assumptions.
template <typename Less>
void SortCandidates(Candidate* items, int count, Less less) {
  std::make_heap(items, items + count, less);
  std::sort_heap(items, items + count, less);
}

// A 64-bit hash of the word, taken once before sorting: equal words have equal hashes, so
// sorting by it brings every run of equal words together, and the sort compares only values
// inside the list (a consistent order even if another process rewrites a record meanwhile).
uint64_t WordHash(std::span<const uint8_t> word) {
  uint64_t h = 1469598103934665603ull ^ word.size();
  for (uint8_t b : word) h = (h ^ b) * 1099511628211ull;
  return h;
}

void PrepareSortKeys(CandidateList& list) {
  for (int i = 0; i < list.count; ++i) {
    Candidate& c = list.entries[i];
    c.sortFlags = CandidateFlags(c);
    c.sortWord = WordHash(CandidateWord(c));
  }
}

// In each run of equal words one candidate stays: the higher priority, then the higher flags
// masked to the low 20 bits. The order of the merged list does not matter; it is sorted next.
void MergeSameWords(CandidateList& list) {
  std::sort(list.entries, list.entries + list.count,
            [](const Candidate& a, const Candidate& b) { return a.sortWord < b.sortWord; });
  int kept = 0;
  int runStart = 0;  // first kept candidate of the current hash run
  for (int i = 0; i < list.count; ++i) {
    const Candidate c = list.entries[i];
    if (kept == 0 || list.entries[kept - 1].sortWord != c.sortWord) runStart = kept;
    int same = -1;
    for (int k = runStart; k < kept; ++k) {
      if (CompareBytes(CandidateWord(list.entries[k]), CandidateWord(c)) == 0) {
        same = k;
        break;
      }
    }
    if (same < 0) {
      list.entries[kept++] = c;
      continue;
    }
    Candidate& held = list.entries[same];
    // On a full tie the entry earlier in its table stays, so the choice does not depend on how
    // the hash sort left the run.
    const uint32_t cFlags = c.sortFlags & 0xFFFFF;
    const uint32_t heldFlags = held.sortFlags & 0xFFFFF;
    const bool better = c.priority > held.priority ||
                        (c.priority == held.priority &&
                         (cFlags > heldFlags ||
                          (cFlags == heldFlags && reinterpret_cast<uintptr_t>(c.record) <
                                                      reinterpret_cast<uintptr_t>(held.record))));
    if (better) held = c;
  }
  list.count = kept;
}

}  // namespace

void OrderCandidates(InputContext& context) {
  CandidateList& list = context.candidates;
  if (list.count >= 2 && list.entries[0].kind != kKindMapValue) {
    const settings::ImeGroup ime = Ime(context);
    PrepareSortKeys(list);
    if (ime.Get(settings::ime_field::kFeatures) & lo::features::kHideSameWordOtherCodes)
      MergeSameWords(list);
    const uint32_t listOptions = ime.Get(settings::ime_field::kListOptions);
    const bool association = (context.modes & kModeAssociation) != 0;
    const bool singleFirst = !association && (listOptions & lo::list_options::kSingleCharsFirst);
    const bool byCode =
        !association && !singleFirst && (listOptions & lo::list_options::kSortByCode);
    auto before = [&](const Candidate& a, const Candidate& b) {
      if (a.priority != b.priority) return a.priority > b.priority;
      if (singleFirst) {
        const auto wa = CandidateWord(a);
        const auto wb = CandidateWord(b);
        const int ca = CountUtf8Chars(wa.data(), static_cast<int>(wa.size()));
        const int cb = CountUtf8Chars(wb.data(), static_cast<int>(wb.size()));
        if (ca != cb) return ca < cb;
      } else if (byCode) {
        const int byCodeOrder = CompareBytes(CandidateCode(a), CandidateCode(b));
        if (byCodeOrder != 0) return byCodeOrder < 0;
      }
      const uint32_t fa = a.sortFlags & 0x4000FFFF;
      const uint32_t fb = b.sortFlags & 0x4000FFFF;
      if (fa != fb) return fa > fb;
      return reinterpret_cast<uintptr_t>(a.record) < reinterpret_cast<uintptr_t>(b.record);
    };
    if (singleFirst || byCode) {
      SortCandidates(list.entries, list.count, before);
    } else {
      // Only the values snapshotted in the list take part: a consistent order for introsort.
      std::sort(list.entries, list.entries + list.count, before);
    }
  }
  BuildFirstPage(context);
}

namespace {

// Fills slot (0-based) with candidate index; returns the slots used (0 when none fits).
int FillSlot(InputContext& context, int index, int slot) {
  CandidateList& list = context.candidates;
  const Candidate& c = list.entries[index];
  PageSlot& s = list.slots[slot];
  s = PageSlot{};
  s.candidate = index;
  const auto word = CandidateWord(c);
  if (c.kind & (kKindPhraseBit | kKindGuideSpecial)) {
    int displayLength = 0;
    int outputLength = 0;
    if (IsPhraseCommand(word.data(), static_cast<int>(word.size())) &&
        ExpandPhraseCommand(context, word.data(), static_cast<int>(word.size()), s.display,
                            &displayLength, s.output, &outputLength)) {
      s.displayLength = static_cast<uint16_t>(displayLength);
      s.outputLength = static_cast<uint16_t>(outputLength);
      s.hasOutput = true;
      return 1;
    }
    if (!IsPhraseCommand(word.data(), static_cast<int>(word.size()))) {
      const int converted = ConvertDisplay(context, index, slot);
      if (converted > 0) return converted;
    }
    s.displayLength = static_cast<uint16_t>(
        DecodeUtf8(word.data(), static_cast<int>(word.size()), s.display, kMaxTextUnits));
    return 1;
  }
  if (c.kind & kKindCodeFieldBit) {
    // Association words show what follows the association key.
    int skip = 0;
    if (context.modes & kModeAssociation) {
      skip = context.association.keyLength;
      if (skip > 0 && (Ime(context).Get(settings::ime_field::kFeatures) &
                       lo::features::kAssociationHashSeparator))
        ++skip;
    }
    if (skip > static_cast<int>(word.size())) skip = 0;
    s.displayLength = static_cast<uint16_t>(DecodeUtf8(
        word.data() + skip, static_cast<int>(word.size()) - skip, s.display, kMaxTextUnits));
    return 1;
  }
  s.displayLength = static_cast<uint16_t>(
      DecodeUtf8(word.data(), static_cast<int>(word.size()), s.display, kMaxTextUnits));
  return 1;
}

// Builds the page that starts with candidate first.
void BuildPageFrom(InputContext& context, int first) {
  CandidateList& list = context.candidates;
  list.pageSize = CurrentPageSize(context);
  list.onPage = 0;
  list.selection = 0;
  list.pageFirst = first;
  list.pageLast = first - 1;
  int index = first;
  while (list.onPage < list.pageSize && index < list.count) {
    const int used = FillSlot(context, index, list.onPage);
    if (used <= 0) break;
    list.onPage += used;
    list.pageLast = index;
    ++index;
  }
}

}  // namespace

int CurrentPageSize(const InputContext& context) {
  const int size = static_cast<int>(Ime(context).Get(settings::ime_field::kDisplayCount));
  return size >= 1 && size <= kMaxPageSlots ? size : 5;
}

void ClearCandidatesRememberingFirst(InputContext& context) {
  CandidateList& list = context.candidates;
  context.hasRememberedFirst = list.count > 0;
  if (list.count > 0) context.rememberedFirst = list.entries[0];
  list.Clear();
}

void DropCandidates(InputContext& context) {
  context.candidates.Clear();
  context.hasRememberedFirst = false;
}

void BuildFirstPage(InputContext& context) {
  CandidateList& list = context.candidates;
  list.pageFirst = 0;
  list.pageLast = -1;
  list.onPage = 0;
  list.selection = 0;
  if (list.count > 0) BuildPageFrom(context, 0);
}

bool NextPage(InputContext& context) {
  CandidateList& list = context.candidates;
  const int next = list.pageLast + 1;
  if (list.onPage == 0 || next >= list.count) return false;
  BuildPageFrom(context, next);
  return true;
}

bool PrevPage(InputContext& context) {
  CandidateList& list = context.candidates;
  if (list.onPage == 0 || list.pageFirst <= 0) return false;
  const int size = CurrentPageSize(context);
  int first = list.pageFirst - size;
  if (first < 0) first = 0;
  BuildPageFrom(context, first);
  return true;
}

bool PageSlotValid(const InputContext& context, int slot) {
  return slot >= 1 && slot <= context.candidates.onPage;
}

const Candidate* PageSlotCandidate(const InputContext& context, int slot) {
  if (!PageSlotValid(context, slot)) return nullptr;
  const int index = context.candidates.slots[slot - 1].candidate;
  if (index < 0 || index >= context.candidates.count) return nullptr;
  return &context.candidates.entries[index];
}

void TurnPage(InputContext& context, bool forward) {
  if (forward) {
    NextPage(context);
  } else {
    PrevPage(context);
  }
  context.candidates.selection = 0;
}

void MoveSelection(InputContext& context, int delta) {
  CandidateList& list = context.candidates;
  if (list.onPage == 0) return;
  int selection = list.selection + (delta < 0 ? -1 : 1);
  if (selection < 0) {
    selection = PrevPage(context) ? list.onPage - 1 : 0;
  } else if (selection >= list.onPage) {
    selection = NextPage(context) ? 0 : list.onPage - 1;
  }
  list.selection = selection;
  if (Ime(context).Get(settings::ime_field::kOptions) & lo::options::kTsfEmbedFirst)
    BuildCompositionText(context);
}

}  // namespace kal::engine
