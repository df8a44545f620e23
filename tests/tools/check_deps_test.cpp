// scripts/check-deps, the CI check of folder dependencies: it must pass on our tree and name
// every kind of breach in a small one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace kal::tools::test {
namespace {

namespace fs = std::filesystem;

// Runs the check-deps script in a child process on a folder tree and judges it by exit status and
// output. CheckDeps starts it and gathers both. BaseTree supplies a small tree that passes, and
// NamesEachBreach writes that tree with one change into a fresh folder per case, so a failure can
// be traced to the change. The tests need python3 and a POSIX shell.
const fs::path kScript = fs::path(KAL_TEST_SOURCE_DIR) / "scripts" / "check-deps";

struct Outcome {
  // Holds what pclose returns, a wait status and not an exit code, so compare it with 0 only. It
  // stays -1 when the command could not be started.
  int status = -1;
  std::string output;  // stdout and stderr
};

// Errors are merged into standard output because popen reads just that one stream. Both paths
// stand in single quotes, so spaces are fine but a path must not contain a single quote.
Outcome CheckDeps(const fs::path& root) {
  const std::string command = "python3 '" + kScript.string() + "' '" + root.string() + "' 2>&1";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  // Reads to the end before closing; a script still writing into a closed pipe would be cut short.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    outcome.output.append(buffer, n);
  outcome.status = ::pclose(pipe);
  return outcome;
}

using Files = std::vector<std::pair<std::string, std::string>>;

// A small tree every case starts from: it passes as it is.
Files BaseTree() {
  // Covers the permitted forms: system headers under win32/, a statement that runs over two lines,
  // a subfolder with its own README, the (top) limit, and a library named for its header.
  return {
      {"platform/README.md", "# platform/\nDepends on: nothing.\n"},
      {"platform/files.h", "#include <string>\n"},
      {"platform/win32/files_win32.cpp", "#include <windows.h>\n#include \"platform/files.h\"\n"},
      {"store/README.md", "# store/\nThe tables.\nDepends on: platform/.\n"},
      {"store/table.h", "#include \"platform/files.h\"\n#include \"store/other.h\"\n"},
      {"host/README.md", "# host/\nDepends on: store/,\nplatform/.\n"},
      {"host/session.h", "#include \"store/table.h\"\n"},
      {"host/win32/ime.cpp", "#include <imm.h>\n#include \"host/session.h\"\n"},
      {"host/sim/README.md", "# host/sim/\nDepends on: host/ (top), store/.\n"},
      {"host/sim/box.h", "#include \"host/session.h\"\n#include \"store/table.h\"\n"},
      {"ui/README.md", "# ui/\nDepends on: platform/, libpng.\n"},
      {"ui/png.cpp", "#include <png.h>\n"},
  };
}

// The output is shown on failure, so the log names the offending include.
TEST(CheckDeps, OurTreeKeepsToItsReadmes) {
  const Outcome o = CheckDeps(KAL_TEST_SOURCE_DIR);
  EXPECT_EQ(o.status, 0) << o.output;
}

TEST(CheckDeps, NamesEachBreach) {
  const struct {
    const char* name;
    Files changes;      // written over the base tree
    const char* fault;  // expected in the output; null: the tree passes
  } cases[] = {
      {"the base tree", {}, nullptr},
      {"an undeclared folder",
       {{"store/bad.h", "#include \"host/session.h\"\n"}},
       "store/bad.h:1: includes host/session.h, but store/README.md does not name host/"},
      {"a subfolder with a README of its own is no part of its parent",
       {{"host/session.cpp", "#include \"host/sim/box.h\"\n"}},
       "does not name host/sim/"},
      {"(top) admits only the folder's own files",
       {{"host/sim/ime.h", "#include \"host/win32/ime.h\"\n"}},
       "does not name host/"},
      {"a Windows header outside win32/",
       {{"store/sys.cpp", "\n#include <Windows.h>\n"}},
       "store/sys.cpp:2: Windows header <Windows.h> outside win32/"},
      {"an unnamed library", {{"store/zip.cpp", "#include <zlib.h>\n"}}, "does not name zlib"},
      {"a README without its statement",
       {{"ui/README.md", "# ui/\nSkins.\n"}},
       "ui/README.md: no 'Depends on:' statement"},
      {"a folder named that has no README",
       {{"store/README.md", "Depends on: platform/, engine/.\n"}},
       "'engine/' is no folder with a README"},
      {"a cycle between folders",
       {{"platform/README.md", "Depends on: host/.\n"}},
       "dependency cycle: host -> platform -> host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kal::test::TempDir dir;
    Files files = BaseTree();
    // Changes are appended and thus written last: a path that is already in the base tree, such as
    // store/README.md, is replaced, and a new one is added.
    files.insert(files.end(), c.changes.begin(), c.changes.end());
    for (const auto& [path, text] : files) {
      // The folders have to exist before their files can be written.
      ASSERT_TRUE(platform::CreateDirectories((dir / path).parent_path()));
      ASSERT_TRUE(
          platform::WriteFileBytes(dir / path, std::vector<uint8_t>(text.begin(), text.end())));
    }
    const Outcome o = CheckDeps(dir.Path());
    if (c.fault == nullptr) {
      EXPECT_EQ(o.status, 0) << o.output;
    } else {
      // A breach needs both signs, a failing status and the expected words; a script that crashed
      // would give only the first.
      EXPECT_NE(o.status, 0) << o.output;
      EXPECT_NE(o.output.find(c.fault), std::string::npos) << o.output;
    }
  }
}

}  // namespace
}  // namespace kal::tools::test
