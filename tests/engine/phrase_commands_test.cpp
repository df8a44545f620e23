// Phrase commands through the engine: what the page shows, what choosing a slot commits, and the
// effects of the command words on the desktop, the live settings and the modes.
#include "engine/commands/phrase_commands.h"

#include <cstdlib>

#include "engine/commands/phrase_clock.h"
#include "engine/commit/commit.h"
#include "engine/modes/modes.h"
#include "settings/settings_layout.h"
#include "tests/engine/engine_fixture.h"

namespace kal::engine::test {
namespace {

namespace options = lo::options;
namespace features = lo::features;

// Runs phrase commands against a fixed clock and a small word list. In $klcmd(name,output) the
// page shows the first part and choosing the slot commits or runs the second. A phrase with a
// single part uses it for both.
class PhraseCommandTest : public EngineTest {
 protected:
  void SetUp() override {
    platform::LocalTime now{};
    ASSERT_TRUE(ParseLocalTime("2024-12-31T09:05:07", &now));
    // The fixed time outlives the test body, so TearDown has to clear it. The last day of the year
    // makes offsets of one cross both a month and a year.
    SetMacroTime(now);
    WriteWords({
        {u"jt", u"$klcmd(今天,<date.yyyy>年<date.m>月<date.d>日)"},
        {u"mt", u"$klcmd(明天,<date.m+1>月<date.d+1>日)"},
        {u"ab", u"$klcmd(a\\1b)"},
        {u"nt", u"$klcmd(记事本,run(notepad.exe))"},
        {u"nt", u"run(notepad.exe)"},  // a plain word, not a command
        {u"rm", u"$klcmd(说明,readme(说明.txt))"},
        {u"kb", u"$klcmd(好回车,好keyboard(<13.2+Ctrl>))"},
        {u"kk", u"$klcmd(回车,keyboard(<13>))"},
        {u"nk", u"$klcmd(换码,ggnewkey())"},
        {u"gg", u"王"},
        {u"gg", u"五"},
        {u"la", u"$klcmd(上次<last.1>)"},
        {u"cb", u"$klcmd(剪贴板,<clipboard>)"},
    });
    Open();
    Kme().Set(settings::kme_field::kShowNextCodeLength, 0);
    // Clears just the frequency bits and writes the other list options back unchanged.
    Ime().Set(
        settings::ime_field::kListOptions,
        Ime().View().Get(settings::ime_field::kListOptions) & ~lo::list_options::kFrequencyMask);
    // With this feature off, a run( output is committed as text, so the tests that expect shell
    // calls depend on it.
    SetFeature(features::kCommandShortcut, true);
  }
  void TearDown() override { SetMacroTime(std::nullopt); }

