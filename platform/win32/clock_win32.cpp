/*
 * Answers the clock queries from Windows system calls; both millisecond counters read the same
 * tick count, which runs from system start.
 */
#include <windows.h>

#include "platform/clock.h"

namespace kal::platform {

uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

uint64_t MillisecondsSinceBoot() { return GetTickCount64(); }

int64_t UnixTimeSeconds() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // FILETIME counts 100 ns steps from 1601-01-01.
  constexpr uint64_t kTicksTo1970 = 116444736000000000ULL;
  // Division drops the partial second: 15000000 ticks past 1970 give 1.
  return static_cast<int64_t>((ticks - kTicksTo1970) / 10000000ULL);
}

LocalTime CurrentLocalTime() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  // SYSTEMTIME already holds the full year and months from 1, so no offsets are needed.
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wDayOfWeek};
}

}  // namespace kal::platform
