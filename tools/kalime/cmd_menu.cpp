// kalime menu NAME [--data DIR] [--set LINE]... [--tsf] [KEYS]: types KEYS, then prints the popup
// menu NAME as the host would build it at that moment, as JSON, from the module's own templates.
#include <cstdio>
#include <string>
#include <vector>

#include "host/command_dispatcher.h"
#include "host/sim/host_key_script.h"
#include "host/sim/host_simulation.h"
#include "platform/text.h"
#include "tools/kalime/commands.h"
#include "tools/kalime/json_out.h"
#include "tools/kalime/recording_desktop.h"
#include "tools/kalime/typing_host.h"
#include "ui/menu/popup_menu.h"

namespace {

namespace fs = std::filesystem;
namespace cmd = kal::engine::ui_command;
using kal::ui::MenuEntry;

// Parses the menu name and options, types the keys into a simulated host and prints the menu built
// from the resulting session state. The work runs on a private copy of the data folder, where the
// setting lines are applied before the host is made. Keys must be run before the menu situation is
// taken, because both it and the menu are read from the session. Bad arguments, key scripts or
// setting lines exit with 2, data and context failures with 1.
int Usage() {
  std::fputs(
      "usage: kalime menu NAME [--data DIR] [--set LINE]... [--tsf] [KEYS]\n"
      "  NAME   main, candidate N (the candidate in page slot N, 1..10), softkeyboard, input\n"
      "  DIR    data folder (default: the build's default-data); its davurivir\\ gives the skins\n"
      "  LINE   one text-settings line applied first (on a private copy)\n"
      "  --tsf  build the menu as the TSF text service does\n"
      "  KEYS   typed first, as for kalime type\n"
      "Prints a JSON list of entries: \"text\", \"id\", \"command\" (with \"argument\", and\n"
      "\"slot\" for candidate operations; menus switch the soft keyboard explicitly), \"skin\"\n"
      "for a skin entry, \"action\":\"status window\", \"separator\":true, \"checked\",\n"
      "\"greyed\" and \"items\" for a submenu.\n",
      stderr);
  return 2;
}

// The caller picks the status: 2 for input that is wrong in itself, 1 for data that cannot be
// used.
int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "kalime menu: %s\n", message.c_str());
  return status;
}

// Lists the commands whose first argument is printed. For other commands EntryJson leaves
// "argument" out, so a new command that takes one has to be added here.
bool TakesArgument(int command) {
  return command == cmd::kCommitSlot || command == cmd::kSoftKeyboard ||
         command == cmd::kCandidateMenu || command == cmd::kInputScheme ||
         command == cmd::kSecondarySearch;
}

// Declared ahead because EntryJson and MenuJson call each other, once per submenu level.
std::string MenuJson(const std::vector<MenuEntry>& menu);

std::string EntryJson(const MenuEntry& e) {
  kal::tools::JsonObject out;
  // A separator prints nothing but its flag; text, id and action are not looked at.
  if (e.separator) return out.Bool("separator", true).Finish();
  out.String("text", e.text);
  // An id of 0 is left out of the output, as are false flags further down.
  if (e.id != 0) out.Number("id", e.id);
  switch (e.action) {
    case kal::ui::MenuAction::None:
      break;
    case kal::ui::MenuAction::Command:
      out.Number("command", e.command.id);
      if (TakesArgument(e.command.id)) out.Number("argument", e.command.a);
      // The candidate menu command carries two values: a goes out as "argument" and b as "slot".
      if (e.command.id == cmd::kCandidateMenu) out.Number("slot", e.command.b);
      break;
    case kal::ui::MenuAction::Skin:
      out.String("skin", e.skinFile);
      break;
    case kal::ui::MenuAction::StatusWindow:
      out.String("action", "status window");
      break;
  }
  if (e.checked) out.Bool("checked", true);
  if (e.greyed) out.Bool("greyed", true);
  // The submenu flag decides, not the number of items, so an empty submenu still prints "items"
  // with an empty list.
  if (e.submenu) out.Raw("items", MenuJson(e.items));
  return out.Finish();
}

// Commas go before each entry but the first; an empty menu gives [].
std::string MenuJson(const std::vector<MenuEntry>& menu) {
  std::string out = "[";
  for (size_t i = 0; i < menu.size(); ++i) {
    if (i > 0) out += ",";
    out += EntryJson(menu[i]);
  }
  return out + "]";
}

// The command-line host has no language bar, status window or loaded skin.
class PrintingHost final : public kal::host::CommandHost {
 public:
  explicit PrintingHost(bool tsf) : tsf_(tsf) {}
  bool IsTsf() const override { return tsf_; }
  // Nothing to do here: the command prints one menu and exits.
  void DeliverNotices() override {}

