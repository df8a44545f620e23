#include "tools/kalime/commands.h"

#include <cstring>

namespace kal::tools {

// Declared by the command files; add new commands to the table below.
int CmdVersion(int argc, char** argv);

namespace {

const Command kCommands[] = {
    {"version", "version                      print the version", CmdVersion},
};

}  // namespace

int CmdVersion(int, char**) {
  std::printf("kalime 3.0 build 220\n");
  return 0;
}

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: kalime COMMAND [ARGS]\n\ncommands:\n");
  for (const auto& c : kCommands) std::fprintf(out, "  %.*s\n", (int)c.usage.size(), c.usage.data());
}

int RunCommand(int argc, char** argv) {
  for (const auto& c : kCommands) {
    if (c.name == argv[0]) return c.run(argc, argv);
  }
  std::fprintf(stderr, "kalime: unknown command '%s' (see kalime --help)\n", argv[0]);
  return 2;
}

}  // namespace kal::tools
