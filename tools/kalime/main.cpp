// kalime: the command-line tool over the portable core.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/kalime/commands.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
    kal::tools::PrintUsage(stdout);
    return argc < 2 ? 2 : 0;
  }
  return kal::tools::RunCommand(argc - 1, argv + 1);
}
