// kalime build TEXT OUT.kmg: the full build of a code-table text. An existing OUT keeps its
// header (name, GUID, mark) and takes the new content; a new OUT becomes a signed main table.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/text.h"
#include "store/code_table.h"
#include "tabletools/full_build.h"
#include "tabletools/transplant.h"
#include "tools/kalime/commands.h"

namespace kal::tools {

namespace {

// Builds a table from text and reports the counts on stdout and each rejected line on stderr. When
// OUT does not exist the build writes straight to it and then stamps the signature. When OUT
// exists the build goes to a side file, whose content is then transplanted into OUT before the
// side file is removed. The choice is made once, before the build, since the build itself may
// create OUT.
void PrintBuildReport(const tabletools::FullBuildReport& report) {
  std::printf(
      "lines %zu, entries %zu, unique %zu, duplicates %zu, unparsable %zu, bad %zu, "
      "written %zu (%llu record bytes)\n",
      report.rawLines, report.parsedEntries, report.uniqueEntries, report.duplicates,
      report.unparsable, report.badEntries, report.written,
      static_cast<unsigned long long>(report.recordBytes));
  for (const auto& line : report.rejectedLines) {
    std::fprintf(stderr, "unparsable line: %s\n", platform::Utf16ToUtf8(line).c_str());
  }
}

int CmdBuild(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kalime build TEXT OUT.kmg\n");
    return 2;
  }
  const platform::Path source = argv[1];
  const platform::Path out = argv[2];
  const bool transplant = platform::FileExists(out);
  // For an existing main.kmg the build writes main.kmg.new, so a build that yields nothing leaves
  // the old table as it was.
  const platform::Path target = transplant ? platform::Path(out.string() + ".new") : out;

  tabletools::FullBuildReport report;
  const auto progress = [](std::u16string_view text, size_t, size_t) {
    // Progress calls without text are skipped; the two counters are not shown.
    if (!text.empty()) std::fprintf(stderr, "%s\n", platform::Utf16ToUtf8(text).c_str());
  };
  if (!platform::FileExists(source)) {
    std::fprintf(stderr, "kalime build: cannot read %s\n", source.string().c_str());
    return 1;
  }
  if (tabletools::BuildMainTableFromFile(source, target, progress, &report) == 0) {
    // Printed on failure too, since the counts and rejected lines tell why no entry was usable.
    PrintBuildReport(report);
    std::fprintf(stderr,
                 "kalime build: no table built from %s (no usable entry, or %s could "
                 "not be written)\n",
                 source.string().c_str(), target.string().c_str());
    return 1;
  }
  PrintBuildReport(report);
  if (!transplant) {
    // Reached for a new file alone; an existing OUT keeps the header it has.
    if (!tabletools::StampMainTableSignature(out)) {
      std::fprintf(stderr, "kalime build: cannot write the header of %s\n", out.string().c_str());
      return 1;
    }
    return 0;
  }
  int status = 0;
  {
    // Both tables live in this inner block so that they are closed before the side file is removed
    // below. If either cannot be opened, the transplant is not tried and the result counts as
    // BadTarget.
    auto built = store::OpenTable(target);
    auto main = store::OpenTable(out);
    const auto result = built && main ? tabletools::TransplantTable(*main, *built)
                                      : tabletools::TransplantResult::BadTarget;
    if (result != tabletools::TransplantResult::Done) {
      std::fprintf(stderr, "kalime build: cannot put the new table into %s (%s)\n",
                   out.string().c_str(),
                   result == tabletools::TransplantResult::GrowFailed ? "the file cannot grow"
                                                                      : "not a usable table");
      status = 1;
    }
  }
  // Runs after a failed transplant as well, so no side file stays behind; status carries the
  // outcome past it.
  platform::RemoveFile(target);
  return status;
}

}  // namespace

KAL_COMMAND("build", "build TEXT OUT.kmg            build a main table from code-table text",
            CmdBuild);

}  // namespace kal::tools
