// The numbered commands of the module's windows, menus and language-bar items.
#include "engine/commands/config_program.h"
#include "engine/commit/punctuation.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "engine/learning/learning.h"
#include "engine/lookup/lookup.h"
#include "engine/lookup/output_conversion.h"
#include "engine/modes/modes.h"
#include "settings/key_code.h"

namespace kal::engine {

namespace lo = settings::layout;
using namespace settings;  // key actions

// Carries out one command by its number, with a and b as arguments, and answers with the same
// ActionResult as RunKeyAction. Cases change context.modes or the stored options, or hand the work
// to another function. Two steps after the switch are shared: the host hears of changed modes, and
// changed search options repeat the search of an open composition. A candidate click leaves this
// path and runs as a pending action through RunKeyAction.
ActionResult RunWindowCommand(InputContext& context, int command, int a, int b) {
  ActionResult result;
  if (context.resources == nullptr) return result;
  result.handled = true;
  bool modesChanged = false;
  switch (command) {
    case 1:
      StartConfigProgram(context, u"");
      break;
    case 3:
      ShowKeyboardMap(context);
      break;
    case 4:
      StartConfigProgram(context, u"/do about");
      break;
    case 5:
      StartConfigProgram(context, u"/do help");
      break;
    case 7:
      OpenWebPage(context);
      break;
    case 8:
      StartConfigProgram(context, u"/do tianjiayonghuci");
      break;
    case 9:
      StartConfigProgram(context, u"/do update");
      break;
    case 16:
      StartConfigProgram(context, u"/do mabiao");
      break;
    case 18: {
      // A click on a candidate: the commit action of that slot, as if its key was pressed.
      const ActionCode action = WithActionIndex(kActionCommit, static_cast<unsigned>(a));
      // A click is no key: nothing is left to be sent again after the commit.
      context.pending = PendingKey{};
      // RunKeyAction takes its action from context.pending, not from a parameter, so both words
      // must be stored before the call.
      context.pending.actionLow = ActionLowWord(action);
      context.pending.actionHigh = ActionHighWord(action);
      // Returning here skips the shared steps below. The result is false in handled when no
      // composition is open, since the commit bit is tested only for an open one.
      return RunKeyAction(context);
    }
    case 257:
      TurnPage(context, true);
      break;
    case 258:
      TurnPage(context, false);
      break;
    case 259:  // Chinese input
      // Only the English bit changes: the punctuation bit and an open composition stay as they
      // are, unlike in SwitchMode.
      context.modes &= ~kModeEnglish;
      modesChanged = true;
      break;
    case 260:  // English input, then the composition closes
      context.modes |= kModeEnglish;
      ResetPunctuationToggles();
      CloseComposition(context);
      modesChanged = true;
      break;
    case 262:
      CloseComposition(context);
      modesChanged = true;
      break;
    case 8193:
      context.modes |= kModeFullWidth;
      // Full width also sets the output conversion; switching it off in the next case leaves that
      // conversion alone.
      SetOutputConversion(context, true, false);
      modesChanged = true;
      break;
    case 8194:
      context.modes &= ~kModeFullWidth;
      modesChanged = true;
      break;
    case 8195:
      context.modes |= kModeEnglishPunctuation;
      modesChanged = true;
      break;
    case 8196:
      context.modes &= ~kModeEnglishPunctuation;
      modesChanged = true;
      break;
    case 8197:
      ToggleOutputConversion(context, true);
      modesChanged = true;
      break;
    case 8198:
      ToggleOutputConversion(context, false);
      modesChanged = true;
      break;
    case 513:
      SetSoftKeyboardLayout(context, a, b != 0);
      break;
    case 514:
      CandidateMenuCommand(context, a, b);
      break;
    case 8208: {
      // Values of a other than 0 and 1 select the auxiliary scheme.
      const uint32_t bits = a == 0   ? lo::options::kSchemeMask
                            : a == 1 ? lo::options::kSchemeMain
                                     : lo::options::kSchemeAux;
      const uint32_t options = Ime(context).Get(settings::ime_field::kOptions);
      WriteIme(context).Set(settings::ime_field::kOptions,
                            (options & ~lo::options::kSchemeMask) | bits);
      break;
    }
    case 8209: {
      const settings::ImeGroupWriter ime = WriteIme(context);
      // The two bits are never both set: a = 0 gives on and off, a = 1 gives off and off, a = 2
      // gives off and on.
      ime.SetBits(settings::ime_field::kOptions, lo::options::kSearchSecondary, a == 0);
      ime.SetBits(settings::ime_field::kOptions, lo::options::kSecondaryOnEmpty, a != 0 && a != 1);
      break;
    }
    default:
      // Numbers without a case, such as 261 or 8201, return before the shared steps and leave the
      // context unchanged.
      result.handled = false;
      return result;
  }
  if (modesChanged && context.host) context.host->ConversionModeChanged(context);
  // The new options must be stored before this search, or the open composition would keep
  // candidates found under the old ones.
  if ((command == 8208 || command == 8209) && context.compositionOpen) {
    result.searched = true;
    result.search = SearchCode(context);
  }
  return result;
}

}  // namespace kal::engine
