// The host session driven as an application would see it: raw keys in, the text of a
// simulated edit control and the notices out.
#include "host/host_session.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/commit/commit.h"
#include "engine/context_resources.h"
#include "host/sim/host_simulation.h"
#include "settings/key_actions.h"
#include "settings/key_code.h"
#include "settings/key_names.h"
#include "settings/key_table.h"
#include "settings/settings_layout.h"
#include "tests/engine/association_fixture.h"
#include "tests/host/host_session_fixture.h"

namespace kal::host::test {
namespace {

namespace L = settings::layout;

// UTF-8 spelled out once.
const std::string kA1 = "\xE5\x95\x8A";                                        // 啊
const std::string kA2 = "\xE9\x98\xBF";                                        // 阿
const std::string kWo = "\xE6\x88\x91";                                        // 我
const std::string kNihao = "\xE4\xBD\xA0\xE5\xA5\xBD";                         // 你好
const std::string kZgrm = "\xE4\xB8\xAD\xE5\x9B\xBD\xE4\xBA\xBA\xE6\xB0\x91";  // 中国人民

// Keeps the order of the notices. The list belongs to the key handled last, as the empty list
// after a key-up below shows, so it has to be read before the next key is delivered.
std::vector<NoticeKind> Kinds(const HostSession& session) {
  std::vector<NoticeKind> kinds;
  for (const auto& n : session.Notices()) kinds.push_back(n.kind);
  return kinds;
}

// Returns void because ASSERT needs it. A failed binding ends this helper but not the calling
// test, which goes on with the key unbound and is marked as failed.
void Bind(const settings::Settings& s, std::u16string_view key, settings::ActionCode action) {
  const auto kme = s.WriteKme();
  ASSERT_TRUE(settings::SetBinding(kme, settings::ParseKeyName(key), action));
}

TEST(HostSession, CodeKeysShowCandidatesAndCommitsReachTheApplication) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  ASSERT_TRUE(t.Session().HasContext());
  t.Type("a");
  EXPECT_EQ(t.Code(), "a");
  EXPECT_TRUE(t.Context().compositionOpen);
  // Candidates on the page line are separated by a space. Only the first seven bytes are compared,
  // 3 + 1 + 3, so further candidates of a don't matter.
  EXPECT_EQ(t.PageLine().substr(0, kA1.size() + 1 + kA2.size()), kA1 + " " + kA2);
  EXPECT_TRUE(t.Session().CandidatesShown());
  // The code stays in the composition while it is being typed; the application has received
  // nothing yet.
  EXPECT_EQ(t.Text(), "");

  const struct {
    const char* keys;
    std::string text;
  } cases[] = {
      {" ", kA1},  // 首选上屏
      {"2", kA2},  // 第2候选上屏
      {";", kA2},  // ; is the second candidate too
  };
  for (const auto& c : cases) {
    DataFolder own =
        SessionFolder();  // committing adjusts order values, so each case starts afresh
    Typist fresh(own);
    fresh.Type("a");
    EXPECT_EQ(fresh.Type(c.keys), c.text) << c.keys;
    EXPECT_FALSE(fresh.Context().compositionOpen) << c.keys;
    EXPECT_FALSE(fresh.Session().CandidatesShown()) << c.keys;
    // Both numbers count UTF-16 units, so equality means the caret stands right behind the
    // committed text.
    EXPECT_EQ(fresh.Host().TextBox().Caret(), fresh.Host().TextBox().Text().size());
  }
}

TEST(HostSession, NoticesFollowTheComposition) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  // Typing w first gets the opening notices out of the way, so the O below can only change a
  // composition and a list that are already there.
  t.Type("w");
  // The key-down opens the composition and the list; its key-up tells nothing new.
  t.Host().Deliver(KeyEventFor('O', false));
  EXPECT_EQ(Kinds(t.Session()), (std::vector<NoticeKind>{NoticeKind::CompositionChanged,
                                                         NoticeKind::CandidatesChanged}));
  t.Host().Deliver(KeyEventFor('O', true));
  EXPECT_TRUE(t.Session().Notices().empty());

  t.Host().Deliver(KeyEventFor(vk::kSpace, false));
  const auto kinds = Kinds(t.Session());
  ASSERT_FALSE(kinds.empty());
  // The Result has to come first and CompositionEnded last. The closing of the list is only looked
  // for somewhere in the notices, so its exact place is left open.
  EXPECT_EQ(kinds.front(), NoticeKind::Result);
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), NoticeKind::CandidatesClosed), kinds.end());
  EXPECT_EQ(kinds.back(), NoticeKind::CompositionEnded);
  EXPECT_EQ(t.Session().NoticeText(t.Session().Notices().front()), u"\u6211");
}

TEST(HostSession, FirstKeyOpensTheComposition) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  // Delivers the key-down alone. Type would send the key-up as well, and that leaves an empty
  // notice list behind.
  t.Host().Deliver(KeyEventFor('W', false));
  const auto kinds = Kinds(t.Session());
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds[0], NoticeKind::CompositionStarted);
  EXPECT_EQ(kinds[1], NoticeKind::CompositionChanged);
  EXPECT_EQ(kinds[2], NoticeKind::CandidatesOpened);
}

TEST(HostSession, BackspaceOnOneUnitClosesTheComposition) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  t.Type("wo{Backspace}");
  EXPECT_EQ(t.Code(), "w");
  EXPECT_TRUE(t.Context().compositionOpen);
  // Removing the last unit ends the composition rather than leaving an empty one open, and the
  // candidate list goes with it.
  t.Type("{Backspace}");
  EXPECT_FALSE(t.Context().compositionOpen);
  EXPECT_FALSE(t.Session().CandidatesShown());
  // With nothing composed Backspace belongs to the application again.
  t.Type("x{Backspace}");
  EXPECT_EQ(t.Text(), "");
}

