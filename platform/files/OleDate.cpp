/*
 * Converts between calendar fields, OLE dates and Unix times, with CalendarTime as the meeting
 * point. OleDateNow splits the clock's time into seconds and milliseconds, has LocalCalendar turn
 * the seconds into local fields and OleDateFromCalendar turn those into a double. Dates pass
 * through a count of days from 1970-01-01, which kEpochDays shifts to the OLE epoch.
 */
#include "platform/files/OleDate.h"

#include <cmath>

#include "platform/win32/Clock.h"

namespace platform {

namespace {
constexpr int64_t kEpochDays = -25569;  // 1899-12-30 relative to 1970-01-01
constexpr int64_t kMsPerDay = 86400000;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}
}  // namespace

// Counts years from March, so that a leap day is the last day of its year and the month formula
// needs no leap case. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
// 146097 + 135080 - 719468 is 0.
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down first: -1 gives era -1 and
  // yoe 399, which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Undoes DaysFromCivil step by step. For z = 0, doe is 135080, yoe 369, doy 306 and mp 10, which
// is January 1; January and February then move the year on, here from 1969 to 1970.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::optional<double> OleDateFromCalendar(const CalendarTime& t) {
  if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59 || t.millisecond < 0 || t.millisecond > 999)
    return std::nullopt;
  const int64_t days = DaysFromCivil(t.year, t.month, t.day) - kEpochDays;
  const double frac =
      ((t.hour * 60.0 + t.minute) * 60.0 + t.second + t.millisecond / 1000.0) / 86400.0;
  // Before the epoch the time of day is subtracted, as the sign covers the whole number:
  // 1899-12-29 06:00 is day -1 and fraction 0.25, so -1.25.
  return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

std::optional<CalendarTime> CalendarFromOleDate(double date) {
  if (!std::isfinite(date) || date < kOleDateMin || date > kOleDateMax) return std::nullopt;
  // Work in milliseconds from the epoch's midnight, treating the fraction of
  // a negative date as a forward time of day.
  const double whole = std::trunc(date);
  const double frac = std::fabs(date - whole);
  int64_t days = static_cast<int64_t>(whole);
  int64_t ms = static_cast<int64_t>(std::llround(frac * kMsPerDay));
  // For example -1.999999999 rounds to 86400000 ms on day -1, which becomes midnight of day 0.
  if (ms >= kMsPerDay) {  // rounding reached the next midnight
    ms -= kMsPerDay;
    days += 1;  // the fraction counts forward from midnight, also before the epoch
  }
  CalendarTime t;
  const int64_t civil = days + kEpochDays;
  CivilFromDays(civil, t.year, t.month, t.day);
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  // The remainder of a negative day count can be as low as -6, so 7 is added before the final
  // modulo.
  t.dayOfWeek = static_cast<int>(((civil % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  if (t.year > 9999) return std::nullopt;
  return t;
}

CalendarTime LocalCalendar(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  CalendarTime c;
  c.year = tm.tm_year + 1900;
  c.month = tm.tm_mon + 1;
  c.day = tm.tm_mday;
  c.hour = tm.tm_hour;
  c.minute = tm.tm_min;
  // A leap second would be refused by OleDateFromCalendar, so it is folded into second 59.
  c.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  c.dayOfWeek = tm.tm_wday;
  return c;
}

std::optional<std::time_t> TimeFromLocalCalendar(const CalendarTime& c) {
  std::tm tm{};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  // A negative value lets mktime work out whether summer time applies on that date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return t;
}

double OleDateNow() {
  const auto now = Clock().Now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  CalendarTime c = LocalCalendar(static_cast<std::time_t>(ms / 1000));
  c.millisecond = static_cast<int>(ms % 1000);
  return OleDateFromCalendar(c).value_or(0.0);
}

}  // namespace platform
