// The UI window's decisions: which windows each notification and each activation create, show,
// hide or refresh, and where the caret is read from.
#include "host/ui_window_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kal::host::test {
namespace {

namespace n = ime_notify;
namespace s = ui_step;

struct NotifyCase {
  const char* name;
  unsigned code;
  UiWindowFacts facts;
  // The whole set of steps is compared, so an extra step fails a case just as a missing one does.
  uint32_t steps;
};

UiWindowFacts Opened() {
  UiWindowFacts f;
  f.statusWindowOpened = true;
  return f;
}
// The setting and the opened state are separate facts: a status window may have been opened and
// still be hidden by the settings. Cases need both combinations.
UiWindowFacts HiddenBySettings(bool opened) {
  UiWindowFacts f;
  f.hideStatusBySettings = true;
  f.statusWindowOpened = opened;
  return f;
}
// A composition sets both facts, open and holding text. The key flag is separate because it holds
// back steps for notifications that arrive while a key is still being handled.
UiWindowFacts Composing(bool keyBeingProcessed = false) {
  UiWindowFacts f;
  f.compositionOpen = true;
  f.hasComposition = true;
  f.keyBeingProcessed = keyBeingProcessed;
  return f;
}
// Candidates without any composition show that either one is enough to keep the candidate window
// wanted after a close notification.
UiWindowFacts WithCandidates() {
  UiWindowFacts f;
  f.hasCandidates = true;
  return f;
}

TEST(UiWindowRulesTest, NotificationsTakeTheirSteps) {
  // Hidden by settings turns opening into kHideStatus alone, without kNoteStatusOpened, so the
  // window does not count as opened. Mode changes always give kFollowModes, but refresh windows
  // only once the status window was opened; if the settings hide it, kHideStatus replaces both
  // refreshes. Position notifications read the caret only while composing and outside a key,
  // whereas the private kCaret reads it during a key as well. Codes with no rule, such as 0x500,
  // give 0.
  const NotifyCase cases[] = {
      {"open status",
       n::kOpenStatusWindow,
       {},
       s::kNoteStatusOpened | s::kCreateStatus | s::kShowStatus},
      {"open status hidden by settings", n::kOpenStatusWindow, HiddenBySettings(false),
       s::kHideStatus},
      {"close status", n::kCloseStatusWindow, Opened(), s::kHideStatus},
      {"open candidates", n::kOpenCandidate, {}, s::kWantCandidates},
      {"change candidates", n::kChangeCandidate, {}, s::kWantCandidates},
      {"close candidates with nothing left", n::kCloseCandidate, {}, s::kUnwantCandidates},
      {"close candidates with composition text", n::kCloseCandidate, Composing(), 0},
      {"close candidates with candidates left", n::kCloseCandidate, WithCandidates(), 0},
      {"conversion mode before the status window", n::kSetConversionMode, {}, s::kFollowModes},
      {"conversion mode", n::kSetConversionMode, Opened(),
       s::kFollowModes | s::kRefreshStatus | s::kRefreshCandidates},
      {"sentence mode", n::kSetSentenceMode, Opened(),
       s::kFollowModes | s::kRefreshStatus | s::kRefreshCandidates},
      {"open status change", n::kSetOpenStatus, Opened(),
       s::kFollowModes | s::kRefreshStatus | s::kRefreshCandidates},
      {"open status change hidden by settings", n::kSetOpenStatus, HiddenBySettings(true),
       s::kFollowModes | s::kHideStatus},
      {"candidate position without composition", n::kSetCandidatePos, {}, s::kWantCandidates},
      {"candidate position while composing", n::kSetCandidatePos, Composing(),
       s::kWantCandidates | s::kReadCaret | s::kShowCandidatesAtPositiveCaret},
      {"candidate position during a key", n::kSetCandidatePos, Composing(true), s::kWantCandidates},
      {"composition window while composing", n::kSetCompositionWindow, Composing(),
       s::kWantCandidates | s::kReadCaret | s::kShowCandidates},
      {"composition window during a key", n::kSetCompositionWindow, Composing(true),
       s::kWantCandidates},
      {"composition font", n::kSetCompositionFont, Composing(), s::kReadCaretBox},
      {"status position", n::kSetStatusWindowPos, {}, s::kShowStatus},
      {"status position hidden by settings", n::kSetStatusWindowPos, HiddenBySettings(true),
       s::kHideStatus},
      {"status position during a key", n::kSetStatusWindowPos, Composing(true), 0},
      {"guideline", n::kGuideline, Composing(), 0},
      {"IMN_PRIVATE", n::kPrivate, Composing(), 0},
      {"private status", n::kStatusWindow, {}, s::kShowStatus},
      {"private status hidden by settings", n::kStatusWindow, HiddenBySettings(true),
       s::kHideStatus},
      {"private caret while composing", n::kCaret, Composing(true),
       s::kReadCaret | s::kShowCandidates},
      {"private caret without composition", n::kCaret, {}, s::kReadCaret},
      {"private closed", n::kClosed, Composing(), s::kMarkClosed},
      {"private hot keys", n::kHotKeys, {}, s::kRegisterHotKeys},
      {"unknown", 0x500, Composing(), 0},
  };
  for (const NotifyCase& c : cases) {
    // The name is printed on failure because the numeric step masks do not tell which row broke.
    EXPECT_EQ(UiStepsForNotify(c.code, c.facts), c.steps) << c.name;
  }
}

TEST(UiWindowRulesTest, ActivationFollowsTheShowFlags) {
  constexpr uint32_t kAll = set_context::kShowCandidateWindows | set_context::kShowComposition |
                            set_context::kShowGuideline;
  // These steps belong to every activation row, whatever its flags and facts. Deactivation shares
  // none of them and undoes the hot keys with kUnregisterHotKeys.
  const uint32_t base = s::kRegisterHotKeys | s::kActivate | s::kFollowSoftKeyboard;
  struct Case {
    const char* name;
    bool active;
    uint32_t flags;
    UiWindowFacts facts;
    uint32_t steps;
  } const cases[] = {
      {"first activation", true, kAll, {}, base | s::kAllowCandidates},
      {"with the status window opened", true, kAll, Opened(),
       base | s::kAllowCandidates | s::kFollowModes | s::kRefreshStatus},
      {"back to a composition", true, kAll, Composing(),
       base | s::kAllowCandidates | s::kShowCandidates},
      {"only the first candidate list", true, 0x1, Composing(),
       base | s::kAllowCandidates | s::kShowCandidates},
      {"application draws the candidates", true, set_context::kShowComposition, Composing(),
       base | s::kForbidCandidates | s::kHideCandidates},
      {"deactivation", false, kAll, Composing(),
       s::kHideStatus | s::kHideCandidates | s::kHideSoftKeyboard | s::kDeactivate |
           s::kUnregisterHotKeys},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UiStepsForSetContext(c.active, c.flags, c.facts), c.steps) << c.name;
  }
}