TEST(HostSession, CodeStopsAt128Units) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  // The last two of the 130 keys are swallowed: the code stays at 128 units, and the empty text
  // shows that they did not fall through to the application.
  t.Type(std::string(130, 'q'));
  EXPECT_EQ(t.Context().code.length, 128);
  EXPECT_EQ(t.Text(), "");
}

TEST(HostSession, SpaceAfterACodeWithoutCandidates) {
  // "空码时空格行为": the shipped 清屏 drops the code; 上屏英文 commits it as typed.
  const struct {
    uint32_t rule;
    const char* text;
  } cases[] = {{4, ""}, {1, "qq"}};
  for (const auto& c : cases) {
    DataFolder folder = SessionFolder();
    folder.EditSettings([&](const settings::Settings& s) {
      const uint32_t f = s.Ime().Get(settings::ime_field::kFeatures);
      // The masked bits are cleared before the rule goes in. OR-ing 1 onto a 4 already there would
      // give 5, which is neither of the two rules tried here.
      s.WriteIme().Set(settings::ime_field::kFeatures,
                       (f & ~L::features::kEmptySpaceMask) | c.rule);
    });
    Typist t(folder);
    EXPECT_EQ(t.Type("qq "), c.text) << c.rule;
    EXPECT_FALSE(t.Context().compositionOpen) << c.rule;
    EXPECT_EQ(t.Context().code.length, 0) << c.rule;
  }
}

TEST(HostSession, PunctuationAfterACodeCommitsTheFirstCandidateFirst) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  const std::string text = t.Type("wo,");
  // Checks what the text starts with and that something follows, so it holds whichever comma the
  // punctuation settings produce.
  EXPECT_EQ(text.substr(0, kWo.size()), kWo);
  EXPECT_GT(text.size(), kWo.size());  // and the comma's own text after it
  EXPECT_FALSE(t.Context().compositionOpen);
}

TEST(HostSession, CodeTerminatorWithOneCandidateCommitsAtOnce) {
  DataFolder folder = SessionFolder();
  folder.EditSettings([](const settings::Settings& s) {
    s.WriteKme().SetKeyClassBits('/', L::key_class::kCodeTerminator, true);
  });
  Typist t(folder);
  // The code uu is complete without Space: the slash ends it, and its single candidate goes out.
  // Three bytes are compared, one character in UTF-8, so anything the slash itself adds is not
  // checked.
  const std::string text = t.Type("uu/");
  EXPECT_EQ(text.substr(0, 3), "\xE5\x94\xAF");  // 唯
  EXPECT_FALSE(t.Context().compositionOpen);
}

TEST(HostSession, ForeignGuidLeavesEveryKeyToTheApplication) {
  DataFolder folder = SessionFolder();
  // XOR with 0xFF changes the byte whatever it held, so the GUID is sure to differ. The session
  // then gets no context, and the calls below must not ask for one.
  folder.EditBytes("main.kmg", [](std::vector<uint8_t>& b) { b[store::kGuidOffset] ^= 0xFF; });
  Typist t(folder);
  EXPECT_FALSE(t.Session().HasContext());
  // The application gets the raw keys: the text becomes "wo ", a line break and A1 with the caret
  // at 6. Left moves it to 5 and Backspace removes the A, which leaves the caret at 4.
  EXPECT_EQ(t.Type("wo {Enter}A1{Left}{Backspace}"), "wo \n1");
  EXPECT_EQ(t.Host().TextBox().Caret(), 4u);
}

TEST(HostSession, UndoSendsOneBackspacePerUnitAndOnlyOnce) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  // Two commits are made, but just the second can be undone. Type returns the whole text of the
  // box, so the first commit is still there in the expectations below.
  EXPECT_EQ(t.Type("ab zgrm "), "\xE5\x91\xB5" + kZgrm);  // 呵中国人民
  // Esc with nothing composed is 撤销输入: four Backspaces for the four characters.
  EXPECT_EQ(t.Type("{Esc}"), "\xE5\x91\xB5");
  // The undo was used up by the first Esc; a second one must not go back to the commit before it.
  EXPECT_EQ(t.Type("{Esc}"), "\xE5\x91\xB5");
}

TEST(HostSession, RepeatSendsTheLastOutputAgain) {
  DataFolder folder = SessionFolder();
  folder.EditSettings(
      [](const settings::Settings& s) { Bind(s, u"键F2", settings::kActionRepeatInput); });
  Typist t(folder);
  // The code nihk gives 你好 once and F2 sends it again. The next expectation begins with both,
  // since the box is not emptied between calls.
  EXPECT_EQ(t.Type("nihk {F2}"), kNihao + kNihao);
  // A key the application typed itself becomes the last output.
  EXPECT_EQ(t.Type("1{F2}"), kNihao + kNihao + "11");
}

TEST(HostSession, TopCommitOnANonCharacterKeyResendsTheKey) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  // The commit comes first, then the Tab. The session takes the key to do the commit, so the
  // application would miss its Tab if it were not sent again.
  EXPECT_EQ(t.Type("wo{Tab}"), kWo + "\t");  // Tab is 首选顶屏
  EXPECT_FALSE(t.Context().compositionOpen);
}

