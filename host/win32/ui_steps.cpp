/*
 * Turns a mask of ui_step bits into calls on the module's windows, hot keys and session. UiFactsOf
 * gathers the input for the portable rules, and the mask they choose comes back to RunUiSteps,
 * which tests the bits in a fixed order. Nearly all state lives in the ImmContext passed in; the
 * exception is a flag shared by the contexts of the process that records that a status window was
 * opened. The small helpers lock the input context only for their own call and do nothing when the
 * lock fails.
 */
#include "host/win32/ui_steps.h"

#include "engine/context_resources.h"
#include "host/win32/caret_position.h"
#include "host/win32/hot_keys.h"
#include "host/win32/imc_lock.h"
#include "host/win32/module_windows.h"
#include "host/win32/notice_delivery.h"
#include "settings/settings_layout.h"

namespace kal::host::win32 {

namespace {

namespace step = ui_step;

// The portable rules carry their own copies of these Windows values, so a mismatch stops the build
// here instead of misrouting messages.
static_assert(ime_notify::kSetStatusWindowPos == IMN_SETSTATUSWINDOWPOS &&
              ime_notify::kGuideline == IMN_GUIDELINE && ime_notify::kPrivate == IMN_PRIVATE &&
              ime_notify::kOpenStatusWindow == IMN_OPENSTATUSWINDOW &&
              ime_notify::kSetCandidatePos == IMN_SETCANDIDATEPOS);
static_assert(ime_notify::kCaret == kNotifyCaret && ime_notify::kHotKeys == kNotifyHotKeys);
static_assert(form_style::kExclude == CFS_EXCLUDE &&
              form_style::kCandidatePos == CFS_CANDIDATEPOS &&
              form_style::kForcePosition == CFS_FORCE_POSITION);
static_assert(set_context::kShowComposition == ISC_SHOWUICOMPOSITIONWINDOW &&
              set_context::kShowCandidateWindows == ISC_SHOWUIALLCANDIDATEWINDOW);

// Once the status window has been opened in this process, mode changes refresh it.
bool g_statusWindowOpened = false;

void FollowModes(HIMC imc, ImmContext& state) {
  ImcLock context(imc);
  // Only the mode flags follow; the application already knows the mode.
  if (context) FollowConversionMode(state, *context);
}

void ReadCaret(HIMC imc, ImmContext& state) {
  ImcLock context(imc);
  if (context) ReadCaretPosition(state, *context);
}

void ReadFontBox(HIMC imc, ImmContext& state) {
  ImcLock context(imc);
  if (context) ReadCaretBox(state, *context);
}

void HideCandidates(ImmContext& state) {
  // Association outside a composition has no close to take the window with it.
  DestroyDictionaryPopup(state);
  DestroyCandidateWindow(state);
}

}  // namespace

// Without a session context the settings, candidate and composition facts keep the defaults of
// UiWindowFacts.
UiWindowFacts UiFactsOf(const ImmContext& state) {
  UiWindowFacts facts;
  facts.statusWindowOpened = g_statusWindowOpened;
  facts.keyBeingProcessed = (state.windowState & window_state::kKeyBeingProcessed) != 0;
  facts.compositionOpen = state.compositionShown;
  if (const engine::InputContext* context = state.session.Context()) {
    facts.hideStatusBySettings = engine::Ime(*context).Has(
        settings::ime_field::kOptions, settings::layout::options::kHideStatusWindow);
    facts.hasCandidates = context->candidates.onPage > 0;
    facts.hasComposition = context->composition.length > 0;
  }
  return facts;
}

// The order of the tests matters. The caret is read before the candidate window is shown, so that
// the window uses the new position, and where a mask holds both a show and a hide step, the hide
// runs later and wins.
void RunUiSteps(HWND window, HIMC imc, ImmContext& state, uint32_t steps) {
  if (steps & step::kFollowModes) FollowModes(imc, state);
  if (steps & step::kNoteStatusOpened) g_statusWindowOpened = true;
  if (steps & step::kCreateStatus) CreateStatusWindow(state);
  if (steps & step::kShowStatus) ShowStatusWindow(state);
  if (steps & step::kHideStatus) HideStatusWindow(state);
  if (steps & step::kRefreshStatus) RefreshStatusWindow(state);
  if (steps & step::kWantCandidates) state.windowState |= window_state::kCandidateWindowWanted;
  if (steps & step::kUnwantCandidates) state.windowState &= ~window_state::kCandidateWindowWanted;
  if (steps & step::kAllowCandidates) state.candidatesAllowed = true;
  if (steps & step::kForbidCandidates) state.candidatesAllowed = false;
  if (steps & step::kReadCaret) ReadCaret(imc, state);
  if (steps & step::kReadCaretBox) ReadFontBox(imc, state);
  if (steps & step::kShowCandidates) ShowCandidateWindow(state);
  // Both coordinates must be above zero: a caret at (0, 300) does not show the window, one at (1,
  // 300) does.
  if ((steps & step::kShowCandidatesAtPositiveCaret) && state.caretPoint.x > 0 &&
      state.caretPoint.y > 0) {
    ShowCandidateWindow(state);
  }
  if (steps & step::kRefreshCandidates) RefreshCandidateWindow(state);
  if (steps & step::kHideCandidates) HideCandidates(state);
  if (steps & step::kMarkClosed) state.windowState |= window_state::kCompositionClosed;
  // If both bits are set, activation wins, because only kActivate decides the argument.
  if (steps & (step::kActivate | step::kDeactivate)) {
    // Activation catches up with tables another process has grown; deactivation closes.
    state.session.Activate((steps & step::kActivate) != 0);
    DeliverNotices(state, imc);
  }
  if (steps & step::kFollowSoftKeyboard) FollowSoftKeyboard(state);
  if (steps & step::kHideSoftKeyboard) HideSoftKeyboard(state);
  if (steps & step::kRegisterHotKeys) RegisterHotKeys(window, state);
  if (steps & step::kUnregisterHotKeys) UnregisterHotKeys(window);
}

}  // namespace kal::host::win32