TEST(UiWindowRulesTest, CaretSourceByForms) {
  namespace st = form_style;
  // A fixed position wins even when both forms are filled in. Next comes the candidate form, then
  // the composition form, and the system caret is what is left. The candidate form's two styles
  // lead to different sources, while the three composition styles share one.
  struct Case {
    bool fixed;
    uint32_t candidate;
    uint32_t composition;
    CaretSource source;
  } const cases[] = {
      {true, st::kCandidatePos, st::kPoint, CaretSource::Fixed},
      {false, st::kCandidatePos, st::kPoint, CaretSource::CandidateForm},
      {false, st::kExclude, st::kPoint, CaretSource::CandidateExclude},
      {false, 0, st::kPoint, CaretSource::CompositionForm},
      {false, 0, st::kRect, CaretSource::CompositionForm},
      {false, 0, st::kForcePosition, CaretSource::CompositionForm},
      // Only the plain styles count: a mix of bits is not a form the module reads.
      {false, st::kCandidatePos | st::kExclude, 0, CaretSource::System},
      {false, 0, 0, CaretSource::System},
      {false, 0, st::kPoint | st::kRect, CaretSource::System},
  };
  // The styles are compared as whole values and not tested bit by bit. kPoint | kRect therefore
  // matches neither style and falls through to the system caret.
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseCaretSource(c.fixed, c.candidate, c.composition), c.source)
        << c.fixed << " " << c.candidate << " " << c.composition;
  }
}

}  // namespace
}  // namespace kal::host::test
