// End-to-end runs of the kalime binary: `kalime type` and `kalime shell` on a small data folder
// made with `kalime init`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Drives the built kalime binary through a shell and checks exit status, standard output and
// standard error. The fixture makes a data folder from a six-entry table with `kalime init`, and
// Exec runs one command on it. `type` prints a JSON line for each key and then a line with the
// final text, caret and status; TextPart, StatusPart and EventsOf cut the wanted piece out of such
// a line. Every test has its own fixture and temporary folder, so changed tables do not reach the
// next test.
const fs::path kKalime = fs::path(KAL_TEST_BINARY_DIR) / "tools" / "kalime";

// Inside single quotes the shell treats nothing as special, which the braces, dollar signs and
// brackets in keys and phrases rely on. A single quote itself has to close the string, appear
// escaped and open it again: a'b becomes 'a'\''b'.
std::string Quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

// Binary mode keeps the bytes as they are, so table files can be compared too. A file that cannot
// be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The last line without its status text (tested on its own below).
std::string TextPart(const std::string& line) {
  // Cuts from the status field on and puts the closing brace back:
  // {"text":"x","caret":1,"status":"..."} becomes {"text":"x","caret":1}. A line without a status
  // comes back whole.
  const size_t at = line.find(",\"status\":\"");
  return at == std::string::npos ? line : line.substr(0, at) + "}";
}

// The status text of the last line, as JSON writes it.
std::string StatusPart(const std::string& line) {
  const std::string key = ",\"status\":\"";
  const size_t at = line.find(key);
  // The size check keeps the subtraction below from wrapping around when the line ends right after
  // the key.
  if (at == std::string::npos || line.size() < at + key.size() + 2) return "(none)";
  // The status is the last field, so the two characters left off are its closing quote and the
  // brace.
  return line.substr(at + key.size(), line.size() - 2 - (at + key.size()));
}

struct Outcome {
  // The exit code, or -1 when the program could not be started or did not exit by itself.
  int status = -1;
  std::string out, err;
  // Splits at line feeds; the one that ends the output adds no empty line.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

class Kalime : public ::testing::Test {
 protected:
  // An assertion that fails here keeps the test body from running, so tests may take the data
  // folder for granted.
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kKalime)) << "build the kalime target first: " << kKalime;
    // wo and a have two entries each, so a choice by number or position can be seen, while ab and
    // nihk have one. The order matters: 我 is candidate 1 of wo and 窝 candidate 2.
    const std::string table =
        "\xE6\x88\x91\two\n"                 // 我 wo
        "\xE7\xAA\x9D\two\n"                 // 窝 wo
        "\xE5\x95\x8A\ta\n"                  // 啊 a
        "\xE9\x98\xBF\ta\n"                  // 阿 a
        "\xE5\x91\xB5\tab\n"                 // 呵 ab
        "\xE4\xBD\xA0\xE5\xA5\xBD\tnihk\n";  // 你好 nihk
    // The unnamed stream is closed at the end of the statement, so the table is complete on disk
    // before init reads it.
    std::ofstream(dir_ / "small.txt", std::ios::binary) << table;
    const Outcome init =
        Exec({"init", (dir_ / "data").string(), "--table", (dir_ / "small.txt").string()});
    ASSERT_EQ(init.status, 0) << init.err;
    data_ = (dir_ / "data").string();
  }

  // Standard input comes from a file, and standard error goes to another because popen delivers
  // only standard output. Each call overwrites both files.
  Outcome Exec(const std::vector<std::string>& args, const std::string& input = "") {
    std::string command = Quote(kKalime.string());
    for (const auto& a : args) command += " " + Quote(a);
    const fs::path in = dir_ / "stdin.txt";
    const fs::path err = dir_ / "stderr.txt";
    // Written even when the input is empty: the program then meets an end of file and does not
    // wait on the terminal of the test run.
    std::ofstream(in, std::ios::binary) << input;
    command += " <" + Quote(in.string()) + " 2>" + Quote(err.string());
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // Waits for the program to end, so the error file read below is complete.
    const int status = pclose(pipe);
    // A program killed by a signal has no exit code and is reported as -1, which no test accepts
    // as success.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadAll(err);
    return run;
  }

  kal::test::TempDir dir_;
  std::string data_;
};

