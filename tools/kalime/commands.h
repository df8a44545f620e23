// Command table of kalime. Each command lives in its own file and registers here.
#pragma once

#include <cstdio>
#include <string_view>

namespace kal::tools {

using CommandFn = int (*)(int argc, char** argv);  // argv[0] is the command name

struct Command {
  std::string_view name;
  std::string_view usage;
  CommandFn run;
};

void PrintUsage(std::FILE* out);
int RunCommand(int argc, char** argv);

}  // namespace kal::tools
