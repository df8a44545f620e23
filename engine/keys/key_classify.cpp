// ClassifyKeyChar: whether a character key is a code key, an action, or commits.
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "engine/lookup/candidate_search.h"
#include "engine/modes/guide_mode.h"
#include "settings/key_slot.h"
#include "store/record_ops.h"

namespace kal::engine {

namespace lo = settings::layout;

namespace {

bool IsDigit(char16_t ch) { return (ch >= u'0' && ch <= u'9') || (ch >= 0xFF10 && ch <= 0xFF19); }

// A unit of a number typed after the temporary-English lead: digits and the full stop, also
// from the keypad.
bool IsNumberUnit(char16_t ch) { return IsDigit(ch) || ch == u'.' || ch == 0xFF0E; }

// Whether everything after the lead (units 1..n-1) is part of a number.
bool OnlyNumberAfterLead(const char16_t* code, int n) {
  for (int i = 1; i < n; ++i) {
    if (!IsNumberUnit(code[i])) return false;
  }
  return true;
}

}  // namespace

KeyClass ClassifyKeyChar(InputContext& context, char16_t ch) {
  if (context.resources == nullptr || ch == 0) return KeyClass::NotCode;
  // The code as it would be with ch at the cursor, packed.
  char16_t prospective[kMaxCodeUnits + 2];
  const int cursor = context.code.cursor >= 0 && context.code.cursor <= context.code.length
                         ? context.code.cursor
                         : context.code.length;
  int n = 0;
  for (int i = 0; i < cursor; ++i) prospective[n++] = context.code.units[i];
  prospective[n++] = ch;
  for (int i = cursor; i < context.code.length; ++i) prospective[n++] = context.code.units[i];
  uint8_t packed[store::kMaxPackedBytes + 2];
  const size_t packedLength = store::PackCode(
      std::u16string_view(prospective, static_cast<size_t>(n)), packed, sizeof(packed));
  if (packedLength == 0) return KeyClass::NotCode;
  const store::Key key(packed + 1, packedLength);

  const settings::KmeGroup kme = Kme(context);
  const uint8_t slot = settings::KeySlotOrNone(ch);
  const uint8_t F = slot != 0 ? kme.KeyClass(slot) : 0;
  const uint8_t Q = kme.Get(settings::kme_field::kQueryKey);
  const uint8_t E = kme.Get(settings::kme_field::kEnglishLeadKey);
  const uint8_t A = kme.Get(settings::kme_field::kAuxLeadKey);
  const uint8_t S = kme.Get(settings::kme_field::kSecondaryLeadKey);
  const uint8_t X = kme.Get(settings::kme_field::kExtraLeadKey);
  const CandidateList& list = context.candidates;

  // A space in the guide mode commits what was picked.
  if (ch == u' ' && context.code.length > 0 && GuideSpaceCommits(context))
    return KeyClass::CommitNow;

  if (context.code.length > 0) {
    if (Q != 0 && slot == Q) return KeyClass::Code;
    if (E != 0 && settings::KeySlotOrNone(context.code.units[0]) == E) {
      const bool eIsDigit = IsDigit(settings::CharFromKeySlot(E));
      if (eIsDigit && IsDigit(ch)) return KeyClass::Code;
      // A number after the lead is typed with the main keyboard's digits too: they must not
      // select candidates while the number is being typed.
      if (IsNumberUnit(ch) && OnlyNumberAfterLead(prospective, n)) return KeyClass::Code;
      if (ch == u' ') return list.count == 0 ? KeyClass::Code : KeyClass::ActionFirst;
      if (slot != E) return KeyClass::ActionFirst;
      if (context.code.length == 1) {
        return list.count == 0 ? KeyClass::NotCode : KeyClass::CommitNow;
      }
      context.candidates.Clear();
      return KeyClass::CommitNow;
    }
    const uint8_t last = packed[packedLength];
    if (!(kme.KeyClass(last) & lo::key_class::kCodeTerminator)) {
      if (F & lo::key_class::kCheckedCodeElement) {
        return AnyEntryWithPrefix(context, key) ? KeyClass::Code : KeyClass::ActionFirst;
      }
      if (F & lo::key_class::kCodeElement) return KeyClass::ActionFirst;
      return KeyClass::NotCode;
    }
    if (AnyEntryWithPrefix(context, key)) return KeyClass::Code;
    if (list.onPage == 1 && list.count == 1) return KeyClass::CommitWithKey;
    if (list.count <= 1) return KeyClass::ActionFirst;
    return KeyClass::NotCode;
  }

  if ((context.modes & kModeAssociation) &&
      (context.pending.actionLow != 0 || context.pending.actionHigh != 0)) {
    return KeyClass::ActionFirst;
  }
  if (F & lo::key_class::kCommitLead) {
    return AnyLongerEntry(context, key, nullptr) ? KeyClass::Code : KeyClass::NotCode;
  }
  if (Q != 0 && slot == Q &&
      (kme.Has(settings::kme_field::kFlags, lo::kme_flags::kQueryFirstKey) ||
       kme.Has(settings::kme_field::kFlags, lo::kme_flags::kQueryKeyRepeats))) {
    return KeyClass::Code;
  }
  if (slot != 0) {
    const uint32_t options = Ime(context).Get(settings::ime_field::kOptions);
    const bool mixedOrSecondary =
        (options & lo::options::kSearchSecondary) != 0 || (context.modes & kModeSecondaryOnly) != 0;
    const bool schemeHasAux = (options & lo::options::kSchemeAux) != 0;
    if (slot == E || (slot == S && !mixedOrSecondary) || (slot == A && !schemeHasAux) ||
        slot == X) {
      return KeyClass::Code;
    }
  }
  if (F & lo::key_class::kCodeElement) return KeyClass::Code;
  return KeyClass::NotCode;
}

}  // namespace kal::engine
