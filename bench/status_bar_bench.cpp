// The status bar's portable path with the built-in skin: a mode change to a finished window
// image (layout and compose into a kept buffer), and a hover that moves over the items.
#include <benchmark/benchmark.h>

#include <vector>

#include "ui/skin.h"
#include "ui/status_bar/status_bar.h"

namespace kal::ui {
namespace {

bool ReadBuiltIn(SkinPackage* skin) {
  return ReadSkinPackage(BuiltInSkinPackage(), kBuiltInSkinPath, skin).status == kSkinLoaded;
}

void BM_StatusModeChange(benchmark::State& state) {
  SkinPackage skin;
  if (!ReadBuiltIn(&skin)) {
    state.SkipWithError("no built-in skin");
    return;
  }
  StatusWindowLayout layout = LayoutStatusWindow({}, skin);
  std::vector<uint8_t> pixels(static_cast<size_t>(layout.width) * layout.height * 4);
  const PixelSurface surface{pixels.data(), layout.width, layout.height};
  int round = 0;
  for (auto _ : state) {
    StatusBarState modes;
    modes.english = round & 1;
    modes.fullWidth = round & 2;
    modes.englishPunctuation = round & 4;
    ++round;
    layout = LayoutStatusWindow(modes, skin);
    benchmark::DoNotOptimize(ComposeStatusWindow(layout, skin, surface));
  }
  state.counters["pixels"] = static_cast<double>(layout.width * layout.height);
}
BENCHMARK(BM_StatusModeChange);

void BM_StatusHover(benchmark::State& state) {
  SkinPackage skin;
  if (!ReadBuiltIn(&skin)) {
    state.SkipWithError("no built-in skin");
    return;
  }
  const StatusBarState modes;
  StatusWindowLayout layout = LayoutStatusWindow(modes, skin);
  StatusMouseState mouse;
  int x = 1;
  for (auto _ : state) {
    StatusMouseInput in;
    in.point = {x, layout.height / 2};
    x = x % (layout.width - 2) + 1;
    const StatusMouseActions a = HandleStatusMouse(mouse, layout, modes, in);
    if (a.redraw) layout = LayoutStatusWindow(modes, skin, mouse.marks);
    benchmark::DoNotOptimize(layout.items);
  }
}
BENCHMARK(BM_StatusHover);

}  // namespace
}  // namespace kal::ui

BENCHMARK_MAIN();
