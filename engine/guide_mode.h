// The guide library mode.
//
// Seam: the guide mode belongs to the guide-library work that follows the composition engine.
// The state below is what the search already needs (the guide position and the mode); the
// functions document what they do today.
#pragma once

#include <cstdint>

namespace kal::engine {

struct InputContext;

struct GuideState {
  int mode = 0;      // 0 off, 1 two-character words, 2 single characters
  int position = 0;  // code units in front of the guide position; 0 when none
};

// What GuideKey and GuideSelect answer.
enum class GuideAnswer : int {
  NotTaken = 0,
  Searched = 1,  // code changed, search done
  Swallowed = 2,
  CommitReady = 3,  // the commit buffer holds the guide commit
  EraseRequested = 4,
};

// Whether the guide library is open and usable. Today: false (no guide library is opened).
bool GuideUsable(const InputContext& context);
// Today: sets the mode only.
void EnterGuideMode(InputContext& context, int mode);
// Offered every cursor key and every selection first. Today: NotTaken.
GuideAnswer GuideKey(InputContext& context, int editKey);
GuideAnswer GuideSelect(InputContext& context, int slot);
// Guide text shown in front of the code in guide mode. Today: none (returns 0 units).
int GuideDisplayText(const InputContext& context, char16_t* out, int capacity);
// Clears the per-code state (ResetComposition).
void ResetGuideCode(InputContext& context);

}  // namespace kal::engine
