// RunKeyAction's order and effects, the numbered window commands, the status text.
#include "engine/keys/keys.h"
#include "engine/modes/modes.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {
namespace {

using namespace settings;  // action codes

// Fixture for key actions run directly on a context. A test prepares modes, typed code or
// settings, runs an action or a numbered window command, then checks the returned handled flag,
// the context, the stored options and what the host and desktop objects recorded.
class ActionsTest : public EngineTest {
 protected:
  void SetUp() override {
    // Both words share the code a, so the list for it has 工 first and 式 second. The tests that
    // commit 式 depend on this order.
    WriteWords({{u"a", u"工"}, {u"a", u"式"}});
    Open();
    Kme().Set(settings::kme_field::kShowNextCodeLength, 0);
    // Masks out just the frequency bits; the other list options keep their values.
    Ime().Set(
        settings::ime_field::kListOptions,
        Ime().View().Get(settings::ime_field::kListOptions) & ~lo::list_options::kFrequencyMask);
  }
  // RunKeyAction takes its action from the context's pending key, so the action is stored there
  // first. The character is 0, which leaves the action as the only input.
  ActionResult Run(ActionCode action) {
    SetPending(0, action);
    return RunKeyAction(C());
  }
  // The trailing space belongs to the prefix: a command is appended directly, and the home
  // command, which has no tail, still ends in it.
  std::u16string ConfigPrefix() const { return u"/n " + std::u16string(kImeGuidText) + u" "; }
};

TEST_F(ActionsTest, ClearInputClosesTheCompositionThenTheSoftKeyboard) {
  SetCode(u"a");
  EXPECT_TRUE(Run(kActionClearInput | kActionUndoInput).handled);
  EXPECT_FALSE(C().compositionOpen);
  EXPECT_EQ(C().codeLength, 0);
  EXPECT_EQ(host.ended, 1);

  // The composition is already closed here, so the same action now reaches the soft keyboard.
  SetSoftKeyboardLayout(C(), 3, true);
  EXPECT_TRUE(Run(kActionClearInput).handled);
  EXPECT_FALSE(C().modes & kModeSoftKeyboard);
  // Nothing to clear: the action does not apply and the key stays the application's.
  EXPECT_FALSE(Run(kActionClearInput).handled);
}

TEST_F(ActionsTest, SoftKeyboardSwitchCyclesThroughTheLayouts) {
  std::vector<int> layouts;
  // Starting from layout 0, thirteen runs give 1 to 13 and the fourteenth returns to 0, which also
  // clears the mode bit.
  for (int i = 0; i < 14; ++i) {
    Run(kActionSoftKeyboard);
    layouts.push_back(C().softKeyboardLayout);
  }
  EXPECT_EQ(layouts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0}));
  EXPECT_FALSE(C().modes & kModeSoftKeyboard);
}

TEST_F(ActionsTest, OpenCloseSwitchesModesAndCommitsTheTypedCode) {
  // The shipped settings commit the typed code on a switch and start with Chinese punctuation.
  SetCode(u"a");
  host.capsLock = true;
  EXPECT_TRUE(Run(kActionImeToggle).handled);
  EXPECT_TRUE(C().modes & kModeClosed);
  EXPECT_TRUE(C().modes & kModeEnglishPunctuation);
  EXPECT_EQ(LastResult(), u"a");
  EXPECT_FALSE(C().compositionOpen);
  EXPECT_EQ(desktop.CountDown(0x14), 1);  // Caps Lock turned off
  // Closing changed both the closed and the punctuation bit, yet one toggle reports one conversion
  // change.
  EXPECT_EQ(host.conversionChanges, 1);

  host.capsLock = false;
  Run(kActionImeToggle);
  EXPECT_FALSE(C().modes & kModeClosed);
  EXPECT_FALSE(C().modes & kModeEnglishPunctuation);  // the initial state has the symbol bit

  // Without the setting the composition is closed and nothing is committed.
  SetOption(lo::options::kCommitCodeOnSwitch, false);
  SetCode(u"a");
  Run(kActionEnglishToggle);
  EXPECT_TRUE(C().modes & kModeEnglish);
  // The single result is still the one from the first toggle, so the second code was dropped.
  EXPECT_EQ(host.results.size(), 1u);
  EXPECT_FALSE(C().compositionOpen);
  Run(kActionImeToggle);  // closing clears English mode
  EXPECT_EQ(C().modes & (kModeEnglish | kModeClosed), kModeClosed);
}

