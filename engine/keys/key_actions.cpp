// RunKeyAction and the numbered window commands: the first applicable action of the pending key
// runs.
#include <vector>

#include "engine/commands/config_program.h"
#include "engine/commit/commit.h"
#include "engine/commit/punctuation.h"
#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/keys/keys.h"
#include "engine/learning/learning.h"
#include "engine/lookup/lookup.h"
#include "engine/lookup/output_conversion.h"
#include "engine/modes/modes.h"
#include "engine/text/text_buffer.h"
#include "platform/desktop.h"
#include "settings/key_code.h"

namespace kal::engine {

namespace lo = settings::layout;
using namespace settings;  // key actions

namespace {

// Carries out the action bits held in context.pending. RunKeyAction joins the pending low and high
// words into one ActionCode, tests its bits in a fixed order and runs the first branch that
// applies, so that order is the priority when a key carries several bits. Mode, option and
// configuration actions are tested first; what follows depends on whether a composition is open.
// The helpers change context.modes or the stored options word, and an outcome of a search goes
// back through ActionResult for the host to act on.
bool Has(ActionCode action, ActionCode bits) { return (action & bits) != 0; }

// Caps Lock is a toggle, so the press and release are injected only while it is on; sent while it
// is off, they would turn it on.
void TurnCapsLockOff(InputContext& context) {
  if (context.host == nullptr || context.desktop == nullptr) return;
  if (!context.host->IsCapsLockOn(context)) return;
  platform::KeyStroke down;
  down.virtualKey = platform::vk::kCapsLock;
  platform::KeyStroke up = down;
  up.keyUp = true;
  context.desktop->InjectKeys({down, up});
}

void SetEnglishPunctuation(InputContext& context, bool on) {
  if (on) {
    context.modes |= kModeEnglishPunctuation;
  } else {
    context.modes &= ~kModeEnglishPunctuation;
  }
}

// Chinese punctuation comes back unless the saved initial conversion state lacks the symbol bit.
bool InitialEnglishPunctuation(const InputContext& context) {
  return (Ime(context).Get(settings::ime_field::kConversionMode) & 0x400) == 0;
}

void ConversionChanged(InputContext& context) {
  if (context.host) context.host->ConversionModeChanged(context);
}

// Switching the input method on/off (closedBit kModeClosed) or English mode (kModeEnglish).
void SwitchMode(InputContext& context, uint32_t switchedBit, ActionResult* result) {
  TurnCapsLockOff(context);
  // Closed and English exclude each other. With English on, a switch of kModeClosed first clears
  // English and then sets Closed, so both bits are never left set together.
  const uint32_t otherBit = switchedBit == kModeClosed ? kModeEnglish : kModeClosed;
  context.modes &= ~otherBit;
  if (context.modes & switchedBit) {
    context.modes &= ~switchedBit;
    SetEnglishPunctuation(context, InitialEnglishPunctuation(context));
  } else {
    context.modes |= switchedBit;
    SetEnglishPunctuation(context, true);
    ResetPunctuationToggles();
  }
  // The host is told after both the mode and the punctuation bits have their new values, and
  // before the composition is committed or closed.
  ConversionChanged(context);
  // With the option set, the typed code is committed instead of dropped. The other branch also
  // runs when no composition is open.
  if (context.compositionOpen &&
      (Ime(context).Get(settings::ime_field::kOptions) & lo::options::kCommitCodeOnSwitch)) {
    const CommitOutcome commit = CommitCandidate(context, kSlotTypedCode, false, true);
    if (commit.result == CommitResult::CodeReplaced) {
      result->searched = true;
      result->search = commit.search;
    }
  } else {
    CloseComposition(context);
  }
}

// A scheme field of zero counts as main, so a toggle from an unset field moves away from main
// instead of selecting it again.
bool SchemeIsMain(uint32_t options) {
  const uint32_t scheme = options & lo::options::kSchemeMask;
  return scheme == lo::options::kSchemeMain || scheme == 0;
}

// Replaces the whole scheme field and keeps the other option bits. The bits passed must lie inside
// kSchemeMask; passing the mask itself sets the entire field, which is the mixed scheme.
void SetScheme(InputContext& context, uint32_t bits) {
  const uint32_t options = Ime(context).Get(settings::ime_field::kOptions);
  WriteIme(context).Set(settings::ime_field::kOptions,
                        (options & ~lo::options::kSchemeMask) | bits);
}

// Candidates already found belong to the old options, so an open composition is searched again
// after the change is stored.
void SearchAgainIfOpen(InputContext& context, ActionResult* result) {
  if (!context.compositionOpen) return;
  result->searched = true;
  result->search = SearchCode(context);
}

// The last argument of SetBits is the wanted state: true when the bit is clear now, false when it
// is set.
void ToggleOption(InputContext& context, uint32_t bit) {
  const uint32_t options = Ime(context).Get(settings::ime_field::kOptions);
  WriteIme(context).SetBits(settings::ime_field::kOptions, bit, (options & bit) == 0);
}

struct ConfigCommand {
  ActionCode action;
  const char16_t* command;
};

// The order in which the configuration actions are tested differs between the two hosts.
constexpr ConfigCommand kImmConfigOrder[] = {
    {kActionConfigHome, u""},
    {kActionConfigAbout, u"/do 关于"},
    {kActionAddWordOnline, u"/do 在线加词"},
    {kActionConfigKeys, u"/do 按键设置"},
    {kActionConfigHelp, u"/do 帮助首页"},
    {kActionOutputLookup, u"/do 输出反查"},
    {kActionClipboardLookup, u"/do 剪贴板反查"},
    {kActionDictionary, u"/do dict "},
};
// Row order decides which command wins when an action has several of these bits. With both the
// help and dictionary bits, this table starts the dictionary (row 6 before row 8), while
// kImmConfigOrder starts help (row 5 before row 8).
constexpr ConfigCommand kTsfConfigOrder[] = {
    {kActionConfigHome, u""},
    {kActionConfigAbout, u"/do 关于"},
    {kActionConfigKeys, u"/do 按键设置"},
    {kActionOutputLookup, u"/do 输出反查"},
    {kActionClipboardLookup, u"/do 剪贴板反查"},
    {kActionDictionary, u"/do dict "},
    {kActionAddWordOnline, u"/do 在线加词"},
    {kActionConfigHelp, u"/do 帮助首页"},
};

// Delete is the fallback, so the caller must first check that one of the six caret or delete bits
// is set.
EditKey CaretKey(ActionCode action) {
  if (Has(action, kActionCaretLeft)) return EditKey::Left;
  if (Has(action, kActionCaretRight)) return EditKey::Right;
  if (Has(action, kActionCaretHome)) return EditKey::Home;
  if (Has(action, kActionCaretEnd)) return EditKey::End;
  if (Has(action, kActionDeleteBefore)) return EditKey::Backspace;
  return EditKey::Delete;
}

}  // namespace

ActionResult RunKeyAction(InputContext& context) {
  ActionResult result;
  if (context.resources == nullptr) return result;
  const ActionCode action = MakeActionCode(context.pending.actionLow, context.pending.actionHigh);
  if (action == 0) return result;
  // Set in advance so that each branch can simply return; only the end of the function takes it
  // back.
  result.handled = true;

  if (context.hostProfile.menuCommandsInActions) {
    // This test must come before the 0x1000 test, because a high word of all ones contains that
    // bit too and would be taken for a menu command.
    if (context.pending.actionLow == 0xFFFFFFFF && context.pending.actionHigh == 0xFFFFFFFF) {
      if (context.host) context.host->WindowsChanged(context);
      return result;
    }
    // The operation sits in the upper half of the low word and the slot in the action index: a low
    // word of 0x00030000 gives operation 3.
    if (context.pending.actionHigh & 0x1000) {
      CandidateMenuCommand(context, static_cast<int>(context.pending.actionLow >> 16),
                           static_cast<int>(ActionIndex(action)));
      result.searched = true;
      result.search = SearchCode(context);
      return result;
    }
  }

  // With neither a composition nor the soft keyboard to clear, control goes on to the later tests,
  // so another bit of the same key can still act.
  if (Has(action, kActionClearInput)) {
    if (context.compositionOpen) {
      CloseComposition(context);
      return result;
    }
    if (context.modes & kModeSoftKeyboard) {
      SetSoftKeyboardLayout(context, 0, false);
      return result;
    }
  }
  if (Has(action, kActionImeToggle)) {
    SwitchMode(context, kModeClosed, &result);
    return result;
  }
  if (Has(action, kActionEnglishToggle)) {
    SwitchMode(context, kModeEnglish, &result);
    return result;
  }
  if (Has(action, kActionSchemeMainAux)) {
    // Only main, or an unset field, goes to the auxiliary scheme. Both auxiliary and mixed go back
    // to main, so this is no cycle through three schemes.
    SetScheme(context, SchemeIsMain(Ime(context).Get(settings::ime_field::kOptions))
                           ? lo::options::kSchemeAux
                           : lo::options::kSchemeMain);
    SearchAgainIfOpen(context, &result);
    return result;
  }
  if (Has(action, kActionSchemeMainMixed)) {
    SetScheme(context, SchemeIsMain(Ime(context).Get(settings::ime_field::kOptions))
                           ? lo::options::kSchemeMask
                           : lo::options::kSchemeMain);
    SearchAgainIfOpen(context, &result);
    return result;
  }
  if (Has(action, kActionScopeMainSecond)) {
    // This flips a bit of the context only, whereas the next action changes the stored options.
    context.modes ^= kModeSecondaryOnly;
    SearchAgainIfOpen(context, &result);
    return result;
  }
  if (Has(action, kActionScopeMainMixed)) {
    ToggleOption(context, lo::options::kSearchSecondary);
    SearchAgainIfOpen(context, &result);
    return result;
  }
  if (Has(action, kActionSoftKeyboard)) {
    SetSoftKeyboardLayout(context, context.softKeyboardLayout + 1, true);
    return result;
  }
  if (Has(action, kActionOutputSimplified)) {
    ToggleOutputConversion(context, false);
    return result;
  }
  if (Has(action, kActionOutputTraditional)) {
    ToggleOutputConversion(context, true);
    return result;
  }
  if (Has(action, kActionToggleUi)) {
    ToggleOption(context, lo::options::kHideStatusWindow);
    if (context.host) context.host->WindowsChanged(context);
    return result;
  }
  if (Has(action, kActionToggleCandidates)) {
    ToggleOption(context, lo::options::kHideCandidateWindow);
    if (context.host) context.host->WindowsChanged(context);
    return result;
  }
  for (const ConfigCommand& config :
       context.hostProfile.textServiceCommandOrder ? kTsfConfigOrder : kImmConfigOrder) {
    if (Has(action, config.action)) {
      StartConfigProgram(context, config.command);
      return result;
    }
  }

  // The two branches test separate sets of bits: a repeat or undo bit is ignored while a
  // composition is open, and a commit or paging bit is ignored without one.
  if (context.compositionOpen) {
    if (Has(action, kActionCommit)) {
      const CommitOutcome commit =
          CommitCandidate(context, static_cast<int>(ActionIndex(action)), false, true);
      // The outcome's search field is passed on only for CodeReplaced; after other results the
      // host sees no search.
      if (commit.result == CommitResult::CodeReplaced) {
        result.searched = true;
        result.search = commit.search;
      }
      return result;
    }
    if (Has(action, kActionPromote)) {
      RaiseToTop(context, static_cast<int>(ActionIndex(action)));
      return result;
    }
    if (Has(action, kActionDeleteEntry)) {
      DeleteCandidate(context, static_cast<int>(ActionIndex(action)));
      return result;
    }
    if (Has(action, kActionPageUp)) {
      TurnPage(context, false);
      return result;
    }
    if (Has(action, kActionPageDown)) {
      TurnPage(context, true);
      return result;
    }
    // Caret moves share the path of the deletions, so they too report a search outcome to the
    // host.
    if (Has(action, kActionCaretLeft | kActionCaretRight | kActionCaretHome | kActionCaretEnd |
                        kActionDeleteBefore | kActionDeleteAfter)) {
      result.searched = true;
      result.search = EditCode(context, CaretKey(action));
      return result;
    }
    if (Has(action, kActionFirstForward)) {
      MoveSelection(context, -1);
      return result;
    }
    if (Has(action, kActionFirstBackward)) {
      MoveSelection(context, +1);
      return result;
    }
  } else {
    // The text must be in context.result before ResultReady is called. With no last output the
    // test fails and the later ones still run.
    if (Has(action, kActionRepeatInput) && context.lastOutput.length > 0) {
      context.result.Assign(context.lastOutput.View());
      if (context.host) context.host->ResultReady(context);
      return result;
    }
    if (Has(action, kActionUndoInput) && context.lastOutput.length > 0) {
      if (context.desktop) {
        std::vector<platform::KeyStroke> keys;
        // Each unit of the last output needs a Backspace press and release: a length of 3 gives 6
        // strokes, injected in one call.
        keys.reserve(static_cast<size_t>(context.lastOutput.length) * 2);
        for (int i = 0; i < context.lastOutput.length; ++i) {
          platform::KeyStroke down;
          down.virtualKey = platform::vk::kBackspace;
          platform::KeyStroke up = down;
          up.keyUp = true;
          keys.push_back(down);
          keys.push_back(up);
        }
        context.desktop->InjectKeys(keys);
      }
      // Clearing keeps a second undo from deleting text that stood before this output; a repeat
      // then has nothing to insert either.
      context.lastOutput.Clear();
      return result;
    }
    if (Has(action, kActionDeleteWordOnline)) {
      OnlineDeleteDialog(context);
      return result;
    }
  }
  // Reached when no bit applied in the present state, such as page up without a composition. The
  // caller can then treat the key in another way.
  result.handled = false;
  return result;
}

}  // namespace kal::engine
