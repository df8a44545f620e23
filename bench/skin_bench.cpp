// Loading a skin as a context does on creation: the built-in package and a shipped one, read
// from memory, inflated and decoded (every PNG) and parsed; then stretching a background to a
// typical candidate window, which every redraw does.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/files.h"
#include "ui/skin.h"

namespace {

using namespace kal::ui;

void BM_LoadBuiltInSkin(benchmark::State& state) {
  const std::span<const uint8_t> bytes = BuiltInSkinPackage();
  for (auto _ : state) {
    SkinPackage package;
    if (ReadSkinPackage(bytes, kBuiltInSkinPath, &package).status != kSkinLoaded) {
      state.SkipWithError("the built-in skin does not load (build the skins target)");
      break;
    }
    benchmark::DoNotOptimize(package.images.backgrounds[0].pixels.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadBuiltInSkin)->Unit(benchmark::kMicrosecond);

void BM_LoadShippedSkin(benchmark::State& state) {
  // Beside the built-in package in the build's skins folder.
  const std::filesystem::path folder = std::filesystem::path(KAL_SKINS_DIR) / "davurivir" /
                                       std::filesystem::u8path("四君子-兰2.col");
  const auto bytes = kal::platform::ReadFileBytes(folder);
  if (!bytes) {
    state.SkipWithError("no shipped skin (build the skins target)");
    return;
  }
  for (auto _ : state) {
    SkinPackage package;
    ReadSkinPackage(*bytes, u"四君子-兰2.col", &package);
    benchmark::DoNotOptimize(package.images.backgrounds[0].pixels.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes->size());
}
BENCHMARK(BM_LoadShippedSkin)->Unit(benchmark::kMicrosecond);

void BM_StretchCandidateBackground(benchmark::State& state) {
  SkinPackage package;
  ReadSkinPackage(BuiltInSkinPackage(), kBuiltInSkinPath, &package);
  const CandidateLayout& l = package.description.candidate[kMergedHorizontal];
  const SkinImage& image = package.images.backgrounds[kMergedHorizontalBackground];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        StretchImage(image, 420, 56, l.stretchX1, l.stretchX2, l.stretchY1, l.stretchY2));
  }
}
BENCHMARK(BM_StretchCandidateBackground);

}  // namespace

BENCHMARK_MAIN();
