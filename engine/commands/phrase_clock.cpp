/*
 * Supplies the local time for macros from one optional value shared by the process behind a mutex,
 * and reads the system clock while that value is empty. The parser turns a timestamp into a time
 * of the same type without touching the shared value. Setter and parser both compute the weekday
 * from the date, so a weekday set by the caller has no effect.
 */
#include "engine/commands/phrase_clock.h"

#include <mutex>

#include "engine/text/calendar_arithmetic.h"

namespace kal::engine {

namespace {

struct FixedTime {
  std::mutex lock;
  std::optional<platform::LocalTime> time;
};
FixedTime& Fixed() {
  static FixedTime fixed;
  return fixed;
}

// Exactly `width` decimal digits at text[at].
bool ReadDigits(std::string_view text, size_t at, size_t width, int* value) {
  if (at + width > text.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = v;
  return true;
}

}  // namespace

void SetMacroTime(std::optional<platform::LocalTime> fixed) {
  if (fixed) fixed->weekday = WeekdayOf(CalendarDate{fixed->year, fixed->month, fixed->day});
  FixedTime& f = Fixed();
  const std::lock_guard<std::mutex> guard(f.lock);
  f.time = fixed;
}

platform::LocalTime MacroTime() {
  FixedTime& f = Fixed();
  {
    // The inner scope releases the lock before the system clock is read.
    const std::lock_guard<std::mutex> guard(f.lock);
    if (f.time) return *f.time;
  }
  return platform::CurrentLocalTime();
}

bool ParseLocalTime(std::string_view text, platform::LocalTime* out) {
  // yyyy-mm-ddThh:mm[:ss]
  platform::LocalTime t{};
  // 16 characters is the form without seconds, 19 the form with them; this check also keeps the
  // fixed indexes below inside the text.
  if (text.size() != 16 && text.size() != 19) return false;
  if (!ReadDigits(text, 0, 4, &t.year) || text[4] != '-' || !ReadDigits(text, 5, 2, &t.month) ||
      text[7] != '-' || !ReadDigits(text, 8, 2, &t.day) || (text[10] != 'T' && text[10] != ' ') ||
      !ReadDigits(text, 11, 2, &t.hour) || text[13] != ':' || !ReadDigits(text, 14, 2, &t.minute)) {
    return false;
  }
  t.second = 0;
  if (text.size() == 19 && (text[16] != ':' || !ReadDigits(text, 17, 2, &t.second))) return false;
  // ReadDigits accepts no sign, so only the upper bounds need a test.
  if (!IsValidDate(CalendarDate{t.year, t.month, t.day}) || t.hour > 23 || t.minute > 59 ||
      t.second > 59) {
    return false;
  }
  t.weekday = WeekdayOf(CalendarDate{t.year, t.month, t.day});
  *out = t;
  return true;
}

}  // namespace kal::engine
