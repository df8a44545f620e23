// The UI command dispatcher over a host session: configuration-program command lines, the mode
// commands with the conversion mode and notices they leave for the host, and the host-only
// commands (open status, TSF embedding, mode tips).
#include "host/command_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/context_resources.h"
#include "platform/text.h"
#include "settings/settings_layout.h"
#include "tests/host/host_session_fixture.h"

namespace kal::host::test {
namespace {

namespace cmd = engine::ui_command;
namespace L = settings::layout;

// Records what the dispatcher asks of the host, and the notices at each delivery.
class RecordingCommandHost final : public CommandHost {
 public:
  // Acts as an IMM32 host unless tsf is set.
  explicit RecordingCommandHost(HostSession& session, bool tsf = false)
      : session_(session), tsf_(tsf) {}
  bool IsTsf() const override { return tsf_; }
  // Copies only the kinds, and appends them: delivered holds everything since the recorder was
  // made, while deliveries counts the calls. The session's own notice list is read but not emptied
  // here.
  void DeliverNotices() override {
    for (const Notice& n : session_.Notices()) delivered.push_back(n.kind);
    ++deliveries;
  }
  // The text is copied because a view need not outlive the call.
  void ShowModeTip(std::u16string_view text) override { tips.emplace_back(text); }
  void RefreshLanguageBar() override { ++languageBarRefreshes; }
  void StatusEmbeddingChanged() override { ++embeddingChanges; }
  ui::StatusWindowState StatusWindow() const override { return status; }
  // Stores the request as the new state, so a later StatusWindow call answers as if a real window
  // had followed it. Until the first request the state is None.
  void ShowStatusWindow(bool show) override {
    status = show ? ui::StatusWindowState::Visible : ui::StatusWindowState::Hidden;
  }

  std::vector<NoticeKind> delivered;
  int deliveries = 0;
  std::vector<std::u16string> tips;
  int languageBarRefreshes = 0;
  int embeddingChanges = 0;
  ui::StatusWindowState status = ui::StatusWindowState::None;

