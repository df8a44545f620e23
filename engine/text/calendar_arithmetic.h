// Calendar arithmetic for the date macros: offsets in days, months and years that carry into
// the neighbouring fields as a calendar does. Dates are proleptic Gregorian and stay within the
// years 1 to 9999 (an offset that would leave them stops at the first or last day).
#pragma once

#include <cstdint>

namespace kal::engine {

struct CalendarDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// Whether the date names a real day.
bool IsValidDate(const CalendarDate& date);

// A day offset moves the month and the year along.
CalendarDate AddDays(const CalendarDate& date, int64_t days);
// A month offset keeps the day within the target month (31 January + 1 month = 28 or 29
// February).
CalendarDate AddMonths(const CalendarDate& date, int64_t months);
// 29 February + 1 year = 28 February.
CalendarDate AddYears(const CalendarDate& date, int64_t years);

// 0 = Sunday.
int WeekdayOf(const CalendarDate& date);

}  // namespace kal::engine