 private:
  bool tsf_;
};

// The defaults stand for arguments not given: an empty data path selects the default data folder
// in RunMenu, and empty keys mean that none were named.
struct MenuOptions {
  kal::ui::MenuKind kind = kal::ui::MenuKind::Main;
  int slot = 1;
  fs::path data;
  std::vector<std::string> settingLines;
  bool tsf = false;
  std::string keys;
};

// Returns false in two ways: with error filled, RunMenu prints that message; with error left
// empty, it prints the usage text. Options are accepted only after the menu name and, for
// candidate, its slot.
bool ParseOptions(int argc, char** argv, MenuOptions* options, std::string* error) {
  if (argc < 2) return false;
  const std::string name = argv[1];
  int i = 2;
  if (name == "main") {
    options->kind = kal::ui::MenuKind::Main;
  } else if (name == "softkeyboard") {
    options->kind = kal::ui::MenuKind::SoftKeyboard;
  } else if (name == "input") {
    options->kind = kal::ui::MenuKind::Input;
  } else if (name == "candidate") {
    options->kind = kal::ui::MenuKind::Candidate;
    const std::string n = i < argc ? argv[i] : "";
    ++i;
    // Length and digits are tested before std::stoi, which would throw on text that is no number.
    // "10" and "05" pass, "0" and "11" fail the range, and "007" fails on its length.
    if (n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(n) < 1 || std::stoi(n) > 10) {
      *error = "candidate takes a page slot from 1 to 10, not '" + n + "'";
      return false;
    }
    options->slot = std::stoi(n);
  } else {
    *error = "no menu '" + name + "' (main, candidate N, softkeyboard, input)";
    return false;
  }
  bool haveKeys = false;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--data" || arg == "--set") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--data") {
        options->data = value;
      } else {
        options->settingLines.push_back(value);
      }
    } else if (arg == "--tsf") {
      options->tsf = true;
    } else if (arg == "--" && i + 1 < argc && !haveKeys) {
      // After "--" the next argument is taken as keys even if it starts with a dash.
      options->keys = argv[++i];
      haveKeys = true;
    } else if (!haveKeys && (arg.empty() || arg[0] != '-' || arg.size() == 1)) {
      options->keys = arg;
      haveKeys = true;
    } else {
      return false;
    }
  }
  return true;
}

int RunMenu(int argc, char** argv) {
  MenuOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    return error.empty() ? Usage() : Fail(2, error);
  }
  std::vector<kal::host::ScriptStep> steps;
  // The script is parsed before the data folder is copied, so a typing error costs no copy.
  if (!kal::host::ParseKeyScript(options.keys, &steps, &error)) return Fail(2, error);
  const fs::path data = options.data.empty() ? kal::tools::DefaultDataFolder() : options.data;
  if (error = kal::tools::CheckDataFolder(data); !error.empty()) return Fail(1, error);
  kal::tools::ScratchCopy copy;
  if (!copy.Make(data, &error)) return Fail(1, error);
  // Applied to the copy before the context location is made from it, so the folder given by the
  // user keeps its settings.
  if (!kal::tools::ApplySettingLines(copy.Path(), options.settingLines, &error)) {
    return Fail(2, error);
  }
  kal::tools::InstallFileDecoders();
  kal::engine::ContextLocation location = kal::tools::LocationFor(copy.Path());
  // Skins and programs are looked for in the folder given, as `kalime type` does.
  location.installFolder = kal::tools::LocationFor(data).installFolder;
  kal::tools::EventRecordingDesktop desktop;
  // The host is given pointers to location and desktop, so both are declared before it and are
  // destroyed after it.
  kal::host::SimulatedHost host(&location, &desktop);
  if (!host.Session().HasContext()) {
    return Fail(1, "no input context could be made from " + data.string());
  }
  for (const auto& step : steps) host.Run(step);
  // Passes the --tsf choice to the menu situation through IsTsf; the simulated host typed the keys
  // without it.
  const PrintingHost commandHost(options.tsf);
  const kal::ui::MenuSituation situation =
      kal::host::MenuSituationFor(host.Session(), options.kind, commandHost, options.slot);
  const auto menu = kal::ui::BuildPopupMenu(options.kind, *host.Session().Context(), situation);
  const std::string json = MenuJson(menu);
  std::fwrite(json.data(), 1, json.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

}  // namespace

KAL_COMMAND("menu",
            "menu NAME [--data DIR] [--set LINE]... [--tsf] [KEYS]   print a popup menu as JSON "
            "(main, candidate N, softkeyboard, input)",
            RunMenu);
