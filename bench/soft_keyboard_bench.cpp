// The soft keyboard's per-event work: a full frame drawn into a 440 x 169 buffer (text through a
// painter that draws nothing, so the figure is the pixel work), a mouse move with its hit test,
// and a typed key's layout character. Counters: heap allocations per operation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "engine/modes/soft_keyboard_layouts.h"
#include "ui/soft_keyboard/soft_keyboard.h"

namespace kal::ui {
namespace {

class NoText final : public SoftKeyTextPainter {
 public:
  void PaintText(PixelBuffer&, const Rect&, std::u16string_view, TextPlace, uint32_t) override {}
};

void BM_DrawFrame(benchmark::State& state) {
  std::vector<uint32_t> pixels(kSoftKeyboardWidth * kSoftKeyboardHeight);
  PixelBuffer buffer{pixels.data(), kSoftKeyboardWidth, kSoftKeyboardHeight, kSoftKeyboardWidth};
  NoText text;
  SoftKeyboardMouse mouse;
  mouse.shiftLatched = true;
  mouse.hovered = 15;
  mouse.pressed = 29;
  const auto* layout = engine::FindSoftKeyboardLayout(7);
  const uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    DrawSoftKeyboard(buffer, layout->keys, mouse, text);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["allocs/op"] = benchmark::Counter(
      static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawFrame);

void BM_MouseMove(benchmark::State& state) {
  SoftKeyboardMouse mouse;
  const Rect work{0, 0, 1920, 1040};
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % kSoftKeyboardWidth;
    auto r = SoftKeyboardMouseMoved(mouse, {x, 93}, {x, 93}, false, work);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_MouseMove);

void BM_LayoutCharacter(benchmark::State& state) {
  uint8_t vk = 'A';
  for (auto _ : state) {
    vk = vk == 'Z' ? 'A' : vk + 1;
    benchmark::DoNotOptimize(engine::SoftKeyCharacter(11, vk, (vk & 1) != 0));
  }
}
BENCHMARK(BM_LayoutCharacter);

}  // namespace
}  // namespace kal::ui

BENCHMARK_MAIN();