TEST_F(ActionsTest, TogglesOfTheWindowsAndTheOutputConversion) {
  const uint32_t before = Ime().View().Get(settings::ime_field::kOptions);
  Run(kActionToggleUi);
  Run(kActionToggleCandidates);
  // XOR with the earlier value leaves just the flipped bits, so this holds whatever the initial
  // options were and also shows that no other option changed.
  EXPECT_EQ(Ime().View().Get(settings::ime_field::kOptions) ^ before,
            lo::options::kHideStatusWindow | lo::options::kHideCandidateWindow);
  Run(kActionOutputSimplified);
  EXPECT_TRUE(Ime().View().Get(settings::ime_field::kOptions) & lo::options::kConvertSimplified);
  Run(kActionOutputTraditional);  // traditional on switches simplified off
  EXPECT_EQ(Ime().View().Get(settings::ime_field::kOptions) &
                (lo::options::kConvertSimplified | lo::options::kConvertTraditional),
            lo::options::kConvertTraditional);
}

TEST_F(ActionsTest, ConfigurationCommandsStartTheConfigProgram) {
  struct Row {
    ActionCode action;
    std::u16string command;
  };
  const Row rows[] = {
      {kActionConfigHome, u""},
      {kActionConfigAbout, u"/do 关于"},
      {kActionAddWordOnline, u"/do 在线加词"},
      {kActionConfigKeys, u"/do 按键设置"},
      {kActionConfigHelp, u"/do 帮助首页"},
      {kActionOutputLookup, u"/do 输出反查"},
      {kActionClipboardLookup, u"/do 剪贴板反查"},
      {kActionDictionary, u"/do dict "},
      // Several at once: the first in the host's order.
      {kActionConfigKeys | kActionAddWordOnline | kActionDictionary, u"/do 在线加词"},
  };
  for (const Row& row : rows) {
    // Emptied for each row, so a size of 1 proves that even a combined action starts the program
    // exactly once.
    desktop.shellCalls.clear();
    EXPECT_TRUE(Run(row.action).handled);
    ASSERT_EQ(desktop.shellCalls.size(), 1u);
    const auto& call = desktop.shellCalls[0];
    EXPECT_EQ(call.parameters, ConfigPrefix() + row.command);
    EXPECT_TRUE(call.file.ends_with(u"program/config.exe"));
    EXPECT_FALSE(call.hidden);
  }
  // The order among combined actions depends on the host kind: with tsfHost set, the key settings
  // win over adding a word, the reverse of the last row above.
  C().tsfHost = true;
  desktop.shellCalls.clear();
  Run(kActionConfigKeys | kActionAddWordOnline | kActionDictionary);
  EXPECT_EQ(desktop.shellCalls.at(0).parameters, ConfigPrefix() + u"/do 按键设置");
}

TEST_F(ActionsTest, CompositionActionsNeedAnOpenComposition) {
  EXPECT_FALSE(Run(kActionPageDown).handled);
  EXPECT_FALSE(Run(WithActionIndex(kActionCommit, 1)).handled);
  SetCode(u"a");
  EXPECT_TRUE(Run(kActionFirstBackward).handled);
  EXPECT_EQ(C().candidates.selection, 1);
  // Index 0 commits the selected candidate, not the first one: the selection was moved to 1 above,
  // so the result is 式.
  EXPECT_TRUE(Run(WithActionIndex(kActionCommit, 0)).handled);
  EXPECT_EQ(LastResult(), u"式");
}

