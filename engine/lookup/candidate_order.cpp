// Ordering of the candidate list: equal words merged through a hash table, then only the
// candidates a page needs are selected; the rest is ordered when a later page is turned to.
#include "engine/lookup/candidate_order.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "engine/lookup/search_result_cache.h"
#include "engine/text/text_buffer.h"
#include "store/record_ops.h"
#include "store/table_layout.h"

namespace kal::engine {

namespace lo = settings::layout;

uint64_t WordHash(std::span<const uint8_t> word) {
  // Eight bytes a step (words of a few characters take one or two), mixed as in MurmurHash3's
  // finaliser; equal words have equal hashes and the merge compares the words themselves.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ word.size();
  size_t i = 0;
  for (; i + 8 <= word.size(); i += 8) {
    uint64_t v;
    std::memcpy(&v, word.data() + i, 8);
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  // The rest as a little-endian load would give it, byte by byte (no call for a few bytes).
  uint64_t tail = 0;
  for (size_t k = 0; i + k < word.size(); ++k) tail |= uint64_t{word[i + k]} << (8 * k);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

static_assert(std::endian::native == std::endian::little);

namespace {

enum OrderCriteria : uint8_t { kByFlags = 0, kSingleCharsFirst = 1, kByCode = 2 };

int CompareBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return store::CompareKeyBytes(a, b);
}

bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

void PrepareSortKeys(CandidateList& list) {
  for (int i = 0; i < list.count; ++i) {
    Candidate& c = list.entries[i];
    if (c.sortKeysSet) continue;
    c.sortFlags = CandidateFlags(c);
    c.sortWord = WordHash(CandidateWord(c));
    c.sortKeysSet = true;
  }
}

namespace {

// Whether c replaces held as the one kept of their word: the higher priority, then the higher
// flags masked to the low 20 bits, then (a full tie) the entry earlier in its table.
bool KeepsOver(const Candidate& c, const Candidate& held) {
  if (c.priority != held.priority) return c.priority > held.priority;
  const uint32_t cFlags = c.sortFlags & 0xFFFFF;
  const uint32_t heldFlags = held.sortFlags & 0xFFFFF;
  if (cFlags != heldFlags) return cFlags > heldFlags;
  return reinterpret_cast<uintptr_t>(c.record) < reinterpret_cast<uintptr_t>(held.record);
}

// One candidate per word stays; the list is compacted in place (its order does not matter, it
// is sorted next). Open addressing over the word hashes, no sort.
void MergeSameWords(CandidateList& list) {
  constexpr uint16_t kFree = 0xFFFF;
  constexpr int kSlots = static_cast<int>(sizeof(list.mergeSlots) / sizeof(list.mergeSlots[0]));
  static_assert(kSlots >= 2 * kMaxCandidates && (kSlots & (kSlots - 1)) == 0);
  int size = 16;
  while (size < 2 * list.count) size *= 2;
  std::fill(list.mergeSlots, list.mergeSlots + size, kFree);
  const uint64_t mask = static_cast<uint64_t>(size - 1);
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    // Read in place: until the first merge every candidate stays where it is.
    const Candidate& c = list.entries[i];
    uint64_t slot = c.sortWord & mask;
    for (;;) {
      const uint16_t at = list.mergeSlots[slot];
      if (at == kFree) {
        list.mergeSlots[slot] = static_cast<uint16_t>(kept);
        if (kept != i) list.entries[kept] = c;
        ++kept;
        break;
      }
      Candidate& held = list.entries[at];
      if (held.sortWord == c.sortWord && SameBytes(CandidateWord(held), CandidateWord(c))) {
        if (held.kind != c.kind) list.mergedAcrossTables = true;
        if (KeepsOver(c, held)) held = c;
        break;
      }
      slot = (slot + 1) & mask;
    }
  }
  list.count = kept;
}

// The order of the list, first criterion first: priority, then (by the criteria) fewer
// characters or the smaller code, then order value with the pinned bit, then position.
struct Before {
  uint8_t criteria;
  bool operator()(const Candidate& a, const Candidate& b) const {
    if (a.priority != b.priority) return a.priority > b.priority;
    if (criteria == kSingleCharsFirst) {
      const auto wa = CandidateWord(a);
      const auto wb = CandidateWord(b);
      const int ca = CountUtf8Chars(wa.data(), static_cast<int>(wa.size()));
      const int cb = CountUtf8Chars(wb.data(), static_cast<int>(wb.size()));
      if (ca != cb) return ca < cb;
    } else if (criteria == kByCode) {
      const int byCodeOrder = CompareBytes(CandidateCode(a), CandidateCode(b));
      if (byCodeOrder != 0) return byCodeOrder < 0;
    }
    const uint32_t fa = a.sortFlags & 0x4000FFFF;
    const uint32_t fb = b.sortFlags & 0x4000FFFF;
    if (fa != fb) return fa > fb;
    return reinterpret_cast<uintptr_t>(a.record) < reinterpret_cast<uintptr_t>(b.record);
  }
};

// The criteria end with the record's position, so the order is total and any algorithm gives
// the same list. Criteria that read the records use heap-based algorithms: they stay inside
// the array even when another process rewrites a record (a reused temporary-word slot) while
// the list is ordered, which would break an introsort's assumptions.
void SortRange(Candidate* first, Candidate* last, uint8_t criteria) {
  const Before before{criteria};
  if (criteria == kByFlags) {
    std::sort(first, last, before);
  } else {
    std::make_heap(first, last, before);
    std::sort_heap(first, last, before);
  }
}

// The key of the order by flags alone (priority, then order value with the pinned bit), higher
// first; equal keys go by the record's position.
inline uint64_t FlagsOrderKey(const Candidate& c) {
  return (uint64_t{c.priority} << 32) | (c.sortFlags & 0x4000FFFF);
}

}  // namespace

// For the order by flags the best are picked in one pass over compact keys (most candidates
// cost one comparison) instead of a heap of whole candidates.
void SelectInOrder(Candidate* first, Candidate* mid, Candidate* last, uint8_t criteria) {
  const ptrdiff_t want = mid - first;
  constexpr ptrdiff_t kMostPicks = 2 * kMaxPageSlots;  // a page or two at a time
  if (criteria != kByFlags || want > kMostPicks || want <= 0) {
    std::partial_sort(first, mid, last, Before{criteria});
    return;
  }
  struct Pick {
    uint64_t key;
    uintptr_t record;
    ptrdiff_t at;
  };
  auto better = [](const Pick& a, const Pick& b) {
    return a.key != b.key ? a.key > b.key : a.record < b.record;
  };
  Pick best[kMostPicks];
  ptrdiff_t held = 0;
  const ptrdiff_t n = last - first;
  for (ptrdiff_t i = 0; i < n; ++i) {
    const Pick pick{FlagsOrderKey(first[i]), reinterpret_cast<uintptr_t>(first[i].record), i};
    if (held == want && !better(pick, best[held - 1])) continue;
    ptrdiff_t j = held < want ? held++ : held - 1;
    while (j > 0 && better(pick, best[j - 1])) {
      best[j] = best[j - 1];
      --j;
    }
    best[j] = pick;
  }
  // The picks to the front in order; what stood there moves to the places the picks left.
  Candidate picked[kMostPicks];
  bool inFront[kMostPicks] = {};
  for (ptrdiff_t j = 0; j < held; ++j) {
    picked[j] = first[best[j].at];
    if (best[j].at < want) inFront[best[j].at] = true;
  }
  ptrdiff_t hole = 0;
  for (ptrdiff_t j = 0; j < held; ++j) {
    if (best[j].at < want) continue;
    while (inFront[hole]) ++hole;
    first[best[j].at] = first[hole++];
  }
  for (ptrdiff_t j = 0; j < held; ++j) first[j] = picked[j];
}

bool OrderedBefore(const Candidate& a, const Candidate& b, uint8_t criteria) {
  return Before{criteria}(a, b);
}

void MergeEqualWords(CandidateList& list) {
  PrepareSortKeys(list);
  MergeSameWords(list);
}

void OrderCandidateList(InputContext& context) {
  CandidateList& list = context.candidates;
  list.tailBySearch = false;
  list.orderedEnd = list.count;
  list.unorderedCount = list.count;
  if (list.count < 2 || list.entries[0].kind == kKindMapValue) return;
  const settings::ImeGroup ime = Ime(context);
  list.mergedAcrossTables = false;
  PrepareSortKeys(list);
  if (ime.Get(settings::ime_field::kFeatures) & lo::features::kHideSameWordOtherCodes)
    MergeSameWords(list);
  const uint32_t listOptions = ime.Get(settings::ime_field::kListOptions);
  const bool association = (context.modes & kModeAssociation) != 0;
  const bool singleFirst = !association && (listOptions & lo::list_options::kSingleCharsFirst);
  const bool byCode = !association && !singleFirst && (listOptions & lo::list_options::kSortByCode);
  list.orderCriteria = singleFirst ? kSingleCharsFirst : byCode ? kByCode : kByFlags;
  // The first page at once: the best candidates of the largest page in order (what a kept
  // result holds, whatever the page size), the rest behind them.
  const int first = std::min(list.count, kMaxPageSlots);
  SelectInOrder(list.entries, list.entries + first, list.entries + list.count, list.orderCriteria);
  list.orderedEnd = first;
  list.unorderedCount = list.count;
}

void OrderCandidates(InputContext& context) {
  OrderCandidateList(context);
  BuildPageFromOrderedList(context);
}

void OrderCandidatesThrough(InputContext& context, int end) {
  CandidateList& list = context.candidates;
  if (list.unorderedCount != list.count || list.orderedEnd >= list.count ||
      end <= list.orderedEnd) {
    return;
  }
  if (list.tailBySearch) {
    SearchKeptTail(context);
    if (list.orderedEnd >= list.count || end <= list.orderedEnd) return;
  }
  if (end - list.orderedEnd <= 2 * kMaxPageSlots && end < list.count) {
    // A page more: selected like the first one (heap-based, see SortRange).
    SelectInOrder(list.entries + list.orderedEnd, list.entries + end, list.entries + list.count,
                  list.orderCriteria);
    list.orderedEnd = end;
    return;
  }
  SortRange(list.entries + list.orderedEnd, list.entries + list.count, list.orderCriteria);
  list.orderedEnd = list.count;
}

void OrderAllCandidates(InputContext& context) {
  OrderCandidatesThrough(context, context.candidates.count);
}

}  // namespace kal::engine
