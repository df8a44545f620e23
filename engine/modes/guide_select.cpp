// Picking candidates in the guide mode: the two picks and the saved pair, the multi-step text
// behind the guide position, and the guide's special entries that replace earlier output.
#include <algorithm>

#include "engine/commit/commit.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/guide_mode.h"
#include "engine/modes/modes.h"
#include "engine/text/text_buffer.h"
#include "store/changes.h"
#include "store/search.h"

namespace kal::engine {

namespace {

// A user word of category 2 with order value 16384.
constexpr uint32_t kGuidePairFlags = 0x02004000;
constexpr int kGuidePairCodeUnits = 6;

struct Picked {
  const Candidate* candidate = nullptr;
  char16_t phrase[kMaxTextUnits + 1] = {};
  int phraseLength = 0;
  char16_t code[kGuideWordCodeUnits + 1] = {};
  int codeLength = 0;
};

bool PickSlot(const InputContext& context, int slot, Picked* picked) {
  const CandidateList& list = context.candidates;
  int pageSlot = slot;
  if (slot == kSlotSelected || slot == kSlotSelectedResend) pageSlot = list.selection + 1;
  if (slot == kSlotLastOnPage) pageSlot = list.onPage;
  const Candidate* c = PageSlotCandidate(context, pageSlot);
  if (c == nullptr) return false;
  picked->candidate = c;
  const auto word = CandidateWord(*c);
  picked->phraseLength =
      DecodeUtf8(word.data(), static_cast<int>(word.size()), picked->phrase, kMaxTextUnits);
  const auto code = CandidateCode(*c);
  char16_t unpacked[store::kMaxPackedBytes + 1];
  const int n = static_cast<int>(store::UnpackCode(code, unpacked, std::size(unpacked)));
  picked->codeLength = CopyUnits(unpacked, n, picked->code, kGuideWordCodeUnits);
  return true;
}

void SetCommit(InputContext& context, const char16_t* a, int aLength, const char16_t* b,
               int bLength) {
  context.commit.Assign(a, aLength);
  context.commit.Append(b, bLength);
  context.commit.kind = kCommitText;
}

// The pinyin initial of a character from danzi.kmi (its first reading); 0 when it has none.
char16_t InitialOf(const InputContext& context, char16_t character) {
  const store::CodeTable* danzi = context.resources->store.danzi.get();
  if (danzi == nullptr || character == 0) return 0;
  const auto records = store::MapLookup(*danzi, std::u16string_view(&character, 1));
  if (records.empty() || records.front().value.empty()) return 0;
  const char initial = records.front().value[0];
  return initial > 0x20 && initial < 0x7F ? static_cast<char16_t>(initial) : 0;
}

// Adds the pair to main.kmg as a user word unless it is there already.
void SavePair(InputContext& context, const char16_t* code, int codeLength) {
  store::CodeTable* main = context.resources->store.main.get();
  if (main == nullptr) return;
  uint8_t packed[store::kMaxPackedBytes + 2];
  const size_t n = store::PackCode(std::u16string_view(code, static_cast<size_t>(codeLength)),
                                   packed, sizeof(packed));
  if (n == 0) return;
  uint8_t phrase[4 * kMaxTextUnits];
  const int phraseBytes = EncodeUtf8(context.commit.units, context.commit.length, phrase,
                                     static_cast<int>(store::kMaxPackedBytes));
  const auto record =
      store::MakeEntryFromParts(kGuidePairFlags, store::Key(packed + 1, n),
                                std::span<const uint8_t>(phrase, static_cast<size_t>(phraseBytes)));
  if (!record) return;
  const uint8_t* viewBefore = main->view;
  const size_t sizeBefore = main->size;
  store::AddRecord(*main, *record);
  // The candidates point into the old mapping.
  if (main->view != viewBefore || main->size != sizeBefore) DropCandidates(context);
}

// A special entry's phrase: its text, a zero byte and two trailing bytes, the last one the number
// of characters of earlier output that the text replaces.
bool SpecialErase(InputContext& context, const Picked& picked) {
  if (picked.candidate->kind != kKindGuideSpecial) return false;
  const auto word = CandidateWord(*picked.candidate);
  const size_t L = word.size();
  if (L < 4 || word[L - 3] != 0) return false;
  char16_t text[kMaxTextUnits + 1];
  const int n = DecodeUtf8(word.data(), static_cast<int>(L - 3), text, kMaxTextUnits);
  // The count comes from the table: never erase more than was output.
  const int erase = std::min<int>(word[L - 1], context.lastOutput.length);
  context.lastOutput.Assign(text, n);
  CloseComposition(context);
  EraseOutput(context, erase);
  return true;
}

}  // namespace

int GuidePairCode(int mode, const char16_t* firstCode, int firstLength, const char16_t* secondCode,
                  int secondLength, const char16_t initials[2], char16_t* out) {
  int n = 0;
  auto take = [&](const char16_t* code, int length, int unit) {
    if (unit >= 1 && unit <= length && code[unit - 1] != 0) out[n++] = code[unit - 1];
  };
  if (mode == 1) {
    take(firstCode, firstLength, 1);
    take(firstCode, firstLength, 2);
    take(secondCode, secondLength, 1);
    take(secondCode, secondLength, 2);
    take(firstCode, firstLength, 3);
    take(firstCode, firstLength, 5);
  } else if (mode == 2) {
    take(initials, 2, 1);
    take(initials, 2, 2);
    take(firstCode, firstLength, 1);
    take(firstCode, firstLength, 2);
    take(secondCode, secondLength, 1);
    take(secondCode, secondLength, 2);
  }
  return n;
}

GuideAnswer GuideSelect(InputContext& context, int slot) {
  if (context.resources == nullptr || (context.modes & (kModeEnglish | kModeAssociation)) ||
      InTemporaryEnglishCode(context)) {
    return GuideAnswer::NotTaken;
  }
  GuideState& g = context.guide;
  // A space on an empty list commits what the guide holds, as 英文上屏 does.
  const bool askedSelected = slot == kSlotSelected || slot == kSlotSelectedResend;
  if (slot == kSlotTypedCode || (askedSelected && context.candidates.count == 0)) {
    if (g.position > 0) {
      SetCommit(context, g.accumulated, g.accumulatedLength, nullptr, 0);
      return GuideAnswer::CommitReady;
    }
    if (g.mode != 0 && g.firstWordLength > 0) {
      SetCommit(context, g.firstWord, g.firstWordLength, nullptr, 0);
      return GuideAnswer::CommitReady;
    }
    return GuideAnswer::NotTaken;
  }

  Picked picked;
  if (!PickSlot(context, slot, &picked)) return GuideAnswer::NotTaken;

  if (g.mode != 0) {
    if (context.code.cursor < context.code.length && g.firstWordLength == 0) {
      // First pick: the phrase waits in front of the rest of the code.
      g.firstWordLength =
          CopyUnits(picked.phrase, picked.phraseLength, g.firstWord, kGuideWordUnits);
      g.firstWord[g.firstWordLength] = 0;
      g.firstCodeLength =
          CopyUnits(picked.code, picked.codeLength, g.firstCode, kGuideWordCodeUnits);
      g.firstCode[g.firstCodeLength] = 0;
      context.code.KeepFromCaret();
      g.lengthSeen = context.code.length;
      SearchCode(context);
      return GuideAnswer::Searched;
    }
    // Second pick: the pair goes out and, with a full code, joins the user words.
    const char16_t* firstCode = g.firstCode;
    const int firstCodeLength = g.firstCodeLength;
    const char16_t* secondCode = picked.code;
    const int secondCodeLength = picked.codeLength;
    char16_t initials[2] = {g.savedInitials[0], g.savedInitials[1]};
    SetCommit(context, g.firstWord, g.firstWordLength, picked.phrase, picked.phraseLength);
    if (g.mode == 2) {
      const char16_t first = g.firstWordLength > 0 ? g.firstWord[0] : 0;
      const char16_t second = picked.phraseLength > 0 ? picked.phrase[0] : 0;
      if (const char16_t i = InitialOf(context, first)) initials[0] = i;
      if (const char16_t i = InitialOf(context, second)) initials[1] = i;
    }
    char16_t pairCode[8];
    const int pairLength = GuidePairCode(g.mode, firstCode, firstCodeLength, secondCode,
                                         secondCodeLength, initials, pairCode);
    if (pairLength == kGuidePairCodeUnits && g.firstWordLength > 0) {
      SavePair(context, pairCode, pairLength);
    }
    return GuideAnswer::CommitReady;
  }

  if (SpecialErase(context, picked)) return GuideAnswer::EraseRequested;

  if (context.code.cursor < context.code.length) {
    // One more step: the phrase is kept, the rest of the code goes on behind the guide position.
    g.position = context.code.cursor;
    g.accumulatedLength +=
        CopyUnits(picked.phrase, picked.phraseLength, g.accumulated + g.accumulatedLength,
                  kGuideAccumulatedUnits - g.accumulatedLength);
    g.accumulated[g.accumulatedLength] = 0;
    context.code.cursor = context.code.length;
    SearchCode(context);
    return GuideAnswer::Searched;
  }
  if (g.accumulatedLength > 0) {
    SetCommit(context, g.accumulated, g.accumulatedLength, picked.phrase, picked.phraseLength);
    return GuideAnswer::CommitReady;
  }
  return GuideAnswer::NotTaken;
}

}  // namespace kal::engine
