/*
 * Turns IMM32 notifications and context switches into a mask of window steps, and picks the form
 * that supplies the caret position. The functions read only their arguments and keep no state, so
 * the caller has to gather the facts anew for each message. The order in which bits are joined
 * here means nothing: the steps run by bit position, so a new step needs a bit in the right place.
 */
#include "host/ui_window_rules.h"

namespace kal::host {

namespace {

namespace step = ui_step;

uint32_t StatusFromSettings(const UiWindowFacts& facts) {
  return facts.hideStatusBySettings ? step::kHideStatus : step::kShowStatus;
}

}  // namespace

uint32_t UiStepsForNotify(unsigned code, const UiWindowFacts& facts) {
  namespace n = ime_notify;
  switch (code) {
    case n::kOpenStatusWindow:
      // Without kNoteStatusOpened here, this notification alone does not count the bar as opened,
      // and later mode changes keep testing statusWindowOpened.
      if (facts.hideStatusBySettings) return step::kHideStatus;
      return step::kNoteStatusOpened | step::kCreateStatus | step::kShowStatus;
    case n::kCloseStatusWindow:
      return step::kHideStatus;
    case n::kOpenCandidate:
    case n::kChangeCandidate:
      return step::kWantCandidates;
    case n::kCloseCandidate:
      // The condition groups as (candidates or composition) ? 0 : step, so composition text alone
      // keeps the window wanted after its candidates close.
      return facts.hasCandidates || facts.hasComposition ? 0 : step::kUnwantCandidates;
    case n::kSetConversionMode:
    case n::kSetSentenceMode:
    case n::kSetOpenStatus:
      // Modes are followed even before the status window has been opened; only the refreshes wait
      // for it.
      if (!facts.statusWindowOpened) return step::kFollowModes;
      if (facts.hideStatusBySettings) return step::kFollowModes | step::kHideStatus;
      return step::kFollowModes | step::kRefreshStatus | step::kRefreshCandidates;
    case n::kSetCandidatePos:
    case n::kSetCompositionWindow: {
      uint32_t steps = step::kWantCandidates;
      // While a key runs, the module itself asks for the caret once the key is done.
      if (!facts.keyBeingProcessed && facts.compositionOpen) {
        // With a composition open and no key running, kSetCandidatePos gives 0x40 | 0x400 | 0x2000
        // = 0x2440 and kSetCompositionWindow gives 0x1440. The caret bit is lower than both show
        // bits, so the window is placed by the new caret.
        steps |=
            step::kReadCaret | (code == n::kSetCandidatePos ? step::kShowCandidatesAtPositiveCaret
                                                            : step::kShowCandidates);
      }
      return steps;
    }
    case n::kSetCompositionFont:
      return step::kReadCaretBox;
    case n::kSetStatusWindowPos:
      return facts.keyBeingProcessed ? 0 : StatusFromSettings(facts);
    case n::kStatusWindow:
      return StatusFromSettings(facts);
    case n::kCaret:
      // The window follows the caret that the application reports after an update.
      return step::kReadCaret | (facts.compositionOpen ? step::kShowCandidates : 0);
    case n::kClosed:
      return step::kMarkClosed;
    case n::kHotKeys:
      return step::kRegisterHotKeys;
    default:
      // No guideline is ever set, and IMN_PRIVATE carries nothing for this module.
      return 0;
  }
}

uint32_t UiStepsForSetContext(bool active, uint32_t showFlags, const UiWindowFacts& facts) {
  if (!active) {
    return step::kHideStatus | step::kHideCandidates | step::kHideSoftKeyboard | step::kDeactivate |
           step::kUnregisterHotKeys;
  }
  uint32_t steps = step::kRegisterHotKeys | step::kActivate | step::kFollowSoftKeyboard;
  if (facts.statusWindowOpened) steps |= step::kFollowModes | step::kRefreshStatus;
  // An application that draws the candidates itself clears the candidate bits.
  if (showFlags & set_context::kShowCandidateWindows) {
    // Any one of the four low bits is enough: showFlags 0x1 passes just as 0xF does.
    steps |= step::kAllowCandidates;
    if (facts.compositionOpen) steps |= step::kShowCandidates;
  } else {
    steps |= step::kForbidCandidates | step::kHideCandidates;
  }
  return steps;
}

CaretSource ChooseCaretSource(bool fixedBySettings, uint32_t candidateStyle,
                              uint32_t compositionStyle) {
  // The order is the priority: settings, candidate form, composition form, system caret. Candidate
  // style 0x40 with composition style 0x2 gives CandidateForm; 0 with 0x2 gives CompositionForm; 0
  // with 0 gives System.
  if (fixedBySettings) return CaretSource::Fixed;
  if (candidateStyle == form_style::kCandidatePos) return CaretSource::CandidateForm;
  if (candidateStyle == form_style::kExclude) return CaretSource::CandidateExclude;
  if (compositionStyle == form_style::kPoint || compositionStyle == form_style::kRect ||
      compositionStyle == form_style::kForcePosition) {
    return CaretSource::CompositionForm;
  }
  return CaretSource::System;
}

}  // namespace kal::host
