// kalime export DIR OUT.txt: every entry of DIR/main.kmg, all categories and deleted ones
// included, in the whole-table text form. A table without entries writes no file.
#include <cstdio>

#include "platform/files.h"
#include "store/code_table.h"
#include "tabletools/settings_inputs.h"
#include "tabletools/table_export.h"
#include "tools/kalime/commands.h"

namespace kal::tools {

namespace {

int CmdExport(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kalime export DIR OUT.txt\n");
    return 2;
  }
  const platform::Path folder = argv[1];
  const platform::Path out = argv[2];
  auto main = store::OpenTable(folder / "main.kmg");
  if (!main) {
    std::fprintf(stderr, "kalime export: cannot open %s\n", (folder / "main.kmg").string().c_str());
    return 1;
  }
  const auto settings = tabletools::LoadTableSettings(folder / "config.ksc");
  tabletools::TableTextWriter writer;
  tabletools::MainExportOptions options;
  options.editableOnly = false;
  const size_t written = tabletools::ExportMainTable(*main, settings.categories, options, writer);
  if (written == 0) {
    // As on the code-table page: an export that finds no entry leaves no file behind.
    platform::RemoveFile(out);
    std::printf("no entries in %s; %s not written\n", (folder / "main.kmg").string().c_str(),
                out.string().c_str());
    return 0;
  }
  if (!writer.Save(out)) {
    std::fprintf(stderr, "kalime export: cannot write %s\n", out.string().c_str());
    return 1;
  }
  std::printf("exported %zu entries to %s\n", written, out.string().c_str());
  return 0;
}

}  // namespace

KAL_COMMAND("export", "export DIR OUT.txt            write every entry of DIR/main.kmg as text",
            CmdExport);

}  // namespace kal::tools
