// kalime type [--data DIR] [--set LINE]... KEYS: types a key script into an input context made
// from DIR and prints one JSON line per key, then the application's text.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/host_key_script.h"
#include "engine/host_simulation.h"
#include "tools/kalime/commands.h"
#include "tools/kalime/typing_host.h"

namespace {

namespace fs = std::filesystem;
using kal::tools::TextJson;

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

int Usage() {
  std::fputs(
      "usage: kalime type [--data DIR] [--set LINE]... KEYS\n"
      "  DIR   data folder (default: the build's default-data); typing works on a copy\n"
      "  LINE  one text-settings line applied first, e.g. '[-KME设置-]候选唯一自动上屏码长=4'\n"
      "  KEYS  printable characters type themselves (capitals with Shift); {Name} is a key:\n"
      "        {Enter} {Esc} {Backspace} {Delete} {Tab} {Space} {Insert} {Left} {Right} {Up}\n"
      "        {Down} {Home} {End} {PageUp} {PageDown} {CapsLock} {F1}..{F12} {Num0}..{Num9}\n"
      "        {NumAdd} {NumSub} {NumMul} {NumDiv} {NumDecimal}; a modifier alone is a tap:\n"
      "        {Shift} {LShift} {RShift} {Ctrl} {LCtrl} {RCtrl} {Alt} {LAlt} {RAlt}; chords:\n"
      "        {Ctrl+Space} {Shift+Space} {Ctrl+.} {Ctrl+Shift+a}; {Wait:600} advances the\n"
      "        clock by 600 ms; {{ and }} type braces\n",
      stderr);
  return 2;
}

int RunType(int argc, char** argv) {
  fs::path data;
  std::vector<std::string> settingLines;
  std::string keys;
  bool haveKeys = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--data" || arg == "--set") && i + 1 < argc) {
      if (arg == "--data") {
        data = argv[++i];
      } else {
        settingLines.emplace_back(argv[++i]);
      }
    } else if (arg == "--" && i + 1 < argc && !haveKeys) {
      keys = argv[++i];
      haveKeys = true;
    } else if (!haveKeys && (arg.empty() || arg[0] != '-' || arg.size() == 1)) {
      keys = arg;
      haveKeys = true;
    } else {
      return Usage();
    }
  }
  if (!haveKeys) return Usage();

  std::vector<kal::host::ScriptStep> steps;
  std::string error;
  if (!kal::host::ParseKeyScript(keys, &steps, &error)) {
    std::fprintf(stderr, "kalime type: %s\n", error.c_str());
    return 2;
  }
  if (data.empty()) data = kal::tools::DefaultDataFolder();
  if (error = kal::tools::CheckDataFolder(data); !error.empty()) {
    std::fprintf(stderr, "kalime type: %s\n", error.c_str());
    return 1;
  }
  // Typing learns (order values, temporary words) and --set changes settings: both happen on
  // a private copy, so the folder stays as it was and runs repeat exactly.
  kal::tools::ScratchCopy copy;
  if (!copy.Make(data, &error)) {
    std::fprintf(stderr, "kalime type: %s\n", error.c_str());
    return 1;
  }
  if (!kal::tools::ApplySettingLines(copy.Path(), settingLines, &error)) {
    std::fprintf(stderr, "kalime type: %s\n", error.c_str());
    return 2;
  }

  const kal::engine::ContextLocation location = kal::tools::LocationFor(copy.Path());
  kal::host::SimulatedHost host(&location);
  if (!host.Session().HasContext()) {
    std::fprintf(stderr,
                 "kalime type: no input context could be made from %s; every key goes to the "
                 "application\n",
                 data.string().c_str());
  }
  for (const auto& step : steps) {
    host.Run(step);
    if (step.kind != kal::host::ScriptStepKind::Wait) {
      PrintLine(kal::tools::StateJson(host, step.label));
    }
  }
  PrintLine(TextJson(host));
  return 0;
}

}  // namespace

KAL_COMMAND(
    "type",
    "type [--data DIR] [--set LINE]... KEYS   type keys into an input context, JSON per key",
    RunType);