 private:
  // Not owned. Each test declares its Typist before the recorder, so the session is destroyed
  // after it.
  HostSession& session_;
  bool tsf_;
};

// Tells only whether a kind was delivered at some point, not how often or in which order.
bool Has(const std::vector<NoticeKind>& kinds, NoticeKind kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

TEST(CommandDispatcher, ConfigurationCommandsStartConfigWithTheirCommandLines) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  RecordingCommandHost host(t.Session());
  // The folder path already ends with a slash, so file names are appended to it directly.
  const std::u16string install = folder.Location().installFolder;
  // Every command line begins with this text. The trailing space is part of the comparison, also
  // for kConfigMain, which adds nothing after it.
  const std::u16string prefix = u"/n {3C7A1F52-9B64-4E0D-A815-62F0C4D9B7E3} ";
  const struct {
    int command;
    std::u16string parameters;
  } cases[] = {
      {cmd::kConfigMain, prefix},
      {cmd::kKeyboardMap, prefix + u"/showurl 'mk:@MSITStore:" + install +
                              u"main.chm::/keyboardmap.html' /showurlCX 600 /showurlCY 500"},
      {cmd::kAbout, prefix + u"/do about"},
      {cmd::kHelp, prefix + u"/do help"},
      {cmd::kAddUserWord, prefix + u"/do tianjiayonghuci"},
      {cmd::kCheckUpdate, prefix + u"/do update"},
      {cmd::kCodeTablePage, prefix + u"/do mabiao"},
  };
  for (const auto& c : cases) {
    // One session serves all rows and its request list keeps growing. Comparing with the size
    // before the call proves that each command starts exactly one process, and that back() is the
    // one it started.
    const size_t before = t.Host().Desktop().shellRequests.size();
    EXPECT_TRUE(DispatchUiCommand(t.Session(), {c.command}, host)) << c.command;
    const auto& requests = t.Host().Desktop().shellRequests;
    // Must stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(requests.size(), before + 1) << c.command;
    EXPECT_EQ(platform::Utf16ToUtf8(requests.back().file),
              platform::Utf16ToUtf8(install + u"config.exe"))
        << c.command;
    EXPECT_EQ(platform::Utf16ToUtf8(requests.back().parameters),
              platform::Utf16ToUtf8(c.parameters))
        << c.command;
    EXPECT_FALSE(requests.back().hidden) << c.command;
  }
}

TEST(CommandDispatcher, ModeCommandsRewriteTheConversionModeAndNotify) {
  namespace cv = conversion;
  // Names the bits a command must leave set and those it must leave clear. A 0 in either column
  // makes that check pass trivially, so each row tests one bit.
  const struct {
    int command;
    uint32_t set, clear;  // conversion bits afterwards
  } cases[] = {
      {cmd::kEnglishInput, cv::kNoConversion, 0}, {cmd::kChineseInput, 0, cv::kNoConversion},
      {cmd::kFullWidthOn, cv::kFullShape, 0},     {cmd::kFullWidthOff, 0, cv::kFullShape},
      {cmd::kEnglishPunctuation, 0, cv::kSymbol}, {cmd::kChinesePunctuation, cv::kSymbol, 0},
  };
  // The two starting modes are opposite in all three bits. Each command therefore runs once where
  // its bit has to change and once where it is already right: kFullWidthOn changes the mode from
  // the first start and finds full width already on from the second. One delivery is expected both
  // times.
  for (bool startEnglish : {false, true}) {
    for (const auto& c : cases) {
      DataFolder folder = SessionFolder();
      Typist t(folder);
      RecordingCommandHost host(t.Session());
      // Start from the opposite state so that every command changes something.
      t.Session().SetConversionMode(startEnglish ? (cv::kNoConversion | cv::kFullShape)
                                                 : cv::kSymbol);
      ASSERT_TRUE(DispatchUiCommand(t.Session(), {c.command}, host)) << c.command;
      const uint32_t mode = t.Session().ConversionMode();
      EXPECT_EQ(mode & c.set, c.set) << c.command;
      EXPECT_EQ(mode & c.clear, 0u) << c.command;
      EXPECT_EQ(host.deliveries, 1) << c.command;
      EXPECT_TRUE(Has(host.delivered, NoticeKind::ConversionModeChanged)) << c.command;
      EXPECT_TRUE(host.tips.empty()) << "IMM32 shows no mode tips";
    }
  }
}

TEST(CommandDispatcher, EveryModeCommandReportsTheConversionMode) {
  // The IMM32 host rewrites the context's conversion mode and queues IMN_SETCONVERSIONMODE
  // after each of them, also when the bits stay as they were.
  for (int command : {cmd::kChineseInput, cmd::kEnglishInput, cmd::kCloseComposition,
                      cmd::kFullWidthOn, cmd::kFullWidthOff, cmd::kEnglishPunctuation,
                      cmd::kChinesePunctuation, cmd::kTraditionalOutput, cmd::kSimplifiedOutput}) {
    // A new folder and session for each command, so that none sees the state left by the one
    // before.
    DataFolder folder = SessionFolder();
    Typist t(folder);
    RecordingCommandHost host(t.Session());
    // The predicate and the dispatcher have to agree: what counts as a mode command must also
    // report the mode. kCloseComposition belongs to the group even with no composition open, as
    // here.
    EXPECT_TRUE(IsModeCommand(command)) << command;
    ASSERT_TRUE(DispatchUiCommand(t.Session(), {command}, host)) << command;
    EXPECT_TRUE(Has(host.delivered, NoticeKind::ConversionModeChanged)) << command;
  }
  // Only the predicate is asked here; these commands are not dispatched.
  for (int command : {cmd::kNextPage, cmd::kConfigMain, cmd::kInputScheme}) {
    EXPECT_FALSE(IsModeCommand(command)) << command;
  }
}

TEST(CommandDispatcher, EnglishInputClosesTheCompositionAndChineseInputKeepsIt) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  RecordingCommandHost host(t.Session());
  // The code a has candidates in the table, so the letter opens a composition instead of reaching
  // the text box.
  t.Type("a");
  ASSERT_TRUE(t.Context().compositionOpen);
  // Chinese input is already on at this point; choosing it again must not disturb what is being
  // typed.
  ASSERT_TRUE(DispatchUiCommand(t.Session(), {cmd::kChineseInput}, host));
  EXPECT_TRUE(t.Context().compositionOpen);
  EXPECT_FALSE(t.Context().modes & engine::kModeEnglish);

