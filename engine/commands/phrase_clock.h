// The local time that the date and time macros of phrase commands read. It is the system's
// clock unless a test or `kalime type --now` fixes it for the whole process.
#pragma once

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace kal::engine {

// Fixes the macros' time (the weekday is recomputed from the date); nullopt returns to the
// system clock. Meant to be called once, before any input context is used.
void SetMacroTime(std::optional<platform::LocalTime> fixed);
platform::LocalTime MacroTime();

// "2024-12-31T09:05:07" (a space may stand for the T; the seconds may be left out). False for
// any other text and for a day or time that does not exist.
bool ParseLocalTime(std::string_view text, platform::LocalTime* out);

}  // namespace kal::engine
