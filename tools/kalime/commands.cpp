/*
 * Holds the command table and chooses which command runs. KAL_COMMAND initialisers fill the table
 * through RegisterCommand before main calls PrintUsage or RunCommand. RunCommand matches the
 * leading arguments against the registered names, and the handler's return value becomes its own.
 */
#include "tools/kalime/commands.h"

#include <algorithm>
#include <vector>

namespace kal::tools {

namespace {

// A function-local static is created by the first registration, so the order in which source files
// run their static initialisers does not matter.
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

int CmdVersion(int, char**) {
  std::printf("kalime 3.0 build 220\n");
  return 0;
}

}  // namespace

bool RegisterCommand(const Command& command) {
  Commands().push_back(command);
  return true;
}

void PrintUsage(std::FILE* out) {
  auto commands = Commands();
  std::sort(commands.begin(), commands.end(),
            [](const Command& a, const Command& b) { return a.name < b.name; });
  std::fprintf(out, "usage: kalime COMMAND [ARGS]\n\ncommands:\n");
  for (const auto& c : commands) {
    std::fprintf(out, "  %.*s\n", static_cast<int>(c.usage.size()), c.usage.data());
  }
}

int RunCommand(int argc, char** argv) {
  // Several commands share a first word ("settings export", "settings import"): the longest
  // registered name that matches the leading words wins.
  const Command* best = nullptr;
  int bestWords = 0;
  for (const auto& c : Commands()) {
    std::string_view name = c.name;
    int words = 0;
    bool match = true;
    while (!name.empty()) {
      const size_t space = name.find(' ');
      const std::string_view word = name.substr(0, space);
      if (words >= argc || word != argv[words]) {
        match = false;
        break;
      }
      ++words;
      name = space == std::string_view::npos ? std::string_view{} : name.substr(space + 1);
    }
    // For "settings export DIR", argc is 3 and a two-word match gives bestWords 2, so the handler
    // gets argc 2 with argv[0] "export". On a tie the earlier registration stays.
    if (match && words > bestWords) {
      best = &c;
      bestWords = words;
    }
  }
  if (!best) {
    std::fprintf(stderr, "kalime: unknown command '%s' (see kalime --help)\n", argv[0]);
    return 2;
  }
  // The command sees its last name word as argv[0].
  return best->run(argc - bestWords + 1, argv + bestWords - 1);
}

KAL_COMMAND("version", "version                       print the version", CmdVersion);

}  // namespace kal::tools