  ASSERT_TRUE(DispatchUiCommand(t.Session(), {cmd::kEnglishInput}, host));
  EXPECT_FALSE(t.Context().compositionOpen);
  EXPECT_TRUE(t.Context().modes & engine::kModeEnglish);
  EXPECT_TRUE(Has(host.delivered, NoticeKind::CompositionEnded));
  // Neither the typed code nor its first candidate may end up in the application's text.
  EXPECT_EQ(t.Text(), "") << "closing commits nothing";
  EXPECT_TRUE(t.Session().ConversionMode() & conversion::kNoConversion);
}

TEST(CommandDispatcher, ToggleOpenFlipsTheOpenStatus) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  RecordingCommandHost host(t.Session());
  ASSERT_TRUE(t.Session().OpenStatus());
  ASSERT_TRUE(DispatchUiCommand(t.Session(), {cmd::kToggleOpen}, host));
  EXPECT_FALSE(t.Session().OpenStatus());
  EXPECT_TRUE(t.Session().ConversionMode() & conversion::kNoConversion);
  EXPECT_TRUE(Has(host.delivered, NoticeKind::ConversionModeChanged));
  // With the input method closed the letter passes straight to the application. Were it still
  // open, the letter would start a composition and the text would stay empty.
  EXPECT_EQ(t.Type("a"), "a");
  // The same command must also lead back, clearing the no-conversion bit that closing had set.
  ASSERT_TRUE(DispatchUiCommand(t.Session(), {cmd::kToggleOpen}, host));
  EXPECT_TRUE(t.Session().OpenStatus());
  EXPECT_FALSE(t.Session().ConversionMode() & conversion::kNoConversion);
}

TEST(CommandDispatcher, TsfOnlyCommandsAndTips) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  // Both recorders share one session, so a command refused for IMM32 can be shown to leave no
  // trace before the same command is accepted for TSF.
  RecordingCommandHost imm(t.Session(), false);
  RecordingCommandHost tsf(t.Session(), true);
  const auto embedded = [&] {
    return engine::Ime(t.Context())
        .Has(settings::ime_field::kOptions, L::options::kEmbedStatusWindow);
  };
  // The initial value is read, not assumed, so the test holds whichever way the default settings
  // have the option.
  const bool before = embedded();
  EXPECT_FALSE(DispatchUiCommand(t.Session(), {cmd::kToggleStatusEmbedding}, imm));
  EXPECT_EQ(embedded(), before);
  EXPECT_TRUE(DispatchUiCommand(t.Session(), {cmd::kToggleStatusEmbedding}, tsf));
  EXPECT_EQ(embedded(), !before);
  EXPECT_EQ(tsf.embeddingChanges, 1);

  // 8199 is English punctuation under TSF and unknown under IMM32.
  EXPECT_FALSE(DispatchUiCommand(t.Session(), {cmd::kEnglishPunctuationTsf}, imm));
  // A refused command must not change the mode either; returning false alone would not show that.
  EXPECT_FALSE(t.Context().modes & engine::kModeEnglishPunctuation);
  EXPECT_TRUE(DispatchUiCommand(t.Session(), {cmd::kEnglishPunctuationTsf}, tsf));
  EXPECT_TRUE(t.Context().modes & engine::kModeEnglishPunctuation);
  for (int c : {cmd::kFullWidthOn, cmd::kFullWidthOff, cmd::kChinesePunctuation}) {
    EXPECT_TRUE(DispatchUiCommand(t.Session(), {c}, tsf));
  }
  // Tips come in the order of the commands: English punctuation from above, then full width, half
  // width and Chinese punctuation from the loop.
  EXPECT_EQ(tsf.tips, (std::vector<std::u16string>{u".,", u"全", u"半", u"。，"}));
  // One refresh for each of the four mode commands. The embedding toggle went through the same
  // recorder and adds neither a refresh nor a tip.
  EXPECT_EQ(tsf.languageBarRefreshes, 4);
}

TEST(CommandDispatcher, UnknownCommandsAndInertSessionsDoNothing) {
  DataFolder folder = SessionFolder();
  Typist t(folder);
  RecordingCommandHost host(t.Session());
  // An unknown number is reported as not handled, and no delivery of notices is made for it.
  EXPECT_FALSE(DispatchUiCommand(t.Session(), {12345}, host));
  EXPECT_EQ(host.deliveries, 0);

  DataFolder broken = SessionFolder();
  // XOR with 0xFF is certain to change the byte, whatever its value. The altered identifier in the
  // main table is what makes the next session inert.
  broken.EditBytes("main.kmg", [](std::vector<uint8_t>& b) { b[store::kGuidOffset] ^= 0xFF; });
  Typist inert(broken);
  RecordingCommandHost inertHost(inert.Session());
  // kAbout starts the configuration program in a working session, so the empty request list shows
  // that the inert state is what blocks it.
  EXPECT_FALSE(DispatchUiCommand(inert.Session(), {cmd::kAbout}, inertHost));
  EXPECT_TRUE(inert.Host().Desktop().shellRequests.empty());
}

}  // namespace
}  // namespace kal::host::test