TEST(HostSession, ModifierTapsRunTheirBindingWithin500Ms) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  t.Type("{RShift}");  // 输入法打开/关闭
  EXPECT_TRUE(t.Context().modes & engine::kModeClosed);
  // While closed, letters that would otherwise be code keys go straight to the application.
  EXPECT_EQ(t.Type("wo"), "wo");
  t.Type("{RShift}");
  EXPECT_FALSE(t.Context().modes & engine::kModeClosed);

  // Held too long, or with another key in between: no tap.
  const KeyEvent down{vk::kShift, scan::kRightShift, false, false};
  const KeyEvent up{vk::kShift, scan::kRightShift, false, true};
  // The two edges are delivered by hand, because {RShift} in a script is a complete tap and leaves
  // no room for a wait or another key between them.
  t.Host().Deliver(down);
  t.Type("{Wait:500}");
  t.Host().Deliver(up);
  EXPECT_FALSE(t.Context().modes & engine::kModeClosed);
  t.Host().Deliver(down);
  t.Host().Deliver(KeyEventFor('A', false));
  t.Host().Deliver(KeyEventFor('A', true));
  t.Host().Deliver(up);
  EXPECT_FALSE(t.Context().modes & engine::kModeClosed);
  // A key that went past the test (a preserved Shift+Space under TSF) also ends the tap.
  t.Host().Deliver(down);
  // Called on the class and not on a session: the pending tap is shared by the sessions rather
  // than kept in one of them. A later test relies on the same sharing between two hosts.
  HostSession::ForgetModifierTap();
  t.Host().Deliver(up);
  EXPECT_FALSE(t.Context().modes & engine::kModeClosed);

  // The left Shift has no binding of its own in the shipped scheme.
  t.Type("{Esc}{LShift}");
  // Both Shift keys report the same virtual key, so the scan code alone keeps a left tap from
  // running the right-hand binding.
  EXPECT_FALSE(t.Context().modes & engine::kModeClosed);
}

TEST(HostSession, CapsLockInvertsTheShiftRowForLetters) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  // With Caps Lock on, a plain letter is looked up in the Shift row and types a capital,
  // which is no code key: it reaches the application.
  t.Type("{CapsLock}");
  // The script step is one press and one release, a single toggle, so Caps Lock stays on for both
  // letters below.
  ASSERT_TRUE(t.Host().Modifiers().capsLock);
  EXPECT_EQ(t.Type("w"), "W");
  EXPECT_FALSE(t.Context().compositionOpen);
  // Shift+w with Caps Lock on is the plain row: a code key.
  t.Type("W");
  EXPECT_EQ(t.Code(), "w");
}

TEST(HostSession, CtrlLetterWithoutBindingIsNotTaken) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  t.Type("wo");
  ModifierState ctrl;
  // Both flags are set because a binding may name Ctrl in general or one side of it, and a real
  // left Ctrl matches either.
  ctrl.control = ctrl.leftControl = true;
  // HandleKey returns true when the session takes the key. False leaves Ctrl+Q to the application,
  // and the code being typed must survive it.
  EXPECT_FALSE(t.Session().HandleKey(KeyEventFor('Q', false), ctrl, 0));
  EXPECT_EQ(t.Code(), "wo");
}

TEST(HostSession, CombinationBindingsRunAsHotKeys) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  const uint32_t before = engine::Ime(t.Context()).Get(settings::ime_field::kOptions);
  t.Type("{Ctrl+m}");  // 检索范围主/混切换
  // XOR with the earlier value leaves the bits that changed. The check holds whichever way the
  // switch stood before, and fails if the key touched any other option.
  EXPECT_EQ(engine::Ime(t.Context()).Get(settings::ime_field::kOptions) ^ before,
            L::options::kSearchSecondary);
  // A side named in the binding must be the side held.
  DataFolder sided = SessionFolder();
  sided.EditSettings([](const settings::Settings& s) {
    // The general Ctrl binding has to go first. If it stayed, the left Ctrl would still run the
    // action and the sided binding would prove nothing.
    settings::RemoveCombination(s.WriteKme(), settings::ParseKeyName(u"m+键Ctrl"));
    Bind(s, u"m+键右Ctrl", settings::kActionScopeMainMixed);
  });
  Typist u(sided);
  const uint32_t start = engine::Ime(u.Context()).Get(settings::ime_field::kOptions);
  u.Type("{LCtrl+m}");
  EXPECT_EQ(engine::Ime(u.Context()).Get(settings::ime_field::kOptions), start);
  u.Type("{RCtrl+m}");
  EXPECT_EQ(engine::Ime(u.Context()).Get(settings::ime_field::kOptions) ^ start,
            L::options::kSearchSecondary);
  // Switched off by "禁用组合快捷键".
  sided.EditSettings([](const settings::Settings& s) {
    // This edit is made while the session is open, and the session reads the new value without
    // being started again.
    s.WriteIme().SetBits(settings::ime_field::kOptions, L::options::kNoComboKeys, true);
  });
  u.Type("{RCtrl+m}");
  // Two bits differ from the start: the search bit from the earlier right Ctrl press, and the
  // switch just set. Had the key still worked, it would have flipped the search bit back and left
  // one.
  EXPECT_EQ(engine::Ime(u.Context()).Get(settings::ime_field::kOptions) ^ start,
            L::options::kSearchSecondary | L::options::kNoComboKeys);
}

TEST(HostSession, SystemHotKeysSwitchOpenStatusShapeAndPunctuation) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  // Two things happen on this key: the typed letters go out as they are, not as the first
  // candidate, and the input method closes.
  t.Type("wo{Ctrl+Space}");
  // The shipped settings commit the typed code when switching.
  EXPECT_EQ(t.Text(), "wo");
  EXPECT_FALSE(t.Session().OpenStatus());
  EXPECT_TRUE(t.Context().modes & engine::kModeClosed);
  EXPECT_EQ(t.Type("a"), "woa");
  t.Type("{Ctrl+Space}{Shift+Space}");
  EXPECT_TRUE(t.Context().modes & engine::kModeFullWidth);
  // The engine's mode bit and the conversion mode reported to the system have to agree after each
  // switch.
  EXPECT_TRUE(t.Session().ConversionMode() & conversion::kFullShape);
  // Remembers the state instead of assuming one, since the key is a toggle and the check below
  // only asks whether it flipped.
  const bool englishPunct = t.Context().modes & engine::kModeEnglishPunctuation;
  t.Type("{Ctrl+.}");
  EXPECT_NE(static_cast<bool>(t.Context().modes & engine::kModeEnglishPunctuation), englishPunct);
}

