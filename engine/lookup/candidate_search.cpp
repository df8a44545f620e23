#include "engine/lookup/candidate_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "engine/commands/phrase_commands.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/favoured_index.h"
#include "engine/lookup/lookup.h"
#include "engine/lookup/prefix_ranges.h"
#include "engine/lookup/search_result_cache.h"
#include "engine/text/text_buffer.h"
#include "settings/field_access.h"
#include "settings/key_slot.h"
#include "store/search.h"

namespace kal::engine {

namespace lo = settings::layout;

namespace {

// The first code unit of the entry shown through the key-root table when asked.
char16_t HintUnit(const InputContext& context, const SearchParams& params, char16_t unit) {
  if (!params.useKeyRoots || unit == 0) return unit;
  const uint8_t slot = settings::KeySlotOrNone(unit);
  if (slot == 0 || slot >= lo::ime::kKeyRootCount) return unit;
  const uint8_t* ime = Ime(context).Data();
  const char16_t root = static_cast<char16_t>(
      settings::LoadU16(ime, lo::ime::kKeyRootTable + slot * lo::ime::kKeyRootChars * 2));
  return root != 0 ? root : unit;
}

// The code hint: the units at positions h and h + 1 of the entry's unpacked code.
void SetCodeHint(const InputContext& context, const SearchParams& params, store::Key code, int h,
                 Candidate* c) {
  // Codes of single-byte units (the usual letters and keypad bytes) need no decoding.
  const size_t plain = std::min(code.size(), static_cast<size_t>(h) + 2);
  bool singleBytes = true;
  for (size_t k = 0; k < plain && singleBytes; ++k) singleBytes = code[k] < 0x80;
  char16_t units[256];
  int n;
  const char16_t* at = units;
  if (singleBytes) {
    n = static_cast<int>(plain);
    for (int k = h; k < n; ++k) units[k] = code[static_cast<size_t>(k)];
  } else {
    // Decoded here rather than through the store's unpacking, which builds a string.
    n = DecodeUtf8(code.data(), static_cast<int>(code.size()), units,
                   static_cast<int>(sizeof(units) / sizeof(units[0])));
  }
  for (int k = h; k < n && k < h + 2; ++k) {
    if (units[k] < 0x20) units[k] = static_cast<char16_t>(units[k] + 0xFF00);
  }
  if (!params.useKeyRoots) {
    if (h < n) c->hint[0] = at[h];
    if (h + 1 < n) c->hint[1] = at[h + 1];
    return;
  }
  if (h < n) c->hint[0] = HintUnit(context, params, at[h]);
  if (h + 1 < n) c->hint[1] = HintUnit(context, params, at[h + 1]);
}

bool IsWord(const store::CodeEntry& entry) {
  return CountUtf8Chars(entry.phrase.data(), static_cast<int>(entry.phrase.size())) >= 2;
}

}  // namespace

SearchParams CurrentSearchParams(const InputContext& context) {
  SearchParams p;
  const settings::ImeGroup ime = Ime(context);
  const settings::KmeGroup kme = Kme(context);
  const uint32_t options = ime.Get(settings::ime_field::kOptions);
  const uint32_t scheme = options & lo::options::kSchemeMask;
  // Both bits: 主+辅; the auxiliary bit alone: 辅; otherwise 主.
  p.schemeAux = (scheme & lo::options::kSchemeAux) != 0;
  p.schemeMain = scheme != lo::options::kSchemeAux;
  p.secondaryMixed = (options & lo::options::kSearchSecondary) != 0;
  p.secondaryOnEmpty = (options & lo::options::kSecondaryOnEmpty) != 0;
  p.secondaryOnly = (context.modes & kModeSecondaryOnly) != 0;
  const uint32_t kflags = kme.Get(settings::kme_field::kFlags);
  p.nextCodeOnlyWhenEmpty = (kflags & lo::kme_flags::kNextCodeOnlyWhenEmpty) != 0;
  p.queryFirstKey = (kflags & lo::kme_flags::kQueryFirstKey) != 0;
  p.querySingleChars = (kflags & lo::kme_flags::kQuerySingleCharsOnly) != 0;
  p.queryKeySlot = kme.Get(settings::kme_field::kQueryKey);
  p.showWordCodeLength = kme.Get(settings::kme_field::kShowWordCodeLength);
  p.guideMode = context.guide.mode;
  p.useKeyRoots = (ime.Get(settings::ime_field::kFeatures) & lo::features::kUseKeyRoots) != 0;
  return p;
}

uint8_t SearchKeyByte(char16_t unit) {
  if (unit >= 0x20 && unit < 0x7F) return static_cast<uint8_t>(unit);
  if (unit >= 0xFF0A && unit <= 0xFF19) return static_cast<uint8_t>(unit - 0xFF00);
  return 0;
}

bool BuildSearchKeys(const InputContext& context, SearchKeys* keys) {
  *keys = SearchKeys{};
  const settings::KmeGroup kme = Kme(context);
  const int guidePos = context.guide.mode != 0 ? 0 : context.guide.position;

  // The cursor key: from the guide position up to the cursor, unchanged.
  if (context.code.cursor <= guidePos) {
    keys->cursorKey[0] = keys->cursorKey[1] = keys->cursorKey[2] = '*';
    keys->cursorLength = 3;
  } else {
    for (int i = guidePos; i < context.code.cursor && i < context.code.length; ++i) {
      const uint8_t b = SearchKeyByte(context.code.units[i]);
      if (b == 0 || keys->cursorLength >= kMaxKeyBytes) return false;
      keys->cursorKey[keys->cursorLength++] = b;
    }
  }

  // In guide mode the code is split at the cursor: the part in front of it is searched on its
  // own, with following codes as usual (a half's code is longer than the typed part).
  if (context.guide.mode != 0) {
    if (context.code.cursor > guidePos) {
      std::memcpy(keys->fullKey, keys->cursorKey, static_cast<size_t>(keys->cursorLength));
      keys->fullLength = keys->cursorLength;
    }
    return true;
  }

  // The full key: the whole code without a leading lead key; the query key becomes the wildcard
  // unless a lead key was removed. Behind a guide position only the rest is code: the part in
  // front of it was picked already.
  int start = guidePos;
  if (guidePos == 0 && context.code.length > 0) {
    const uint8_t first = settings::KeySlotOrNone(context.code.units[0]);
    const uint32_t options = Ime(context).Get(settings::ime_field::kOptions);
    const bool mixedOrSecondary =
        (options & lo::options::kSearchSecondary) != 0 || (context.modes & kModeSecondaryOnly) != 0;
    const uint32_t scheme = options & lo::options::kSchemeMask;
    const bool schemeHasAux = (scheme & lo::options::kSchemeAux) != 0;
    if (first != 0 &&
        (first == kme.Get(settings::kme_field::kEnglishLeadKey) ||
         first == kme.Get(settings::kme_field::kExtraLeadKey) ||
         (first == kme.Get(settings::kme_field::kSecondaryLeadKey) && !mixedOrSecondary) ||
         (first == kme.Get(settings::kme_field::kAuxLeadKey) && !schemeHasAux))) {
      start = 1;
      keys->leadRemoved = true;
    }
  }
  const uint8_t query = kme.Get(settings::kme_field::kQueryKey);
  for (int i = start; i < context.code.length; ++i) {
    uint8_t b = SearchKeyByte(context.code.units[i]);
    if (b == 0 || keys->fullLength >= kMaxKeyBytes) return false;
    if (!keys->leadRemoved && query != 0 && b == query) {
      b = kWildcardByte;
      keys->fullHasWildcard = true;
    }
    keys->fullKey[keys->fullLength++] = b;
  }
  return true;
}

bool AdmitsEntry(const SearchParams& params, uint32_t flags) {
  if (flags & store::kDeletedFlag) return false;
  const uint32_t category = store::CategoryOf(flags);
  if (category == store::kCategoryNone) return true;
  if (params.schemeMain) {
    if (category == store::kCategoryAuxiliary) return params.schemeAux;
    if (category == store::kCategorySecondary) return params.secondaryOnly || params.secondaryMixed;
    return !params.secondaryOnly;
  }
  if (params.schemeAux) return category == store::kCategoryAuxiliary;
  return category == store::kCategorySecondary;
}

int MatchPriority(const SearchParams& params, store::Key key, const store::CodeEntry& entry) {
  const int L = static_cast<int>(key.size());
  const int codeLength = static_cast<int>(entry.code.size());
  if (params.showWordCodeLength != 0 && L < params.showWordCodeLength && IsWord(entry) &&
      !IsPhraseCommand(entry.phrase.data(), static_cast<int>(entry.phrase.size()))) {
    return 0;
  }
  if (params.guideMode == 1 || params.guideMode == 2) {
    const int chars = CountUtf8Chars(entry.phrase.data(), static_cast<int>(entry.phrase.size()));
    if (chars != (params.guideMode == 1 ? 2 : 1) || codeLength <= 2) return 0;
  }
  if (params.queryMode) {
    if (codeLength < L) return 0;
    for (int i = 0; i < L; ++i) {
      if (key[i] != kWildcardByte && key[i] != entry.code[i]) return 0;
    }
    if (L == 1 && (codeLength != 1 || !params.queryFirstKey)) return 0;
    if (params.querySingleChars &&
        CountUtf8Chars(entry.phrase.data(), static_cast<int>(entry.phrase.size())) != 1) {
      return 0;
    }
    const int priority = static_cast<int>(kPriorityWildcardBase) + L - codeLength;
    return priority > 0 ? priority : 0;
  }
  if (params.followingCodes) {
    if (codeLength < L) return 0;
    for (int i = 0; i < L; ++i) {
      if (key[i] != entry.code[i]) return 0;
    }
    if (codeLength == L) return static_cast<int>(kPriorityExact);
    const uint32_t category = store::CategoryOf(entry.Flags());
    if (category == store::kCategoryAuxiliary && L <= 2) return 0;
    return static_cast<int>(kPriorityFollowing);
  }
  if (codeLength != L) return 0;
  for (int i = 0; i < L; ++i) {
    if (key[i] != entry.code[i]) return 0;
  }
  return static_cast<int>(kPriorityExact);
}

namespace {

// Whether MatchPriority of key comes down to comparing codes: no query or guide mode, and no
// word refused for the key's length.
bool PlainMatching(const SearchParams& params, store::Key key) {
  return !params.queryMode && params.guideMode != 1 && params.guideMode != 2 &&
         (params.showWordCodeLength == 0 || key.size() >= params.showWordCodeLength);
}

// MatchPriority under PlainMatching, from the code and flags alone.
inline int PlainPriority(const SearchParams& params, store::Key key, store::Key code,
                         uint32_t flags) {
  const size_t L = key.size();
  if (code.size() < L || (!params.followingCodes && code.size() != L)) return 0;
  // Keys are a few bytes: compared here rather than through a library call.
  for (size_t i = 0; i < L; ++i) {
    if (code[i] != key[i]) return 0;
  }
  if (code.size() == L) return static_cast<int>(kPriorityExact);
  if (store::CategoryOf(flags) == store::kCategoryAuxiliary && L <= 2) return 0;
  return static_cast<int>(kPriorityFollowing);
}

}  // namespace

bool AddCandidate(InputContext& context, const Candidate& candidate) {
  CandidateList& list = context.candidates;
  if (list.count >= kMaxCandidates) return false;
  list.entries[list.count++] = candidate;
  return true;
}

namespace {

// The candidates of one table for key, appended to the list; their number.
int CollectCandidates(InputContext& context, const SearchParams& params,
                      const store::CodeTable* table, store::Key key, bool prefix, uint8_t kind,
                      int wildcardAt) {
  // Catching up may have left the table empty (a remap that failed).
  if (table->IsEmpty()) return 0;
  store::Range range;
  if (wildcardAt > 0) {
    range = store::FindPrefixRange(*table, key, static_cast<size_t>(wildcardAt));
  } else {
    // Codes of three bytes or more start from the remembered range of their first three: the
    // records that start with the key (a superset of those equal to it, each re-tested below).
    std::optional<store::Range> known;
    if (key.size() >= 3 && table == MainTable(context)) {
      known = ThreeBytePrefixRange(context.resources->prefixRanges, *table, key);
      if (known && key.size() > 3) known = PrefixRangeWithin(*table, key, *known);
    }
    if (known) {
      range = *known;
    } else {
      range = prefix ? store::FindPrefix(*table, key) : store::FindExact(*table, key);
    }
  }

  int h = static_cast<int>(key.size());
  if (wildcardAt > 0) h = wildcardAt;
  if (context.code.length > 0 && params.queryKeySlot != 0 &&
      SearchKeyByte(context.code.units[0]) == params.queryKeySlot) {
    h = 0;
  }

  int added = 0;
  CandidateList& list = context.candidates;
  const uint32_t usable = store::EntryCount(*table);
  const uint8_t* offsets = table->view + store::kOffsetTableOffset;
  if (range.end > usable) range.end = usable;
  if (table->size < store::kOffsetTableOffset + 4) return 0;
  const bool plain = PlainMatching(params, key);
  const bool keyOfSingleBytes =
      std::all_of(key.begin(), key.end(), [](uint8_t b) { return b < 0x80; });
  const uint64_t size = table->size;
  // Admission by category for these parameters, looked up instead of decided per record.
  // (AdmitsEntry's rules as a mask: category 0 always; under 主 auxiliary entries with 辅,
  // secondary ones in scope 次 or mixed scope, the rest outside scope 次; else 辅 or 次 alone.)
  constexpr uint64_t kSecondaryBit = uint64_t{1} << store::kCategorySecondary;
  constexpr uint64_t kAuxiliaryBit = uint64_t{1} << store::kCategoryAuxiliary;
  uint64_t admittedCategories;
  if (params.schemeMain) {
    admittedCategories = params.secondaryOnly ? 0 : ~(kSecondaryBit | kAuxiliaryBit);
    if (params.schemeAux) admittedCategories |= kAuxiliaryBit;
    if (params.secondaryOnly || params.secondaryMixed) admittedCategories |= kSecondaryBit;
  } else {
    admittedCategories = params.schemeAux ? kAuxiliaryBit : kSecondaryBit;
  }
  admittedCategories |= 1;
  // The usual typing: a plain match of a key of single-byte units whose hint follows the key, as
  // it stands. Such a record is matched, admitted and written from its bytes in one step.
  const bool straight = plain && keyOfSingleBytes && (kind & kKindPhraseBit) &&
                        !params.useKeyRoots && static_cast<size_t>(h) == key.size() &&
                        key.size() <= 8;
  const size_t keyLength = key.size();
  uint64_t keyWord = 0;
  uint64_t keyMask = 0;
  for (size_t k = 0; k < keyLength && k < 8; ++k) {
    keyWord |= uint64_t{key[k]} << (8 * k);
    keyMask |= uint64_t{0xFF} << (8 * k);
  }
  // The flags this search of main.kmg reads, for a kept result (search_result_cache.h).
  const bool isMain = table == MainTable(context);
  FlagsWalk& walk = context.resources->results.lastWalk;
  if (isMain) walk = FlagsWalk{};
  uint64_t digest = kFlagsDigestStart;
  // Loop invariants as locals: the candidate's byte fields would otherwise make the compiler
  // read them again from memory after every store.
  const uint8_t* const view = table->view;
  const bool following = params.followingCodes;
  // False when the list is full. The candidate is built in a local and stored once.
  auto considerStraight =
      [&, view, size, keyWord, keyMask, keyLength, following, admittedCategories ](uint32_t i)
          __attribute__((always_inline)) {
    const uint32_t offset = store::LoadU32(offsets + 4 * static_cast<size_t>(i));
    if (offset < store::kOffsetTableOffset || offset > size - (store::kFlagsSize + 2)) return true;
    const uint8_t* p = view + offset;
    const uint32_t flags = store::LoadU32(p);
    digest = MixFlags(digest, flags);
    const int n = list.count;
    if (n >= 500 && !(flags & (store::kCommonFlag | store::kPinnedFlag))) return true;
    const size_t codeLength = p[store::kFlagsSize];
    if (codeLength < keyLength || (!following && codeLength != keyLength)) return true;
    const uint64_t phraseLengthAt = uint64_t{offset} + store::kFlagsSize + 1 + codeLength;
    if (phraseLengthAt + 1 > size) return true;
    const size_t phraseLength = view[phraseLengthAt];
    const uint64_t phraseAt = phraseLengthAt + 1;
    if (phraseAt + phraseLength > size) return true;
    const uint8_t* code = p + store::kFlagsSize + 1;
    uint64_t codeWord = 0;
    if (uint64_t{offset} + store::kFlagsSize + 1 + 8 <= size) {
      // The code's first bytes and what follows them lie inside the view: one load.
      std::memcpy(&codeWord, code, 8);
    } else {
      // The code lies before the phrase length, inside the view.
      for (size_t k = 0; k < codeLength && k < 8; ++k) codeWord |= uint64_t{code[k]} << (8 * k);
    }
    if ((codeWord & keyMask) != keyWord) return true;
    if ((flags & store::kDeletedFlag) || !((admittedCategories >> store::CategoryOf(flags)) & 1)) {
      return true;
    }
    uint32_t priority = kPriorityExact;
    if (codeLength != keyLength) {
      if (store::CategoryOf(flags) == store::kCategoryAuxiliary && keyLength <= 2) return true;
      priority = kPriorityFollowing;
    }
    const uint8_t* phrase = view + phraseAt;
    if (flags & store::kPinnedFlag) {
      const bool oneChar = phraseLength == 3 && phrase[0] >= 0xE0 && phrase[0] <= 0xEF;
      priority = (oneChar ? kPriorityPinnedSingle : kPriorityPinned) + (priority & 0xFF);
    }
    if (n >= kMaxCandidates) return false;
    Candidate c;
    c.record = p;
    c.kind = kind;
    c.priority = priority;
    c.codeLength = static_cast<uint8_t>(codeLength);
    c.phraseLength = static_cast<uint8_t>(phraseLength);
    c.sortFlags = flags;
    c.sortWord = phraseLength <= 16 && phraseAt + 16 <= size ? ShortWordHash(phrase, phraseLength)
                                                             : WordHash({phrase, phraseLength});
    c.sortKeysSet = true;
    if (codeLength > keyLength) {
      // The two code bytes behind the key (keypad bytes shown as their full-width units).
      const uint8_t first = code[keyLength];
      const uint8_t second = keyLength + 1 < codeLength ? code[keyLength + 1] : 0;
      if ((first | second) < 0x80) {
        c.hint[0] = static_cast<char16_t>(first + (first < 0x20 ? 0xFF00 : 0));
        if (keyLength + 1 < codeLength)
          c.hint[1] = static_cast<char16_t>(second + (second < 0x20 ? 0xFF00 : 0));
      } else {
        SetCodeHint(context, params, {code, codeLength}, h, &c);
      }
    }
    list.entries[n] = c;
    list.count = n + 1;
    ++added;
    return true;
  };
  // One record of the range: false when the list is full.
  auto consider = [&](uint32_t i) {
    if (straight) return considerStraight(i);
    // The offset slots below usable are inside the view; the record is checked against it.
    const uint32_t offset = store::LoadU32(offsets + 4 * static_cast<size_t>(i));
    if (list.count >= 500) {
      // Only common and pinned entries are still taken: look at the flags word alone first.
      if (offset > size - 4) return true;
      if (!(store::LoadU32(table->view + offset) & (store::kCommonFlag | store::kPinnedFlag))) {
        return true;
      }
    }
    std::optional<store::CodeEntry> entry;
    int priority = 0;
    if (plain) {
      // The usual typing: the record read and matched here, with the bounds of EntryAtOffset.
      if (offset < store::kOffsetTableOffset || offset > size - (store::kFlagsSize + 2)) {
        return true;
      }
      const uint8_t* p = table->view + offset;
      const size_t codeLength = p[store::kFlagsSize];
      const uint64_t phraseLengthAt = uint64_t{offset} + store::kFlagsSize + 1 + codeLength;
      if (phraseLengthAt + 1 > size) return true;
      const size_t phraseLength = table->view[phraseLengthAt];
      if (phraseLengthAt + 1 + phraseLength > size) return true;
      priority =
          PlainPriority(params, key, {p + store::kFlagsSize + 1, codeLength}, store::LoadU32(p));
      if (priority <= 0) return true;
      entry.emplace();
      entry->record = table->view + offset;
      entry->offset = offset;
      entry->code = {p + store::kFlagsSize + 1, codeLength};
      entry->phrase = {table->view + phraseLengthAt + 1, phraseLength};
      entry->hasPhrase = true;
    } else {
      entry = store::EntryAtOffset(*table, offset);
      if (!entry) return true;
    }
    const uint32_t flags = entry->Flags();
    const bool favoured = (flags & (store::kCommonFlag | store::kPinnedFlag)) != 0;
    if (list.count >= 500 && !favoured) return true;
    if (!plain) priority = MatchPriority(params, key, *entry);
    if (priority <= 0) return true;
    if ((flags & store::kDeletedFlag) || !((admittedCategories >> store::CategoryOf(flags)) & 1)) {
      return true;
    }
    if (flags & store::kPinnedFlag) {
      const bool oneChar =
          entry->phrase.size() == 3 && entry->phrase[0] >= 0xE0 && entry->phrase[0] <= 0xEF;
      priority =
          static_cast<int>(oneChar ? kPriorityPinnedSingle : kPriorityPinned) + (priority & 0xFF);
    }
    if (list.count >= kMaxCandidates) return false;
    // Written in place: this runs for up to 2000 records a key.
    Candidate& c = list.entries[list.count];
    c = Candidate{};
    c.record = entry->record;
    c.kind = kind;
    c.priority = static_cast<uint32_t>(priority);
    c.codeLength = static_cast<uint8_t>(entry->code.size());
    c.phraseLength = static_cast<uint8_t>(entry->phrase.size());
    // The sort keys while the record is at hand; the word is the phrase for these kinds.
    c.sortFlags = flags;
    if (kind & kKindPhraseBit) {
      c.sortWord = WordHash(entry->phrase);
      c.sortKeysSet = true;
      const size_t at = static_cast<size_t>(h);
      const size_t n = entry->code.size();
      if (at < n) {
        // A plain match behind the key: the code up to h is the key's own single-byte units,
        // so two more such bytes are the hint as they stand (what SetCodeHint gives for them).
        const uint8_t first = entry->code[at];
        const uint8_t second = at + 1 < n ? entry->code[at + 1] : 0;
        if (plain && keyOfSingleBytes && at == key.size() && !params.useKeyRoots && first < 0x80 &&
            second < 0x80) {
          c.hint[0] = first < 0x20 ? static_cast<char16_t>(first + 0xFF00) : first;
          if (at + 1 < n)
            c.hint[1] = second < 0x20 ? static_cast<char16_t>(second + 0xFF00) : second;
        } else {
          SetCodeHint(context, params, entry->code, h, &c);
        }
      }
    }
    ++list.count;
    ++added;
    return true;
  };
  // Records of a cold range miss the cache one after another: the one a few steps ahead is
  // fetched while this one is matched (a prefetch never faults; the offset slot is in the view).
  constexpr uint32_t kAhead = 4;
  auto prefetch = [&](uint32_t ahead) {
    const uint32_t offset = store::LoadU32(offsets + 4 * static_cast<size_t>(ahead));
    __builtin_prefetch(table->view + std::min<uint64_t>(offset, size - 1));
  };
  // The walk is on record when the flags were read in one place (the usual typing) and the
  // list did not fill up.
  auto noteWalk = [&](uint32_t walkedEnd, uint32_t favouredCount) {
    if (!isMain || !straight || key.size() > 2) return;
    walk.valid = true;
    std::copy(key.begin(), key.end(), walk.key);
    walk.keyLength = static_cast<int>(key.size());
    walk.first = range.first;
    walk.walkedEnd = walkedEnd;
    walk.end = range.end;
    walk.favouredCount = favouredCount;
    walk.digest = digest;
    walk.taken = list.count;
  };
  uint32_t i = range.first;
  if (straight) {
    for (; i < range.end && list.count < 500; ++i) {
      if (i + kAhead < range.end) prefetch(i + kAhead);
      if (!considerStraight(i)) return added;
    }
  }
  for (; i < range.end && list.count < 500; ++i) {
    if (i + kAhead < range.end) prefetch(i + kAhead);
    if (!consider(i)) return added;
  }
  if (i >= range.end || list.count >= 2000) {
    noteWalk(i, 0);
    return added;
  }
  // Past the first cap only common and pinned entries count: the main table's index names
  // them, so the rest of a long range is not walked.
  std::optional<std::span<const uint32_t>> favoured;
  if (isMain) {
    favoured = FavouredRecordsIn(context.resources->favoured, *table, key[0], i, range.end);
  }
  if (favoured) {
    const std::span<const uint32_t> records = *favoured;
    size_t n = 0;
    for (; n < records.size(); ++n) {
      if (n + kAhead < records.size()) prefetch(records[n + kAhead]);
      if (list.count >= 2000) break;
      if (!consider(records[n])) return added;
    }
    noteWalk(i, static_cast<uint32_t>(n));
    return added;
  }
  for (; i < range.end; ++i) {
    if (list.count >= 2000) break;  // nothing more can be taken from a table
    if (!consider(i)) break;
  }
  return added;
}

}  // namespace

int SearchTable(InputContext& context, const SearchParams& params, const store::CodeTable* table,
                store::Key key, bool prefix, uint8_t kind) {
  if (table == nullptr || table->IsEmpty() || key.empty()) return 0;
  int wildcardAt = -1;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] == kWildcardByte) {
      wildcardAt = static_cast<int>(i);
      break;
    }
  }
  if (wildcardAt == 0) return 0;
  CandidateList& list = context.candidates;
  const int before = list.count;
  // One consistent read of the table: a change by another process during it repeats it.
  return store::ReadConsistently(*table, [&] {
    list.count = before;
    return CollectCandidates(context, params, table, key, prefix, kind, wildcardAt);
  });
}

