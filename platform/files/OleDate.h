#pragma once
// The Windows OLE date: a double counting days since 1899-12-30 00:00, the
// fraction being the time of day. For dates before the epoch the integer part
// is negative and the fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00).

#include <cstdint>
#include <ctime>
#include <optional>

namespace platform {

struct CalendarTime {
  int year = 1899, month = 12, day = 30;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
  int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday (filled by conversions)
  bool operator==(const CalendarTime& o) const {
    return year == o.year && month == o.month && day == o.day && hour == o.hour &&
           minute == o.minute && second == o.second && millisecond == o.millisecond;
  }
};

// The range OLE dates accept: 100-01-01 to 9999-12-31.
constexpr double kOleDateMin = -657434.0;
constexpr double kOleDateMax = 2958465.99999999;

// Null when the fields are out of range (month 13, day 31 of April...).
std::optional<double> OleDateFromCalendar(const CalendarTime& t);
// Null when `date` is outside the OLE range or not a number. Rounds to the
// nearest millisecond.
std::optional<CalendarTime> CalendarFromOleDate(double date);

// Local calendar time of a Unix time and back (through the C library's zone).
CalendarTime LocalCalendar(std::time_t t);
std::optional<std::time_t> TimeFromLocalCalendar(const CalendarTime& t);
// The OLE date of the current local time on the injectable clock.
double OleDateNow();

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);

}  // namespace platform
