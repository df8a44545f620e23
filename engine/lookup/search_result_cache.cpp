/*
 * Answers one- and two-byte key searches from results kept in context.resources->results instead
 * of walking the tables again. A search first asks ResultCacheApplies, then takes
 * CurrentFingerprint and offers it to TakeKeptResult. When that fails, the tables are searched and
 * KeepResult stores the outcome under the same fingerprint. A kept result whose tables have moved
 * on can be rescued in two ways: by reading the flags of main.kmg again, or by joining fresh words
 * of temp.kmg to the main part. A list filled from here holds just its first page until
 * SearchKeptTail runs.
 */
#include "engine/lookup/search_result_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/context_resources.h"
#include "engine/lookup/candidate_order.h"
#include "engine/lookup/favoured_index.h"
#include "engine/lookup/lookup.h"
#include "engine/lookup/output_conversion.h"
#include "settings/key_slot.h"
#include "store/changes.h"
#include "store/search.h"
#include "store/table_layout.h"

namespace kal::engine {

namespace lo = settings::layout;

namespace {

constexpr int kSmallestKept = 32;  // smaller results cost little to search again
// A bound on the memory (about 600 bytes a key): every one- and two-letter key over a to z fits.
constexpr size_t kMostKept = 1024;

// The first byte is the low half and the second the high half: "ab" gives 0x6261, "a" alone
// 0x0061. The key must not be empty, and bytes behind the second are ignored.
uint16_t KeyId(store::Key key) {
  return static_cast<uint16_t>(key[0] | (key.size() > 1 ? key[1] << 8 : 0));
}

// An absent or empty table gives the default fingerprint, so two such states compare equal. The
// view address counts because candidates point at records inside it.
TableFingerprint FingerprintOf(const store::CodeTable* table) {
  TableFingerprint f;
  if (table == nullptr || table->IsEmpty()) return f;
  f.view = table->view;
  f.size = table->size;
  f.count = store::HeaderCount(*table);
  f.recordAreaStart = store::HeaderRecordAreaStart(*table);
  f.layoutStamp = store::LayoutStamp(*table);
  f.changeStamp = store::ChangeStamp(*table);
  return f;
}

TempFingerprint TempFingerprintOf(const store::CodeTable* temp, store::Key key) {
  TempFingerprint f;
  if (temp == nullptr || temp->IsEmpty()) return f;
  f.view = temp->view;
  f.size = temp->size;
  const store::Range range = store::FindPrefix(*temp, key);
  // The number of records seeds the digest, and each step multiplies, so both the count and the
  // order of the records matter.
  uint64_t h = 1469598103934665603ull ^ (range.end - range.first);
  auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (uint32_t i = range.first; i < range.end; ++i) {
    const auto offset = store::OffsetAt(*temp, i);
    if (!offset) break;
    // The offset goes in even when its record cannot be read, so a record that moves changes the
    // digest although its bytes stay the same.
    for (int k = 0; k < 4; ++k) mix(static_cast<uint8_t>(*offset >> (8 * k)));
    const auto entry = store::EntryAtOffset(*temp, *offset);
    if (!entry) continue;
    for (uint8_t b : std::span<const uint8_t>(entry->record, entry->Size())) mix(b);
  }
  f.digest = h;
  return f;
}

bool SameFingerprint(const ResultFingerprint& a, const ResultFingerprint& b) {
  return a.main == b.main && a.temp == b.temp && a.features == b.features &&
         a.listOptions == b.listOptions;
}

// The digest of a walk over the flags main.kmg holds now; false when the walk cannot be
// repeated as it was made.
bool CurrentFlagsDigest(InputContext& context, const FlagsWalk& walk, uint64_t* digest) {
  // Needs a loaded main table, as the pointer is used without a test.
  const store::CodeTable& table = *MainTable(context);
  const uint32_t usable = store::EntryCount(table);
  // The table may have fewer records now than when the walk was made: a walk up to 5000 cannot be
  // repeated over 4800 entries, and reading on would leave the offset table.
  if (walk.walkedEnd > usable || walk.end > usable || walk.first > walk.walkedEnd) return false;
  const uint8_t* offsets = table.view + store::kOffsetTableOffset;
  const uint64_t size = table.size;
  // Built in a local from the fixed start value and stored at the end, so calling this again
  // carries nothing over from an earlier attempt.
  uint64_t d = kFlagsDigestStart;
  // As the search reads them: records outside the view are passed over.
  auto mix = [&](uint32_t i) {
    const uint32_t offset = store::LoadU32(offsets + 4 * static_cast<size_t>(i));
    // The offset must leave room for the flags and two more bytes. A record passed over adds
    // nothing to the digest and does not fail the walk.
    if (offset < store::kOffsetTableOffset || offset > size - (store::kFlagsSize + 2)) return;
    d = MixFlags(d, store::LoadU32(table.view + offset));
  };
  for (uint32_t i = walk.first; i < walk.walkedEnd; ++i) mix(i);
  if (walk.favouredCount > 0) {
    const auto favoured = FavouredRecordsIn(context.resources->favoured, table, walk.key[0],
                                            walk.walkedEnd, walk.end);
    // Fewer favoured records than the search read means the walk cannot be repeated. More are
    // fine, since the loop stops after favouredCount.
    if (!favoured || favoured->size() < walk.favouredCount) return false;
    for (uint32_t n = 0; n < walk.favouredCount; ++n) mix((*favoured)[n]);
  }
  *digest = d;
  return true;
}

// Whether a kept result made before flags of main.kmg changed still stands: the flags its search
// read are the same now.
bool FlagsStillAsRead(InputContext& context, const SearchResultCache::Kept& kept, store::Key key) {
  const FlagsWalk& walk = kept.walk;
  // The walk must have been made for this very key; KeepResult marks it invalid when it belonged
  // to another search.
  if (!walk.valid || walk.keyLength != static_cast<int>(key.size()) ||
      !std::equal(key.begin(), key.end(), walk.key)) {
    return false;
  }
  const store::CodeTable& table = *MainTable(context);
  uint64_t digest = 0;
  const bool repeated =
      store::ReadConsistently(table, [&] { return CurrentFlagsDigest(context, walk, &digest); });
  // The layout stamp is read after the walk, so a layout change that happened while the flags were
  // being read also rejects the result.
  return repeated && digest == walk.digest &&
         store::LayoutStamp(table) == kept.fingerprint.main.layoutStamp;
}

// Compared field by field: a new SearchParams member that alters results has to be added here, or
// a result made under its other value would be reused.
bool SameParams(const SearchParams& a, const SearchParams& b) {
  return a.schemeMain == b.schemeMain && a.schemeAux == b.schemeAux &&
         a.secondaryMixed == b.secondaryMixed && a.secondaryOnly == b.secondaryOnly &&
         a.secondaryOnEmpty == b.secondaryOnEmpty && a.queryMode == b.queryMode &&
         a.followingCodes == b.followingCodes &&
         a.nextCodeOnlyWhenEmpty == b.nextCodeOnlyWhenEmpty && a.queryFirstKey == b.queryFirstKey &&
         a.querySingleChars == b.querySingleChars && a.queryKeySlot == b.queryKeySlot &&
         a.showWordCodeLength == b.showWordCodeLength && a.guideMode == b.guideMode &&
         a.useKeyRoots == b.useKeyRoots && a.hintPosition == b.hintPosition;
}

// A table that is absent or empty passes as well, since it has no records whose changes could be
// missed.
bool Shared(const store::CodeTable* table) {
  return table == nullptr || table->IsEmpty() || table->IsMapped();
}

// 4096 bits, the size of the 64 words in Kept::wordFilter; the masks below rely on it being a
// power of two.
constexpr size_t kFilterBits = 64 * 64;

// Each bit number is a 12-bit slice of the word. For 0x1040003 the slices are 3, 64 and 1, which
// sets bits 3 and 1 of filter[0] and bit 0 of filter[1].
void AddToFilter(uint64_t* filter, uint64_t word) {
  // The three bits MayHold looks at, written out (this runs for every candidate kept).
  const uint64_t b0 = word & (kFilterBits - 1);
  const uint64_t b1 = (word >> 12) & (kFilterBits - 1);
  const uint64_t b2 = (word >> 24) & (kFilterBits - 1);
  filter[b0 / 64] |= uint64_t{1} << (b0 % 64);
  filter[b1 / 64] |= uint64_t{1} << (b1 % 64);
  filter[b2 / 64] |= uint64_t{1} << (b2 % 64);
}

// A false answer is certain, because an added word has all three bits set. A true answer may come
// from bits that other words set.
bool MayHold(const uint64_t* filter, uint64_t word) {
  for (int k = 0; k < 3; ++k) {
    const uint64_t bit = (word >> (12 * k)) & (kFilterBits - 1);
    if (!(filter[bit / 64] & (uint64_t{1} << (bit % 64)))) return false;
  }
  return true;
}

// The candidates of temp.kmg for key joined to the kept main.kmg part of a result:
// false when that cannot give what a whole search gives (a word of temp.kmg is among main.kmg's
// candidates, or the caps left no room). Updates the kept count and first page.
bool JoinTemporaryWords(InputContext& context, SearchResultCache::Kept& kept,
                        const SearchParams& params, store::Key key) {
  SearchResultCache& cache = context.resources->results;
  CandidateList& list = context.candidates;
  const int taken = kept.walk.taken;
  // The test of key[0] also keeps the index into mainWords, which has 128 places, in range.
  if (!kept.split || key.empty() || key.size() > 2 || key[0] >= 0x80 || taken < 0 ||
      taken > kMaxCandidates) {
    return false;
  }
  list.Clear();
  // The caps count main.kmg's candidates in front of these, as in a whole search.
  list.count = taken;
  SearchTable(context, params, TempTable(context), key, true, kKindTemp);
  const int found = list.count - taken;
  // The new candidates were added behind the counted but unfilled places. With taken at 1800 and a
  // count of 1830, entries 1800 to 1829 move to 0 to 29.
  std::copy(list.entries + taken, list.entries + list.count, list.entries);
  list.count = found;
  // This comes before the tests below, which read sortWord, and before temps is taken, since
  // merging can leave fewer entries.
  if (Ime(context).Get(settings::ime_field::kFeatures) & lo::features::kHideSameWordOtherCodes) {
    MergeEqualWords(list);
  } else {
    PrepareSortKeys(list);
  }
  const std::vector<uint64_t>& words = cache.mainWords[key[0]];
  const int temps = list.count;
  bool joinable = kept.mainFirst + temps <= kMaxCandidates;
  for (int i = 0; i < temps && joinable; ++i) {
    // One-letter keys are checked exactly in the sorted words. For two-letter keys a false alarm
    // of the filter costs a whole search but gives no wrong list.
    const uint64_t word = list.entries[i].sortWord;
    joinable = key.size() == 1 ? !std::binary_search(words.begin(), words.end(), word)
                               : !MayHold(kept.wordFilter, word);
  }
  if (!joinable) {
    list.Clear();  // the whole search starts from an empty list
    return false;
  }
  // Makes room in front for the main candidates. The ranges can overlap towards higher places, so
  // the copy runs from the back: with mainFirst 10 and 30 temps, entries 0 to 29 go to 10 to 39.
  std::copy_backward(list.entries, list.entries + temps, list.entries + kept.mainFirst + temps);
  std::copy(kept.mainEntries, kept.mainEntries + kept.mainFirst, list.entries);
  const int joined = kept.mainFirst + temps;
  const int first = std::min(joined, kMaxPageSlots);
  // The first ten of main.kmg are enough here: a main candidate with ten others of its own table
  // before it cannot reach the joined first page.
  SelectInOrder(list.entries, list.entries + first, list.entries + joined, kept.criteria);
  // Nothing in kept is written before this point, so a failed join leaves the kept result as it
  // was.
  std::copy(list.entries, list.entries + first, kept.entries);
  kept.first = first;
  // The counts simply add up because no word was found on both sides.
  kept.count = kept.mainCount + temps;
  list.Clear();
  return true;
}

// Keeps the main.kmg part of a result apart (see Kept::split).
void KeepMainPart(SearchResultCache& cache, SearchResultCache::Kept& kept,
                  const CandidateList& list, store::Key key) {
  // The place may hold an older result of the same key, so split is withdrawn first and set again
  // at the very end, once all the parts are filled.
  kept.split = false;
  if (key.empty() || key.size() > 2 || key[0] >= 0x80 || !kept.walk.valid ||
      list.mergedAcrossTables || list.tailBySearch || list.unorderedCount != list.count) {
    return;
  }
  const bool oneLetter = key.size() == 1;
  // Indexed by the first byte alone, which is enough because two-letter keys write their own
  // wordFilter instead.
  std::vector<uint64_t>& words = cache.mainWords[key[0]];
  if (oneLetter) {
    // Reserved once at full size; the clear that follows keeps the capacity for later results.
    if (words.capacity() == 0) words.reserve(kMaxCandidates);
    words.clear();
  } else {
    // Bits left from an older result would make MayHold report words that are no longer there.
    std::fill(std::begin(kept.wordFilter), std::end(kept.wordFilter), uint64_t{0});
  }
  int mainCount = 0;
  // Without temporary words in front, main.kmg's first ten are the list's.
  const int ordered = std::min(list.orderedEnd, kMaxPageSlots);
  bool mainInFront = ordered == std::min(list.count, kMaxPageSlots);
  // One temporary word among the ordered entries is enough to fall back to picking the main
  // candidates in the loop below.
  for (int i = 0; i < ordered && mainInFront; ++i) mainInFront = list.entries[i].kind == kKindMain;
  int held = 0;
  if (mainInFront) {
    std::copy(list.entries, list.entries + ordered, kept.mainEntries);
    held = ordered;
  }
  // The whole list is walked even when the front is already copied, as the count and the words
  // must cover every main candidate.
  for (int i = 0; i < list.count; ++i) {
    const Candidate& c = list.entries[i];
    if (c.kind != kKindMain) continue;
    ++mainCount;
    if (oneLetter) {
      words.push_back(c.sortWord);
    } else {
      AddToFilter(kept.wordFilter, c.sortWord);
    }
    if (mainInFront) continue;
    // The first ten of main.kmg's candidates, in order.
    if (held == kMaxPageSlots && !OrderedBefore(c, kept.mainEntries[held - 1], list.orderCriteria))
      continue;
    // Insertion into a sorted top ten. When it is full, the last place is given up: a candidate
    // that belongs at place 4 moves entries 4 to 8 to 5 to 9, and the old entry 9 drops out. Ties
    // stay behind those already held.
    int j = held < kMaxPageSlots ? held++ : held - 1;
    while (j > 0 && OrderedBefore(c, kept.mainEntries[j - 1], list.orderCriteria)) {
      kept.mainEntries[j] = kept.mainEntries[j - 1];
      --j;
    }
    kept.mainEntries[j] = c;
  }
  // JoinTemporaryWords looks words up by binary search, which needs them sorted.
  if (oneLetter) std::sort(words.begin(), words.end());
  kept.mainCount = mainCount;
  kept.mainFirst = held;
  kept.criteria = list.orderCriteria;
  kept.split = true;
}

}  // namespace

bool ResultCacheApplies(const InputContext& context, const SearchKeys& keys,
                        const SearchParams& params) {
  // The length is tested first, so the key bytes read further on exist. Equal lengths mean that no
  // code stands behind the cursor.
  if (keys.cursorLength < 1 || keys.cursorLength > 2 || keys.fullLength != keys.cursorLength ||
      keys.fullHasWildcard || keys.leadRemoved || keys.cursorKey[0] >= 0x80 ||
      keys.cursorKey[keys.cursorLength - 1] >= 0x80 || context.candidates.count != 0) {
    return false;
  }
  if (!params.followingCodes || params.queryMode || params.guideMode != 0 || params.useKeyRoots) {
    return false;
  }
  if ((context.modes & kModeAssociation) || context.guide.mode != 0 ||
      context.guide.position != 0 || ActiveConversionMap(context) != nullptr) {
    return false;
  }
  // Smart-association words would join the list (they follow the last commit).
  if ((Ime(context).Get(settings::ime_field::kOptions) & lo::options::kSmartAssociation) &&
      context.guide.table != nullptr && !context.guide.followLists.empty()) {
    return false;
  }
  const store::CodeTable* main = MainTable(context);
  // Private copies carry no stamps: their changes could not be told.
  if (main == nullptr || main->IsEmpty() || !main->IsMapped() || !Shared(TempTable(context))) {
    return false;
  }
  const uint8_t first = settings::KeySlotOrNone(context.code.units[0]);
  const settings::KmeGroup kme = Kme(context);
  for (uint8_t lead :
       {kme.Get(settings::kme_field::kEnglishLeadKey), kme.Get(settings::kme_field::kAuxLeadKey),
        kme.Get(settings::kme_field::kSecondaryLeadKey),
        kme.Get(settings::kme_field::kExtraLeadKey)}) {
    // Zero stands for no key. Without that test an unset lead key would match a first unit that
    // has no slot.
    if (lead != 0 && lead == first) return false;
  }
  return true;
}

ResultFingerprint CurrentFingerprint(const InputContext& context, store::Key key) {
  ResultFingerprint f;
  f.main = FingerprintOf(MainTable(context));
  f.temp = TempFingerprintOf(TempTable(context), key);
  const settings::ImeGroup ime = Ime(context);
  // Masked to the bits that matter here, so switching another feature does not discard kept
  // results.
  f.features = ime.Get(settings::ime_field::kFeatures) & lo::features::kHideSameWordOtherCodes;
  f.listOptions = ime.Get(settings::ime_field::kListOptions) &
                  (lo::list_options::kSingleCharsFirst | lo::list_options::kSortByCode);
  return f;
}

bool TakeKeptResult(InputContext& context, const SearchParams& params, store::Key key,
                    const ResultFingerprint& now) {
  SearchResultCache& cache = context.resources->results;
  // placeOf is empty until the first result is kept. Its values are places plus one, hence the
  // subtraction below.
  if (cache.placeOf.empty() || cache.placeOf[KeyId(key)] == 0) return false;
  SearchResultCache::Kept& kept = cache.kept[cache.placeOf[KeyId(key)] - 1u];
  if (!SameParams(kept.params, params)) return false;
  if (!SameFingerprint(kept.fingerprint, now)) {
    const ResultFingerprint& was = kept.fingerprint;
    if (was.features != now.features || was.listOptions != now.listOptions) return false;
    // Flags changed somewhere in main.kmg (a commit's order value, most often elsewhere).
    if (!(was.main == now.main)) {
      // The old fingerprint with the new change stamp equals the current one just when nothing
      // else differs. A stamp going from 7 to 9 leads to the flags check, while a changed count as
      // well ends here.
      TableFingerprint main = was.main;
      main.changeStamp = now.main.changeStamp;
      if (!(main == now.main) || !FlagsStillAsRead(context, kept, key)) return false;
    }
    // Temporary words changed (a commit learns them).
    if (!(was.temp == now.temp) && !JoinTemporaryWords(context, kept, params, key)) {
      return false;
    }
    // Taken over so that the next search of this key passes at once, without walking the flags or
    // joining again.
    kept.fingerprint = now;
  }
  CandidateList& list = context.candidates;
  std::copy(kept.entries, kept.entries + kept.first, list.entries);
  // The count covers the whole result although just the first page is filled in: with 1200
  // candidates, entries 10 to 1199 wait for SearchKeptTail.
  list.count = kept.count;
  list.orderedEnd = kept.first;
  list.unorderedCount = kept.count;
  list.tailBySearch = kept.first < kept.count;
  // SearchKeptTail gets nothing but the context, so the key and parameters of this search are left
  // in the cache for it.
  std::copy(key.begin(), key.end(), cache.tailKey);
  cache.tailKeyLength = static_cast<int>(key.size());
  cache.tailParams = params;
  return true;
}

void KeepResult(InputContext& context, const SearchParams& params, store::Key key,
                const ResultFingerprint& before) {
  SearchResultCache& cache = context.resources->results;
  const CandidateList& list = context.candidates;
  const uint16_t id = KeyId(key);
  if (list.count < kSmallestKept) {
    // An older, longer result of this key must not be found any more.
    if (!cache.placeOf.empty()) cache.placeOf[id] = 0;  // its place stays taken until a clear
    return;
  }
  // Pages of up to ten: the first ten in order, whatever the page size is later.
  const int first = std::min(list.count, kMaxPageSlots);
  // The first page is copied below, so it has to be in order by then.
  OrderCandidatesThrough(context, first);
  if (cache.placeOf.empty()) {
    cache.placeOf.assign(size_t{1} << 16, 0);
    cache.kept.reserve(kMostKept);
  }
  if (cache.placeOf[id] == 0) {
    if (cache.kept.size() >= kMostKept) {
      // When full, all results are forgotten together. The places must be zeroed too, or they
      // would point at entries that are gone.
      std::fill(cache.placeOf.begin(), cache.placeOf.end(), uint16_t{0});
      cache.kept.clear();  // the capacity stays
    }
    cache.kept.emplace_back();
    // The size after adding is the place plus one: the first result kept gets 1 and is read from
    // kept[0].
    cache.placeOf[id] = static_cast<uint16_t>(cache.kept.size());
  }
  SearchResultCache::Kept& kept = cache.kept[cache.placeOf[id] - 1u];
  // The fingerprint from before the search is stored: if a table changed while it was being read,
  // the next comparison sees a difference instead of trusting a mixed result.
  kept.fingerprint = before;
  kept.walk = cache.lastWalk;
  // Without a walk of this key the result still serves while the change stamp stands, but no
  // longer once it moves.
  if (kept.walk.keyLength != static_cast<int>(key.size()) ||
      !std::equal(key.begin(), key.end(), kept.walk.key)) {
    kept.walk.valid = false;
  }
  kept.params = params;
  kept.count = list.count;
  kept.first = first;
  std::copy(list.entries, list.entries + first, kept.entries);
  // Comes last because it reads kept.walk.valid, settled above.
  KeepMainPart(cache, kept, list, key);
}

void SearchKeptTail(InputContext& context) {
  const SearchResultCache& cache = context.resources->results;
  CandidateList& list = context.candidates;
  list.tailBySearch = false;
  const store::Key key(cache.tailKey, static_cast<size_t>(cache.tailKeyLength));
  list.count = 0;
  // main.kmg goes before temp.kmg, as the caps count its candidates first. Starting from a count
  // of zero, the searches write over the first page too.
  SearchTable(context, cache.tailParams, MainTable(context), key, true, kKindMain);
  SearchTable(context, cache.tailParams, TempTable(context), key, true, kKindTemp);
  OrderCandidateList(context);
}

}  // namespace kal::engine
