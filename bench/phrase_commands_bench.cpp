// Expanding phrase commands as a page is filled: a date phrase, an escaped text, a command.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/commands/phrase_clock.h"
#include "engine/commands/phrase_commands.h"
#include "engine/input_context.h"

namespace {

using kal::engine::InputContext;

void ExpandPhrase(benchmark::State& state, const char* phrase) {
  // A fixed time gives the date case the same input on each run. It is 31 December, so D+1 in that
  // phrase starts from the last day of a month and of a year.
  kal::platform::LocalTime now{};
  kal::engine::ParseLocalTime("2024-12-31T09:05:07", &now);
  kal::engine::SetMacroTime(now);
  auto context = std::make_unique<InputContext>();
  const std::string text(phrase);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  char16_t display[kal::engine::kMaxTextUnits + 1];
  char16_t output[kal::engine::kMaxTextUnits + 1];
  int displayLength = 0;
  int outputLength = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        kal::engine::ExpandPhraseCommand(*context, bytes, static_cast<int>(text.size()), display,
                                         &displayLength, output, &outputLength));
  }
  // The time set above outlives this call, so it is cleared here; otherwise the cases that run
  // next would start with it.
  kal::engine::SetMacroTime(std::nullopt);
}

BENCHMARK_CAPTURE(ExpandPhrase, date, "$klcmd(今天,<date.yyyy>年<date.M>月<date.D+1>日<date.z>)");
// C++ halves the doubled backslashes, so the expander receives a\1b\sc\2d\3 between the
// parentheses.
BENCHMARK_CAPTURE(ExpandPhrase, escapes, "$klcmd(a\\1b\\sc\\2d\\3)");
BENCHMARK_CAPTURE(ExpandPhrase, keyboard, "$klcmd(回车,好keyboard(<13.2+Ctrl>))");

}  // namespace

BENCHMARK_MAIN();
