// Committing: from a page slot (or the typed code) through the commit buffer to the application.
#include "engine/commit/commit.h"

#include <vector>

#include "engine/commands/phrase_commands.h"
#include "engine/commit/punctuation.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/learning/learning.h"
#include "engine/lookup/lookup.h"
#include "engine/modes/guide_mode.h"
#include "engine/modes/modes.h"
#include "engine/text/text_buffer.h"
#include "platform/desktop.h"
#include "settings/key_slot.h"

namespace kal::engine {

namespace {

// The typed code as the commit: without a leading temporary-English lead, keypad and control
// units as their ASCII characters, full width when asked (not in temporary English).
void TakeTypedCode(InputContext& context) {
  const int start = CodeStartsWithEnglishLead(context) ? 1 : 0;
  int n = 0;
  for (int i = start; i < context.code.length && n < kMaxTextUnits; ++i) {
    char16_t unit = context.code.units[i];
    if (unit >= 0xFF0A && unit <= 0xFF19) unit = static_cast<char16_t>(unit - 0xFF00);
    if (unit < 0x20) unit = static_cast<char16_t>(unit + 0x20);
    context.commit.units[n++] = unit;
  }
  context.commit.SetLength(n);
  context.commit.kind = kCommitEnglish;
  if ((context.modes & kModeFullWidth) && !InTemporaryEnglishCode(context)) {
    ToFullWidth(context.commit.units, n);
  }
}

bool IsAsciiUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsAsciiLower(char16_t c) { return c >= u'a' && c <= u'z'; }

// English mode, temporary English, or a code behind the temporary-English lead.
bool InEnglishTyping(const InputContext& context) {
  return (context.modes & kModeEnglishAny) || InTemporaryEnglishCode(context);
}

void SendKeyAgain(InputContext& context) {
  if (context.desktop == nullptr || (context.pending.keyCode & 0xFF) == 0) return;
  platform::KeyStroke down;
  down.virtualKey = static_cast<uint16_t>(context.pending.keyCode & 0xFF);
  down.scanCode = context.pending.scanCode;
  platform::KeyStroke up = down;
  up.keyUp = true;
  context.desktop->InjectKeys({down, up});
}

}  // namespace

int TakeCandidateText(InputContext& context, int slot) {
  CandidateList& list = context.candidates;
  int pageSlot = slot;
  if (slot == kSlotSelected || slot == kSlotSelectedResend) {
    pageSlot = list.selection + 1;
  } else if (slot == kSlotLastOnPage) {
    pageSlot = list.onPage;
  }
  const bool askedSelected = slot == kSlotSelected || slot == kSlotSelectedResend;
  if (slot == kSlotTypedCode || pageSlot == 0 || (askedSelected && list.count == 0)) {
    TakeTypedCode(context);
    return -1;
  }
  if (pageSlot < 1 || pageSlot > list.onPage || pageSlot > kMaxPageSlots) return kSlotEmpty;
  const PageSlot& s = list.slots[pageSlot - 1];
  const char16_t* text = s.hasOutput ? s.output : s.display;
  const int length = s.hasOutput ? s.outputLength : s.displayLength;
  context.commit.Assign(text, length);
  context.commit.kind = s.commitKind != 0 ? s.commitKind : kCommitText;
  context.commit.kind = ClassifyCommand(context, slot);
  if (InEnglishTyping(context)) {
    // Restore the capitals the user typed; the word starts after a lead key.
    const int start = EnglishWordStart(context);
    for (int i = 0; i < context.commit.length && start + i < context.code.length; ++i) {
      if (IsAsciiUpper(context.code.units[start + i]) && IsAsciiLower(context.commit.units[i])) {
        context.commit.units[i] = static_cast<char16_t>(context.commit.units[i] - 0x20);
      }
    }
  }
  return s.candidate;
}

CommitOutcome CommitCandidate(InputContext& context, int slot, bool noFollowUp, bool notify) {
  CommitOutcome outcome;
  // 1. The guide mode sees the slot first.
  bool guideCommitted = false;
  switch (GuideSelect(context, slot)) {
    case GuideAnswer::CommitReady:
      guideCommitted = true;
      break;
    case GuideAnswer::Searched:
      outcome.result = CommitResult::Refreshed;
      return outcome;
    case GuideAnswer::Swallowed:
    case GuideAnswer::EraseRequested:
      outcome.result = CommitResult::Swallowed;
      return outcome;
    case GuideAnswer::NotTaken:
      break;
  }

  int index = -1;
  if (!guideCommitted) {
    // 2. The slot's text into the commit buffer.
    index = TakeCandidateText(context, slot);
    if (index == kSlotEmpty) return outcome;

    // 3. A candidate that replaces the code.
    if (context.commit.kind == kCommitReplaceCode) {
      context.code.Replace(context.commit.View(), context.commit.length);
      outcome.result = CommitResult::CodeReplaced;
      outcome.search = SearchCode(context);
      return outcome;
    }

    if (index >= 0 && index < context.candidates.count) {
      const Candidate& chosen = context.candidates.entries[index];
      // 4. Frequency, except for temporary words.
      if (chosen.kind != kKindTemp) AdjustFrequency(context, index);
      // 5. Bookkeeping; English words are not remembered.
      if (!InEnglishTyping(context)) {
        context.lastSelected.Remember(chosen);
        RecordCommit(context, index);
      }
    }
  }

  // 6. Output.
  if (context.commit.kind & kCommitText) {
    LoadFollowLists(context, context.commit.units, context.commit.length);
    context.result.Assign(context.commit.View());
    context.association.keyLength =
        EncodeUtf8(context.commit.units, context.commit.length, context.association.key,
                   static_cast<int>(sizeof(context.association.key)) - 1);
    context.lastOutput.Assign(context.commit.View());
    if (notify && context.host) context.host->ResultReady(context);
  }
  if (context.commit.kind & kCommitPhraseCommand) RunCommand(context);
  outcome.result = CommitResult::Committed;

  // 7. Follow-ups.
  if (noFollowUp) return outcome;
  const bool resend = slot == kSlotSelectedResend && !context.pending.TypesCharacter();
  if (slot != kSlotSelectedResend && (context.commit.kind & kCommitText)) {
    const uint32_t keptKind = context.commit.kind;
    const int found = AssociateAfterCommit(context);
    if (found > 0) {
      context.modes |= kModeAssociation;
      context.code.Clear();
      context.composition.SetSpace();
      context.commit.kind = keptKind;
      outcome.result = CommitResult::Association;
      return outcome;
    }
  }
  // 8. Close; a 首选顶屏 key that types no character reaches the application afterwards.
  CloseComposition(context);
  if (resend) SendKeyAgain(context);
  return outcome;
}

}  // namespace kal::engine
