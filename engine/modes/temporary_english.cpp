// Temporary English: a code that starts with the lead "临时英文引导字符" is an English word, or a
// number offered as numerals, amounts, dates and symbol forms ("//开启临时英文输入状态，此时可使用
// 快捷日期、人民币大写金额输入").
#include <cstring>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/candidate_search.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/modes.h"
#include "engine/text/number_forms.h"
#include "engine/text/text_buffer.h"
#include "settings/key_slot.h"
#include "store/table_layout.h"

namespace kal::engine {

namespace {

static_assert(kNumberFormSlots == kMaxNumberForms);
constexpr uint32_t kFirstFormPriority = 0xEEEEEE;

// A digit or full stop of the number (keypad keys as their ASCII forms); 0 for anything else.
char16_t NumberUnit(char16_t unit) {
  if ((unit >= u'0' && unit <= u'9') || unit == u'.') return unit;
  if (unit >= 0xFF10 && unit <= 0xFF19) return static_cast<char16_t>(u'0' + (unit - 0xFF10));
  if (unit == 0xFF0E) return u'.';
  return 0;
}

// Fills the list with the forms of number, in their order, and orders it; the candidates left.
int OfferForms(InputContext& context, std::u16string_view number) {
  NumberForms forms;
  BuildNumberForms(number, &forms);
  int added = 0;
  for (int i = 0; i < forms.count; ++i) {
    uint8_t utf8[4 * (kMaxNumberFormUnits + 1)];
    const int n = EncodeUtf8(forms.text[i], forms.length[i], utf8, static_cast<int>(sizeof(utf8)));
    // A form whose text does not fit a record is left out.
    if (n <= 0 || n > static_cast<int>(store::kMaxPackedBytes)) continue;
    uint8_t* record = context.association.formRecords[added];
    std::memset(record, 0, kNumberFormRecordBytes);
    record[4] = static_cast<uint8_t>(n);
    std::memcpy(record + 5, utf8, static_cast<size_t>(n));
    Candidate c;
    c.record = record;
    c.kind = kKindRepeat;
    c.priority = kFirstFormPriority - static_cast<uint32_t>(added);
    c.codeLength = static_cast<uint8_t>(n);
    if (!AddCandidate(context, c)) break;
    ++added;
  }
  OrderCandidates(context);
  return context.candidates.count;
}

}  // namespace

bool CodeStartsWithEnglishLead(const InputContext& context) {
  if (context.resources == nullptr || context.code.length <= 0) return false;
  const uint8_t lead = Kme(context).Get(settings::kme_field::kEnglishLeadKey);
  const auto first = settings::KeySlotFromChar(context.code.units[0]);
  return lead != 0 && first && *first == lead;
}

bool InTemporaryEnglishCode(const InputContext& context) {
  return (context.modes & kModeTempEnglish) || CodeStartsWithEnglishLead(context);
}

bool TemporaryEnglishSearch(InputContext& context, SearchOutcome* outcome) {
  if (context.resources == nullptr || context.code.length <= 1) return false;
  CandidateList& list = context.candidates;
  // The page the user saw: the search that led here emptied the list but left the slots alone.
  const bool formsWereShown = (context.modes & kModeTempEnglishNumbers) != 0;
  const int shownFirst = list.slots[0].candidate;

  // 1, 2. The number after the lead, and a letter a..j that picks one of its forms.
  bool numberTyped = true;
  char16_t number[kMaxCodeUnits + 1];
  int numberLength = 0;
  int pick = -1;
  for (int i = 1; i < context.code.length; ++i) {
    const char16_t unit = NumberUnit(context.code.units[i]);
    if (unit != 0) {
      number[numberLength++] = unit;
      continue;
    }
    const char16_t c = context.code.units[i];
    if (c >= u'a' && c <= u'j' && numberLength > 0 && formsWereShown) {
      pick = c - u'a';
    } else {
      numberTyped = false;
    }
    break;
  }
  const std::u16string_view numberText(number, static_cast<size_t>(numberLength));

  list.Clear();
  context.modes &= ~(kModeTempEnglishNumbers | kModeTempEnglishWord);
  if (pick >= 0) {
    const int count = OfferForms(context, numberText);
    const int first = shownFirst >= 0 && shownFirst < count ? shownFirst : 0;
    const int onPage =
        count - first < CurrentPageSize(context) ? count - first : CurrentPageSize(context);
    if (pick < onPage) {
      // The page shown may lie behind the candidates ordered so far.
      OrderCandidatesThrough(context, first + pick + 1);
      list.entries[0] = list.entries[first + pick];
      list.count = 1;
      BuildFirstPage(context);
      context.modes |= kModeTempEnglishNumbers;
      context.association.numberTyped = true;
      BuildCompositionText(context);
      *outcome = SearchOutcome::CommitUnique;
      return true;
    }
    // A letter beyond the page ends the number like any other character.
    list.Clear();
    numberTyped = false;
  }
  context.association.numberTyped = numberTyped;

  // 3. An English word.
  if (!numberTyped) {
    *outcome = EnglishLookup(context);
    context.modes |= kModeTempEnglishWord;
    return true;
  }

  // 4. The number forms; the candidate window labels their slots a, b, ...
  OfferForms(context, numberText);
  context.modes |= kModeTempEnglishNumbers;
  BuildCompositionText(context);
  *outcome = SearchOutcome::Normal;
  return true;
}

void StartTemporaryEnglish(InputContext& context) { context.modes |= kModeTempEnglish; }

}  // namespace kal::engine
