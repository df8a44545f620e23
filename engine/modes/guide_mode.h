// The guide library (yindaoku.kmg) and the guide mode.
//
// A long code of a word that is not in the table is split so that the word can be picked in two
// halves: mode 1 rearranges the code of a four-character word into the code of its first
// two-character half and the initials of the second half; mode 2 drops the two initials of a
// two-character word's code and leaves the codes of its two characters. After both picks the
// pair is committed and saved as a user word. With the mode off, picking a candidate with the
// cursor inside the code keeps the phrase and goes on with the rest (the guide position).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/code_table.h"

namespace kal::engine {

struct InputContext;

inline constexpr int kGuideCodeUnits = 128;
inline constexpr int kGuideWordUnits = 2;
inline constexpr int kGuideWordCodeUnits = 7;
inline constexpr int kGuideAccumulatedUnits = 127;

struct GuideState {
  std::unique_ptr<store::CodeTable> table;  // yindaoku.kmg, absent when it did not open
  bool openTried = false;

  int mode = 0;            // 0 off, 1 two-character words, 2 single characters
  int position = 0;        // code units in front of the guide position; 0 when none
  bool usable = true;      // cleared when the mode was left for the current code
  bool automatic = false;  // entered by a search that found nothing
  bool typed = false;      // a key was typed since the mode started
  int lengthSeen = 0;      // code length when the guide mode last looked

  // The code when the mode started (whole: leaving the mode gives it back unchanged).
  char16_t savedCode[kGuideCodeUnits + 1] = {};
  int savedLength = 0;
  char16_t savedInitials[2] = {};  // mode 2: the first two units of the saved code

  char16_t firstWord[kGuideWordUnits + 1] = {};
  int firstWordLength = 0;
  char16_t firstCode[kGuideWordCodeUnits + 1] = {};
  int firstCodeLength = 0;

  char16_t accumulated[kGuideAccumulatedUnits + 1] = {};
  int accumulatedLength = 0;

  // Follow lists selected by the last commit: offset-table indices into the guide library.
  std::vector<uint32_t> followLists;
};

// What GuideKey and GuideSelect answer.
enum class GuideAnswer : int {
  NotTaken = 0,
  Searched = 1,  // code changed, search done
  Swallowed = 2,
  CommitReady = 3,  // the commit buffer holds the guide commit
  EraseRequested = 4,
};

// Whether the guide library is open and the mode may still start for the current code.
bool GuideUsable(const InputContext& context);
// Mode 1 or 2 rearranges the code (at least 3 units) and searches; mode 0 leaves the mode, gives
// the saved code back and searches. Entering through this call counts as automatic (a search
// that found nothing); the cursor keys enter through GuideKey.
void EnterGuideMode(InputContext& context, int mode);
// Offered every cursor key (an EditKey value) first.
GuideAnswer GuideKey(InputContext& context, int editKey);
// Offered every selection (a CommitCandidate slot) first.
GuideAnswer GuideSelect(InputContext& context, int slot);
// Guide text shown in front of the code in guide mode (the first word or the accumulated text).
int GuideDisplayText(const InputContext& context, char16_t* out, int capacity);
// Clears the per-code state (ResetComposition); opens the guide library on first use.
void ResetGuideCode(InputContext& context);
// The guide library the context uses from now on (null: none), in place of the data folder's,
// which it then never opens.
void UseGuideLibrary(InputContext& context, std::unique_ptr<store::CodeTable> table);
// Whether a space commits at once (commit now): a first word was picked, or a guide position
// exists and there are no candidates.
bool GuideSpaceCommits(const InputContext& context);

// The code of a picked pair: mode 1 from the first word's units 1, 2, the second word's units 1,
// 2, then the first word's units 3 and 5; mode 2 from the two initials, then the first word's
// units 1, 2 and the second word's units 1, 2. Units that do not exist are left out. Returns the
// units written (at most 8).
int GuidePairCode(int mode, const char16_t* firstCode, int firstLength, const char16_t* secondCode,
                  int secondLength, const char16_t initials[2], char16_t* out);

}  // namespace kal::engine
