// Command table of kalime. Each command lives in its own file and registers itself with
// KAL_COMMAND, so adding a command touches no shared file.
#pragma once

#include <cstdio>
#include <string_view>

namespace kal::tools {

using CommandFn = int (*)(int argc, char** argv);  // argv[0] is the command name

struct Command {
  std::string_view name;
  std::string_view usage;  // one line: "name ARGS   what it does"
  CommandFn run;
};

bool RegisterCommand(const Command& command);
void PrintUsage(std::FILE* out);
int RunCommand(int argc, char** argv);

}  // namespace kal::tools

#define KAL_COMMAND_CAT2(a, b) a##b
#define KAL_COMMAND_CAT(a, b) KAL_COMMAND_CAT2(a, b)
#define KAL_COMMAND(name, usage, fn)                                     \
  static const bool KAL_COMMAND_CAT(kal_command_registered_, __LINE__) = \
      ::kal::tools::RegisterCommand(::kal::tools::Command{name, usage, fn})
