// What a key does: the classification of a character key, the bound actions of a key, and the
// numbered commands of the module's windows and menus.
#pragma once

#include "engine/input_context.h"

namespace kal::engine {

// What ClassifyKeyChar says about a character key.
enum class KeyClass : int {
  NotCode = 0,        // not a code key: space rules, RunKeyAction, punctuation
  Code = 1,           // InsertCodeChar + SearchCode
  ActionFirst = 4,    // RunKeyAction; when nothing ran, as Code (punctuation in association)
  CommitWithKey = 5,  // CommitPunctuation with the key text
  CommitNow = 7,      // CommitCandidate slot 0 (slot 11 when there are no candidates)
};

// Classification of a character key (keypad keys as U+FF0A..U+FF19).
KeyClass ClassifyKeyChar(InputContext& context, char16_t ch);

struct ActionResult {
  bool handled = false;
  bool searched = false;  // a search ran; `search` is its outcome for the host to act on
  SearchOutcome search = SearchOutcome::Normal;
};
// Runs the first action of pending.actionLow/High that applies.
ActionResult RunKeyAction(InputContext& context);
// Numbered commands of the module's windows, menus and language-bar items.
ActionResult RunWindowCommand(InputContext& context, int command, int a = 0, int b = 0);

}  // namespace kal::engine
