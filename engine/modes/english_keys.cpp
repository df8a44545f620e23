// The English-mode key test: which keys the host takes while English words are typed.
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/modes/modes.h"
#include "settings/key_code.h"

namespace kal::engine {

using settings::ActionCode;
using settings::kActionRepeatInput;
using settings::kActionUndoInput;
using settings::MakeActionCode;

// While English mode is on, a character is taken without engl.kmg if full width is on or English
// punctuation is off; any other key then needs that table.
bool TakesKeyInEnglish(const InputContext& context) {
  const bool typesCharacter = context.pending.TypesCharacter();
  if (context.modes & kModeEnglish) {
    if (typesCharacter &&
        ((context.modes & kModeFullWidth) || !(context.modes & kModeEnglishPunctuation))) {
      return true;
    }
    if (context.resources == nullptr || context.resources->store.engl == nullptr) return false;
  }
  const ActionCode action = MakeActionCode(context.pending.actionLow, context.pending.actionHigh);
  if (context.code.length > 0) {
    // A key that is no composition action can still be taken below for its character.
    if (action & settings::kCompositionActions) return true;
  } else {
    // This answer is final, even for a key that also types a character.
    if (action & (kActionRepeatInput | kActionUndoInput)) return context.lastOutput.length > 0;
  }
  return typesCharacter;
}

}  // namespace kal::engine
