// kalime add DIR TEXT: batch add of a code-table text into DIR/main.kmg, with the report file
// of the lines that were not added.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "store/code_table.h"
#include "tabletools/batch_add.h"
#include "tabletools/settings_inputs.h"
#include "tools/kalime/commands.h"

namespace kal::tools {

namespace {

// Opens the main table of the data folder and has the batch add work on it with the folder's own
// settings, then turns the returned status into messages, a report file and an exit code.
// Arguments are checked before a table is opened, so a usage error (exit 2) touches no file. An
// unreadable text or a damaged table ends the run before the report is written. A table that
// cannot grow still gets its report, yet exits with 1.
int CmdAdd(int argc, char** argv) {
  platform::Path report = tabletools::BatchReportPath();
  uint32_t category = 0;
  std::vector<const char*> positional;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--category") == 0 && i + 1 < argc) {
      category = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc) {
      report = argv[++i];
    } else {
      // An option given last without its value lands here too: `add DIR TEXT --category` makes
      // three positionals and so ends in the usage text.
      positional.push_back(argv[i]);
    }
  }
  // Categories 0 to 4 and 16 to 31 pass; 5 to 15 and anything above 31 are refused.
  if (positional.size() != 2 || category > 31 || (category > 4 && category < 16)) {
    std::fprintf(stderr,
                 "usage: kalime add DIR TEXT [--category N] [--report FILE]\n"
                 "  N: 0 whole table (default), 1 to 4, or 16 to 31\n");
    return 2;
  }
  const platform::Path folder = positional[0];
  const platform::Path source = positional[1];
  auto main = store::OpenTable(folder / "main.kmg");
  if (!main) {
    std::fprintf(stderr, "kalime add: cannot open %s\n", (folder / "main.kmg").string().c_str());
    return 1;
  }
  // Not checked as main is: without danzi.kmi the add still runs, with a null options.danzi.
  const auto danzi = store::OpenTable(folder / "danzi.kmi");
  const tabletools::TableSettings settings = tabletools::LoadTableSettings(folder / "config.ksc");
  tabletools::BatchAddOptions options;
  options.targetCategory = category;
  // The options hold plain pointers into settings and danzi, so both must stay alive until the
  // batch add returns.
  options.rules = &settings.rules;
  options.danzi = danzi.get();
  const auto result = tabletools::BatchAddFromFile(*main, source, options);
  switch (result.status) {
    case tabletools::BatchAddStatus::NoText:
      std::fprintf(stderr, "kalime add: cannot read %s, or it is empty\n", source.string().c_str());
      return 1;
    case tabletools::BatchAddStatus::DamagedTable:
      std::fprintf(stderr, "kalime add: %s is damaged; nothing was changed\n",
                   (folder / "main.kmg").string().c_str());
      return 1;
    case tabletools::BatchAddStatus::GrowFailed:
      std::fprintf(stderr, "kalime add: %s cannot grow; no entry was added\n",
                   (folder / "main.kmg").string().c_str());
      break;
    case tabletools::BatchAddStatus::Done:
      break;
  }
  if (!tabletools::WriteBatchReport(report, result.report)) {
    std::fprintf(stderr, "kalime add: cannot write the report %s\n", report.string().c_str());
    return 1;
  }
  std::printf("added %zu, not added or changed %zu (report: %s)\n", result.added,
              result.reportLines, report.string().c_str());
  return result.status == tabletools::BatchAddStatus::Done ? 0 : 1;
}

}  // namespace

KAL_COMMAND("add", "add DIR TEXT [--category N]   batch-add code-table text to DIR/main.kmg",
            CmdAdd);

}  // namespace kal::tools
