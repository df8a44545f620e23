// Time sources.
#pragma once

#include <cstdint>

namespace kal::platform {

// Milliseconds from an arbitrary fixed point; never goes backwards.
uint64_t MonotonicMilliseconds();
// Milliseconds since the system booted, 64-bit so it does not wrap.
uint64_t MillisecondsSinceBoot();
// Seconds since 1970-01-01 UTC.
int64_t UnixTimeSeconds();

struct LocalTime {
  int year, month, day;  // month 1..12, day 1..31
  int hour, minute, second;
  int weekday;  // 0 = Sunday
};
LocalTime CurrentLocalTime();

}  // namespace kal::platform
