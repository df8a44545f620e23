/*
 * Prepares the data folders that benchmarks type into and opens input contexts on them. Each of
 * the two data sets is built by its first call and kept for the life of the process, together with
 * its folder and a list of codes. A failed build is kept too: error is then set and codes is
 * empty, so callers must look at error first. RemoveBenchData deletes the folders but not the kept
 * sets, which would then name missing folders, so it belongs after the last use.
 */
#include "bench/support/bench_data.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <span>
#include <system_error>

#include "bench/support/wubi_like_table.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/default_settings.h"
#include "store/changes.h"
#include "store/new_table.h"
#include "store/table_layout.h"
#include "tabletools/dictionary_sources.h"
#include "tabletools/full_build.h"
#include "tabletools/text_decode.h"

namespace kal::bench {

namespace fs = std::filesystem;

namespace {

// The process id keeps simultaneous runs apart, and the name is the same on each call, which is
// how RemoveBenchData finds the folders: process 4321 gets kal_bench_4321_wubi.
fs::path ScratchFolder(const std::string& name) {
  return fs::temp_directory_path() / ("kal_bench_" + std::to_string(::getpid()) + "_" + name);
}

bool WriteCommonFiles(const fs::path& folder) {
  return settings::WriteDefaultContainer(folder / "config.ksc") &&
         store::CreateEmptyTempTable(folder / "temp.kmg");
}

}  // namespace

const DataSet& WubiData() {
  static DataSet data = [] {
    DataSet d;
    const char* env = std::getenv("KALIME_WUBI_DICT");
    const fs::path source = env ? env : "/usr/share/rime-data/wubi86.dict.yaml";
    const auto yaml = tabletools::ReadTableText(source);
    if (!yaml) {
      d.error = "cannot read " + source.string() + " (install rime-data-wubi)";
      return d;
    }
    auto entries = tabletools::ParseRimeDictionary(*yaml);
    tabletools::SortByWeight(entries);
    d.folder = ScratchFolder("wubi");
    fs::create_directories(d.folder);
    // The order matters: the signature is stamped on the file that the build has just written, and
    // a step that fails stops the ones after it. A build result of 0 counts as failure.
    if (tabletools::BuildMainTable(tabletools::CodeTableText(entries), d.folder / "main.kmg") ==
            0 ||
        !tabletools::StampMainTableSignature(d.folder / "main.kmg") ||
        !WriteCommonFiles(d.folder)) {
      d.error = "cannot build the table";
      return d;
    }
    for (const auto& e : entries) d.codes.push_back(e.code);
    // std::unique drops only neighbouring duplicates, so the sort must come first: ab, aa, ab
    // becomes aa, ab.
    std::sort(d.codes.begin(), d.codes.end());
    d.codes.erase(std::unique(d.codes.begin(), d.codes.end()), d.codes.end());
    return d;
  }();
  return data;
}

// Wubi-like: few one-letter codes, most words under four-letter codes; one to three phrases a
// code; the first 35 000 entries carry the common mark, as the builder gives it.
const DataSet& GeneratedData() {
  static DataSet data = [] {
    DataSet d;
    constexpr size_t kRecords = 1360000;
    std::mt19937 rng{1360000};
    std::vector<store::RecordBytes> records;
    records.reserve(kRecords);
    std::vector<std::u16string> codes;
    while (records.size() < kRecords) {
      const std::string code = RandomCode(rng);
      const int phrases = 1 + static_cast<int>(rng() % 3);
      // The count is tested here as well, so the last code cannot push the table past kRecords.
      for (int p = 0; p < phrases && records.size() < kRecords; ++p) {
        const std::string phrase = RandomPhrase(rng, 1 + static_cast<int>(rng() % 4));
        // The random part lies between 1024 and 16023; the category is placed above it by the
        // shift. The common mark goes to the first records drawn, which the later sort spreads
        // through the table.
        uint32_t flags = (1024 + rng() % 15000) | (store::kCategorySystem << store::kCategoryShift);
        if (records.size() < 35000) flags |= store::kCommonFlag;
        records.push_back(*store::MakeEntryFromParts(flags, KeyOf(code), KeyOf(phrase)));
      }
      // Stored once per draw rather than per phrase, and neither sorted nor freed of repeats.
      if (codes.size() < 200000) codes.push_back(platform::Utf8ToUtf16(code));
    }
    std::sort(records.begin(), records.end(),
              [](const store::RecordBytes& a, const store::RecordBytes& b) {
                return store::CompareRecords(a.data(), b.data()) < 0;
              });
    // Taken after the sort, because the spans point into the records and sorting moves their
    // contents.
    std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
    d.folder = ScratchFolder("generated");
    fs::create_directories(d.folder);
    if (!platform::WriteFileBytes(d.folder / "main.kmg",
                                  store::MakeTableImage(store::kKindCodeTable, spans)) ||
        !WriteCommonFiles(d.folder)) {
      d.error = "cannot write the table";
      return d;
    }
    d.codes = std::move(codes);
    return d;
  }();
  return data;
}

engine::ContextLocation LocationOf(const fs::path& folder) {
  engine::ContextLocation location;
  // The slash is added because the folder path has none at its end. Data and install folder are
  // the same here, so one scratch folder serves as both.
  location.dataFolder = platform::PathToUtf16(folder) + u"/";
  location.installFolder = location.dataFolder;
  location.imeName = u"kalido";
  return location;
}

engine::InputContextPtr OpenContext(const fs::path& folder) {
  const engine::ContextLocation location = LocationOf(folder);
  engine::ContextOptions options;
  options.guidText = engine::kImeGuidText;
  return engine::CreateInputContextAt(location, options);
}

void RemoveBenchData() {
  std::error_code ec;
  // These names must match the ones given to ScratchFolder above. A folder that was never made is
  // no error.
  for (const char* name : {"wubi", "generated"}) fs::remove_all(ScratchFolder(name), ec);
}

}  // namespace kal::bench