TEST(HostSession, InitialModesFollowTheSavedConversionState) {
  const struct {
    uint32_t features;
    uint32_t mode;
    bool open;
    uint32_t flags;  // English, full width, English punctuation
  } cases[] = {
      // Custom state: closed and full width -> closed; "no conversion" means closed, not
      // English.
      {L::features::kCustomInitialMode, 0x1 | 0x8 | 0x100, false,
       engine::kModeFullWidth | engine::kModeEnglishPunctuation},
      {L::features::kCustomInitialMode, 0x1 | 0x400, true, 0},
      // "与系统转换状态一致": the saved mode is not used.
      {0, 0x1 | 0x8 | 0x100, true, 0},
  };
  for (const auto& c : cases) {
    DataFolder folder = SessionFolder();
    folder.EditSettings([&](const settings::Settings& s) {
      // Clears the custom-state bit before the row sets its own. Without this the last row, which
      // adds nothing, could still run with the bit from the shipped settings.
      const uint32_t f =
          s.Ime().Get(settings::ime_field::kFeatures) & ~L::features::kCustomInitialMode;
      s.WriteIme().Set(settings::ime_field::kFeatures, f | c.features);
      s.WriteIme().Set(settings::ime_field::kConversionMode, c.mode);
    });
    Typist t(folder);
    EXPECT_EQ(t.Session().OpenStatus(), c.open) << c.mode;
    // Compares these three modes only. The closed bit is checked by itself on the next line, and
    // other mode bits are left out.
    const uint32_t mask =
        engine::kModeEnglish | engine::kModeFullWidth | engine::kModeEnglishPunctuation;
    EXPECT_EQ(t.Context().modes & mask, c.flags) << c.mode;
    EXPECT_EQ(static_cast<bool>(t.Context().modes & engine::kModeClosed), !c.open) << c.mode;
    if (c.open) continue;
    // The system repeats the closed mode, then opens: Chinese input, not English.
    t.Session().SetConversionMode(t.Session().ConversionMode());
    t.Session().SetOpenStatus(true);
    EXPECT_FALSE(t.Context().modes & engine::kModeEnglish);
    EXPECT_FALSE(t.Session().ConversionMode() & conversion::kNoConversion);
    t.Type("wo");
    EXPECT_EQ(t.Code(), "wo");
  }
}

TEST(HostSession, NoConversionFromTheSystemMeansEnglishOnlyWhileOpen) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  const uint32_t chinese = t.Session().ConversionMode();
  // While the session is open, the no-conversion flag is read as a switch to English.
  t.Session().SetConversionMode(chinese | conversion::kNoConversion);
  EXPECT_TRUE(t.Context().modes & engine::kModeEnglish);
  // Goes back to Chinese before closing. Otherwise the English mode from the first half would
  // still be set at the end, and the last check could not tell where it came from.
  t.Session().SetConversionMode(chinese);
  t.Session().SetOpenStatus(false);
  // The same flag now arrives while closed, where it only repeats that state. It must not be kept
  // and turn into English on opening.
  t.Session().SetConversionMode(chinese | conversion::kNoConversion);
  t.Session().SetOpenStatus(true);
  EXPECT_FALSE(t.Context().modes & engine::kModeEnglish);
}

TEST(HostSession, DeselectSavesTheStateWhenAsked) {
  DataFolder folder = SessionFolder();
  folder.EditSettings([](const settings::Settings& s) {
    const uint32_t f = s.Ime().Get(settings::ime_field::kFeatures);
    s.WriteIme().Set(settings::ime_field::kFeatures,
                     f | L::features::kCustomInitialMode | L::features::kSaveInitialMode);
    s.WriteIme().Set(settings::ime_field::kConversionMode, 0x401);
  });
  {
    // The inner scope ends this session before the next one starts, so what the second session
    // finds is what the first one saved on its way out.
    Typist t(folder);
    t.Type("{Shift+Space}");
    t.Session().SetSentenceMode(0x8);  // as the input context has it
  }
  Typist again(folder);
  EXPECT_TRUE(again.Context().modes & engine::kModeFullWidth);
  // The saved mode is the 0x401 set above with the full-width bit added by Shift+Space, 0x409. The
  // sentence mode is a separate field that happens to have the value 0x8 too.
  EXPECT_EQ(engine::Ime(again.Context()).Get(settings::ime_field::kConversionMode), 0x401u | 0x8u);
  EXPECT_EQ(engine::Ime(again.Context()).Get(settings::ime_field::kSentenceMode), 0x8u);
  EXPECT_EQ(again.Session().SentenceMode(), 0x8u);
}

TEST(HostSession, CapsLockCanSwitchPunctuation) {
  DataFolder folder = SessionFolder();
  folder.EditSettings([](const settings::Settings& s) {
    s.WriteIme().SetBits(settings::ime_field::kFeatures, L::features::kCapsLockEnglishPunct, true);
  });
  Typist t(folder);
  // The switch has to start off, otherwise the check after Caps Lock would pass without any
  // change.
  ASSERT_FALSE(t.Context().modes & engine::kModeEnglishPunctuation);
  t.Type("{CapsLock}");
  EXPECT_TRUE(t.Context().modes & engine::kModeEnglishPunctuation);
  // The symbol flag is the opposite of the engine's bit: it is off while punctuation is English.
  EXPECT_FALSE(t.Session().ConversionMode() & conversion::kSymbol);
  t.Type("{CapsLock}");
  EXPECT_FALSE(t.Context().modes & engine::kModeEnglishPunctuation);
}

