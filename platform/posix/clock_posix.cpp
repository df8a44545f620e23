/*
 * Reads the system clocks and scales them to the units of platform/clock.h; partial milliseconds
 * are cut off, so 2 s and 345678901 ns give 2345.
 */
#include <time.h>

#include "platform/clock.h"

namespace kal::platform {

uint64_t MonotonicMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

uint64_t MillisecondsSinceBoot() {
  timespec ts{};
  // Unlike CLOCK_MONOTONIC on Linux, this clock also counts time spent suspended.
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

int64_t UnixTimeSeconds() { return static_cast<int64_t>(::time(nullptr)); }

LocalTime CurrentLocalTime() {
  const time_t now = ::time(nullptr);
  tm parts{};
  localtime_r(&now, &parts);
  // tm counts years from 1900 and months from 0.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                   parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

}  // namespace kal::platform