uint32_t CodeLowerBound(const store::CodeTable& table, store::Key key, store::Range window) {
  uint32_t lo = window.first;
  uint32_t hi = window.end;
  if (lo >= hi) return lo;
  // A window of one prefix (one to three bytes) starts at its bound: one look instead of a
  // binary search whose every step misses the cache on a large table.
  if (const auto entry = store::EntryAt(table, lo);
      !entry || store::CompareKeyBytes(entry->code, key) >= 0) {
    return lo;
  }
  ++lo;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const auto entry = store::EntryAt(table, mid);
    // A record outside the view sorts after every key, as in the store's searches.
    if (entry && store::CompareKeyBytes(entry->code, key) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

namespace {

bool StartsWith(std::span<const uint8_t> code, store::Key key) {
  if (code.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (code[i] != key[i]) return false;
  }
  return true;
}

// Where main.kmg holds every code that starts with key, with only codes below key before it and
// only codes above it behind: the range of its first three bytes, else the prefix table's window.
store::Range SearchWindow(const InputContext& context, store::Key key) {
  const store::CodeTable& table = *MainTable(context);
  if (const auto known = ThreeBytePrefixRange(context.resources->prefixRanges, table, key)) {
    return *known;
  }
  return store::PrefixWindow(table, key);
}

// Walks main.kmg from index while the codes start with key; true at the first admitted record
// that passes `accept`.
template <typename Accept>
bool WalkPrefix(const store::CodeTable& table, const SearchParams& params, store::Key key,
                uint32_t index, Accept accept) {
  const uint32_t count = store::EntryCount(table);
  for (uint32_t i = index; i < count; ++i) {
    const auto entry = store::EntryAt(table, i);
    if (!entry) continue;
    if (!StartsWith(entry->code, key)) return false;
    if (accept(*entry) && AdmitsEntry(params, entry->Flags())) return true;
  }
  return false;
}

}  // namespace

bool AnyEntryWithPrefix(const InputContext& context, const SearchParams& params, store::Key key) {
  const store::CodeTable* table = MainTable(context);
  if (table == nullptr || table->IsEmpty() || key.empty()) return false;
  // Every code that starts with key sorts at or after key itself: start at its lower bound.
  return store::ReadConsistently(*table, [&] {
    return WalkPrefix(*table, params, key, CodeLowerBound(*table, key, SearchWindow(context, key)),
                      [](const store::CodeEntry&) { return true; });
  });
}

bool AnyEntryWithPrefix(const InputContext& context, store::Key key) {
  return AnyEntryWithPrefix(context, CurrentSearchParams(context), key);
}

bool AnyLongerEntry(const InputContext& context, store::Key key, const uint8_t* exceptRecord) {
  const store::CodeTable* table = MainTable(context);
  if (table == nullptr || table->IsEmpty() || key.empty() || key.size() > store::kMaxPackedBytes) {
    return false;
  }
  // key followed by 0x01 sorts behind every record whose code equals key.
  uint8_t longer[256];
  for (size_t i = 0; i < key.size(); ++i) longer[i] = key[i];
  longer[key.size()] = 0x01;
  const store::Key probe(longer, key.size() + 1);
  const SearchParams params = CurrentSearchParams(context);
  // The window is the key's own (the probe's extra byte is no code byte).
  return store::ReadConsistently(*table, [&] {
    return WalkPrefix(*table, params, key,
                      CodeLowerBound(*table, probe, SearchWindow(context, key)),
                      [&](const store::CodeEntry& entry) {
                        return entry.record != exceptRecord && entry.code.size() > key.size();
                      });
  });
}

}  // namespace kal::engine