TEST(HostSession, EraseLetsBackspacesThroughAndPutsTheReplacementOnTheMarker) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  ASSERT_EQ(t.Type("wo "), kWo);
  engine::InputContext& c = t.Context();
  // As the engine does when it replaces its last output: the replacement waits in the last
  // output, the Backspaces and the marker go into the key stream.
  const char16_t replacement[] = u"XY";
  // Three units are copied for two letters, so the closing zero goes along; the length set below
  // leaves it out.
  std::copy_n(replacement, 3, c.lastOutput.units);
  c.lastOutput.length = 2;
  engine::EraseOutput(c, 1);
  // Collects the keys before any is handled, because handling a key replaces the session's
  // notices.
  std::vector<KeyEvent> injected;
  for (const auto& n : t.Session().Notices()) {
    for (const auto& k : t.Session().NoticeKeys(n)) {
      injected.push_back({static_cast<uint8_t>(k.virtualKey), k.scanCode, k.extended, k.keyUp});
    }
  }
  // One erased character makes four events: Backspace down and up, then the marker down and up.
  // The indexes below depend on this order.
  ASSERT_EQ(injected.size(), 4u);
  EXPECT_EQ(injected[2].virtualKey, vk::kEraseMarker);
  // Backspace passes while the erase runs; the marker is taken on both edges.
  EXPECT_FALSE(t.Session().HandleKey(injected[0], {}, 0));
  t.Host().Deliver(injected[1]);
  EXPECT_TRUE(t.Session().HandleKey(injected[2], {}, 0));
  // The marker's key-down releases the replacement. Since the marker follows the Backspaces in the
  // stream, the new text can't arrive before the old one has been erased.
  EXPECT_EQ(t.Session().NoticeText(t.Session().Notices()[1]), u"XY");
  EXPECT_TRUE(t.Session().HandleKey(injected[3], {}, 0));
  // Checked after the marker's key-up, when the whole erase has run; Backspace then has its usual
  // meaning again.
  EXPECT_FALSE(c.erase.pending);
}

TEST(HostSession, EraseThroughTheSimulatedKeyStream) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  t.Type("wo ");
  engine::InputContext& c = t.Context();
  const char16_t replacement[] = u"Z";
  std::copy_n(replacement, 2, c.lastOutput.units);
  c.lastOutput.length = 1;
  engine::EraseOutput(c, 1);
  for (const auto& n : t.Session().Notices()) {
    std::vector<platform::KeyStroke> keys(t.Session().NoticeKeys(n).begin(),
                                          t.Session().NoticeKeys(n).end());
    for (const auto& k : keys) {
      t.Host().Deliver({static_cast<uint8_t>(k.virtualKey), k.scanCode, k.extended, k.keyUp});
    }
  }
  // The single Z proves both halves: the Backspace removed 我 from the box, and the marker brought
  // the replacement in afterwards.
  EXPECT_EQ(t.Text(), "Z");
}

TEST(HostSession, MessageBoxesReachTheDesktopWithTheirIcon) {
  DataFolder folder = SessionFolder();
  kal::test::FakeDesktop desktop;
  desktop.yesNoAnswer = platform::MessageBoxAnswer::Yes;
  // The host is given pointers to the location and the desktop. Both are declared before it, so
  // they are destroyed after it and stay valid as long as it lives.
  const engine::ContextLocation location = folder.Location();
  SimulatedHost host(&location, &desktop);
  std::string error;
  ASSERT_TRUE(host.RunScript("wo {Ctrl+-}", &error)) << error;  // 在线删词 on 我
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].caption, u"\u64CD\u4F5C\u63D0\u793A");  // 操作提示
  EXPECT_EQ(desktop.boxes[0].style, platform::MessageBoxStyle::YesNo);
  EXPECT_EQ(desktop.boxes[0].icon, platform::MessageBoxIcon::Question);
  // Answered yes: the word is gone.
  ASSERT_TRUE(host.RunScript("wo", &error)) << error;
  const auto& list = host.Session().Context()->candidates;
  // ASSERT guards the slot read below. One candidate is left for wo, and 窝 has moved into the
  // first place that 我 held.
  ASSERT_EQ(list.onPage, 1);
  // The view is built from the stored length, so the comparison covers exactly the units in use.
  EXPECT_EQ(std::u16string_view(list.slots[0].display, list.slots[0].displayLength), u"\u7A9D");

  // The clipboard's pictures go through too.
  const uint32_t pixel = 0xFF000000;
  host.Session().Context()->desktop->WriteClipboardPicture(1, 1,
                                                           std::span<const uint32_t>(&pixel, 1));
  // Only the picture's width and height are recorded and compared here, not its pixel.
  EXPECT_EQ(desktop.pictures, (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST(HostSession, InjectedKeysThatReachTheApplicationAreReported) {
  DataFolder folder = SessionFolder();
  kal::test::FakeDesktop desktop;
  desktop.clipboard = u"XY";
  const engine::ContextLocation location = folder.Location();
  SimulatedHost host(&location, &desktop);
  std::vector<std::string> reached;
  host.ObserveInjectedKeys(
      [&](std::span<const KeyEvent> keys) { reached.push_back(KeyScriptText(keys)); });
  std::string error;
  ASSERT_TRUE(host.RunScript("ab {Esc}", &error)) << error;  // 撤销输入 after 呵
  // One entry means one call of the observer, with the Backspace's down and up in the same batch.
  // The a, b, Space and Esc typed by the script are not reported, since they were not injected.
  EXPECT_EQ(reached, std::vector<std::string>{"{Backspace}"});
  EXPECT_TRUE(host.TextBox().Text().empty());

  // The application pastes the desktop's clipboard on Ctrl+V and Shift+Insert.
  ASSERT_TRUE(host.RunScript("{Ctrl+v}{Shift+Insert}", &error)) << error;
  // Each of the two chords pastes XY once, so the text appears twice in a box that was empty
  // before.
  EXPECT_EQ(host.TextBox().Text(), u"XYXY");
}

}  // namespace
}  // namespace kal::host::test

