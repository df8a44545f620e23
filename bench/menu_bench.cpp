// What building a popup menu costs right before it is shown, on the shipped settings with a
// small main.kmg:
//  - MainMenuWithSkins: the skin folder listed (the two generated packages read and parsed),
//    then the main menu built; what a right click on the status bar costs.
//  - MainMenuNoSkinListing: the templates and rules alone.
//  - CandidateMenu: the candidate menu on the first candidate of a typed code.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/context_resources.h"
#include "engine/input_context.h"
#include "engine/lookup/lookup.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/default_settings.h"
#include "store/changes.h"
#include "store/new_table.h"
#include "ui/menu/popup_menu.h"

namespace kal::ui {
namespace {

namespace fs = std::filesystem;

// Lays out one record by hand: four bytes of order, a length byte and the code, a length byte and
// the phrase. Code "a" with a three-byte phrase gives 4 + 1 + 1 + 1 + 3 = 10 bytes. Lengths are in
// bytes and must fit in one byte, so at most 255.
store::RecordBytes Entry(const std::string& code, const std::string& phrase, uint32_t order) {
  store::RecordBytes record(4);
  store::StoreU32(record.data(), order);
  record.push_back(static_cast<uint8_t>(code.size()));
  record.insert(record.end(), code.begin(), code.end());
  record.push_back(static_cast<uint8_t>(phrase.size()));
  record.insert(record.end(), phrase.begin(), phrase.end());
  return record;
}

// An empty error means that the folder is complete; each benchmark checks it before opening a
// context.
struct Data {
  fs::path folder;
  std::string error;
};

// Runs once, on the first call, and all three benchmarks then use the same folder. The process id
// in its name keeps runs at the same time apart.
const Data& Folder() {
  static Data data = [] {
    Data d;
    d.folder = fs::temp_directory_path() / ("kal_menu_bench_" + std::to_string(::getpid()));
    fs::create_directories(d.folder);
    std::vector<store::RecordBytes> records = {Entry("a", "\xE5\x95\x8A", 900),
                                               Entry("a", "\xE9\x98\xBF", 800)};
    // The spans only point into the records, so that vector must stay alive and unchanged until
    // the table image is made.
    std::vector<std::span<const uint8_t>> spans(records.begin(), records.end());
    std::error_code ec;
    // Without the recursive option only the files directly in the skin folder are copied, not its
    // subfolders. A failure lands in ec and is tested first below.
    fs::copy(fs::path(KAL_SKINS_DIR) / "davurivir", d.folder / "davurivir", ec);
    // The steps run from left to right and stop at the first failure, so a failed copy means that
    // none of the tables is written.
    if (ec || !settings::WriteDefaultContainer(d.folder / "config.ksc") ||
        !platform::WriteFileBytes(d.folder / "main.kmg",
                                  store::MakeTableImage(store::kKindCodeTable, spans)) ||
        !store::CreateEmptyTempTable(d.folder / "temp.kmg")) {
      d.error = "cannot write the data folder";
    }
    return d;
  }();
  return data;
}

// The folder is passed with a trailing slash and serves as both data and install folder, so the
// copied skin and the tables lie under the same root.
engine::InputContextPtr OpenContext() {
  engine::ContextLocation location;
  location.dataFolder = platform::PathToUtf16(Folder().folder) + u"/";
  location.installFolder = location.dataFolder;
  location.imeName = u"kalido";
  engine::ContextOptions options;
  options.guidText = engine::kImeGuidText;
  return engine::CreateInputContextAt(location, options);
}

void BM_MainMenuWithSkins(benchmark::State& state) {
  if (!Folder().error.empty()) return state.SkipWithError(Folder().error.c_str());
  engine::InputContextPtr context = OpenContext();
  if (!context) return state.SkipWithError("cannot create an input context");
  for (auto _ : state) {
    // Created anew in each iteration, so listing the skins is part of the measured time, unlike in
    // the next benchmark.
    MenuSituation situation;
    situation.skins = ListSkins(ContextSkinSources(*context));
    benchmark::DoNotOptimize(BuildPopupMenu(MenuKind::Main, *context, situation));
  }
}
BENCHMARK(BM_MainMenuWithSkins)->Unit(benchmark::kMicrosecond);

void BM_MainMenuNoSkinListing(benchmark::State& state) {
  if (!Folder().error.empty()) return state.SkipWithError(Folder().error.c_str());
  engine::InputContextPtr context = OpenContext();
  if (!context) return state.SkipWithError("cannot create an input context");
  // Stays empty and is made outside the loop, which leaves only the building of the menu to be
  // timed; the difference from the benchmark above is mainly the skin listing.
  const MenuSituation situation;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildPopupMenu(MenuKind::Main, *context, situation));
  }
}
BENCHMARK(BM_MainMenuNoSkinListing)->Unit(benchmark::kMicrosecond);

void BM_CandidateMenu(benchmark::State& state) {
  if (!Folder().error.empty()) return state.SkipWithError(Folder().error.c_str());
  engine::InputContextPtr context = OpenContext();
  if (!context) return state.SkipWithError("cannot create an input context");
  // The order matters: the composition is opened, the key is placed in pending, InsertCodeChar
  // takes it into the code, and only then can the search find candidates for it. All of this
  // happens once, before timing.
  engine::OpenComposition(*context);
  context->pending = engine::PendingKey{};
  context->pending.text[0] = u'a';
  engine::InsertCodeChar(*context);
  engine::SearchCode(*context);
  MenuSituation situation;
  // Both entries of the generated main.kmg have the code "a", so the search has candidates to
  // offer for this slot.
  situation.candidateSlot = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildPopupMenu(MenuKind::Candidate, *context, situation));
  }
}
BENCHMARK(BM_CandidateMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal::ui

BENCHMARK_MAIN();