TEST_F(ActionsTest, WindowCommands) {
  desktop.shellCalls.clear();
  RunWindowCommand(C(), 3);
  ASSERT_EQ(desktop.shellCalls.size(), 1u);
  const std::u16string install = platform::PathToUtf16(dir.Path() / "program") + u"/";
  EXPECT_EQ(desktop.shellCalls[0].parameters,
            ConfigPrefix() + u"/showurl 'mk:@MSITStore:" + install +
                u"main.chm::/keyboardmap.html' /showurlCX 600 /showurlCY 500");
  // The call list is not cleared after the first command, hence back() for the newest entry.
  RunWindowCommand(C(), 16);
  EXPECT_EQ(desktop.shellCalls.back().parameters, ConfigPrefix() + u"/do mabiao");

  // A click on the second candidate commits it.
  SetCode(u"a");
  // The slot argument counts from 1, unlike the selection index, so 2 means 式.
  EXPECT_TRUE(RunWindowCommand(C(), 18, 2).handled);
  EXPECT_EQ(LastResult(), u"式");

  RunWindowCommand(C(), 8193);
  EXPECT_TRUE(C().modes & kModeFullWidth);
  RunWindowCommand(C(), 8195);
  EXPECT_TRUE(C().modes & kModeEnglishPunctuation);
  RunWindowCommand(C(), 260);
  EXPECT_TRUE(C().modes & kModeEnglish);
  RunWindowCommand(C(), 259);
  EXPECT_FALSE(C().modes & kModeEnglish);
  // One change for each of the four mode commands above; the candidate click adds none.
  EXPECT_EQ(host.conversionChanges, 4);

  RunWindowCommand(C(), 8208, 2);
  // The scheme is a field of several bits, so it is masked out and compared as a whole.
  EXPECT_EQ(Ime().View().Get(settings::ime_field::kOptions) & lo::options::kSchemeMask,
            lo::options::kSchemeAux);
  RunWindowCommand(C(), 8209, 0);
  EXPECT_TRUE(Ime().View().Get(settings::ime_field::kOptions) & lo::options::kSearchSecondary);
  // Argument 5 sets the search on empty and also clears the plain secondary search that argument 0
  // had set.
  RunWindowCommand(C(), 8209, 5);
  EXPECT_EQ(Ime().View().Get(settings::ime_field::kOptions) &
                (lo::options::kSearchSecondary | lo::options::kSecondaryOnEmpty),
            lo::options::kSecondaryOnEmpty);
  // An unknown command number is reported as not handled.
  EXPECT_FALSE(RunWindowCommand(C(), 12345).handled);
}

TEST_F(ActionsTest, StatusSummary) {
  auto soft = SettingsOf(C()).WriteSoft();
  soft.SetCategoryName(store::kCategoryAuxiliary, u"");
  EXPECT_EQ(StatusSummaryText(C()), u"当前状态：中文，半角，中文标点");
  C().modes |= kModeFullWidth | kModeEnglishPunctuation | kModeEnglish;
  EXPECT_EQ(StatusSummaryText(C()), u"当前状态：英文，全角，英文标点");
  host.capsLock = true;
  // Seven characters cover the five of the label with its colon and the two of the state. English
  // mode is still set here, so Caps Lock takes precedence over it, and closed in turn over Caps
  // Lock.
  EXPECT_EQ(StatusSummaryText(C()).substr(0, 7), u"当前状态：大写");
  C().modes |= kModeClosed;
  EXPECT_EQ(StatusSummaryText(C()).substr(0, 7), u"当前状态：关闭");
  C().modes = 0;
  host.capsLock = false;
  soft.SetCategoryName(store::kCategoryAuxiliary, u"拼音");
  soft.SetCategoryName(store::kCategorySecondary, u"次码");
  soft.SetCategoryName(store::kCategoryNone, u"");
  // The full mask selects the main table together with the auxiliary one, whose stored category
  // name appears after the plus sign.
  SetScheme(lo::options::kSchemeMask);
  EXPECT_EQ(StatusSummaryText(C()),
            u"当前状态：中文，半角，中文标点输入方案：主码表+拼音，不检索次码");
  SetOption(lo::options::kSecondaryOnEmpty, true);
  EXPECT_TRUE(StatusSummaryText(C()).ends_with(u"，空候选时检索次码"));
}

}  // namespace
}  // namespace kal::engine::test
