// kalime settings default FILE: writes the shipped config.ksc.
#include <cstdio>

#include "settings/default_settings.h"
#include "tools/kalime/commands.h"

namespace {

// argv[1] is FILE, so argc must be exactly 2. Exit status 2 means wrong usage, 1 means the
// container could not be written, and 0 means it was.
int RunSettingsDefault(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kalime settings default FILE\n");
    return 2;
  }
  if (!kal::settings::WriteDefaultContainer(kal::platform::Path(argv[1]))) {
    std::fprintf(stderr, "kalime: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

}  // namespace

KAL_COMMAND("settings default", "settings default FILE   write the shipped config.ksc to FILE",
            RunSettingsDefault);
