// kalime init DIR [--table FILE.txt]: a complete data folder from Debian's dictionaries (Wubi 86
// for main.kmg and the association words, pinyin readings for danzi.kmi, OpenCC for the
// simplified/traditional maps, an English word list), or with a given text table as main.kmg.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "tabletools/data_folder.h"
#include "tabletools/dictionary_sources.h"
#include "tabletools/text_decode.h"
#include "tools/kalime/commands.h"

// Gathers dictionary texts from four sources, parses them into one DataFolderInputs and hands that
// over to create the folder. Each source path starts from a default, which an environment variable
// and then a command-line option can replace. Sources are checked for presence before any parsing,
// so a missing package is reported at once with the ways to supply it. OpenCC data may be in
// binary form; an external program then converts it in a temporary folder that is removed when the
// command returns.
extern char** environ;

namespace kal::tools {

namespace {

// One input and the ways to locate it. The first four members are fixed text, also used to word
// the error when the input is missing.
struct Source {
  const char* option;    // command-line option that overrides the path
  const char* variable;  // environment variable that overrides it
  const char* fallback;  // the path a Debian package installs
  const char* package;
  // Left empty by DefaultSources and filled at the start of CmdInit.
  std::string path;
};

// Indexes into the vector from DefaultSources, so the order here and the order of its rows must
// stay the same. kSourceCount is the loop bound, not a source.
enum SourceIndex { kWubi, kPinyin, kOpencc, kWords, kSourceCount };

std::vector<Source> DefaultSources() {
  return {
      {"--wubi", "KALIME_WUBI_DICT", "/usr/share/rime-data/wubi86.dict.yaml", "rime-data-wubi", {}},
      {"--pinyin",
       "KALIME_PINYIN_DICT",
       "/usr/share/rime-data/luna_pinyin.dict.yaml",
       "rime-data-luna-pinyin",
       {}},
      {"--opencc", "KALIME_OPENCC_DIR", "/usr/share/opencc", "libopencc-data", {}},
      {"--words", "KALIME_WORD_LIST", "/usr/share/dict/american-english", "wamerican", {}},
  };
}

// Runs a program found on PATH and waits for it; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& args) {
  // The pointers refer to the strings in args, which outlive the call; the list must end with a
  // null pointer. The const_cast is there because posix_spawnp takes char* elements, though it
  // does not change the strings.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns an error number directly, so anything but 0 means that no child has to be
  // waited for.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // A child ended by a signal has no exit code and counts as a failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A dictionary of the OpenCC folder as text: NAME.txt when present, else NAME.ocd2 converted
// with opencc_dict (KALIME_OPENCC_DICT names another program).
std::optional<std::u16string> OpenccText(const platform::Path& folder, const char* name,
                                         const platform::Path& scratch, std::string& error) {
  const platform::Path text = folder / (std::string(name) + ".txt");
  // A text file wins over the binary one, so no converter is needed when the folder has NAME.txt.
  // If reading it fails, the result is empty and error stays unset.
  if (platform::FileExists(text)) return tabletools::ReadTableText(text);
  const platform::Path binary = folder / (std::string(name) + ".ocd2");
  if (!platform::FileExists(binary)) {
    error = "missing " + binary.string() +
            " (install libopencc-data, or set KALIME_OPENCC_DIR "
            "or --opencc)";
    return std::nullopt;
  }
  const char* tool = std::getenv("KALIME_OPENCC_DICT");
  const platform::Path converted = scratch / (std::string(name) + ".txt");
  if (!RunProgram({tool ? tool : "opencc_dict", "-i", binary.string(), "-o", converted.string(),
                   "-f", "ocd2", "-t", "text"})) {
    error = "cannot convert " + binary.string() + " with opencc_dict (install opencc)";
    return std::nullopt;
  }
  // The text is in memory after this call, so the converted file can go before the result is
  // checked.
  auto out = tabletools::ReadTableText(converted);
  platform::RemoveFile(converted);
  if (!out) error = "cannot read " + converted.string();
  return out;
}

// Joins the pairs of several dictionaries in the order of names, so with STPhrases and
// STCharacters the phrases come first. One dictionary that cannot be read makes the whole result
// empty; there is no partial list.
std::optional<std::vector<tabletools::MapPair>> OpenccPairs(
    const platform::Path& folder, std::initializer_list<const char*> names,
    const platform::Path& scratch, std::string& error) {
  std::vector<tabletools::MapPair> pairs;
  for (const char* name : names) {
    const auto text = OpenccText(folder, name, scratch, error);
    if (!text) return std::nullopt;
    auto more = tabletools::ParseOpenccText(*text);
    pairs.insert(pairs.end(), more.begin(), more.end());
  }
  return pairs;
}

// Owns a temporary folder for the length of a scope. An empty path means that it could not be
// created, which the caller has to check.
struct ScratchFolder {
  platform::Path path;
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalime-init-XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX in pattern, so path is taken from pattern
    // after the call.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchFolder() {
    // The error_code form of remove_all reports failure through ec instead of throwing a
    // filesystem error out of the destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// Returns the exit code so that a caller can print and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "kalime init: %s\n", message.c_str());
  return 1;
}

int CmdInit(int argc, char** argv) {
  std::vector<Source> sources = DefaultSources();
  for (auto& s : sources) {
    const char* env = std::getenv(s.variable);
    // A variable set to an empty string counts as unset. The options are read later and so
    // override this value.
    s.path = env && *env ? env : s.fallback;
  }
  std::optional<platform::Path> folder;
  std::optional<platform::Path> table;
  for (int i = 1; i < argc; ++i) {
    bool matched = false;
    for (auto& s : sources) {
      if (std::strcmp(argv[i], s.option) == 0 && i + 1 < argc) {
        s.path = argv[++i];
        matched = true;
      }
    }
    if (matched) continue;
    if (std::strcmp(argv[i], "--table") == 0 && i + 1 < argc) {
      table = argv[++i];
    } else if (argv[i][0] != '-' && !folder) {
      folder = argv[i];
    } else {
      // A second folder or an unknown option clears the folder, which sends the run to the usage
      // text below.
      folder.reset();
      break;
    }
  }
  if (!folder) {
    std::fprintf(stderr,
                 "usage: kalime init DIR [--table FILE.txt] [--wubi FILE] [--pinyin FILE] "
                 "[--opencc DIR] [--words FILE]\n");
    return 2;
  }
  for (size_t i = 0; i < kSourceCount; ++i) {
    const Source& s = sources[i];
    // With --table a missing Wubi dictionary is no error: the folder is then built with no
    // association words from it.
    if (i == kWubi && table) continue;  // still needed for the association words, below
    std::error_code ec;
    // The OpenCC source is a folder holding several dictionaries, the others are single files.
    const bool present =
        i == kOpencc ? std::filesystem::is_directory(s.path, ec) : platform::FileExists(s.path);
    if (!present) {
      return Fail("missing " + s.path + " (install " + s.package + ", or set " + s.variable +
                  " or " + s.option + ")");
    }
  }
  const auto started = std::chrono::steady_clock::now();

  tabletools::DataFolderInputs inputs;
  // The Wubi table gives the association words in any case, main.kmg unless --table is given.
  if (const auto wubi = tabletools::ReadTableText(sources[kWubi].path)) {
    auto entries = tabletools::ParseRimeDictionary(*wubi);
    // Sorting comes before both uses, so the association words and the main table text are derived
    // from the same weighted order.
    tabletools::SortByWeight(entries);
    inputs.associationWords = tabletools::AssociationWordList(entries);
    if (!table) inputs.mainTableText = tabletools::CodeTableText(entries);
  } else if (!table) {
    return Fail("missing " + sources[kWubi].path + " (install rime-data-wubi, or set " +
                sources[kWubi].variable + " or --wubi)");
  }
  if (table) {
    // Read after the Wubi step, which leaves mainTableText alone when --table is given.
    auto text = tabletools::ReadTableText(*table);
    if (!text) return Fail("cannot read " + table->string());
    inputs.mainTableText = std::move(*text);
  }
  const auto pinyin = tabletools::ReadTableText(sources[kPinyin].path);
  if (!pinyin) return Fail("cannot read " + sources[kPinyin].path);
  {
    auto readings = tabletools::ParseRimeDictionary(*pinyin);
    tabletools::SortByWeight(readings);
    inputs.readingInitials = tabletools::ReadingInitials(readings);
  }
  const auto words = tabletools::ReadTableText(sources[kWords].path);
  if (!words) return Fail("cannot read " + sources[kWords].path);
  inputs.englishWords = *words;

  // From here each return removes the folder through the destructor, failed conversions included.
  ScratchFolder scratch;
  if (scratch.path.empty()) return Fail("cannot create a temporary folder");
  std::string error;
  // The ST dictionaries give the map to traditional and the TS ones the map back; both must load
  // before either is moved into inputs.
  auto traditional =
      OpenccPairs(sources[kOpencc].path, {"STPhrases", "STCharacters"}, scratch.path, error);
  if (!traditional) return Fail(error);
  auto simplified =
      OpenccPairs(sources[kOpencc].path, {"TSPhrases", "TSCharacters"}, scratch.path, error);
  if (!simplified) return Fail(error);
  inputs.toTraditional = std::move(*traditional);
  inputs.toSimplified = std::move(*simplified);

  // Lines of the table text that cannot be stored are reported one by one; the rest builds.
  const auto progress = [](std::u16string_view text, size_t, size_t) {
    if (!text.empty()) std::fprintf(stderr, "%s\n", platform::Utf16ToUtf8(text).c_str());
  };
  // inputs is moved from here and must not be read afterwards; the counts printed below come from
  // result.
  const auto result = tabletools::CreateDataFolder(*folder, std::move(inputs), progress);
  // Listed before the check of result.ok, so the rejected lines show up even when creating the
  // folder fails.
  for (const auto& line : result.mainReport.rejectedLines) {
    std::fprintf(stderr, "unparsable line: %s\n", platform::Utf16ToUtf8(line).c_str());
  }
  if (!result.ok) return Fail(result.error);
  const auto& r = result.mainReport;
  // The time covers reading, parsing and building, but not the argument and presence checks.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "%s: main.kmg %zu entries (%zu duplicates, %zu unparsable, %zu bad), engl.kmg %zu "
      "words, sysl.kmg %zu words, in %.2f s\n",
      folder->string().c_str(), r.written, r.duplicates, r.unparsable, r.badEntries,
      result.englishWords, result.associationWords, seconds);
  return 0;
}

}  // namespace

KAL_COMMAND("init", "init DIR [--table FILE.txt]   create a data folder with the default data",
            CmdInit);

}  // namespace kal::tools
