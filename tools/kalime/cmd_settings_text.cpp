// kalime settings export|import|set: the text form of a data folder's config.ksc.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/mapped_file.h"
#include "platform/text.h"
#include "settings/install_locations.h"
#include "settings/settings_container.h"
#include "settings/text_settings.h"
#include "tabletools/gbk.h"
#include "tools/kalime/commands.h"

namespace {

using kal::platform::Path;

// kConfigFile is UTF-16 text, so it is converted to a path before it is joined to the folder.
Path ConfigPath(const char* dir) {
  return Path(dir) / kal::platform::PathFromUtf16(kal::settings::kConfigFile);
}

// The shared mapping of a data folder's config.ksc, bound to its four groups.
struct OpenSettings {
  // settings refers to bytes inside this mapping, so the two live in one object and settings must
  // not be used after file is gone.
  kal::platform::MappedFile file;
  kal::settings::Settings settings;
};

// Fills the caller's object and prints its own message on failure, so RunImport and RunSet only
// have to return 1.
bool Open(const char* dir, OpenSettings& open) {
  const Path path = ConfigPath(dir);
  if (!open.file.Open(path)) {
    std::fprintf(stderr, "kalime: cannot open %s\n", path.string().c_str());
    return false;
  }
  // The span covers the mapping itself, not a copy: a change made through the bound groups is a
  // change to the mapped file.
  auto bound = kal::settings::BindSettings(std::span<uint8_t>(open.file.Data(), open.file.Size()));
  if (!bound) {
    std::fprintf(stderr, "kalime: %s is not a settings file with all four groups\n",
                 path.string().c_str());
    return false;
  }
  open.settings = *bound;
  return true;
}

int RunExport(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kalime settings export DIR FILE\n");
    return 2;
  }
  // A private copy: exporting must not touch the shared file.
  const Path path = ConfigPath(argv[1]);
  std::optional<std::vector<uint8_t>> bytes = kal::platform::ReadFileBytes(path);
  if (!bytes) {
    std::fprintf(stderr, "kalime: cannot read %s\n", path.string().c_str());
    return 1;
  }
  // The bound groups refer to the vector's bytes, so bytes has to stay alive and unresized until
  // the text is written.
  auto bound = kal::settings::BindSettings(*bytes);
  if (!bound) {
    std::fprintf(stderr, "kalime: %s is not a settings file with all four groups\n",
                 path.string().c_str());
    return 1;
  }
  // The whole text is built in memory first, so a config.ksc that cannot be read or bound leaves
  // the output FILE untouched.
  const std::vector<uint8_t> text =
      kal::settings::WriteSettingsFile(*bound, kal::settings::ModuleGroupTextService());
  if (!kal::platform::WriteFileBytes(Path(argv[2]), text)) {
    std::fprintf(stderr, "kalime: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

int RunImport(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kalime settings import DIR FILE\n");
    return 2;
  }
  // The text is read before the settings are mapped, so an unreadable FILE ends the command with
  // config.ksc unopened.
  std::optional<std::vector<uint8_t>> text = kal::platform::ReadFileBytes(Path(argv[2]));
  if (!text) {
    std::fprintf(stderr, "kalime: cannot read %s\n", argv[2]);
    return 1;
  }
  OpenSettings open;
  if (!Open(argv[1], open)) return 1;
  // The text goes in as raw bytes together with a GBK decoder, because its encoding is not settled
  // here.
  kal::settings::ReadSettingsFile(open.settings, kal::settings::ModuleGroupTextService(), *text,
                                  &kal::tabletools::DecodeGbk);
  if (!open.file.Flush()) {
    std::fprintf(stderr, "kalime: cannot flush %s\n", ConfigPath(argv[1]).string().c_str());
    return 1;
  }
  return 0;
}

// A line of the wrong shape is a usage error and gives 2; a well-formed line that cannot be
// applied gives 1.
int RunSet(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kalime settings set DIR LINE\n");
    return 2;
  }
  const std::u16string line = kal::platform::Utf8ToUtf16(argv[2]);
  // Checked before Open, so a line without a section is refused without mapping config.ksc.
  if (!kal::settings::IsSectionLine(line)) {
    std::fprintf(stderr,
                 "kalime: the line must start with its section, as in '[-KME设置-]key=value'\n");
    return 2;
  }
  OpenSettings open;
  if (!Open(argv[1], open)) return 1;
  if (!kal::settings::ApplySectionedSettingLine(open.settings,
                                                kal::settings::ModuleGroupTextService(), line)) {
    std::fprintf(stderr, "kalime: '%s' was not applied: unknown section or key, or no key=value\n",
                 argv[2]);
    return 1;
  }
  // The line has already changed the mapping at this point; the flush decides whether the command
  // reports success.
  if (!open.file.Flush()) {
    std::fprintf(stderr, "kalime: cannot flush %s\n", ConfigPath(argv[1]).string().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

KAL_COMMAND("settings export",
            "settings export DIR FILE   write the text form of DIR/config.ksc to FILE", RunExport);
KAL_COMMAND("settings import",
            "settings import DIR FILE   apply the settings text FILE to DIR/config.ksc", RunImport);
KAL_COMMAND("settings set",
            "settings set DIR LINE      apply one '[-SECTION-]key=value' line to DIR/config.ksc",
            RunSet);
