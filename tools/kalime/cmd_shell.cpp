// kalime shell [--data DIR] [--answer yes|no]: an interactive typing session. In a terminal
// every key goes to the input method at once and the code, the numbered candidates and the
// application's text are redrawn live; otherwise each line of standard input is a key script.
// What the engine asks of the desktop (message boxes, programs, web pages, clipboard) is shown
// as a line of JSON events starting with "! ".
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/host_key_script.h"
#include "host/sim/host_simulation.h"
#include "platform/text.h"
#include "tools/kalime/commands.h"
#include "tools/kalime/recording_desktop.h"
#include "tools/kalime/typing_host.h"

namespace {

namespace fs = std::filesystem;
using kal::host::ScriptStep;
using kal::host::SimulatedHost;
using kal::tools::EventRecordingDesktop;

// ---- rendering ----------------------------------------------------------------------------

std::u16string Visible(std::u16string_view text) {
  // Each UTF-16 unit gives exactly one unit, and surrogates pass through unchanged. Replacing line
  // breaks matters most: a raw one would add a row to a display that Draw takes to be two rows
  // high.
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\n') {
      out += u"\u21B5";
    } else if (c == u'\t') {
      out += u"\u2192";
    } else if (c < 0x20) {
      out += u'\uFFFD';
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Utf8(std::u16string_view text) { return kal::platform::Utf16ToUtf8(text); }

// The first group is tested in order of precedence: closed hides disabled, and disabled hides
// English. Width and punctuation are added independently. An open context with an English bit and
// kModeFullWidth set therefore gives "英 全 。".
std::string ModeText(const kal::engine::InputContext& c, bool open) {
  using namespace kal::engine;
  std::string mode;
  if (!open || (c.modes & kModeClosed)) {
    mode = "关";
  } else if (c.modes & kModeDisabled) {
    mode = "禁";
  } else if (c.modes & kModeEnglishAny) {
    mode = "英";
  } else {
    mode = "中";
  }
  mode += (c.modes & kModeFullWidth) ? " 全" : " 半";
  mode += (c.modes & kModeEnglishPunctuation) ? " ." : " 。";
  return mode;
}

// The two rows that stand for one state of the session. Neither may contain a line break, because
// Draw goes up exactly one row to overwrite them.
struct Rendered {
  std::string status;  // mode, code, candidates
  std::string text;    // the application's text with its caret
};

// With highlight the selection and the caret are shown by reverse-video escapes; without it they
// become brackets and a bar, so the output of Lines stays plain text.
Rendered Render(const SimulatedHost& host, bool highlight) {
  Rendered r;
  // Without a context only the status changes; the application's text is still rendered, since
  // keys can reach it.
  const kal::engine::InputContext* c = host.Session().Context();
  if (!c) {
    r.status = "[inert: no input context]";
  } else {
    r.status = "[" + ModeText(*c, host.Session().OpenStatus()) + "] ";
    if (c->compositionOpen) {
      // The length is limited to the buffer first and the cursor to that length afterwards. In
      // this order the cursor can never exceed the view, and substr cannot throw.
      const int length = std::clamp(c->code.length, 0, kal::engine::kMaxCodeUnits);
      const int cursor = std::clamp(c->code.cursor, 0, length);
      const std::u16string_view code(c->code.units, length);
      r.status += Utf8(code.substr(0, cursor));
      // The bar appears only inside the code: "abcd" with the cursor at 2 shows "ab|cd", with the
      // cursor at 4 just "abcd".
      if (cursor < length) r.status += "|" + Utf8(code.substr(cursor));
      const auto& list = c->candidates;
      const int onPage = std::clamp(list.onPage, 0, kal::engine::kMaxPageSlots);
      if (onPage > 0) r.status += "  ";
      for (int i = 0; i < onPage; ++i) {
        const auto& slot = list.slots[i];
        const std::u16string_view word(
            slot.display, std::clamp<int>(slot.displayLength, 0, kal::engine::kMaxTextUnits));
        // Labels follow the digit keys, so the tenth slot gives (9 + 1) % 10 = 0.
        std::string item = std::to_string((i + 1) % 10) + "." + Utf8(Visible(word));
        // A slot whose index lies outside the list still shows its word but gets no hint, which
        // keeps entries from being read out of range.
        if (slot.candidate >= 0 && slot.candidate < list.count) {
          const char16_t* hint = list.entries[slot.candidate].hint;
          // Counts at most two units and stops at a zero, so nothing after hint[1] is read.
          size_t n = 0;
          while (n < 2 && hint[n] != 0) ++n;
          if (n > 0) item += "~" + Utf8(std::u16string_view(hint, n));
        }
        const bool selected = i == list.selection;
        if (selected && highlight) item = "\x1b[7m" + item + "\x1b[0m";
        if (selected && !highlight) item = "[" + item + "]";
        r.status += (i > 0 ? " " : "") + item;
      }
      if (onPage > 0 && list.count > onPage) {
        // At least 1, because it is a divisor below. With 12 candidates, a page size of 5 and
        // pageFirst 5, the page is 5 / 5 + 1 = 2 and the total (12 + 4) / 5 = 3, shown as "(2/3)".
        const int size = std::max(list.pageSize, 1);
        r.status += "  (" + std::to_string(list.pageFirst / size + 1) + "/" +
                    std::to_string((list.count + size - 1) / size) + ")";
      }
    }
  }
  const std::u16string& text = host.TextBox().Text();
  // Kept within the text so that both substr calls below are valid.
  const size_t caret = std::min(host.TextBox().Caret(), text.size());
  // Long texts show the part before the caret that fits, then the rest.
  constexpr size_t kShownBefore = 60;
  // Counted in UTF-16 units, not screen columns. A caret at 100 starts the text at 40 with an
  // ellipsis in front; a caret at 60 or less shows it from the beginning.
  const size_t from = caret > kShownBefore ? caret - kShownBefore : 0;
  r.text = "> " + std::string(from > 0 ? "…" : "") +
           Utf8(Visible(std::u16string_view(text).substr(from, caret - from))) +
           (highlight ? "\x1b[7m \x1b[0m" : "|") +
           Utf8(Visible(std::u16string_view(text).substr(caret)));
  return r;
}

// ---- the terminal -------------------------------------------------------------------------

termios g_saved;
// True while g_saved holds settings that must be put back. It makes a second RestoreTerminal call
// do nothing.
bool g_raw = false;

// Runs both at the normal end and inside OnSignal, so it uses tcsetattr and write, which POSIX
// allows in a signal handler, and no stdio. TCSAFLUSH also drops unread input, so leftover keys do
// not reach the program that reads the terminal next.
void RestoreTerminal() {
  if (!g_raw) return;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
  const char show[] = "\x1b[?25h";
  (void)!write(STDOUT_FILENO, show, sizeof show - 1);
  g_raw = false;
}

// _exit skips exit handlers and stdio buffers, which must not be touched from a handler. The
// status follows the shell convention: signal 15 gives 143.
void OnSignal(int signal) {
  RestoreTerminal();
  _exit(128 + signal);
}

bool EnterRawMode() {
  if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
  termios raw = g_saved;
  // With ICRNL off Enter arrives as 0x0D, the byte ReadKey expects, and with IXON off Ctrl+S and
  // Ctrl+Q arrive as keys instead of stopping the output.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  // Without output processing a bare \n no longer returns to the first column, which is why Draw
  // writes \r\n.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // ICANON off delivers bytes without waiting for Enter, ECHO off leaves the drawing to Draw, and
  // ISIG off makes Ctrl+C the plain byte 0x03 that ReadKey turns into Quit.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // read blocks until one byte is there; time limits come from poll in ReadByte.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return false;
  g_raw = true;
  // Installed after g_raw is set, so that OnSignal finds settings to restore.
  for (int s : {SIGTERM, SIGHUP, SIGQUIT}) signal(s, OnSignal);
  std::fputs("\x1b[?25l", stdout);
  return true;
}

// A negative timeout waits without limit. A timeout, the end of input and an error all give
// nullopt, so the caller has to know from its timeout which of them is meant.
std::optional<unsigned char> ReadByte(int timeoutMs) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (timeoutMs >= 0 && poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
  unsigned char b = 0;
  if (read(STDIN_FILENO, &b, 1) != 1) return std::nullopt;
  return b;
}

// Only Key promises that the script was filled in; Ignore makes the loop read on without
// redrawing.
enum class Input { Key, Quit, Ignore };

// Turns the bytes of one key press into a key-script text.
Input ReadKey(std::string* script) {
  // There is no time limit here, so a missing byte means that the input has ended or failed, and
  // the session quits.
  const auto first = ReadByte(-1);
  if (!first) return Input::Quit;
  const unsigned char b = *first;
  switch (b) {
    case 0x03:  // Ctrl+C
    case 0x04:  // Ctrl+D
      return Input::Quit;
    case 0x00:
      *script = "{Ctrl+Space}";
      return Input::Key;
    case 0x05:
      *script = "{RShift}";
      return Input::Key;  // Ctrl+E: the Chinese/English tap
    // Terminals differ in which of these two bytes Backspace sends, so Ctrl+H acts as Backspace
    // too.
    case 0x08:
    case 0x7F:
      *script = "{Backspace}";
      return Input::Key;
    case 0x09:
      *script = "{Tab}";
      return Input::Key;
    case 0x0D:
      *script = "{Enter}";
      return Input::Key;
    case 0x1B:
      break;
    default:
      // The control codes not handled above map back to their letter: 0x01 gives 'a' + 1 - 1, so
      // "{Ctrl+a}".
      if (b < 0x1B) {
        *script = std::string("{Ctrl+") + static_cast<char>('a' + b - 1) + "}";
        return Input::Key;
      }
      if (b < 0x20) {
        // Terminals send these for Ctrl with \ ] 6 and - (or /, which gives the same byte).
        static constexpr const char* kControls[] = {"{Ctrl+\\}", "{Ctrl+]}", "{Ctrl+6}",
                                                    "{Ctrl+-}"};
        *script = kControls[b - 0x1C];
        return Input::Key;
      }
      if (b < 0x7F) {
        // Braces enclose key names in a script, so a typed brace has to be doubled to stand for
        // itself.
        const char c = static_cast<char>(b);
        *script = c == '{' ? "{{" : c == '}' ? "}}" : std::string(1, c);
        return Input::Key;
      }
      // The rest of a UTF-8 sequence: no key types it.
      while (auto more = ReadByte(5)) {
        if ((*more & 0xC0) != 0x80) break;
      }
      return Input::Ignore;
  }
  // Escape: alone it is the Esc key; followed quickly by more it starts a sequence.
  const auto second = ReadByte(40);
  if (!second) {
    *script = "{Esc}";
    return Input::Key;
  }
  std::string seq(1, static_cast<char>(*second));
  if (*second == '[' || *second == 'O') {
    while (auto more = ReadByte(40)) {
      seq.push_back(static_cast<char>(*more));
      // A byte from 0x40 to 0x7E ends the sequence: in "[15~" the digits are below that range and
      // the tilde closes it. The introducer was taken before the loop, because '[' and 'O' lie in
      // the range themselves.
      if (*more >= 0x40 && *more <= 0x7E) break;
    }
  } else {
    return Input::Ignore;  // Alt+key
  }
  // The sequences are stored without their leading Esc and must match completely. Home and End
  // appear several times because terminals send different forms; a form not listed, such as
  // "[1;5C", is ignored.
  static const std::pair<const char*, const char*> kSequences[] = {
      {"[A", "{Up}"},        {"[B", "{Down}"},    {"[C", "{Right}"},   {"[D", "{Left}"},
      {"[H", "{Home}"},      {"[F", "{End}"},     {"OH", "{Home}"},    {"OF", "{End}"},
      {"[1~", "{Home}"},     {"[4~", "{End}"},    {"[7~", "{Home}"},   {"[8~", "{End}"},
      {"[2~", "{Insert}"},   {"[3~", "{Delete}"}, {"[5~", "{PageUp}"}, {"[6~", "{PageDown}"},
      {"OP", "{F1}"},        {"OQ", "{F2}"},      {"OR", "{F3}"},      {"OS", "{F4}"},
      {"[15~", "{F5}"},      {"[17~", "{F6}"},    {"[18~", "{F7}"},    {"[19~", "{F8}"},
      {"[20~", "{F9}"},      {"[21~", "{F10}"},   {"[23~", "{F11}"},   {"[24~", "{F12}"},
      {"[Z", "{Shift+Tab}"},
  };
  for (const auto& [bytes, name] : kSequences) {
    if (seq == bytes) {
      *script = name;
      return Input::Key;
    }
  }
  return Input::Ignore;
}

// Expects the cursor on the text row, where the previous call left it; with first set there is no
// earlier pair of rows to go back to.
void Draw(const SimulatedHost& host, bool first, const std::string& events) {
  const Rendered r = Render(host, true);
  std::string out;
  if (!first) out += "\x1b[1A";  // back to the status line
  // Events scroll up above the two live lines.
  if (!events.empty()) out += "\r\x1b[K! " + events + "\r\n\r\n";
  // The event line took the old status row and the two line breaks went two rows below it,
  // scrolling if needed. One row up is the new status row, with the text row free beneath it.
  if (!events.empty()) out += "\x1b[1A";
  out += "\r\x1b[K" + r.status + "\r\n\x1b[K" + r.text;
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// The events since the last call, empty when there were none.
std::string TakeEvents(EventRecordingDesktop& desktop) {
  if (!desktop.HasEvents()) return {};
  return desktop.TakeEventsJson();
}

int Interactive(SimulatedHost& host, EventRecordingDesktop& desktop) {
  // Printed before raw mode, while \n still starts a new line properly.
  std::printf(
      "kalime shell: type codes; space or 1-9 pick a candidate, Esc clears, Ctrl+Space or "
      "Ctrl+E switches Chinese/English, Ctrl+C or Ctrl+D quits.\n");
  if (!EnterRawMode()) {
    std::fprintf(stderr, "kalime shell: cannot set up the terminal\n");
    return 1;
  }
  Draw(host, true, {});
  for (;;) {
    std::string script;
    const Input input = ReadKey(&script);
    if (input == Input::Quit) break;
    if (input == Input::Ignore) continue;
    std::string error;
    // A script the host cannot run is passed over and the rows on screen stay as they are.
    if (!host.RunScript(script, &error)) continue;
    Draw(host, false, TakeEvents(desktop));
  }
  // Restored before the final text is printed, so that line breaks inside it work normally. That
  // text is complete, unlike the shortened row Render makes.
  RestoreTerminal();
  const std::string text = Utf8(host.TextBox().Text());
  std::printf("\r\n%s\n", text.c_str());
  return 0;
}

// A line that fails is reported and makes the final status 1, but later lines still run. Each good
// line yields an optional "! " line, then the status and the text.
int Lines(SimulatedHost& host, EventRecordingDesktop& desktop) {
  int status = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    // Accepts input with CRLF line ends, as getline removes only the \n.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string error;
    if (!host.RunScript(line, &error)) {
      std::fprintf(stderr, "kalime shell: %s\n", error.c_str());
      status = 1;
      continue;
    }
    const std::string events = TakeEvents(desktop);
    if (!events.empty()) std::printf("! %s\n", events.c_str());
    const Rendered r = Render(host, false);
    std::printf("%s\n%s\n", r.status.c_str(), r.text.c_str());
    // Output to a pipe is block-buffered, so without this a program driving the shell would wait
    // for its answer.
    std::fflush(stdout);
  }
  return status;
}

int RunShell(int argc, char** argv) {
  fs::path data;
  EventRecordingDesktop desktop;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      data = argv[++i];
    } else if (std::strcmp(argv[i], "--answer") == 0 && i + 1 < argc &&
               desktop.SetAnswer(argv[i + 1])) {
      // SetAnswer has already taken the value in the condition above; a value it refuses falls
      // through to the usage message.
      ++i;
    } else {
      std::fprintf(stderr, "usage: kalime shell [--data DIR] [--answer yes|no]\n");
      return 2;
    }
  }
  if (data.empty()) data = kal::tools::DefaultDataFolder();
  if (const std::string error = kal::tools::CheckDataFolder(data); !error.empty()) {
    std::fprintf(stderr, "kalime shell: %s\n", error.c_str());
    return 1;
  }
  kal::tools::InstallFileDecoders();
  // The shell works on the folder itself: what it learns stays, as it would for a user.
  const kal::engine::ContextLocation location = kal::tools::LocationFor(data);
  // The host gets pointers to location and desktop, so both are declared before it and outlive it.
  SimulatedHost host(&location, &desktop);
  host.ObserveInjectedKeys([&desktop](std::span<const kal::host::KeyEvent> keys) {
    desktop.RecordKeysReachingApplication(keys);
  });
  // Only a warning: the session goes on, and Render shows it as inert.
  if (!host.Session().HasContext()) {
    std::fprintf(stderr,
                 "kalime shell: no input context could be made from %s; every key goes to the "
                 "application\n",
                 data.string().c_str());
  }
  // Live redrawing needs a terminal on both ends; if either is redirected, input is read line by
  // line.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return Interactive(host, desktop);
  return Lines(host, desktop);
}

}  // namespace

KAL_COMMAND("shell",
            "shell [--data DIR] [--answer yes|no]   type interactively (lines of KEYS when not a "
            "terminal)",
            RunShell);
