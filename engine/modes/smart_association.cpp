// Smart association: the follow lists of the guide library that the last commits select, and
// their words at the start of every normal search.
#include <algorithm>
#include <cstring>

#include "engine/commit/commit_history.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/candidate_search.h"
#include "engine/modes/guide_mode.h"
#include "engine/modes/modes.h"
#include "engine/text/text_buffer.h"
#include "store/search.h"

namespace kal::engine {

namespace lo = settings::layout;

namespace {

// A list's weight times kWeightScale is the priority of its words: 40 gives 10240, 30 gives 7680,
// 20 gives 5120 and 10 gives 2560.
constexpr uint32_t kWeightWhole = 40;
constexpr uint32_t kWeightTail = 30;
constexpr uint32_t kWeightJoined = 20;
constexpr uint32_t kWeightHistory = 10;
constexpr uint32_t kWeightScale = 256;
constexpr int kMaxKeyUnits = 128;

// Turns a search result into a zero-based index: a positive value is a one-based hit, otherwise it
// is the negated insertion point. So 5 gives 4, -5 gives 5 and 0 gives 0. Negating in 64 bits
// keeps the smallest int32 from overflowing.
uint32_t InsertionIndex(int32_t position) {
  return static_cast<uint32_t>(position > 0 ? position - 1 : -int64_t{position});
}

// The guide records whose key is exactly word, over the whole table (a shipped guide library has
// no prefix table). Returns how many there are; *index is the first of them.
int FindGuideRecords(const store::CodeTable& table, std::span<const uint8_t> word,
                     uint32_t* index) {
  if (word.empty() || word.size() > store::kMaxPackedBytes) return 0;
  uint8_t upper[store::kMaxPackedBytes + 3];
  uint8_t lower[store::kMaxPackedBytes + 3];
  const size_t n = word.size();
  // The leading byte counts the key and the one byte appended to it. For the bytes 61 62 the
  // bounds become 03 61 62 01 and 03 61 61 FF.
  upper[0] = lower[0] = static_cast<uint8_t>(n + 1);
  std::memcpy(upper + 1, word.data(), n);
  std::memcpy(lower + 1, word.data(), n);
  upper[n + 1] = 0x01;  // just above every record equal to word
  // A last byte of zero cannot be lowered; it would wrap to 0xFF and put the lower bound above the
  // upper one.
  if (lower[n] == 0) return 0;
  --lower[n];
  lower[n + 1] = 0xFF;  // just below them: no UTF-8 byte is 0xFF
  const int64_t count = store::EntryCount(table);
  const uint32_t first = InsertionIndex(store::SearchWindow(table, lower, 0, count));
  const uint32_t end = InsertionIndex(store::SearchWindow(table, upper, 0, count));
  int found = 0;
  for (uint32_t i = first; i < end; ++i) {
    // The bounds only narrow the range, so each record's key is still compared in full.
    const auto guide = store::GuideAt(table, i);
    if (!guide || guide->key.size() != n || std::memcmp(guide->key.data(), word.data(), n) != 0) {
      continue;
    }
    if (guide->Flags() & store::kDeletedFlag) continue;
    // index receives the first record that is not deleted and stays untouched when the count is 0.
    if (found++ == 0) *index = i;
  }
  return found;
}

// Selects the follow list of one key text with a weight.
void SelectList(InputContext& context, const char16_t* text, int length, uint32_t weight) {
  // Only a text with exactly one live record selects a list; none or several leave followLists as
  // it is. Text beyond kMaxKeyUnits is cut off.
  GuideState& g = context.guide;
  uint8_t utf8[4 * (kMaxKeyUnits + 1)];
  const int n =
      EncodeUtf8(text, std::min(length, kMaxKeyUnits), utf8, static_cast<int>(sizeof(utf8)));
  uint32_t index = 0;
  if (n <= 0 || FindGuideRecords(*g.table, std::span<const uint8_t>(utf8, static_cast<size_t>(n)),
                                 &index) != 1) {
    return;
  }
  // A list selected twice keeps the first (highest) weight of this commit.
  if (std::find(g.followLists.begin(), g.followLists.end(), index) != g.followLists.end()) return;
  const auto guide = store::GuideAt(*g.table, index);
  if (!guide) return;
  // The weight is written into the table and only the index is kept here; AddSmartAssociation
  // reads the weight back from the record.
  store::SetGuideWeight(*g.table, *guide, weight);
  g.followLists.push_back(index);
}

// Unit offsets of the characters of text (a surrogate pair is one character), plus the end.
int CharacterStarts(const char16_t* text, int length, int* starts, int capacity) {
  int n = 0;
  for (int i = 0; i < length && n < capacity;) {
    starts[n++] = i;
    // Both halves must be present and in order; a lone surrogate counts as one character. One
    // plain unit, a pair and another plain unit give the starts 0, 1 and 3.
    const bool pair = i + 1 < length && text[i] >= 0xD800 && text[i] <= 0xDBFF &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    i += pair ? 2 : 1;
  }
  return n;
}

bool Contains(std::u16string_view haystack, std::u16string_view needle) {
  // An empty needle would be found at offset 0, so it is ruled out first.
  return !needle.empty() && haystack.find(needle) != std::u16string_view::npos;
}

char16_t HintUnit(std::span<const uint8_t> code, size_t at) {
  if (at >= code.size()) return 0;
  const uint8_t b = code[at];
  // Bytes 0x0A to 0x19 are shown as 0xFF0A to 0xFF19, for example 0x10 as 0xFF10. Other bytes
  // below 0x80 pass unchanged, and the rest give no hint.
  if (b >= 0x0A && b <= 0x19) return static_cast<char16_t>(0xFF00 + b);
  return b < 0x80 ? static_cast<char16_t>(b) : 0;
}

}  // namespace

void LoadFollowLists(InputContext& context, const char16_t* text, int length) {
  GuideState& g = context.guide;
  // Cleared before the checks, so that lists of an earlier commit do not linger when the setting
  // is off or the text is empty.
  g.followLists.clear();
  if (context.resources == nullptr || g.table == nullptr || text == nullptr || length <= 0) return;
  const settings::ImeGroup ime = Ime(context);
  if (!(ime.Get(settings::ime_field::kOptions) & lo::options::kSmartAssociation)) return;
  length = std::min(length, kMaxKeyUnits);

  int starts[kMaxKeyUnits + 1];
  const int n = CharacterStarts(text, length, starts, kMaxKeyUnits);
  auto lastCharacters = [&](int k, uint32_t weight) {
    // With five characters and k = 2 the key starts at starts[3] and runs to the end of the text.
    // A k larger than the text selects nothing.
    if (k <= n) SelectList(context, text + starts[n - k], length - starts[n - k], weight);
  };
  // Selections run from the highest weight to the lowest, because SelectList keeps the first
  // weight of a repeated list. Three characters are looked up by their endings only, while one or
  // two are looked up whole.
  if (n > 4) {
    lastCharacters(2, kWeightWhole);
  } else if (n == 4) {
    SelectList(context, text, length, kWeightWhole);
    lastCharacters(2, kWeightTail);
  } else if (n == 3) {
    lastCharacters(1, kWeightTail);
    lastCharacters(2, kWeightTail);
  } else {
    SelectList(context, text, length, kWeightWhole);
  }

  // The recent commits, oldest first.
  const size_t count = ime.HistoryCount();
  auto entryText = [&](size_t k) {
    const uint8_t* entry = ime.HistoryEntry(k);
    if (entry == nullptr) return std::u16string();
    const HistoryWord word = ReadHistoryEntry(entry);
    return std::u16string(word.text, static_cast<size_t>(word.textLength));
  };
  if (n <= 2 && count >= 2) {
    const std::u16string joinedTwo = entryText(count - 2) + entryText(count - 1);
    // The newest two entries are joined only if they contain the committed text, so unrelated
    // history does not form a key. With five entries, 3 and 4 are joined, then 2, 3 and 4.
    if (Contains(joinedTwo, std::u16string_view(text, static_cast<size_t>(length)))) {
      SelectList(context, joinedTwo.data(), static_cast<int>(joinedTwo.size()), kWeightJoined);
      if (count >= 3) {
        const std::u16string joinedThree = entryText(count - 3) + joinedTwo;
        SelectList(context, joinedThree.data(), static_cast<int>(joinedThree.size()),
                   kWeightJoined);
      }
    }
  }
  // Covers up to five entries before the newest: with a count of 8, k runs from 2 to 6. Comparing
  // k + 1 with count avoids the unsigned wrap of count - 1 when the history is empty.
  for (size_t k = count >= 6 ? count - 6 : 0; k + 1 < count; ++k) {
    const std::u16string word = entryText(k);
    SelectList(context, word.data(), static_cast<int>(word.size()), kWeightHistory);
  }
}

void AddSmartAssociation(InputContext& context, const uint8_t* key, int keyLength) {
  GuideState& g = context.guide;
  if (context.resources == nullptr || g.table == nullptr || key == nullptr || keyLength <= 0) {
    return;
  }
  const uint32_t options = Ime(context).Get(settings::ime_field::kOptions);
  if (!(options & lo::options::kSmartAssociation)) return;
  const uint8_t kind =
      (options & lo::options::kSmartAssociationTempColour) ? kKindTemp : kKindSmart;
  const SearchParams params = CurrentSearchParams(context);
  const std::span<const uint8_t> wanted(key, static_cast<size_t>(keyLength));
  const store::CodeTable& table = *g.table;

  for (const uint32_t listIndex : g.followLists) {
    const auto guide = store::GuideAt(table, listIndex);
    if (!guide) continue;
    const uint32_t priority = kWeightScale * store::GuideWeight(table, *guide);
    // The follow entries are in code order: find the first code not below the key.
    uint32_t lo = 0;
    uint32_t hi = guide->followCount;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      const auto entry = store::GuideFollowAt(table, *guide, mid);
      // An unreadable entry is treated as lying below the key, so the search moves on past it.
      if (!entry || store::CompareKeyBytes(entry->code, wanted) < 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    for (uint32_t k = lo; k < guide->followCount; ++k) {
      const auto entry = store::GuideFollowAt(table, *guide, k);
      if (!entry) continue;
      if (entry->code.size() < wanted.size() ||
          std::memcmp(entry->code.data(), wanted.data(), wanted.size()) != 0) {
        // Codes that share the prefix lie next to each other, so the first mismatch ends this
        // list.
        break;
      }
      if (g.mode == 1 || g.mode == 2) {
        const int chars =
            CountUtf8Chars(entry->phrase.data(), static_cast<int>(entry->phrase.size()));
        // In guide mode a pick fills one half of the word: two characters in mode 1, one in mode
        // 2. Codes of one or two bytes are skipped as well.
        if (chars != (g.mode == 1 ? 2 : 1) || entry->code.size() <= 2) continue;
      }
      if (!AdmitsEntry(params, entry->Flags())) continue;
      Candidate c;
      c.record = entry->record;
      c.kind = kind;
      c.priority = priority;
      c.codeLength = static_cast<uint8_t>(entry->code.size());
      c.phraseLength = static_cast<uint8_t>(entry->phrase.size());
      // The hint is the code that remains after the key: a two-byte key takes bytes 2 and 3. The
      // second unit is dropped when the first is empty.
      c.hint[0] = HintUnit(entry->code, wanted.size());
      c.hint[1] = c.hint[0] != 0 ? HintUnit(entry->code, wanted.size() + 1) : 0;
      // A refused candidate ends the whole run, not just this list. Lists were selected by falling
      // weight, so the lower ones are what is lost.
      if (!AddCandidate(context, c)) return;
    }
  }
}

}  // namespace kal::engine