  // A phrase command whose output is `output`, chosen from slot 1 (or `slot`).
  CommitOutcome Choose(std::u16string_view code, int slot = 1) {
    // Typing the code first rebuilds the candidates, which the slot number, counted from 1, then
    // refers to.
    SetCode(code);
    return CommitCandidate(C(), slot, false, true);
  }
  // Writes a word list holding one command phrase under "zz" (its commas escaped, as a
  // phrase must), then chooses it.
  void RunOutput(std::u16string_view output) {
    std::u16string escaped;
    // A bare comma would end the name or output part early. For example, set([-IME设置-],k=3) is
    // written as set([-IME设置-]\1k=3), and the phrase escapes turn \1 back into a comma before the
    // command is parsed.
    for (char16_t c : output) {
      if (c == u',') {
        escaped += u"\\1";
      } else {
        escaped += c;
      }
    }
    // A new main table under the same settings, which keep what earlier commands changed.
    context.reset();
    auto folder = Data();
    // The new list holds a single word, so the command is in slot 1, where Choose looks by
    // default.
    folder.Main({{u"zz", u"$klcmd(命令," + escaped + u")"}});
    ASSERT_TRUE(folder.Ok()) << folder.Error();
    Open();
    // Switched on again for each run, because an earlier command may have turned it off, as one in
    // SetChangesTheLiveSettings does.
    SetFeature(features::kCommandShortcut, true);
    Choose(u"zz");
  }
  // Ends in a slash, so expected paths are formed by appending a file name.
  std::u16string Program() const { return platform::PathToUtf16(dir.Path() / "program") + u"/"; }
};

TEST_F(PhraseCommandTest, DatePhraseShowsItsNameAndCommitsTheDate) {
  SetCode(u"jt");
  ASSERT_EQ(Page(), std::vector<std::u16string>{u"今天"});
  Choose(u"jt");
  EXPECT_EQ(LastResult(), u"2024年12月31日");
  EXPECT_EQ(LastOutput(), u"2024年12月31日");
  // Offsets carry into the next field.
  Choose(u"mt");
  // Each token shifts the full date on its own: one day after 31 December is day 1, and one month
  // after December is month 1.
  EXPECT_EQ(LastResult(), u"1月1日");
}

TEST_F(PhraseCommandTest, EscapesAndLastOutput) {
  SetCode(u"ab");
  EXPECT_EQ(Page(), std::vector<std::u16string>{u"a,b"});
  // This commit has to come before the <last.1> phrase below, which shows whatever was output
  // last.
  Choose(u"ab");
  EXPECT_EQ(LastResult(), u"a,b");
  SetCode(u"la");
  // The phrase has one part, so its macro is already expanded on the page. The clipboard phrase
  // below has a fixed name and shows that instead.
  EXPECT_EQ(Page(), std::vector<std::u16string>{u"上次a,b"});

  desktop.clipboard = u"剪贴的字";
  SetCode(u"cb");
  EXPECT_EQ(Page(), std::vector<std::u16string>{u"剪贴板"});
  Choose(u"cb");
  EXPECT_EQ(LastResult(), u"剪贴的字");
}

TEST_F(PhraseCommandTest, RunIsTextWhenTheShortcutIsOff) {
  SetFeature(features::kCommandShortcut, false);
  SetCode(u"nt");
  // Both words share the code: slot 1 is the command, and slot 2 is a plain word with the same
  // text as the command's output.
  ASSERT_EQ(Page(), (std::vector<std::u16string>{u"记事本", u"run(notepad.exe)"}));
  Choose(u"nt", 1);
  EXPECT_EQ(LastResult(), u"run(notepad.exe)");
  EXPECT_TRUE(desktop.shellCalls.empty());
}

TEST_F(PhraseCommandTest, RunOpensTheProgramWhenTheShortcutIsOn) {
  // Empties the record so that the check below sees only what this choice typed.
  host.results.clear();
  Choose(u"nt", 1);
  ASSERT_EQ(desktop.shellCalls.size(), 1u);
  EXPECT_EQ(desktop.shellCalls[0].file, u"notepad.exe");
  EXPECT_EQ(desktop.shellCalls[0].parameters, u"");
  EXPECT_FALSE(desktop.shellCalls[0].hidden);
  EXPECT_TRUE(host.results.empty());  // nothing typed
  EXPECT_FALSE(C().compositionOpen);

  // A plain word that reads like a command stays text.
  Choose(u"nt", 2);
  EXPECT_EQ(LastResult(), u"run(notepad.exe)");
  // Still one call, the one made by slot 1.
  EXPECT_EQ(desktop.shellCalls.size(), 1u);
}

TEST_F(PhraseCommandTest, SlotsBeyondTenCommitTheOutputAsText) {
  // 首选顶屏 (13) and 倒数第1候选 (12) are not page slots 1 to 10.
  for (int slot : {kSlotSelectedResend, kSlotLastOnPage}) {
    // The code is typed afresh for each slot, since the previous pass has committed it.
    SetCode(u"nt");
    // This slot is tested with a space pending, as the key that would be sent again.
    if (slot == kSlotSelectedResend) SetPending(u' ');
    CommitCandidate(C(), slot, false, true);
    EXPECT_EQ(LastResult(), u"run(notepad.exe)");
  }
  EXPECT_TRUE(desktop.shellCalls.empty());
}

TEST_F(PhraseCommandTest, ReadmeIsText) {
  // readme( is not among the recognised command words, so its output is plain text even with the
  // shortcut on.
  Choose(u"rm");
  EXPECT_EQ(LastResult(), u"readme(说明.txt)");
  EXPECT_TRUE(desktop.injected.empty());
  EXPECT_FALSE(desktop.clipboard.has_value());
}

TEST_F(PhraseCommandTest, KeyboardCommitsTheTextBeforeItThenPressesKeys) {
  Choose(u"kb");
  EXPECT_EQ(LastResult(), u"好");
  EXPECT_EQ(LastOutput(), u"好");
  // Ctrl down, two presses of key 13 at two strokes each, and Ctrl up make six. Ctrl is 0x11,
  // first and last, so it is held across both presses.
  ASSERT_EQ(desktop.injected.size(), 6u);
  EXPECT_EQ(desktop.injected[0].virtualKey, 0x11);
  EXPECT_EQ(desktop.CountDown(13), 2);
  EXPECT_TRUE(desktop.injected[5].keyUp);
  EXPECT_EQ(desktop.injected[5].virtualKey, 0x11);

  // Both records are emptied so the second command is counted from zero.
  host.results.clear();
  desktop.injected.clear();
  Choose(u"kk");
  // Nothing stands before keyboard( here, so no text reaches the application, only the key press.
  EXPECT_TRUE(host.results.empty());
  EXPECT_EQ(desktop.CountDown(13), 1);
}

TEST_F(PhraseCommandTest, NewKeySearchesTheTextBeforeIt) {
  SetCode(u"nk");
  const CommitOutcome outcome = CommitCandidate(C(), 1, false, true);
  // The text before newkey( becomes the new code instead of being committed, and its candidates
  // are looked up at once.
  EXPECT_EQ(outcome.result, CommitResult::CodeReplaced);
  EXPECT_EQ(Code(), u"gg");
  // The cursor sits behind the two letters, ready for more input.
  EXPECT_EQ(C().code.cursor, 2);
  std::vector<std::u16string> page = Page();
  // Sorted because this test checks which words are found, not how they rank.
  std::sort(page.begin(), page.end());
  EXPECT_EQ(page, (std::vector<std::u16string>{u"五", u"王"}));
  EXPECT_TRUE(host.results.empty());
}

TEST_F(PhraseCommandTest, SetChangesTheLiveSettings) {
  RunOutput(u"set([-IME设置-],候选列表显示个数=3)");
  EXPECT_EQ(Ime().View().Get(settings::ime_field::kDisplayCount), 3u);
  // The quoted spelling with the same comma between section and key reaches the settings as well.
  RunOutput(u"set(\"[-KME设置-]\",\"显示后续编码码长\"=\"2\")");
  EXPECT_EQ(Kme().View().Get(settings::kme_field::kShowNextCodeLength), 2);
  RunOutput(u"set([-IME设置-],是否开启命令直通车=否)");
  EXPECT_FALSE(Ime().View().Get(settings::ime_field::kFeatures) & features::kCommandShortcut);
  // None of these settings concerns the window style, so nothing is started.
  EXPECT_TRUE(desktop.shellCalls.empty());
}

TEST_F(PhraseCommandTest, SetStartsTheInstallerWhenTheStyleChanges) {
  const std::u16string installer = Program() + u"installer.exe";
  const std::u16string guid(kImeGuidText);
  SetFeature(features::kHasTsf, true);
  // All style bits start cleared, so the first command below is a real change. Without that it
  // could match the current style and start nothing.
  Ime().SetBits(settings::ime_field::kOptions,
                options::kTsfEmbedCode | options::kTsfEmbedFirst | options::kTsfClassic, false);
  RunOutput(u"set([-IME设置-],编码窗口样式=TSF-嵌入编码)");
  ASSERT_EQ(desktop.shellCalls.size(), 1u);
  EXPECT_EQ(desktop.shellCalls[0].file, installer);
  // EMMODE is 1 for both TSF styles and 0 for the IME style further down. The installer is asked
  // for on each change of style, even when this value stays the same.
  EXPECT_EQ(desktop.shellCalls[0].parameters, u"/EMMODE=1 /GUID=" + guid);
  EXPECT_TRUE(desktop.shellCalls[0].hidden);
  // A change between two TSF styles counts too.
  RunOutput(u"set([-IME设置-],编码窗口样式=TSF-传统样式)");
  EXPECT_EQ(Ime().View().Get(settings::ime_field::kOptions) & options::kTsfClassic,
            options::kTsfClassic);
  ASSERT_EQ(desktop.shellCalls.size(), 2u);
  EXPECT_EQ(desktop.shellCalls[1].parameters, u"/EMMODE=1 /GUID=" + guid);
  // Setting the same style again changes nothing.
  RunOutput(u"set([-IME设置-],编码窗口样式=TSF-传统样式)");
  // Setting the style already in force adds no call, so the count stays at 2.
  EXPECT_EQ(desktop.shellCalls.size(), 2u);
  RunOutput(u"set([-IME设置-],编码窗口样式=IME-传统样式)");
  ASSERT_EQ(desktop.shellCalls.size(), 3u);
  EXPECT_EQ(desktop.shellCalls[2].parameters, u"/EMMODE=0 /GUID=" + guid);
}

TEST_F(PhraseCommandTest, ConvertChangesTheModes) {
  struct Row {
    std::u16string output;
    uint32_t modes;    // expected mode bits of full width and English punctuation
    uint32_t options;  // expected conversion option bits
  };
  const uint32_t both = options::kConvertTraditional | options::kConvertSimplified;
  // The rows assume a start with both conversions, full width and English punctuation off.
  Ime().SetBits(settings::ime_field::kOptions, both, false);
  C().modes &= ~(kModeFullWidth | kModeEnglishPunctuation);
  // Each row gives the full state expected after it, starting from the row before. A value the
  // command does not know toggles: 简体输出,x finds simplified output on and turns it off, and 繁体输出,x
  // finds traditional output off and turns it on. Setting the width also ends an active
  // conversion.
  const Row rows[] = {
      {u"convert(中英文标点,英文)", kModeEnglishPunctuation, 0},
      {u"convert(中英文标点,切换)", 0, 0},
      {u"convert(繁体输出,打开)", 0, options::kConvertTraditional},
      {u"convert(全半角,全角)", kModeFullWidth, 0},  // traditional output goes off
      {u"convert(简体输出,打开)", kModeFullWidth, options::kConvertSimplified},
      {u"convert(简体输出,x)", kModeFullWidth, 0},
      {u"convert(全半角,其他)", 0, 0},
      {u"convert(繁体输出,x)", 0, options::kConvertTraditional},
      {u"convert(繁体输出,关闭)", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(platform::Utf16ToUtf8(row.output));
    // Saved without the two tested bits, to show afterwards that the command left all other modes
    // alone.
    const uint32_t modes = C().modes & ~(kModeFullWidth | kModeEnglishPunctuation);
    // Straight from the commit buffer, so that the modes carry from row to row.
    ResetComposition(C());
    const std::u16string& text = row.output;
    // Text, terminator, length and kind are set together, as a finished commit would leave them.
    // 0x102000 is the kind CommitKindOf gives for convert.
    std::copy(text.begin(), text.end(), C().commit.units);
    C().commit.units[text.size()] = 0;
    C().commit.length = static_cast<int>(text.size());
    C().commit.kind = 0x102000;
    const int before = host.conversionChanges;
    EXPECT_TRUE(RunCommand(C()));
    EXPECT_EQ(C().modes & (kModeFullWidth | kModeEnglishPunctuation), row.modes);
    EXPECT_EQ(C().modes & ~(kModeFullWidth | kModeEnglishPunctuation), modes);
    EXPECT_EQ(Ime().View().Get(settings::ime_field::kOptions) & both, row.options);
    // One notice per command, compared with the count before it because the total grows over the
    // rows.
    EXPECT_EQ(host.conversionChanges, before + 1);
  }
}

TEST_F(PhraseCommandTest, ConvertThroughACommit) {
  // Full width is cleared first, so finding it set later can only come from the command.
  C().modes &= ~kModeFullWidth;
  RunOutput(u"convert(全半角,全角)");
  EXPECT_TRUE(C().modes & kModeFullWidth);
  EXPECT_GE(host.conversionChanges, 1);
}

TEST_F(PhraseCommandTest, HelpConfigAndSoftKeyboard) {
  const std::u16string guid(kImeGuidText);
  // RunOutput escapes both commas. They come back before parsing, so page, width and height arrive
  // as three arguments.
  RunOutput(u"help(keyboardmap.html,600,500)");
  ASSERT_EQ(desktop.shellCalls.size(), 1u);
  EXPECT_EQ(desktop.shellCalls[0].file, Program() + u"config.exe");
  EXPECT_EQ(desktop.shellCalls[0].parameters,
            u"/n " + guid + u" /showurl 'mk:@MSITStore:" + Program() +
                u"main.chm::/keyboardmap.html' /showurlCX 600 /showurlCY 500");

  RunOutput(u"help(about.html)");
  ASSERT_EQ(desktop.shellCalls.size(), 2u);
  // Without a size the help viewer opens the page directly. With a size, as above, the
  // configuration program shows it, and with no page at all the help file itself is opened.
  EXPECT_EQ(desktop.shellCalls[1].file, u"hh.exe");
  EXPECT_EQ(desktop.shellCalls[1].parameters,
            u"\"mk:@MSITStore:" + Program() + u"main.chm::/about.html\"");

  RunOutput(u"help()");
  ASSERT_EQ(desktop.shellCalls.size(), 3u);
  EXPECT_EQ(desktop.shellCalls[2].file, Program() + u"main.chm");

  RunOutput(u"config(/do 按键设置)");
  ASSERT_EQ(desktop.shellCalls.size(), 4u);
  EXPECT_EQ(desktop.shellCalls[3].parameters, u"/n " + guid + u" /do 按键设置");

  context.reset();
  RunOutput(u"skbd(on)");
  // Set after RunOutput has opened the context, so the second choice of the same phrase starts
  // with the soft keyboard on. skbd(on) then switches it off and puts the layout back to 0, so
  // here the argument does not decide the result.
  SetSoftKeyboardLayout(C(), 2, true);
  ASSERT_TRUE(C().modes & kModeSoftKeyboard);
  Choose(u"zz");
  EXPECT_FALSE(C().modes & kModeSoftKeyboard);
  EXPECT_EQ(C().softKeyboardLayout, 0);
}

TEST_F(PhraseCommandTest, RunEncodesAddressesAndUsesTheProgramFolder) {
  RunOutput(u"run(http://s.cn/?q=中)");
  ASSERT_EQ(desktop.shellCalls.size(), 1u);
  // Only 中 is encoded; the query characters around it stay as typed.
  EXPECT_EQ(desktop.shellCalls[0].file, u"http://s.cn/?q=%E4%B8%AD");
  RunOutput(u"run(%apppath%\\app.exe -x)");
  ASSERT_EQ(desktop.shellCalls.size(), 2u);
  // The whole argument is what is opened; it is not split into program and parameters.
  EXPECT_EQ(desktop.shellCalls[1].file, Program() + u"app.exe -x");
  EXPECT_EQ(desktop.shellCalls[1].parameters, u"");
}

// Points HOME at the test folder, so readfile( looks for its relative names in a Documents folder
// the test controls.
class ReadFileTest : public PhraseCommandTest {
 protected:
  void SetUp() override {
    PhraseCommandTest::SetUp();
    const char* home = std::getenv("HOME");
    // Left empty when HOME was not set, so TearDown can tell an unset variable from an empty one.
    if (home) savedHome = home;
    setenv("HOME", dir.Path().c_str(), 1);
    ASSERT_TRUE(platform::CreateDirectories(dir.Path() / "Documents" / "sub"));
  }
  // HOME belongs to the whole process, so it is put back, or removed if it did not exist, before
  // the base class cleans up.
  void TearDown() override {
    if (savedHome) {
      setenv("HOME", savedHome->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    PhraseCommandTest::TearDown();
  }
  // True for exactly Ctrl down, V down and two releases, Ctrl last. The size check also rejects
  // strokes left from an earlier paste, so tests that paste repeatedly clear the list in between.
  bool PastedOnce() const {
    return desktop.injected.size() == 4 && desktop.injected[0].virtualKey == 0x11 &&
           desktop.injected[1].virtualKey == 'V' && desktop.injected[2].keyUp &&
           desktop.injected[3].keyUp && desktop.injected[3].virtualKey == 0x11;
  }
  std::optional<std::string> savedHome;
};

TEST_F(ReadFileTest, TextFilesArePastedThroughTheClipboard) {
  // A UTF-8 byte order mark, the three bytes of 中 and the letter a. The clipboard must receive the
  // text without the mark.
  const std::vector<uint8_t> bom = {0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD, 'a'};
  ASSERT_TRUE(platform::WriteFileBytes(dir.Path() / "Documents" / "sub" / "notes.TXT", bom));
  // The backslash is accepted as a folder separator, and the extension is matched in any case.
  RunOutput(u"readfile(sub\\notes.TXT)");
  EXPECT_EQ(desktop.clipboard, u"中a");
  EXPECT_TRUE(PastedOnce());
  EXPECT_TRUE(host.results.empty());
}

TEST_F(ReadFileTest, OtherFilesLeaveTheClipboardButStillPaste) {
  desktop.clipboard = u"before";
  ASSERT_TRUE(
      platform::WriteFileBytes(dir.Path() / "Documents" / "a.wps", std::vector<uint8_t>{'x'}));
  RunOutput(u"readfile(a.wps)");
  // The paste keys are still sent, so the application receives what the clipboard held before.
  EXPECT_EQ(desktop.clipboard, u"before");
  EXPECT_TRUE(PastedOnce());

  desktop.injected.clear();
  RunOutput(u"readfile(missing.txt)");
  EXPECT_EQ(desktop.clipboard, u"before");
  EXPECT_TRUE(PastedOnce());

  // No plug-in here: a document leaves the clipboard alone.
  desktop.injected.clear();
  RunOutput(u"readfile(a.docx)");
  EXPECT_EQ(desktop.clipboard, u"before");
  EXPECT_TRUE(PastedOnce());

  // No PNG decoder installed: nothing placed.
  desktop.injected.clear();
  RunOutput(u"readfile(a.png)");
  EXPECT_TRUE(PastedOnce());
}

TEST_F(ReadFileTest, BitmapsGoToTheDesktop) {
  const platform::Path bitmap = dir.Path() / "Documents" / "p.bmp";
  // Two bytes are enough, since the engine hands the desktop the path and not a decoded picture.
  ASSERT_TRUE(platform::WriteFileBytes(bitmap, std::vector<uint8_t>{'B', 'M'}));
  RunOutput(u"readfile(p.bmp)");
  ASSERT_EQ(desktop.bitmapFiles.size(), 1u);
  EXPECT_EQ(desktop.bitmapFiles[0], platform::PathToUtf16(bitmap));
  EXPECT_TRUE(PastedOnce());
}

TEST_F(PhraseCommandTest, DeselectedCompositionFeedsLastTwo) {
  SetCode(u"gg");
  // The composition text has to be built before it can be remembered. RunOutput then drops the
  // context, so getting gg back shows that the remembered text outlives it.
  BuildCompositionText(C());
  RememberDeselectedComposition(C());
  RunOutput(u"<last.2>");
  EXPECT_EQ(LastResult(), u"gg");
}

}  // namespace
}  // namespace kal::engine::test