namespace kal::host::test {
namespace {

TEST(HostSession, LosingTheFocusClosesTheComposition) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  t.Type("wo");
  // The composition is dropped, not committed. The last line of the test depends on it: the box
  // then holds one 我 and no leftover wo.
  t.Session().Activate(false);
  EXPECT_FALSE(t.Context().compositionOpen);
  const auto kinds = Kinds(t.Session());
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.back(), NoticeKind::CompositionEnded);
  t.Session().Activate(true);
  EXPECT_EQ(t.Type("wo "), kWo);
}

TEST(HostSession, GainingTheFocusKeepsTheComposition) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  t.Type("wo");
  t.Session().Activate(true);
  EXPECT_TRUE(t.Context().compositionOpen);
  // Gaining the focus while already composing changes nothing, so there is nothing to report; the
  // Space below still finds the code and commits it.
  EXPECT_TRUE(t.Session().Notices().empty());
  EXPECT_EQ(t.Type(" "), kWo);
}

TEST(HostSession, DeselectionKeepsTheCompositionForLastTwo) {
  auto entries = DefaultEntries();
  // The entry's text is a command with a placeholder for the last two units typed, so its
  // candidate shows what earlier input was remembered.
  entries.push_back({u"zz", u"$klcmd(上<last.2>)", 900});
  DataFolder folder = SessionFolder(entries);
  Typist first(folder);
  first.Type("wo");
  first.Session().Deselect();
  EXPECT_FALSE(first.Context().compositionOpen);
  const auto kinds = Kinds(first.Session());
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.back(), NoticeKind::CompositionEnded);
  Typist second(folder);
  second.Type("zz");
  // The line reads 上wo. The two letters were typed in the first session and never committed, so
  // they were kept through its deselection and can be seen from another session.
  EXPECT_EQ(second.PageLine(), "\xE4\xB8\x8Awo");
}

TEST(HostSession, ACapitalLetterCommitsTheSelectedCandidateFirst) {
  DataFolder folder = SessionFolder();
  folder.EditSettings([](const settings::Settings& s) {
    s.WriteIme().SetBits(settings::ime_field::kOptions, L::options::kCapitalStartsEnglish, true);
  });
  Typist t(folder);
  // The H does two jobs: it commits 我, then becomes the first letter of a temporary English word.
  // It shows up in the code and not in the box.
  EXPECT_EQ(t.Type("woH"), kWo);
  EXPECT_TRUE(t.Context().modes & engine::kModeTempEnglish);
  // The commit must not open the follow-up words, because the H has already started something new.
  EXPECT_FALSE(t.Context().modes & engine::kModeAssociation);
  EXPECT_EQ(t.Code(), "H");
  // A code without candidates goes out as typed.
  t.Type("{Esc}");
  // Esc drops the H without sending it, so the box still holds 我 alone. The code wx has no
  // candidates, and its letters go out in place of one.
  EXPECT_EQ(t.Type("wxH"), kWo + "wx");
  EXPECT_EQ(t.Code(), "H");
}

TEST(HostSession, AKeyInAnotherContextBreaksAModifierTap) {
  DataFolder folder = SessionFolder();
  Typist first(folder);
  Typist second(folder);
  first.Host().Deliver(KeyEvent{vk::kShift, scan::kRightShift, false, false});
  // The A goes to the second host, so the first session never sees it. The tap is broken all the
  // same, because the pending tap is shared between sessions.
  second.Host().Deliver(KeyEventFor('A', false));
  second.Host().Deliver(KeyEventFor('A', true));
  first.Host().Deliver(KeyEvent{vk::kShift, scan::kRightShift, false, true});
  EXPECT_FALSE(first.Context().modes & engine::kModeClosed);
}

TEST(HostSession, HotKeyActionsFromTheSystem) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  t.Type("wo");
  // Runs the action without any key event, as when the system itself has recognised the hot key.
  // Clearing drops the code, so the box stays empty.
  t.Session().RunHotKeyAction(settings::kActionClearInput);
  EXPECT_FALSE(t.Context().compositionOpen);
  EXPECT_EQ(t.Text(), "");
}

}  // namespace
}  // namespace kal::host::test

namespace kal::host::test {
namespace {

TEST(HostSession, SearchOutcomesCommitClearOrRestart) {
  const struct {
    const char* what;
    // Receives the scheme's writer and sets one length limit, so each row tries a single rule.
    std::function<void(const settings::KmeGroupWriter&)> set;
    const char* keys;
    std::string text;
    std::string code;  // left in the composition
  } cases[] = {
      // 候选唯一自动上屏: the only candidate of ab goes out at once.
      {"unique", [](const auto& k) { k.Set(settings::kme_field::kAutoCommitLength, 2); }, "ab",
       "\xE5\x91\xB5", ""},
      // 空码清屏: a code of two keys without candidates is dropped.
      {"clear", [](const auto& k) { k.Set(settings::kme_field::kEmptyClearLength, 2); }, "qq", "",
       ""},
      // 空码顶屏: wo plus a key that finds nothing commits 我 and starts again with that key.
      {"top commit", [](const auto& k) { k.Set(settings::kme_field::kEmptyTopCommitLength, 2); },
       "woa", kWo, "a"},
  };
  for (const auto& c : cases) {
    // A fresh folder for each row keeps a limit set by one row from acting on the next.
    DataFolder folder = SessionFolder();
    folder.EditSettings([&](const settings::Settings& s) { c.set(s.WriteKme()); });
    Typist t(folder);
    EXPECT_EQ(t.Type(c.keys), c.text) << c.what;
    EXPECT_EQ(t.Code(), c.code) << c.what;
    // The composition is open exactly when code is left. In the last row the a that found nothing
    // stays behind as the new code.
    EXPECT_EQ(t.Context().compositionOpen, !c.code.empty()) << c.what;
  }
}

}  // namespace
}  // namespace kal::host::test

