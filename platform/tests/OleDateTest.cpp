#include <gtest/gtest.h>

#include <cmath>

#include "platform/files/OleDate.h"

using namespace platform;

TEST(OleDate, KnownValues) {
  struct Case {
    double ole;
    CalendarTime t;
  } cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0, 0}},
      {1.0, {1899, 12, 31, 0, 0, 0, 0}},
      {-1.25, {1899, 12, 29, 6, 0, 0, 0}},   // fraction counts forward
      {2.0, {1900, 1, 1, 0, 0, 0, 0}},
      {60.0, {1900, 2, 28, 0, 0, 0, 0}},     // 1900 is not a leap year
      {61.0, {1900, 3, 1, 0, 0, 0, 0}},
      {36526.0, {2000, 1, 1, 0, 0, 0, 0}},
      {36585.75, {2000, 2, 29, 18, 0, 0, 0}},
      {46373.5, {2026, 12, 17, 12, 0, 0, 0}},
      {kOleDateMin, {100, 1, 1, 0, 0, 0, 0}},
      {2958465.0, {9999, 12, 31, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto t = CalendarFromOleDate(c.ole);
    ASSERT_TRUE(t) << c.ole;
    EXPECT_EQ(*t, c.t) << c.ole;
    auto back = OleDateFromCalendar(c.t);
    ASSERT_TRUE(back);
    EXPECT_NEAR(*back, c.ole, 1e-9) << c.ole;
  }
}

TEST(OleDate, RoundingAndInvalidValues) {
  // Between -1 and 0 the date is the epoch day itself, as for 0 to 1.
  EXPECT_EQ(*CalendarFromOleDate(-0.5), (CalendarTime{1899, 12, 30, 12, 0, 0, 0}));
  // One millisecond before midnight rounds within the day; half a ms past
  // the last representable millisecond rounds to the next day.
  auto t = CalendarFromOleDate(1.0 - 0.5 / 86400000.0);
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, (CalendarTime{1899, 12, 31, 0, 0, 0, 0}));
  EXPECT_FALSE(CalendarFromOleDate(NAN));
  EXPECT_FALSE(CalendarFromOleDate(kOleDateMin - 1));
  EXPECT_FALSE(CalendarFromOleDate(2958466.0));
  EXPECT_FALSE(OleDateFromCalendar({2023, 2, 29, 0, 0, 0, 0}));
  EXPECT_FALSE(OleDateFromCalendar({2023, 13, 1, 0, 0, 0, 0}));
  EXPECT_FALSE(OleDateFromCalendar({2023, 1, 1, 24, 0, 0, 0}));
}

TEST(OleDate, DayOfWeek) {
  EXPECT_EQ(CalendarFromOleDate(46373.0)->dayOfWeek, 4);  // 2026-12-17 is a Thursday
  EXPECT_EQ(CalendarFromOleDate(0.0)->dayOfWeek, 6);      // 1899-12-30 was a Saturday
}
