// Commit bookkeeping: saving a committed temporary word as a user word ("临时词上屏即存"), the
// commit history, and building temporary words from consecutive commits.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/commands/phrase_commands.h"
#include "engine/commit/commit_history.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/learning/learning.h"
#include "engine/learning/learning_records.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/modes.h"
#include "engine/text/text_buffer.h"
#include "platform/text.h"
#include "store/changes.h"
#include "store/search.h"

namespace kal::engine {

namespace {

namespace lo = settings::layout;
namespace rule = settings::layout::word_rule;

// A word built from the history may take at most this many characters, and the readings of its
// characters may multiply its codes up to this many.
constexpr int kMaxBuiltCharacters = 12;
constexpr size_t kMaxBuiltCodes = 64;
constexpr int kMaxJoinedEntries = 15;
constexpr uint32_t kSavedUserWordFlags = (store::kCategoryUser << store::kCategoryShift) | 1024;

// What the bookkeeping needs of the committed candidate, copied: saving a word may remap
// main.kmg, and another context may reuse the temporary word's slot.
struct CommittedWord {
  uint8_t kind = 0;
  uint32_t flags = 0;
  std::vector<uint8_t> code;
  std::vector<uint8_t> phrase;
  std::optional<uint32_t> tempOffset;  // the record lies in temp.kmg
};

CommittedWord CopyCommitted(InputContext& context, const Candidate& candidate) {
  CommittedWord word;
  word.kind = candidate.kind;
  word.flags = CandidateFlags(candidate);
  const auto code = CandidateCode(candidate);
  word.code.assign(code.begin(), code.end());
  if (candidate.kind & (kKindPhraseBit | kKindGuideSpecial)) {
    const auto phrase = CandidateWord(candidate);
    word.phrase.assign(phrase.begin(), phrase.end());
  }
  if (const auto record = FindCandidateRecord(context, candidate, kMainAndTemp);
      record && record->which == LearningTable::Temp) {
    word.tempOffset = record->entry.offset;
  }
  return word;
}

bool SameBytes(std::span<const uint8_t> a, const std::vector<uint8_t>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The temporary word becomes a user word of main.kmg. It leaves temp.kmg only once main.kmg
// holds it: a failed append keeps it where it was.
void SaveTemporaryWord(InputContext& context, const CommittedWord& word) {
  store::Store& tables = context.resources->store;
  if (!tables.main || !tables.temp || !word.tempOffset) return;
  const auto record = store::MakeEntryFromParts(kSavedUserWordFlags, word.code, word.phrase);
  if (!record) return;
  const uint8_t* viewBefore = tables.main->view;
  const size_t sizeBefore = tables.main->size;
  const store::AddResult added = store::AddRecord(*tables.main, *record);
  // The candidates point into the old mapping.
  if (tables.main->view != viewBefore || tables.main->size != sizeBefore) DropCandidates(context);
  if (added != store::AddResult::Added) return;
  store::TableWriteLock lock(*tables.temp);
  const auto still = store::EntryAtOffset(*tables.temp, *word.tempOffset);
  if (still && SameBytes(still->code, word.code) && SameBytes(still->phrase, word.phrase)) {
    store::RemoveEntry(*tables.temp, *word.tempOffset);
  }
}

bool JoinsHistory(const InputContext& context, const CommittedWord& word) {
  if (context.modes & kModeAssociation) return false;
  if (store::CategoryOf(word.flags) == store::kCategoryAuxiliary) return false;
  if (word.code.empty() || word.phrase.empty()) return false;
  if (word.phrase.size() > kHistoryMaxPhraseBytes) return false;
  return !IsPhraseCommand(word.phrase.data(), static_cast<int>(word.phrase.size()));
}

// One character of a joined text: where it lies in the text and its grid column.
struct JoinedCharacter {
  std::u16string text;
  const char16_t* grid = nullptr;  // kGridPositions units
};

// The characters of the last b history words, oldest first; empty when any word's text does not
// decode to characters.
std::vector<JoinedCharacter> JoinLast(const std::vector<HistoryWord>& history, int b, int limit) {
  std::vector<JoinedCharacter> joined;
  for (size_t w = history.size() - size_t(b); w < history.size(); ++w) {
    const HistoryWord& word = history[w];
    int e = 0;
    for (int k = 0; k < word.textLength; ++e) {
      const bool pair = k + 1 < word.textLength && word.text[k] >= 0xD800 &&
                        word.text[k] <= 0xDBFF && word.text[k + 1] >= 0xDC00 &&
                        word.text[k + 1] <= 0xDFFF;
      const int units = pair ? 2 : 1;
      // Past the limit the caller stops anyway; the grid has only 16 columns.
      if (static_cast<int>(joined.size()) > limit || e >= kGridCharacters) {
        joined.push_back({});
      } else {
        joined.push_back({std::u16string(word.text + k, size_t(units)), word.grid[e]});
      }
      k += units;
    }
  }
  return joined;
}

// The pinyin initials of a character from danzi.kmi (first unit of each reading, no repeats).
std::vector<char16_t> Initials(const store::CodeTable* danzi, const std::u16string& character) {
  std::vector<char16_t> initials;
  if (danzi == nullptr || danzi->IsEmpty()) return initials;
  for (const store::MapRecord& reading : store::MapLookup(*danzi, character)) {
    const std::u16string value = platform::Utf8ToUtf16(reading.value);
    if (value.empty() || value[0] == 0) continue;
    if (std::find(initials.begin(), initials.end(), value[0]) == initials.end()) {
      initials.push_back(value[0]);
    }
  }
  return initials;
}

// The codes the rule gives the joined characters; empty when a term cannot be served.
std::vector<std::u16string> CodesByRule(const std::vector<JoinedCharacter>& characters,
                                        const std::vector<uint16_t>& terms,
                                        const store::CodeTable* danzi) {
  std::vector<std::u16string> codes(1);
  for (const uint16_t term : terms) {
    const int e = (term >> rule::kCharShift) & rule::kCharMask;
    const int p = term & rule::kLetterMask;
    if (e < 1 || e > kGridCharacters || (term & rule::kFlagF)) return {};
    const bool known = e <= static_cast<int>(characters.size()) && characters[e - 1].grid;
    const char16_t unit =
        known && p >= 1 && p <= kGridPositions ? characters[e - 1].grid[p - 1] : 0;
    if (unit != 0) {
      for (std::u16string& code : codes) code += unit;
      continue;
    }
    if (p != 1 || !known) return {};
    const std::vector<char16_t> initials = Initials(danzi, characters[e - 1].text);
    if (initials.empty()) return {};
    std::vector<std::u16string> grown;
    for (const std::u16string& code : codes) {
      for (const char16_t initial : initials) {
        if (grown.size() >= kMaxBuiltCodes) break;
        grown.push_back(code + initial);
      }
    }
    codes = std::move(grown);
  }
  return codes;
}

bool TableHolds(const store::CodeTable* table, const store::RecordBytes& record) {
  if (table == nullptr || table->IsEmpty()) return false;
  return store::LocateEntry(*table, record.data() + store::kFlagsSize, store::CompareEntries) > 0;
}

void AddBuiltWord(InputContext& context, const std::u16string& code, const std::string& text) {
  store::Store& tables = context.resources->store;
  uint8_t packed[store::kMaxPackedBytes + 1];
  const size_t written = store::PackCode(code, packed, sizeof packed);
  if (written == 0) return;
  const auto record = store::MakeEntryFromParts(
      0, store::Key(packed + 1, written),
      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (!record) return;
  if (TableHolds(tables.main.get(), *record)) return;
  // Another context may build the same word from the shared history at the same moment.
  store::TableWriteLock lock(*tables.temp);
  if (TableHolds(tables.temp.get(), *record)) return;
  store::AddTempEntry(*tables.temp, *record);
}

}  // namespace

void RecordCommit(InputContext& context, int candidateIndex) {
  if (context.resources == nullptr || (context.modes & kModeEnglishAny) ||
      InTemporaryEnglishCode(context)) {
    return;
  }
  CandidateList& list = context.candidates;
  if (candidateIndex < 0 || candidateIndex >= list.count) return;
  const Candidate& chosen = list.entries[candidateIndex];
  // 在线删词 works on this one.
  context.lastSelected.Remember(chosen);
  const CommittedWord word = CopyCommitted(context, chosen);

  const settings::ImeGroup ime = Ime(context);
  if (ime.Has(settings::ime_field::kOptions, lo::options::kTempWordsSaveOnCommit) &&
      word.tempOffset) {
    SaveTemporaryWord(context, word);
  }
  if (!JoinsHistory(context, word)) return;
  const auto terms = Kme(context).WordRule(
      CountUtf8Chars(word.phrase.data(), static_cast<int>(word.phrase.size())));
  AppendHistory(WriteIme(context), MakeHistoryWord(word.phrase, word.code, terms));
  BuildTemporaryWords(context);
}

void BuildTemporaryWords(InputContext& context) {
  if (context.resources == nullptr) return;
  store::Store& tables = context.resources->store;
  if (!tables.temp || tables.temp->IsEmpty()) return;
  if (!Ime(context).Has(settings::ime_field::kOptions, lo::options::kTempWords)) return;
  const std::vector<HistoryWord> history = ReadHistory(Ime(context));
  const int count = static_cast<int>(history.size());
  for (int b = 2; b <= kMaxJoinedEntries && b <= count; ++b) {
    const std::vector<JoinedCharacter> characters = JoinLast(history, b, kMaxBuiltCharacters);
    const int n = static_cast<int>(characters.size());
    if (n < 2 || n > kMaxBuiltCharacters) break;
    std::u16string text;
    for (const JoinedCharacter& c : characters) text += c.text;
    const std::string utf8 = platform::Utf16ToUtf8(text);
    const auto codes =
        CodesByRule(characters, Kme(context).WordRule(size_t(n)), tables.danzi.get());
    for (const std::u16string& code : codes) AddBuiltWord(context, code, utf8);
  }
}

}  // namespace kal::engine
