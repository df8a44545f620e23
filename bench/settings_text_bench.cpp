// The key-function lookup that every key-down takes, and the whole settings text written and
// read back on the shipped settings (what the advanced editor does on opening and applying).
#include <benchmark/benchmark.h>

#include <vector>

#include "settings/default_settings.h"
#include "settings/key_names.h"
#include "settings/key_table.h"
#include "settings/text_settings.h"

namespace {

using namespace kal::settings;

void BM_LookupKeyDown(benchmark::State& state) {
  std::vector<uint8_t> container = BuildDefaultContainer();
  const Settings settings = *BindSettings(container);
  const KmeGroup kme = settings.Kme();
  // Walks the 43 codes from 0x30 to 0x5A and then starts again. Shift follows the lowest bit of
  // the code, so a given key has the same shift state in each pass: 0x31 with shift, 0x32 without.
  uint32_t vk = 0x30;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookupKeyDown(kme, vk, {.shift = (vk & 1) != 0, .capsLock = true}));
    vk = vk == 0x5A ? 0x30 : vk + 1;
  }
}
BENCHMARK(BM_LookupKeyDown);

void BM_ParseKeyName(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseKeyName(u"键F13+键Alt+键Ctrl"));
  }
}
BENCHMARK(BM_ParseKeyName);

void BM_WriteSettingsText(benchmark::State& state) {
  std::vector<uint8_t> container = BuildDefaultContainer();
  const Settings settings = *BindSettings(container);
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteSettingsText(settings, ModuleGroupTextService()));
  }
}
BENCHMARK(BM_WriteSettingsText);

void BM_ReadSettingsText(benchmark::State& state) {
  std::vector<uint8_t> container = BuildDefaultContainer();
  const Settings settings = *BindSettings(container);
  // Written once, outside the timed loop, from the same settings it is read back into, so each
  // round reads the same text.
  const std::u16string text = WriteSettingsText(settings, ModuleGroupTextService());
  for (auto _ : state) {
    ReadSettingsText(settings, ModuleGroupTextService(), text);
    // The call's result is not used, so this makes the compiler treat its writes to memory as
    // observed and keep them.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadSettingsText);

}  // namespace

BENCHMARK_MAIN();
