// kalime type [--data DIR] [--set LINE]... [--answer yes|no] [--now TIME] [--clipboard TEXT]
// KEYS: types a key script into an input context made from DIR and prints one JSON line per
// key, with what the key made the desktop do, then the application's text and the status
// bar's text.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/commands/phrase_clock.h"
#include "host/sim/host_key_script.h"
#include "host/sim/host_simulation.h"
#include "platform/text.h"
#include "tools/kalime/commands.h"
#include "tools/kalime/recording_desktop.h"
#include "tools/kalime/typing_host.h"

namespace {

namespace fs = std::filesystem;
using kal::tools::TextJson;

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

int TypeUsage() {
  std::fputs(
      "usage: kalime type [--data DIR] [--set LINE]... [--answer yes|no] [--now TIME]\n"
      "                   [--clipboard TEXT] KEYS\n"
      "  DIR    data folder (default: the build's default-data); typing works on a copy\n"
      "  LINE   one text-settings line applied first, e.g. '[-KME设置-]候选唯一自动上屏码长=4'\n"
      "  yes|no how every question box is answered (default no); boxes show as events\n"
      "  TIME   the local time that date and time phrases see, e.g. 2024-12-31T09:05:07\n"
      "  TEXT   what the clipboard holds at the start\n"
      "  KEYS   printable characters type themselves (capitals with Shift); {Name} is a key:\n"
      "         {Enter} {Esc} {Backspace} {Delete} {Tab} {Space} {Insert} {Left} {Right} {Up}\n"
      "         {Down} {Home} {End} {PageUp} {PageDown} {CapsLock} {F1}..{F12} {Num0}..{Num9}\n"
      "         {NumAdd} {NumSub} {NumMul} {NumDiv} {NumDecimal}; a modifier alone is a tap:\n"
      "         {Shift} {LShift} {RShift} {Ctrl} {LCtrl} {RCtrl} {Alt} {LAlt} {RAlt}; chords:\n"
      "         {Ctrl+Space} {Shift+Space} {Ctrl+.} {Ctrl+Shift+a}; {Wait:600} advances the\n"
      "         clock by 600 ms; {{ and }} type braces;\n"
      "         {Command:N}, {Command:N:A}, {Command:N:A:B} send window command N with\n"
      "         arguments A and B (0 when left out) as the module's windows do, e.g.\n"
      "         {Command:260} English mode, {Command:18:2} a click on candidate 2;\n"
      "         {Menu:ITEM} or {Menu:ITEM:SLOT} is the candidate menu (command 514) on page\n"
      "         slot 1..10 (0 or left out: the selected candidate): 1 up, 2 down, 3 group\n"
      "         top, 4 group bottom, 5 pin, 6 secondary, 7 delete, 8 entry information,\n"
      "         9 web dictionary\n",
      stderr);
  return 2;
}

struct TypeOptions {
  fs::path data;
  std::vector<std::string> settingLines;
  std::string answer = "no";
  std::optional<std::string> now;
  std::optional<std::string> clipboard;
  std::string keys;
};

// False when the arguments do not make a command line of `kalime type`.
bool ParseOptions(int argc, char** argv, TypeOptions* options) {
  bool haveKeys = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool withValue = arg == "--data" || arg == "--set" || arg == "--answer" ||
                           arg == "--now" || arg == "--clipboard";
    if (withValue && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--data") {
        options->data = value;
      } else if (arg == "--set") {
        options->settingLines.push_back(value);
      } else if (arg == "--answer") {
        options->answer = value;
      } else if (arg == "--now") {
        options->now = value;
      } else {
        options->clipboard = value;
      }
    } else if (arg == "--" && i + 1 < argc && !haveKeys) {
      options->keys = argv[++i];
      haveKeys = true;
    } else if (!haveKeys && (arg.empty() || arg[0] != '-' || arg.size() == 1)) {
      options->keys = arg;
      haveKeys = true;
    } else {
      return false;
    }
  }
  return haveKeys;
}

int TypeFail(int status, const std::string& message) {
  std::fprintf(stderr, "kalime type: %s\n", message.c_str());
  return status;
}

int RunType(int argc, char** argv) {
  TypeOptions options;
  if (!ParseOptions(argc, argv, &options)) return TypeUsage();

  kal::tools::EventRecordingDesktop desktop;
  if (!desktop.SetAnswer(options.answer)) {
    return TypeFail(2, "--answer takes yes or no, not '" + options.answer + "'");
  }
  if (options.now) {
    kal::platform::LocalTime now{};
    if (!kal::engine::ParseLocalTime(*options.now, &now)) {
      return TypeFail(2,
                      "--now takes a local time such as 2024-12-31T09:05:07 (seconds optional), "
                      "not '" +
                          *options.now + "'");
    }
    kal::engine::SetMacroTime(now);
  }
  if (options.clipboard) {
    if (!kal::platform::IsValidUtf8(*options.clipboard)) {
      return TypeFail(2, "--clipboard text is not UTF-8");
    }
    desktop.SetClipboard(kal::platform::Utf8ToUtf16(*options.clipboard));
  }

  std::vector<kal::host::ScriptStep> steps;
  std::string error;
  if (!kal::host::ParseKeyScript(options.keys, &steps, &error)) return TypeFail(2, error);
  fs::path data = options.data.empty() ? kal::tools::DefaultDataFolder() : options.data;
  if (error = kal::tools::CheckDataFolder(data); !error.empty()) return TypeFail(1, error);
  // Typing learns (order values, temporary words) and --set changes settings: both happen on
  // a private copy, so the folder stays as it was and runs repeat exactly.
  kal::tools::ScratchCopy copy;
  if (!copy.Make(data, &error)) return TypeFail(1, error);
  if (!kal::tools::ApplySettingLines(copy.Path(), options.settingLines, &error)) {
    return TypeFail(2, error);
  }

  kal::tools::InstallFileDecoders();
  kal::engine::ContextLocation location = kal::tools::LocationFor(copy.Path());
  // Programs and help files are looked for in the folder given, not in the copy, so that the
  // paths in shell events are the ones the user knows (and the same on every run).
  location.installFolder = kal::tools::LocationFor(data).installFolder;
  kal::host::SimulatedHost host(&location, &desktop);
  host.ObserveInjectedKeys([&desktop](std::span<const kal::host::KeyEvent> keys) {
    desktop.RecordKeysReachingApplication(keys);
  });
  if (!host.Session().HasContext()) {
    std::fprintf(stderr,
                 "kalime type: no input context could be made from %s; every key goes to the "
                 "application\n",
                 data.string().c_str());
  }
  for (const auto& step : steps) {
    host.Run(step);
    if (step.kind != kal::host::ScriptStepKind::Wait) {
      PrintLine(kal::tools::StateJson(host, step.label, desktop.TakeEventsJson()));
    }
  }
  PrintLine(TextJson(host));
  return 0;
}

}  // namespace

KAL_COMMAND("type",
            "type [--data DIR] [--set LINE]... [--answer yes|no] [--now TIME] [--clipboard TEXT] "
            "KEYS   type keys into an input context, JSON per key",
            RunType);
