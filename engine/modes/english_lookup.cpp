// English words from engl.kmg, and how keys behave while English words are typed.
#include <cstring>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "engine/lookup/candidate_search.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/modes.h"
#include "settings/key_code.h"
#include "settings/key_slot.h"
#include "store/search.h"

namespace kal::engine {

namespace {

constexpr int kMaxEnglishCandidates = 2500;
constexpr uint32_t kEnglishBasePriority = 250;
// Sizes the two key buffers in EnglishLookup; a longer key is not searched.
constexpr int kMaxEnglishKeyBytes = 128;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigitKey(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19); }

}  // namespace

// Gives the number of leading units to skip before the word: 1 for the query key inside English
// mode or the English lead key outside it, otherwise 0.
int EnglishWordStart(const InputContext& context) {
  if (context.code.length == 0) return 0;
  const settings::KmeGroup kme = Kme(context);
  const uint8_t first = settings::KeySlotOrNone(context.code.units[0]);
  // Slot 0 means no key; going on would let it equal a lead key that is not set.
  if (first == 0) return 0;
  if ((context.modes & kModeEnglish) && first == kme.Get(settings::kme_field::kQueryKey)) return 1;
  if (first == kme.Get(settings::kme_field::kEnglishLeadKey) && !(context.modes & kModeEnglish))
    return 1;
  return 0;
}

namespace {

// Adds the words that start with key; false once the list is full.
bool AddWords(InputContext& context, const store::CodeTable& engl, store::Key key, int* added) {
  const store::Range range = store::FindWordRange(engl, key);
  for (uint32_t i = range.first; i < range.end; ++i) {
    // The count comes from the caller and runs on across both passes, so the limit holds for them
    // together.
    if (*added >= kMaxEnglishCandidates) return false;
    const auto word = store::WordAt(engl, i);
    // The range is not taken as proof of a match: each word is compared with the key, and one that
    // differs is skipped without ending the walk.
    if (!word || word->code.size() < key.size() ||
        std::memcmp(word->code.data(), key.data(), key.size()) != 0) {
      continue;
    }
    // A word deleted from the candidate list stays hidden here too.
    if (word->Flags() & store::kDeletedFlag) continue;
    Candidate c;
    c.record = word->record;
    c.kind = kKindEnglish;
    // Exact words first, then the shorter completions (a table's overlong words stay last).
    const int64_t priority = int64_t{kEnglishBasePriority} + static_cast<int64_t>(key.size()) -
                             static_cast<int64_t>(word->code.size());
    // For a two-byte key an exact word gets 250 and a five-byte word 247. A word 250 or more bytes
    // longer than the key would reach zero or less, so it is held at 0; the signed arithmetic
    // keeps it from wrapping.
    c.priority = priority > 0 ? static_cast<uint32_t>(priority) : 0;
    c.codeLength = static_cast<uint8_t>(word->code.size());
    if (!AddCandidate(context, c)) return false;
    ++*added;
  }
  return true;
}

}  // namespace

SearchOutcome EnglishLookup(InputContext& context) {
  ClearCandidatesRememberingFirst(context);
  context.association.englishKeyLength = 0;
  context.association.englishKey[0] = 0;
  const store::CodeTable* engl =
      context.resources != nullptr ? context.resources->store.engl.get() : nullptr;
  const int start = EnglishWordStart(context);
  if (engl != nullptr && context.code.length > start) {
    uint8_t packed[store::kMaxPackedBytes + 2];
    const size_t n =
        store::PackCode(std::u16string_view(context.code.units + start,
                                            static_cast<size_t>(context.code.length - start)),
                        packed, sizeof(packed));
    // An empty or overlong key adds no words, but the ordering and the composition text below
    // still run, so the display follows the cleared list.
    if (n > 0 && n <= kMaxEnglishKeyBytes) {
      uint8_t lower[kMaxEnglishKeyBytes];
      uint8_t upper[kMaxEnglishKeyBytes];
      for (size_t i = 0; i < n; ++i) {
        // The key bytes start at packed[1], and n does not count the byte before them.
        const uint8_t b = packed[1 + i];
        // The key is searched in two spellings, whatever case was typed: "Ab" becomes "ab" and
        // then "AB".
        lower[i] = (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + 0x20) : b;
        upper[i] = (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 0x20) : b;
      }
      int added = 0;
      const bool room = AddWords(context, *engl, store::Key(lower, n), &added);
      // Without letters both passes are the same search: the second would only repeat it.
      if (room && std::memcmp(lower, upper, n) != 0) {
        AddWords(context, *engl, store::Key(upper, n), &added);
      }
    }
  }
  OrderCandidates(context);
  BuildCompositionText(context);
  return SearchOutcome::Normal;
}

// Besides choosing the class, this may rewrite the pending action, which the ActionFirst results
// rely on.
int EnglishKeyClass(InputContext& context) {
  const char16_t ch = context.pending.text[0];
  const bool typesCharacter = context.pending.TypesCharacter();
  const bool single = typesCharacter && context.pending.text[1] == 0;
  if (single && IsAsciiLetter(ch)) return static_cast<int>(KeyClass::Code);
  if (context.code.length == 0) return static_cast<int>(KeyClass::CommitWithKey);

  const CandidateList& list = context.candidates;
  if (single && ch == u' ') {
    // If the first candidate is no longer than what was typed, there is nothing to complete: with
    // four units typed, a display length of 4 commits with the space, while 7 falls through to the
    // commit action. Temporary English takes that action in either case.
    if (!(context.modes & kModeTempEnglish) &&
        (list.count == 0 ||
         (list.onPage > 0 && context.code.length >= list.slots[0].displayLength))) {
      return static_cast<int>(KeyClass::CommitWithKey);
    }
    context.pending.actionLow = static_cast<uint32_t>(settings::kActionCommit);
    context.pending.actionHigh = 0;
    return static_cast<int>(KeyClass::ActionFirst);
  }
  if (!typesCharacter) return static_cast<int>(KeyClass::CommitWithKey);
  // Apostrophes, hyphens and the like belong to English words.
  if (!single || !IsDigitKey(ch)) return static_cast<int>(KeyClass::Code);
  // Without the word table there are no candidates to pick by number, so digits become part of the
  // code.
  if (context.resources == nullptr || context.resources->store.engl == nullptr) {
    return static_cast<int>(KeyClass::Code);
  }
  const int value = ch >= 0xFF10 ? ch - 0xFF10 : ch - u'0';
  // The digit 0 stands for the tenth slot. On a page of five, 3 picks slot 3, while 0 gives 10 and
  // falls through to the tests below.
  const unsigned slot = value == 0 ? 10u : static_cast<unsigned>(value);
  if (static_cast<int>(slot) <= CurrentPageSize(context)) {
    context.pending.actionLow =
        static_cast<uint32_t>(settings::WithActionIndex(settings::kActionCommit, slot));
    context.pending.actionHigh = 0;
    return static_cast<int>(KeyClass::ActionFirst);
  }
  if (context.pending.actionLow != 0 || context.pending.actionHigh != 0) {
    // The commit is added to the action the key already carries, which stays in place.
    context.pending.actionLow |= static_cast<uint32_t>(settings::kActionCommit);
    return static_cast<int>(KeyClass::ActionFirst);
  }
  return static_cast<int>(KeyClass::CommitWithKey);
}

}  // namespace kal::engine
