/*
 * Moves calendar dates by days, months or years and finds weekdays. Day steps go through a count
 * of days since 1970-01-01, month and year steps through a running month index. Out-of-range input
 * is first clamped field by field, and results stop at the ends of years 1 to 9999.
 */
#include "engine/text/calendar_arithmetic.h"

#include <algorithm>

namespace kal::engine {

namespace {

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// Days since 1970-01-01 of a valid date, and back (the civil-calendar conversions, in 64 bits
// so that no offset can overflow).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the previous year and a leap
  // day falls last.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year from 0: 1 March gives 0, 29 February gives 337 + 28 = 365.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CalendarDate CivilFromDays(int64_t z) {
  z += 719468;
  // Division truncates towards zero, so negative values are shifted first to round down to the
  // right 400-year era.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections remove leap days before dividing: the era's last day, 146096, gives 145999 /
  // 365 = 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return CalendarDate{static_cast<int>(y), m, d};
}

constexpr int64_t kFirstDay = DaysFromCivil(kFirstYear, 1, 1);
constexpr int64_t kLastDay = DaysFromCivil(kLastYear, 12, 31);

// An invalid date is first brought into range field by field.
CalendarDate Sanitised(const CalendarDate& date) {
  CalendarDate d = date;
  d.year = std::clamp(d.year, kFirstYear, kLastYear);
  d.month = std::clamp(d.month, 1, 12);
  // The day comes last because its upper limit needs a valid year and month; a bad month would
  // give a limit of 0, below the lower bound.
  d.day = std::clamp(d.day, 1, DaysInMonth(d.year, d.month));
  return d;
}

CalendarDate WithMonthIndex(int64_t monthIndex, int day) {
  // monthIndex = year * 12 + (month - 1)
  constexpr int64_t kFirst = int64_t{kFirstYear} * 12;
  constexpr int64_t kLast = int64_t{kLastYear} * 12 + 11;
  if (monthIndex < kFirst) return CalendarDate{kFirstYear, 1, 1};
  if (monthIndex > kLast) return CalendarDate{kLastYear, 12, 31};
  CalendarDate d;
  d.year = static_cast<int>(monthIndex / 12);
  d.month = static_cast<int>(monthIndex % 12) + 1;
  // A day the target month lacks becomes its last day: 31 January plus one month gives 28 or 29
  // February.
  d.day = std::min(day, DaysInMonth(d.year, d.month));
  return d;
}

// Offsets are bounded first, so that the products below cannot overflow.
int64_t Bounded(int64_t value, int64_t limit) { return std::clamp(value, -limit, limit); }

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(const CalendarDate& date) {
  return date.year >= kFirstYear && date.year <= kLastYear && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= DaysInMonth(date.year, date.month);
}

CalendarDate AddDays(const CalendarDate& date, int64_t days) {
  const CalendarDate d = Sanitised(date);
  // The limit is the whole supported span, so bounding the offset never changes the clamped
  // result.
  const int64_t target =
      DaysFromCivil(d.year, d.month, d.day) + Bounded(days, kLastDay - kFirstDay);
  return CivilFromDays(std::clamp(target, kFirstDay, kLastDay));
}

CalendarDate AddMonths(const CalendarDate& date, int64_t months) {
  const CalendarDate d = Sanitised(date);
  const int64_t index = int64_t{d.year} * 12 + (d.month - 1) + Bounded(months, 12 * 10000);
  return WithMonthIndex(index, d.day);
}

CalendarDate AddYears(const CalendarDate& date, int64_t years) {
  const CalendarDate d = Sanitised(date);
  // Bounded before multiplying by 12 to avoid overflow; 29 February 2024 plus one year gives 28
  // February 2025.
  return AddMonths(d, Bounded(years, 10000) * 12);
}

int WeekdayOf(const CalendarDate& date) {
  const CalendarDate d = Sanitised(date);
  const int64_t days = DaysFromCivil(d.year, d.month, d.day);  // 1970-01-01 was a Thursday
  // Sunday is 0. Adding 7 keeps days before 1970 positive: day -1 gives (-1 + 7 + 4) % 7 = 3, a
  // Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

}  // namespace kal::engine