TEST_F(Kalime, TypePrintsOneJsonLinePerKeyAndTheTextLast) {
  const Outcome run = Exec({"type", "--data", data_, "wo{Right}2"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = run.Lines();
  // Four keys, w, o, {Right} and 2, and the closing line.
  ASSERT_EQ(lines.size(), 5u) << run.out;
  // Entries are found by prefix: at w both words of wo are offered already, and the hint o is the
  // part of the code still to be typed.
  EXPECT_EQ(lines[0],
            "{\"key\":\"w\",\"code\":\"w\",\"cursor\":1,\"composition\":\"w\",\"candidates\":["
            "{\"text\":\"\xE6\x88\x91\",\"hint\":\"o\",\"kind\":33},"
            "{\"text\":\"\xE7\xAA\x9D\",\"hint\":\"o\",\"kind\":33}],"
            "\"page\":0,\"selection\":0,\"text\":\"\",\"caret\":0}");
  EXPECT_NE(lines[1].find("\"code\":\"wo\",\"cursor\":2"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\"key\":\"{Right}\""), std::string::npos) << lines[2];
  // The digit commits the second candidate and clears code and candidates. The caret counts
  // characters, so it is 1 although 窝 takes three bytes.
  EXPECT_EQ(lines[3],
            "{\"key\":\"2\",\"code\":\"\",\"cursor\":0,\"composition\":\"\",\"candidates\":[],"
            "\"page\":0,\"selection\":0,\"text\":\"\xE7\xAA\x9D\",\"caret\":1}");
  EXPECT_EQ(TextPart(lines[4]), "{\"text\":\"\xE7\xAA\x9D\",\"caret\":1}");
}

TEST_F(Kalime, TheLastLineCarriesTheStatusBarText) {
  // 当前状态：中文，半角，中文标点，简体\r\n输入方案：主码+辅码码表 and its variants.
  const std::string tail =
      "\xEF\xBC\x8C\xE7\xAE\x80\xE4\xBD\x93\\r\\n"
      "\xE8\xBE\x93\xE5\x85\xA5\xE6\x96\xB9\xE6\xA1\x88\xEF\xBC\x9A"
      "\xE4\xB8\xBB\xE7\xA0\x81+\xE8\xBE\x85\xE7\xA0\x81\xE7\xA0\x81\xE8\xA1\xA8";
  const std::string state = "\xE5\xBD\x93\xE5\x89\x8D\xE7\x8A\xB6\xE6\x80\x81\xEF\xBC\x9A";
  const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87", english = "\xE8\x8B\xB1\xE6\x96\x87",
                    closed = "\xE5\x85\xB3\xE9\x97\xAD";
  const std::string comma = "\xEF\xBC\x8C", half = "\xE5\x8D\x8A\xE8\xA7\x92",
                    full = "\xE5\x85\xA8\xE8\xA7\x92", punct = "\xE6\xA0\x87\xE7\x82\xB9";
  // The first row shows the starting state. In each of the others only the parts that its keys
  // switch differ from it.
  const struct {
    const char* keys;
    std::string status;
  } cases[] = {
      {"wo ", state + chinese + comma + half + comma + chinese + punct + tail},
      {"{Ctrl+Space}", state + closed + comma + half + comma + chinese + punct + tail},
      {"{Command:8193}{Command:8195}",
       state + chinese + comma + full + comma + english + punct + tail},
      {"{Command:260}", state + english + comma + half + comma + chinese + punct + tail},
  };
  // Each run starts from the stored settings. `type` leaves the data folder unchanged, so a mode
  // switched in one row does not carry over to the next.
  for (const auto& c : cases) {
    const Outcome run = Exec({"type", "--data", data_, c.keys});
    ASSERT_EQ(run.status, 0) << run.err;
    // The status is compared as JSON writes it, which is why the expected tail holds a written-out
    // \r\n and not a real line break.
    EXPECT_EQ(StatusPart(run.Lines().back()), c.status) << c.keys;
  }
}

TEST_F(Kalime, KeysTheInputMethodDoesNotTakeReachTheTextBuffer) {
  // Ctrl+Space switches the input method off; then keys edit the text as an edit control does.
  const Outcome run =
      Exec({"type", "--data", data_, "{Ctrl+Space}ab{Enter}c{Left}{Left}{Backspace}"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The keys give ab, a line break and c with the caret at 4. Two steps left put it at 2, behind
  // b, and Backspace removes the b. Enter counts as one character.
  EXPECT_EQ(TextPart(run.Lines().back()), "{\"text\":\"a\\nc\",\"caret\":1}");
  // JSON escapes control characters in the text.
  const Outcome tab = Exec({"type", "--data", data_, "{Ctrl+Space}a{Tab}\""});
  // Three characters were typed, so the caret is 3; the escapes make the JSON longer but not the
  // text.
  EXPECT_EQ(TextPart(tab.Lines().back()), "{\"text\":\"a\\t\\\"\",\"caret\":3}");
}

TEST_F(Kalime, SetLinesApplyToAPrivateCopyOnly) {
  // Both files are read before the run, as their bytes afterwards must be the same.
  const std::string configBefore = ReadAll(fs::path(data_) / "config.ksc");
  const std::string mainBefore = ReadAll(fs::path(data_) / "main.kmg");
  // The setting commits a sole candidate once its code is 2 long. ab has only 呵 and is committed
  // at b. wo is just as long but has two candidates, so it waits for its space, which picks 我.
  const Outcome run =
      Exec({"type", "--data", data_, "--set",
            "[-KME\xE8\xAE\xBE\xE7\xBD\xAE-]\xE5\x80\x99\xE9\x80\x89\xE5\x94\xAF\xE4"
            "\xB8\x80\xE8\x87\xAA\xE5\x8A\xA8\xE4\xB8\x8A\xE5\xB1\x8F\xE7\xA0\x81\xE9"
            "\x95\xBF=2",  // [-KME设置-]候选唯一自动上屏码长=2
            "ab wo "});
  ASSERT_EQ(run.status, 0) << run.err;
  // ab has one candidate: committed at its second key, so the space goes to the application.
  EXPECT_EQ(TextPart(run.Lines().back()), "{\"text\":\"\xE5\x91\xB5 \xE6\x88\x91\",\"caret\":3}");
  EXPECT_EQ(ReadAll(fs::path(data_) / "config.ksc"), configBefore);
  EXPECT_EQ(ReadAll(fs::path(data_) / "main.kmg"), mainBefore);

  // A malformed setting is refused, and the message repeats it so the user can find it.
  const Outcome bad = Exec({"type", "--data", data_, "--set", "nonsense", "a"});
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("nonsense"), std::string::npos) << bad.err;
}

TEST_F(Kalime, BadKeyNamesAndMissingDataAreClearErrors) {
  // Output stays empty although wo comes before the bad name: the whole key string is checked
  // before the first key is typed.
  const Outcome bad = Exec({"type", "--data", data_, "wo{Entr}"});
  EXPECT_NE(bad.status, 0);
  EXPECT_TRUE(bad.out.empty()) << bad.out;
  EXPECT_NE(bad.err.find("unknown key name {Entr}"), std::string::npos) << bad.err;

  const Outcome unclosed = Exec({"type", "--data", data_, "{Ctrl+a"});
  EXPECT_NE(unclosed.status, 0);
  EXPECT_NE(unclosed.err.find("unclosed"), std::string::npos) << unclosed.err;

  const Outcome missing = Exec({"type", "--data", (dir_ / "nowhere").string(), "a"});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("nowhere"), std::string::npos) << missing.err;

  // A command line without keys is a usage error with its own exit code, 2.
  const Outcome usage = Exec({"type"});
  EXPECT_EQ(usage.status, 2);
}

TEST_F(Kalime, ForeignTableGuidLeavesTheKeysToTheApplication) {
  // The optional is dereferenced unchecked; the file is there because SetUp ran init.
  auto bytes = *kal::platform::ReadFileBytes(fs::path(data_) / "main.kmg");
  // Flipping all bits is sure to change the byte, whatever its value was.
  bytes[12] ^= 0xFF;  // the input method's GUID in the header
  ASSERT_TRUE(kal::platform::WriteFileBytes(fs::path(data_) / "main.kmg", bytes));
  const Outcome run = Exec({"type", "--data", data_, "wo 2"});
  ASSERT_EQ(run.status, 0) << run.err;
  // With no input context all four keys, space and digit included, go to the application as typed,
  // and the closing line has no status field. The run still succeeds and gives the reason on
  // standard error.
  EXPECT_EQ(run.Lines().back(), "{\"text\":\"wo 2\",\"caret\":4}");
  EXPECT_NE(run.err.find("no input context"), std::string::npos) << run.err;
}

// The part of a JSON line from "events" on, or empty when it has none.
std::string EventsOf(const std::string& line) {
  // The events are the last field. The comma in front and the closing brace are left off, so
  // {"key":"a","events":[]} gives "events":[].
  const size_t at = line.find(",\"events\":");
  return at == std::string::npos ? std::string() : line.substr(at + 1, line.size() - at - 2);
}

// Stops right after "answer": so that each test can add the answer it expects. The line breaks are
// JSON escapes, not real ones.
const std::string kDeleteQuestion =
    "{\"messagebox\":\"\xE7\xBC\x96\xE7\xA0\x81: wo\\r\\n\xE8\xAF\x8D\xE6\x9D\xA1: "
    "\xE6\x88\x91\\r\\n\\r\\n\xE6\x98\xAF\xE5\x90\xA6\xE5\x88\xA0\xE9\x99\xA4"
    "\xE8\xBF\x99\xE4\xB8\xAA\xE8\xAF\x8D\xE6\x9D\xA1?\",\"caption\":\"\xE6\x93\x8D"
    "\xE4\xBD\x9C\xE6\x8F\x90\xE7\xA4\xBA\",\"buttons\":\"yesno\",\"icon\":\"question\","
    "\"answer\":";  // 编码: wo / 词条: 我 / 是否删除这个词条?, 操作提示

TEST_F(Kalime, OnlineDeleteDialogIsAnEventAnsweredAsTold) {
  // Ctrl+- is 在线删词: it asks about the word committed last.
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    // The run with yes comes first, and the one with no still finds 我 in the same folder: `type`
    // does not write the deletion back.
    std::vector<std::string> args = {"type", "--data", data_, "wo {Ctrl+-}wo"};
    // Without the option the question is answered with no.
    if (yes) args.insert(args.begin() + 1, {"--answer", "yes"});
    const Outcome run = Exec(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 7u) << run.out;
    for (size_t i : {0u, 1u, 2u, 4u, 5u}) EXPECT_EQ(EventsOf(lines[i]), "") << lines[i];
    EXPECT_EQ(EventsOf(lines[3]),
              "\"events\":[" + kDeleteQuestion + (yes ? "\"yes\"}]" : "\"no\"}]"));
    // 我 is gone after yes and still first after no.
    const std::string wo = "{\"text\":\"\xE6\x88\x91\"";
    // The word must be missing exactly when the answer was yes, so one comparison serves both
    // runs.
    EXPECT_EQ(lines[5].find(wo) == std::string::npos, yes) << lines[5];
  }
  const Outcome bad = Exec({"type", "--data", data_, "--answer", "maybe", "a"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("maybe"), std::string::npos) << bad.err;
  EXPECT_TRUE(bad.out.empty());
}

TEST_F(Kalime, ConfigurationActionIsAShellEvent) {
  // Ctrl+/ is 配置 - 剪贴板反查: the configuration program in the given folder, with the
  // input method's GUID and the command.
  const Outcome run = Exec({"type", "--data", data_, "{Ctrl+/}"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = run.Lines();
  ASSERT_EQ(lines.size(), 2u) << run.out;
  // The program path is made absolute, so the expectation is too. Only the start and the end of
  // the event are compared; the GUID between the braces is left open.
  const std::string prefix = "\"events\":[{\"shell\":" + std::string("\"") +
                             (fs::absolute(data_) / "config.exe").string() +
                             "\",\"parameters\":\"/n {";
  const std::string suffix =
      "} /do \xE5\x89\xAA\xE8\xB4\xB4\xE6\x9D\xBF\xE5\x8F\x8D\xE6\x9F\xA5\","
      "\"hidden\":false}]";  // 剪贴板反查
  const std::string events = EventsOf(lines[0]);
  EXPECT_EQ(events.substr(0, prefix.size()), prefix) << events;
  // Guards the subtraction in the next check, which would wrap around for a shorter text.
  ASSERT_GE(events.size(), suffix.size());
  EXPECT_EQ(events.substr(events.size() - suffix.size()), suffix) << events;
}

TEST_F(Kalime, PhraseCommandsWithAFixedClockAClipboardAndInjectedKeys) {
  // Each phrase is a command worked out when it is committed. In the third one the x is plain
  // text, and keyboard( sends the key written in its brackets twice with Ctrl.
  const std::string table =
      "$klcmd(\xE4\xBB\x8A\xE5\xA4\xA9,<date.yyyy>-<date.mm>-<date.dd> "
      "<time.hh>:<time.mm>:<time.ss> <date.d+1>)\tjt\n"  // 今天
      "$klcmd(cb,[<clipboard>])\tcb\n"
      "$klcmd(kb,xkeyboard(<13.2+Ctrl>))\tkb\n"
      "$klcmd(web,run(http://example.com/))\twe\n";
  std::ofstream(dir_ / "phrases.txt", std::ios::binary) << table;
  const std::string data = (dir_ / "phrases").string();
  ASSERT_EQ(Exec({"init", data, "--table", (dir_ / "phrases.txt").string()}).status, 0);

  // The clock and the clipboard are given on the command line, so the result does not depend on
  // the machine or the day.
  const Outcome run = Exec({"type", "--data", data, "--now", "2024-12-31T09:05:07", "--clipboard",
                            "XY", "jt {Enter}cb kb "});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = run.Lines();
  ASSERT_FALSE(lines.empty());
  // The day after 31 December is the 1st, hence the 1 behind the time. The caret adds up as 21
  // characters of date, time and day, one line break, four for [XY] and one for x: 27.
  EXPECT_EQ(TextPart(lines.back()), "{\"text\":\"2024-12-31 09:05:07 1\\n[XY]x\",\"caret\":27}")
      << run.out;
  // The injected keys reach the application, which has no use for them: they are events.
  EXPECT_EQ(EventsOf(lines[lines.size() - 2]),
            "\"events\":[{\"keys\":\"{Ctrl+Enter}{Ctrl+Enter}\"}]")
      << run.out;

  // With the command shortcut on, run() of an address opens a web page.
  const Outcome web =
      Exec({"type", "--data", data, "--set",
            "[-IME\xE8\xAE\xBE\xE7\xBD\xAE-]\xE6\x98\xAF\xE5\x90\xA6\xE5\xBC\x80\xE5\x90"
            "\xAF\xE5\x91\xBD\xE4\xBB\xA4\xE7\x9B\xB4\xE9\x80\x9A\xE8\xBD\xA6=\xE6\x98\xAF",
            "we "});  // [-IME设置-]是否开启命令直通车=是
  ASSERT_EQ(web.status, 0) << web.err;
  EXPECT_EQ(EventsOf(web.Lines().at(2)), "\"events\":[{\"web\":\"http://example.com/\"}]")
      << web.out;

  // A day that does not exist, a date without a time, and no date at all. Each is refused before
  // any key is typed.
  for (const char* now : {"2024-02-30T09:05:07", "2024-12-31", "yesterday"}) {
    const Outcome bad = Exec({"type", "--data", data, "--now", now, "jt "});
    EXPECT_EQ(bad.status, 2) << now;
    EXPECT_NE(bad.err.find(now), std::string::npos) << bad.err;
    EXPECT_TRUE(bad.out.empty()) << bad.out;
  }
}

TEST_F(Kalime, WindowCommandsAndTheCandidateMenuActAsTheModulesWindows) {
  // Entry information of slot 2, 我 moved down, the selection (now 窝) deleted, a click on the
  // first candidate.
  const Outcome run =
      Exec({"type", "--data", data_, "wo{Menu:8:2}{Menu:2:1}{Menu:7}{Command:18:1}"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = run.Lines();
  ASSERT_EQ(lines.size(), 7u) << run.out;
  EXPECT_NE(lines[2].find("\"key\":\"{Menu:8:2}\""), std::string::npos) << lines[2];
  const std::string info = EventsOf(lines[2]);
  EXPECT_NE(info.find("\"caption\":\"\xE8\xAF\x8D\xE6\x9D\xA1\xE4\xBF\xA1\xE6\x81\xAF - "
                      "\xE7\xAA\x9D\",\"buttons\":\"ok\",\"icon\":\"information\""),
            std::string::npos)
      << info;  // 词条信息 - 窝
  EXPECT_NE(lines[3].find("\"candidates\":[{\"text\":\"\xE7\xAA\x9D\",\"hint\":\"\",\"kind\":33},"
                          "{\"text\":\"\xE6\x88\x91\""),
            std::string::npos)
      << lines[3];
  EXPECT_NE(lines[4].find("\"candidates\":[{\"text\":\"\xE6\x88\x91\",\"hint\":\"\",\"kind\":33}]"),
            std::string::npos)
      << lines[4];
  EXPECT_EQ(TextPart(lines[6]), "{\"text\":\"\xE6\x88\x91\",\"caret\":1}");

  // A plain command: English punctuation on, so the comma stays ASCII.
  const Outcome punctuation = Exec({"type", "--data", data_, "{Command:8195},"});
  ASSERT_EQ(punctuation.status, 0) << punctuation.err;
  EXPECT_EQ(TextPart(punctuation.Lines().back()), "{\"text\":\",\",\"caret\":1}");

  // A soft-keyboard layout (2, Greek) types its characters; 1 has none there and passes.
  const Outcome greek = Exec({"type", "--data", data_, "{Command:513:2:1}qM1"});
  ASSERT_EQ(greek.status, 0) << greek.err;
  EXPECT_EQ(TextPart(greek.Lines().back()),
            "{\"text\":\"\xCE\xB1\xCE\xA9"
            "1\",\"caret\":3}");

  // Numbers out of range, a letter for a number, no number, a negative one, too many parts, and a
  // letter behind a digit. Each is refused before the leading wo is typed, so there is no output.
  for (const char* bad : {"{Menu:10}", "{Menu:0}", "{Menu:1:11}", "{Menu:x}", "{Command:}",
                          "{Command:-1}", "{Command:1:2:3:4}", "{Command:5x}"}) {
    const Outcome failed = Exec({"type", "--data", data_, std::string("wo") + bad});
    EXPECT_EQ(failed.status, 2) << bad;
    EXPECT_TRUE(failed.out.empty()) << failed.out;
    EXPECT_NE(failed.err.find(bad), std::string::npos) << failed.err;
  }
}

TEST_F(Kalime, ReadFileTakesAnsiTextAsGbk) {
  // readfile( reads from the documents folder; 中 in GBK is D6 D0.
  std::ofstream(dir_ / "rf.txt", std::ios::binary) << "$klcmd(rf,readfile(g.txt))\trf\n";
  const std::string data = (dir_ / "rf").string();
  ASSERT_EQ(Exec({"init", data, "--table", (dir_ / "rf.txt").string()}).status, 0);
  fs::create_directories(dir_ / "home" / "Documents");
  // The literal is split because a is a hex digit and would be read as part of the escape \xD0.
  std::ofstream(dir_ / "home" / "Documents" / "g.txt", std::ios::binary) << "\xD6\xD0"
                                                                            "a";
  const char* home = std::getenv("HOME");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string savedHome = home ? home : "";
  // The child process inherits the environment, so this has to happen before Exec.
  setenv("HOME", (dir_ / "home").c_str(), 1);
  const Outcome run = Exec({"type", "--data", data, "rf "});
  // Restored before the first assertion on the run, because a failing ASSERT leaves the function
  // and would pass the changed folder on to later tests. An unset variable is unset again, not
  // left empty.
  if (home) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TextPart(run.Lines().back()),
            "{\"text\":\"\xE4\xB8\xAD"
            "a\",\"caret\":2}")
      << run.out;
}

TEST_F(Kalime, WaitsPrintNoLineAndChordsReachTheInputMethod) {
  // {Shift+Space} switches to full width, {Ctrl+.} to English punctuation; a wait is no key.
  const Outcome run = Exec({"type", "--data", data_, "{Wait:600}{Shift+Space}{Ctrl+.},{{"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = run.Lines();
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_NE(lines[0].find("\"key\":\"{Shift+Space}\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[3].find("\"key\":\"{\""), std::string::npos) << lines[3];
  // Full-width English punctuation: the comma and the brace as full-width forms.
  EXPECT_EQ(TextPart(lines[4]), "{\"text\":\"\xEF\xBC\x8C\xEF\xBD\x9B\",\"caret\":2}");
  const Outcome wait = Exec({"type", "--data", data_, "{Wait:x}"});
  EXPECT_NE(wait.status, 0);
  EXPECT_NE(wait.err.find("{Wait:x}"), std::string::npos) << wait.err;
}

TEST_F(Kalime, ShellShowsDesktopEventsAndAnswersAsTold) {
  const Outcome run = Exec({"shell", "--data", data_, "--answer", "yes"}, "wo \n{Ctrl+-}\nwo\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = run.Lines();
  // Each line of keys prints two lines, the input state and the text, and the question adds one
  // before those of its own line: 3 * 2 + 1 = 7.
  ASSERT_EQ(lines.size(), 7u) << run.out;
  EXPECT_EQ(lines[2], "! [" + kDeleteQuestion + "\"yes\"}]");
  // The shell works on the folder itself: the word stays deleted.
  EXPECT_EQ(lines[5].find("\xE6\x88\x91"), std::string::npos) << lines[5];
  // A second program started on the same folder no longer finds the word, so the deletion has
  // reached the disk.
  const Outcome again = Exec({"type", "--data", data_, "wo"});
  EXPECT_EQ(again.Lines().at(1).find("\xE6\x88\x91"), std::string::npos) << again.out;
}

TEST_F(Kalime, ShellReadsLinesOfKeysWhenNotATerminal) {
  const Outcome run = Exec({"shell", "--data", data_}, "wo\n2\n{Nope}\nnihk \n");
  EXPECT_EQ(run.status, 1);  // the bad line was reported, the others were typed
  EXPECT_NE(run.err.find("{Nope}"), std::string::npos) << run.err;
  const auto lines = run.Lines();
  // Three good lines with two lines of output each; the bad one is reported on standard error
  // only.
  ASSERT_EQ(lines.size(), 6u) << run.out;
  EXPECT_NE(lines[0].find("wo"), std::string::npos);
  EXPECT_NE(lines[0].find("1.\xE6\x88\x91"), std::string::npos) << lines[0];
  // The bar marks the caret. The text builds up from line to line, so the last one holds both
  // words.
  EXPECT_EQ(lines[3], "> \xE7\xAA\x9D|");
  EXPECT_EQ(lines[5], "> \xE7\xAA\x9D\xE4\xBD\xA0\xE5\xA5\xBD|");
}

}  // namespace

TEST_F(Kalime, SkinInfoAndListReportAsJson) {
  const fs::path skins = fs::path(KAL_TEST_BINARY_DIR) / "skins";
  const Outcome info = Exec({"skin", "info", (skins / "builtin.col").string()});
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(info.out.rfind("{\"status\":0,\"fields\":{\"皮肤信息\":{\"名称\":\"青禾默认\"", 0), 0u)
      << info.out;
  EXPECT_NE(info.out.find("\"中英文状态按钮位置\":[10,3]"), std::string::npos);
  EXPECT_NE(info.out.find("\"序号字体颜色\":-2147483143"), std::string::npos);
  EXPECT_NE(info.out.find("\"images\":{\"bar.png\":[115,26]"), std::string::npos);

  // Begins with the two letters of a ZIP archive but is none, so it gets as far as the skin reader
  // and comes back with a status and a reason in JSON, not just an error text.
  std::ofstream(dir_ / "bad.col", std::ios::binary) << "PK not really";
  const Outcome bad = Exec({"skin", "info", (dir_ / "bad.col").string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out.rfind("{\"status\":8,\"reason\":", 0), 0u) << bad.out;

  // With 切换 as the chosen skin the one loaded is 夜色.col and not the current one, and the setting
  // 使用皮肤名称 is reported with the new name.
  const Outcome list = Exec({"skin", "list", (skins / "davurivir").string(), "--chosen", "切换",
                             "--current", "四君子-兰2.col"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_NE(
      list.out.find("\"loaded\":\"夜色.col\",\"name\":\"夜色\",\"使用皮肤名称\":\"夜色.col\""),
      std::string::npos)
      << list.out;
}

TEST_F(Kalime, MenuPrintsThePopupMenusAsJson) {
  // The keys are typed before the menu is built. {Ctrl+Space} closes the input method, so the
  // entry with id 7 offers to open it.
  const Outcome input = Exec({"menu", "input", "--data", data_, "{Ctrl+Space}"});
  ASSERT_EQ(input.status, 0) << input.err;
  // The whole output is compared, which pins the numbering as well: ids run from 1 to 8,
  // separators take none, and the cancel entry has no command.
  EXPECT_EQ(
      input.out,
      "[{\"text\":\"\xE4\xB8\xAD\xE6\x96\x87\xE8\xBE\x93\xE5\x85\xA5\",\"id\":1,"
      "\"command\":259},"  // 中文输入
      "{\"text\":\"\xE8\x8B\xB1\xE6\x96\x87\xE8\xBE\x93\xE5\x85\xA5\",\"id\":2,"
      "\"command\":260},{\"separator\":true},"  // 英文输入
      "{\"text\":\"\xE4\xB8\xAD\xE6\x96\x87\xE6\xA0\x87\xE7\x82\xB9\",\"id\":3,"
      "\"command\":8196},"  // 中文标点
      "{\"text\":\"\xE8\x8B\xB1\xE6\x96\x87\xE6\xA0\x87\xE7\x82\xB9\",\"id\":4,"
      "\"command\":8195},{\"separator\":true},"  // 英文标点
      "{\"text\":\"\xE5\x85\xA8\xE8\xA7\x92\xE7\xAC\xA6\xE5\x8F\xB7\",\"id\":5,"
      "\"command\":8193},"  // 全角符号
      "{\"text\":\"\xE5\x8D\x8A\xE8\xA7\x92\xE7\xAC\xA6\xE5\x8F\xB7\",\"id\":6,"
      "\"command\":8194},{\"separator\":true},"  // 半角符号
      "{\"text\":\"\xE6\x89\x93\xE5\xBC\x80\xE9\x94\xAE\xE7\x9B\x98\xE8\xBE\x93\xE5\x85\xA5\","
      "\"id\":7,\"command\":261},{\"separator\":true},"            // 打开键盘输入 (closed)
      "{\"text\":\"\xE5\x8F\x96\xE6\xB6\x88(&C)\",\"id\":8}]\n");  // 取消(&C)

  // The candidate menu on what was typed: slot 2 of "a" is 阿, a main-table entry.
  const Outcome candidate = Exec({"menu", "candidate", "2", "--data", data_, "a"});
  ASSERT_EQ(candidate.status, 0) << candidate.err;
  // The entry repeats the slot it was opened on, here 2, beside its command and argument.
  EXPECT_EQ(candidate.out.rfind("[{\"text\":\"\xE5\x89\x8D\xE7\xA7\xBB\xE4\xB8\x80\xE4\xBD\x8D(&U)"
                                "\",\"id\":1,\"command\":514,\"argument\":1,\"slot\":2},",
                                0),
            0u)
      << candidate.out;
  EXPECT_EQ(candidate.out.find("greyed"), std::string::npos) << candidate.out;
  // Nothing typed: no candidate, every operation greyed.
  const Outcome empty = Exec({"menu", "candidate", "1", "--data", data_});
  EXPECT_NE(empty.out.find("\"slot\":1,\"greyed\":true}"), std::string::npos) << empty.out;

  // The main menu: the embedding entry only under TSF.
  const Outcome imm = Exec({"menu", "main", "--data", data_});
  ASSERT_EQ(imm.status, 0) << imm.err;
  // Without --tsf the command number must not occur anywhere in the menu.
  EXPECT_EQ(imm.out.find("\"command\":8201"), std::string::npos);
  // Shipped: the status bar is embedded, so the entry offers to restore it.
  const Outcome tsf = Exec({"menu", "main", "--data", data_, "--tsf"});
  EXPECT_NE(tsf.out.find("{\"text\":\"\xE8\xBF\x98\xE5\x8E\x9F\xE7\x8A\xB6\xE6\x80\x81\xE6\xA0\x8F"
                         "(&R)\",\"id\":33,\"command\":8201}"),  // 还原状态栏(&R)
            std::string::npos)
      << tsf.out;
  // A submenu carries its own entries in a nested items list.
  EXPECT_NE(tsf.out.find("\"items\":[{\"text\":\"&1   PC "), std::string::npos) << tsf.out;

  // An unknown menu, a slot out of range, a missing slot and a missing menu name are all usage
  // errors. Spelling out the type of the first element gives the braced list its type.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"menu", "nosuch"},
                                              {"menu", "candidate", "11"},
                                              {"menu", "candidate"},
                                              {"menu"}}) {
    EXPECT_EQ(Exec(bad).status, 2) << bad.back();
  }
}

TEST_F(Kalime, SkinRenderDrawsTheCandidateWindowAndPrintsItsLayout) {
  const fs::path skin = fs::path(KAL_TEST_BINARY_DIR) / "skins" / "builtin.col";
  const fs::path png = dir_ / "window.png";
  // Candidates are separated by commas, and a colon divides a word from its hint. Six are given,
  // so one is left over for the second page.
  const Outcome r = Exec({"skin", "render", skin.string(), png.string(), "--code", "wq",
                          "--candidates", "你,您:in,低:a,像:j,你的:rq,他", "--layout"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\"width\":", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\"code\":{\"x\":10,\"y\":5,"), std::string::npos) << r.out;
  // The layout shows the code with the caret bar behind it, as it is drawn.
  EXPECT_NE(r.out.find("\"text\":\"wq|\""), std::string::npos);
  EXPECT_NE(r.out.find("{\"slot\":5,"), std::string::npos);
  EXPECT_EQ(r.out.find("{\"slot\":6,"), std::string::npos);  // a page of five
  EXPECT_GT(fs::file_size(png), 100u);
  // The second page in columns, right to left.
  const Outcome second = Exec({"skin", "render", skin.string(), png.string(), "--code", "wq",
                               "--candidates", "你,您,低,像,你的,他", "--page", "1",
                               "--arrangement", "左起纵向", "--rtl", "--layout"});
  ASSERT_EQ(second.status, 0) << second.err;
  // Pages count from 0: page 1 starts behind the first five and holds only 他.
  EXPECT_NE(second.out.find("\"text\":\"他\""), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("\"layout\":1"), std::string::npos);
  // Bad input is refused with a message, not drawn.
  EXPECT_EQ(Exec({"skin", "render", skin.string(), png.string(), "--page-size", "11"}).status, 2);
  EXPECT_EQ(Exec({"skin", "render", (dir_ / "missing.col").string(), png.string()}).status, 1);
  EXPECT_EQ(Exec({"skin", "render", skin.string(), png.string()}).status, 1);  // nothing to show
}