namespace kal::host::test {
namespace {

using settings::ActionCode;
using settings::WithActionIndex;

// The states a plain key can meet, each made by keys on a fresh session.
enum class KeyState { Closed, EnglishWord, Composing, Association };

// Puts a fresh session into a chosen state and then binds F2 to an action. The states for English
// words and follow-up words need word tables and an option that the plain session folder does not
// provide, so SetUp adds them before a session is opened.
class KeyTestStates : public ::testing::Test {
 protected:
  void SetUp() override {
    using engine::test::WordListImage;
    // Without this table the English letters would go straight to the application and no code he
    // would build up, so the English state could not be reached.
    ASSERT_TRUE(platform::WriteFileBytes(folder_.Path() / "engl.kmg",
                                         WordListImage({{"hello", 30}, {"help", 20}})));
    // 你好 is followed by 吗 and 啊.
    ASSERT_TRUE(
        platform::WriteFileBytes(folder_.Path() / "sysl.kmg",
                                 WordListImage({{"\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97", 20},
                                                {"\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x95\x8A", 10}})));
    // With this option a commit brings up follow-up words. It is what turns the Space after nihk
    // into the association state.
    folder_.EditSettings([](const settings::Settings& s) {
      s.WriteIme().SetBits(settings::ime_field::kOptions, L::options::kAssociateOnCommit, true);
    });
  }

  // A session in the state, with F2 bound to the action in the live settings.
  std::unique_ptr<Typist> In(KeyState state, ActionCode action) {
    auto t = std::make_unique<Typist>(folder_);
    EXPECT_TRUE(t->Session().HasContext());
    // The failure is already recorded above. The session is returned as it is, and the code below,
    // which needs a context, is skipped.
    if (!t->Session().HasContext()) return t;
    switch (state) {
      case KeyState::Closed:
        t->Session().SetOpenStatus(false);
        EXPECT_TRUE(t->Context().modes & engine::kModeClosed);
        break;
      case KeyState::EnglishWord:
        t->Session().RunHotKeyAction(settings::kActionEnglishToggle);
        t->Type("he");
        EXPECT_TRUE(t->Context().modes & engine::kModeEnglish);
        EXPECT_EQ(t->Code(), "he");
        break;
      case KeyState::Composing:
        t->Type("a");
        EXPECT_TRUE(t->Context().compositionOpen);
        break;
      case KeyState::Association:
        t->Type("nihk ");
        EXPECT_TRUE(t->Context().modes & engine::kModeAssociation);
        break;
    }
    // The binding goes into the open session's own settings, after the keys that lead to the
    // state, so reaching the state doesn't depend on the action under test.
    const auto kme = engine::SettingsOf(t->Context()).WriteKme();
    EXPECT_TRUE(settings::SetBinding(kme, settings::ParseKeyName(u"键F2"), action));
    return t;
  }

