#include "engine/lookup/output_conversion.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "engine/commands/phrase_commands.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "engine/text/text_buffer.h"
#include "settings/settings_layout.h"
#include "store/search.h"
#include "store/table_layout.h"

namespace kal::engine {

namespace {

namespace options = settings::layout::options;

// More forms than this for one word are not offered (a damaged map could hold thousands).
constexpr int kMaxForms = 16;

uint32_t ConversionBit(bool toTraditional) {
  return toTraditional ? options::kConvertTraditional : options::kConvertSimplified;
}

bool IsPhraseKind(uint8_t kind) { return (kind & (kKindPhraseBit | kKindGuideSpecial)) != 0; }

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The values a map holds for a key, in the order of their records in the file (the order the
// map lookup gives), at most kMaxForms of them. Found by one binary search and a walk over the
// neighbouring records with the same key; nothing is allocated.
struct MapValues {
  std::array<store::MapRecord, kMaxForms> records;
  int count = 0;
};

MapValues LookUpValues(const store::CodeTable& map, std::string_view key) {
  MapValues values;
  if (key.empty() || key.size() > store::kMaxPackedBytes) return values;
  const int32_t found = store::MapFind(map, key);
  if (found <= 0) return values;
  const int64_t count = store::EntryCount(map);
  auto sameKey = [&](int64_t index, store::MapRecord* record) {
    if (index < 0 || index >= count) return false;
    const auto at = store::MapRecordAt(map, static_cast<uint32_t>(index));
    if (!at || at->key != key) return false;
    *record = *at;
    return true;
  };
  store::MapRecord record;
  if (!sameKey(found - 1, &record)) return values;
  values.records[values.count++] = record;
  // Outward from the hit, one step up and one down in turn, so that a run longer than the cap
  // keeps the records nearest to the hit.
  int64_t up = int64_t{found} - 2;
  int64_t down = found;
  bool upOpen = true;
  bool downOpen = true;
  while ((upOpen || downOpen) && values.count < kMaxForms) {
    if (upOpen) {
      upOpen = sameKey(up, &record);
      if (upOpen) {
        values.records[values.count++] = record;
        --up;
      }
    }
    if (downOpen && values.count < kMaxForms) {
      downOpen = sameKey(down, &record);
      if (downOpen) {
        values.records[values.count++] = record;
        ++down;
      }
    }
  }
  std::sort(
      values.records.begin(), values.records.begin() + values.count,
      [](const store::MapRecord& a, const store::MapRecord& b) { return a.offset < b.offset; });
  return values;
}

// The word a candidate converts, or nothing when it is no convertible phrase.
std::span<const uint8_t> ConvertibleWord(const Candidate& candidate) {
  if (!IsPhraseKind(candidate.kind)) return {};
  const std::span<const uint8_t> word = CandidateWord(candidate);
  if (word.empty() || IsPhraseCommand(word.data(), static_cast<int>(word.size()))) return {};
  return word;
}

// Which form of its word an entry stands for: the number of copies of the same candidate right
// before it.
int FormIndex(const CandidateList& list, int index) {
  const Candidate& candidate = list.entries[index];
  int form = 0;
  while (index - form > 0) {
    const Candidate& before = list.entries[index - form - 1];
    if (before.record != candidate.record || before.kind != candidate.kind) break;
    ++form;
  }
  return form;
}

// Gives a candidate with several forms one list entry per form: copies right behind it, so
// that paging, the candidate count and the unique-candidate rule see one entry per choice. Runs
// when the candidate's first slot is built (pages are built from the front, so everything before
// a page is already expanded); a run that is already complete is left alone. The list keeps its
// capacity: entries pushed beyond it are dropped.
void ExpandForms(CandidateList& list, int index, int forms) {
  int run = 1;
  while (index + run < list.count && FormIndex(list, index + run) == run) ++run;
  const int missing = std::min(forms - run, kMaxCandidates - list.count);
  if (missing <= 0) return;
  const int tail = index + run;
  std::copy_backward(list.entries + tail, list.entries + list.count,
                     list.entries + list.count + missing);
  std::fill(list.entries + tail, list.entries + tail + missing, list.entries[index]);
  list.count += missing;
}

bool IsContinuationByte(uint8_t byte) { return (byte & 0xC0) == 0x80; }

int DecodeInto(std::string_view utf8, char16_t* out, int capacity) {
  return DecodeUtf8(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int>(utf8.size()),
                    out, capacity);
}

// Converts character by character: each character by the first value of its own entry, or
// unchanged. Returns the units written to out.
int ConvertPerCharacter(const store::CodeTable& map, std::span<const uint8_t> word, char16_t* out,
                        int capacity) {
  int written = 0;
  size_t start = 0;
  while (start < word.size() && written < capacity) {
    size_t end = start + 1;
    while (end < word.size() && IsContinuationByte(word[end])) ++end;
    const std::string_view character = AsText(word.subspan(start, end - start));
    const MapValues values = LookUpValues(map, character);
    written += DecodeInto(values.count > 0 ? values.records[0].value : character, out + written,
                          capacity - written);
    start = end;
  }
  return written;
}

// Output = the converted text; display = "converted(word)" when it differs, else the converted
// text. Both cut to the slot's capacity.
void FillSlot(PageSlot& slot, const char16_t* converted, int convertedLength,
              std::span<const uint8_t> word) {
  char16_t original[kMaxTextUnits];
  const int originalLength = DecodeInto(AsText(word), original, kMaxTextUnits);
  slot.outputLength =
      static_cast<uint16_t>(CopyUnits(converted, convertedLength, slot.output, kMaxTextUnits));
  slot.output[slot.outputLength] = 0;
  slot.hasOutput = true;
  slot.commitKind = kCommitText;

  int n = CopyUnits(converted, convertedLength, slot.display, kMaxTextUnits);
  if (std::u16string_view(converted, convertedLength) !=
      std::u16string_view(original, originalLength)) {
    if (n < kMaxTextUnits) slot.display[n++] = u'(';
    n += CopyUnits(original, originalLength, slot.display + n, kMaxTextUnits - n);
    if (n < kMaxTextUnits) slot.display[n++] = u')';
  }
  slot.display[n] = 0;
  slot.displayLength = static_cast<uint16_t>(n);
}

}  // namespace

void SetOutputConversion(InputContext& context, bool toTraditional, bool on) {
  const settings::ImeGroupWriter ime = WriteIme(context);
  ime.SetBits(settings::ime_field::kOptions, ConversionBit(toTraditional), on);
  if (toTraditional && on)
    ime.SetBits(settings::ime_field::kOptions, options::kConvertSimplified, false);
}

void ToggleOutputConversion(InputContext& context, bool toTraditional) {
  SetOutputConversion(context, toTraditional, !OutputConversionOn(context, toTraditional));
}

bool OutputConversionOn(const InputContext& context, bool toTraditional) {
  return (Ime(context).Get(settings::ime_field::kOptions) & ConversionBit(toTraditional)) != 0;
}

const store::CodeTable* ActiveConversionMap(const InputContext& context) {
  if (context.resources == nullptr) return nullptr;
  const store::Store& tables = context.resources->store;
  if (OutputConversionOn(context, true)) {
    return tables.traditional && !tables.traditional->IsEmpty() ? tables.traditional.get()
                                                                : nullptr;
  }
  if (OutputConversionOn(context, false)) {
    return tables.simplified && !tables.simplified->IsEmpty() ? tables.simplified.get() : nullptr;
  }
  return nullptr;
}

int ConvertDisplay(InputContext& context, int candidateIndex, int slot) {
  const store::CodeTable* map = ActiveConversionMap(context);
  CandidateList& list = context.candidates;
  if (map == nullptr || candidateIndex < 0 || candidateIndex >= list.count || slot < 0 ||
      slot >= kMaxPageSlots) {
    return 0;
  }
  const std::span<const uint8_t> word = ConvertibleWord(list.entries[candidateIndex]);
  if (word.empty()) return 0;

  char16_t converted[kMaxTextUnits];
  int convertedLength = 0;
  const MapValues values = LookUpValues(*map, AsText(word));
  if (values.count > 0) {
    // A copy beyond the forms (a duplicate that did not come from the expansion) shows the
    // first form.
    const int form = FormIndex(list, candidateIndex);
    if (form == 0) ExpandForms(list, candidateIndex, values.count);
    convertedLength =
        DecodeInto(values.records[form < values.count ? form : 0].value, converted, kMaxTextUnits);
  } else if (CountUtf8Chars(word.data(), static_cast<int>(word.size())) >= 2) {
    convertedLength = ConvertPerCharacter(*map, word, converted, kMaxTextUnits);
  } else {
    return 0;
  }
  FillSlot(list.slots[slot], converted, convertedLength, word);
  list.slots[slot].candidate = candidateIndex;
  return 1;
}

}  // namespace kal::engine