  DataFolder folder_ = SessionFolder();
};

TEST_F(KeyTestStates, EveryActionOnAPlainKeyIsTakenWhereItWorks) {
  // Has to be the same key as the one named in the fixture's binding; otherwise an unbound key
  // would be tested.
  constexpr uint8_t kF2 = 0x71;
  const struct {
    const char* name;
    ActionCode action;
    bool closed, english, composing, association;
  } cases[] = {
      // Taken in every state.
      {"输入法打开/关闭", settings::kActionImeToggle, true, true, true, true},
      {"英文输入开关", settings::kActionEnglishToggle, true, true, true, true},
      {"输入方案主/混切换", settings::kActionSchemeMainMixed, true, true, true, true},
      {"输入方案主/辅切换", settings::kActionSchemeMainAux, true, true, true, true},
      {"检索范围主/混切换", settings::kActionScopeMainMixed, true, true, true, true},
      {"检索范围主/次切换", settings::kActionScopeMainSecond, true, true, true, true},
      {"配置 - 主页", settings::kActionConfigHome, true, true, true, true},
      {"配置 - 帮助", settings::kActionConfigHelp, true, true, true, true},
      {"配置 - 关于", settings::kActionConfigAbout, true, true, true, true},
      {"配置 - 按键设置", settings::kActionConfigKeys, true, true, true, true},
      {"配置 - 输出反查", settings::kActionOutputLookup, true, true, true, true},
      {"在线加词", settings::kActionAddWordOnline, true, true, true, true},
      {"配置 - 剪贴板反查", settings::kActionClipboardLookup, true, true, true, true},
      {"显示|关闭界面", settings::kActionToggleUi, true, true, true, true},
      {"显示|关闭候选窗口", settings::kActionToggleCandidates, true, true, true, true},
      {"上屏转换 - 简体", settings::kActionOutputSimplified, true, true, true, true},
      {"上屏转换 - 繁体", settings::kActionOutputTraditional, true, true, true, true},
      {"软键盘切换", settings::kActionSoftKeyboard, true, true, true, true},
      {"配置 - 词典查询", settings::kActionDictionary, true, true, true, true},
      // Working on a composition; association words take clearing, paging, selection and
      // commits other than "英文上屏".
      {"清除输入", settings::kActionClearInput, false, true, true, true},
      {"前翻页", settings::kActionPageUp, false, true, true, true},
      {"后翻页", settings::kActionPageDown, false, true, true, true},
      {"首选前移", settings::kActionFirstForward, false, true, true, true},
      {"首选后移", settings::kActionFirstBackward, false, true, true, true},
      {"首选上屏", WithActionIndex(settings::kActionCommit, 0), false, true, true, true},
      {"第10候选上屏", WithActionIndex(settings::kActionCommit, 10), false, true, true, true},
      {"英文上屏", WithActionIndex(settings::kActionCommit, 11), false, true, true, false},
      {"倒数第1候选上屏", WithActionIndex(settings::kActionCommit, 12), false, true, true, true},
      {"首选顶屏", WithActionIndex(settings::kActionCommit, 13), false, true, true, true},
      {"光标左移", settings::kActionCaretLeft, false, true, true, false},
      {"光标右移", settings::kActionCaretRight, false, true, true, false},
      {"光标至头", settings::kActionCaretHome, false, true, true, false},
      {"光标至尾", settings::kActionCaretEnd, false, true, true, false},
      {"编码前删", settings::kActionDeleteBefore, false, true, true, false},
      {"编码后删", settings::kActionDeleteAfter, false, true, true, false},
      {"第1候选调频", WithActionIndex(settings::kActionPromote, 1), false, true, true, false},
      {"第10候选调频", WithActionIndex(settings::kActionPromote, 10), false, true, true, false},
      {"第1候选删除", WithActionIndex(settings::kActionDeleteEntry, 1), false, true, true, false},
      {"第10候选删除", WithActionIndex(settings::kActionDeleteEntry, 10), false, true, true, false},
      // Need output and no composition: nothing has been output by hand here.
      {"重复输入", settings::kActionRepeatInput, false, false, false, false},
      {"撤销输入", settings::kActionUndoInput, false, false, false, false},
      {"在线删词", settings::kActionDeleteWordOnline, false, false, false, false},
      // The custom actions do nothing inside the input method: the key is the application's.
      {"定制1", settings::kActionCustom1, false, false, false, false},
      {"定制2", settings::kActionCustom2, false, false, false, false},
      {"定制3", settings::kActionCustom3, false, false, false, false},
      {"第1候选定制", WithActionIndex(settings::kActionCustomCandidate, 1), false, false, false,
       false},
  };
  const struct {
    KeyState state;
    const char* label;
  } states[] = {{KeyState::Closed, "closed"},
                {KeyState::EnglishWord, "English word"},
                {KeyState::Composing, "composing"},
                {KeyState::Association, "association"}};
  for (const auto& c : cases) {
    // Each row names its action: a changed constant shows here first.
    EXPECT_EQ(settings::ParseActions(platform::Utf8ToUtf16(c.name)), c.action) << c.name;
    for (const auto& s : states) {
      SCOPED_TRACE(std::string(c.name) + " while " + s.label);
      // A new session for each pair of action and state, so nothing done for one pair can change
      // the answer for another.
      auto t = In(s.state, c.action);
      // Stops the whole test, since the same folder would fail for the remaining pairs too.
      if (!t->Session().HasContext()) return;
      // The order has to follow KeyState, because the state's number is used as the index. A new
      // state needs a column in the table and a place here.
      const bool expected[] = {c.closed, c.english, c.composing, c.association};
      EXPECT_EQ(t->Session().TestKey(KeyEventFor(kF2, false), ModifierState{}, 1000),
                expected[static_cast<int>(s.state)]);
    }
  }
}

TEST_F(KeyTestStates, PlainKeysRunTraditionalOutputFrequencyAndDelete) {
  {
    auto t = In(KeyState::Composing, settings::kActionOutputTraditional);
    // The earlier value is kept because the action is compared as a flip, whichever output the
    // settings start with.
    const bool before = engine::Ime(t->Context())
                            .Has(settings::ime_field::kOptions, L::options::kConvertTraditional);
    t->Type("{F2}");
    EXPECT_NE(engine::Ime(t->Context())
                  .Has(settings::ime_field::kOptions, L::options::kConvertTraditional),
              before);
  }
  {
    // 阿, the second candidate of a, goes to the top.
    auto t = In(KeyState::Composing, WithActionIndex(settings::kActionPromote, 2));
    t->Type("{F2}");
    EXPECT_EQ(t->PageLine().substr(0, kA2.size()), kA2);
  }
  {
    // The first candidate is marked deleted and leaves the page.
    auto t = In(KeyState::Composing, WithActionIndex(settings::kActionDeleteEntry, 1));
    // Cuts the line at its first space to get the first candidate, so the check doesn't depend on
    // which word stands there.
    const std::string first = t->PageLine().substr(0, t->PageLine().find(' '));
    t->Type("{F2}");
    // Deleting an entry keeps the composition open. Without this check an empty page after a
    // closed composition would pass as well.
    EXPECT_TRUE(t->Context().compositionOpen);
    EXPECT_EQ(t->PageLine().find(first), std::string::npos) << first;
  }
}

}  // namespace
TEST(HostSession, EnglishWithoutAnEnglishTableTypesEachLetterOnce) {
  // The fixture has no engl.kmg. Chinese punctuation makes the host take the letters; each one
  // reaches the application once, in full width when that is on.
  const struct {
    const char* keys;
    const char* text;
  } cases[] = {{"{Command:260}ab1", "ab1"},
               {"{Command:260}{Shift+Space}ab", "\xEF\xBD\x81\xEF\xBD\x82"}};
  for (const auto& c : cases) {
    DataFolder folder = SessionFolder();
    Typist t(folder);
    // Comparing the whole text catches a letter that is lost and one that arrives twice, once from
    // the host and once from the key itself. In full width ab becomes two characters of three
    // bytes each.
    EXPECT_EQ(t.Type(c.keys), c.text) << c.keys;
    // The letters are not gathered as a code, so nothing is left waiting to be committed a second
    // time.
    EXPECT_EQ(t.Context().code.length, 0) << c.keys;
  }
}

}  // namespace kal::host::test
