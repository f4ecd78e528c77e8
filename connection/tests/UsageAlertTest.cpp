/*
 * Checks how a data or time limit is judged before and during a connection, and what happens at
 * connect once it is reached. The fixture writes three known stretches to a log in a temporary
 * folder and fixes the clock at noon, so limits can sit exactly on a boundary or one unit past it.
 * The date and gate tests need no log. A failing table row prints its name or date.
 */
#include <gtest/gtest.h>

#include "connection/LogData.h"
#include "connection/UsageAlert.h"
#include "platform/files/OleDate.h"
#include "platform/win32/Clock.h"
#include "tests/support/StoreTestSupport.h"

using namespace storetest;

namespace {

// The optional result is dereferenced unchecked, so pass real calendar dates only; the start-date
// test calls this just for rows marked as dates.
double Ole(int y, int mo, int d, int h = 0) { return *platform::OleDateFromCalendar({y, mo, d, h, 0, 0, 0, 0}); }

std::chrono::system_clock::time_point LocalMoment(int y, int mo, int d, int h) {
  return std::chrono::system_clock::from_time_t(*platform::TimeFromLocalCalendar({y, mo, d, h, 0, 0, 0, 0}));
}

LogRecord Stretch(double start, uint32_t seconds, uint32_t received, uint32_t sent) {
  LogRecord r;
  r.m_nNetType = 4;
  r.m_dtStart.m_dt = start;
  r.m_dwDuration = seconds;
  r.m_dwReceived = received;
  r.m_dwSent = sent;
  return r;
}

UsageLimitSettings Limit(int prompt, int disconn, int pwd, int kind, int flux, int duration,
                         int y = 2024, int m = 3, int d = 1) {
  UsageLimitSettings s;
  s.promptEnable = prompt;
  s.disconnEnable = disconn;
  s.pwdConfirm = pwd;
  s.fluxOrDuration = kind;
  s.fluxVal = flux;
  s.durationVal = duration;
  s.year = y;
  s.month = m;
  s.day = d;
  return s;
}

// A log of 1024 MB before March 2024, 5000 MB on 2024-03-03 (10 h) and
// exactly 50 MB on 2024-03-09 (30 min); now is 2024-03-10 12:00.
class UsageAlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_.Open();
    log_.Add(Stretch(Ole(2024, 2, 20), 3600, 1u << 30, 0));  // before every start used below
    // Each count fits 32 bits (4000 MB is 4,194,304,000 bytes) but their sum, 5,242,880,000, does
    // not, so a total kept in 32 bits would wrap and fail the 5050 MB row.
    log_.Add(Stretch(Ole(2024, 3, 3, 9), 36000, 4000u * 1048576, 1000u * 1048576));
    log_.Add(Stretch(Ole(2024, 3, 9, 9), 1800, 52428800 - 1000, 1000));
  }
  // Declaration order matters: the log takes its folder from dir_ and is destroyed before it, and
  // the clock must exist before the scope that uses it.
  TempDir dir_;
  platform::ManualClock clock_{LocalMoment(2024, 3, 10, 12)};
  platform::ScopedClock useClock_{clock_};
  CLogData log_{dir_.Dir()};
};

}  // namespace

TEST_F(UsageAlertTest, LimitBeforeConnectFromTheLogIn64Bits) {
  // nullopt means no check was made, 0 that the limit was checked and not reached. From March 1
  // the log gives 5050 MB and 600 + 30 = 630 minutes; without a usable start date February counts
  // too, so 1024 + 5050 = 6074 MB is reached and 6075 is not.
  const struct {
    const char* name;
    UsageLimitSettings s;
    bool confirmed;
    std::optional<int32_t> reached;
  } cases[] = {
      {"no option: no check", Limit(0, 0, 0, 0, 1, 1), false, std::nullopt},
      {"password confirmed: no check", Limit(0, 1, 0, 0, 1, 1), true, std::nullopt},
      {"52,428,800 bytes reach 50 MB", Limit(0, 1, 0, 0, 50, 600, 2024, 3, 9), false, 1},
      {"51 MB not reached", Limit(0, 1, 0, 0, 51, 600, 2024, 3, 9), false, 0},
      {"5050 MB is above 4096", Limit(1, 0, 0, 0, 5050, 600, 2024, 3, 3), false, 1},
      {"5051 MB not reached", Limit(1, 0, 0, 0, 5051, 600, 2024, 3, 3), false, 0},
      {"9999 MB not reached", Limit(0, 1, 0, 0, 9999, 600), false, 0},
      {"start after both", Limit(0, 1, 0, 0, 1, 600, 2024, 3, 10), false, 0},
      {"time: 630 min reached", Limit(0, 1, 0, 1, 50, 630), false, 1},
      {"time: 631 min not", Limit(0, 1, 0, 1, 50, 631), false, 0},
      {"no calendar date counts the whole log", Limit(0, 1, 0, 0, 6074, 600, 2024, 2, 30), false, 1},
      {"year 0 like no date", Limit(0, 1, 0, 0, 6075, 600, 0, 0, 0), false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReachUsageLimitBeforeConnect(c.s, c.confirmed, log_), c.reached) << c.name;
  }
  EXPECT_EQ(UsageLimitAmount(Limit(0, 1, 0, 0, 9999, 0)), 9999ull * 1048576);
  EXPECT_EQ(UsageLimitAmount(Limit(0, 1, 0, 0, -5, 0)), 0u);
}

TEST(UsageAlert, StartDateOnlyFromACalendarDate) {
  const struct {
    int y, m, d;
    bool date;
  } cases[] = {{2024, 2, 29, true}, {2023, 2, 29, false}, {0, 0, 0, false}, {2024, 0, 1, false},
               {2024, 13, 1, false}, {2024, 4, 31, false}, {-1, 1, 1, false}, {2024, 1, -3, false}};
  for (const auto& c : cases) {
    const auto s = Limit(1, 0, 0, 0, 50, 600, c.y, c.m, c.d);
    EXPECT_EQ(UsageStartIsDate(s), c.date) << c.y << "-" << c.m << "-" << c.d;
    // Without a date the start is 0.0, which lies before every logged stretch and so lets the
    // whole log count.
    EXPECT_EQ(UsageStart(s), c.date ? Ole(c.y, c.m, c.d) : 0.0);
  }
}

// The prompt option alone refuses dial-up but lets NDIS proceed; the disconnect option refuses, or
// asks when a password is required.
TEST(UsageAlert, GateAtConnect) {
  const struct {
    const char* name;
    UsageLimitSettings s;
    bool reached, dialUp;
    UsageGate gate;
  } cases[] = {
      {"not reached", Limit(1, 0, 0, 0, 50, 600), false, true, UsageGate::Proceed},
      {"disconnect, no password", Limit(0, 1, 0, 0, 50, 600), true, false, UsageGate::Refuse},
      {"disconnect with password", Limit(0, 1, 1, 0, 50, 600), true, true, UsageGate::AskPassword},
      {"prompt, dial-up", Limit(1, 0, 0, 0, 50, 600), true, true, UsageGate::Refuse},
      {"prompt, NDIS connects", Limit(1, 0, 0, 0, 50, 600), true, false, UsageGate::Proceed},
  };
  for (const auto& c : cases) EXPECT_EQ(UsageGateAtConnect(c.s, c.reached, c.dialUp), c.gate) << c.name;
}

TEST_F(UsageAlertTest, DuringAConnectionTheCurrentPartIsAdded) {
  const double now = Ole(2024, 3, 10, 12);
  const auto from3rd = Limit(0, 1, 0, 0, 5050, 600, 2024, 3, 3);      // the log holds exactly 5050 MB
  // The log adds nothing for a start still ahead: dial-up is then not reached even with 100 MB,
  // while NDIS compares the connection's own bytes with 10,485,760.
  const auto future = Limit(0, 1, 0, 0, 10, 600, 2024, 3, 11);       // starts tomorrow
  // With 630 minutes logged, 59 more seconds give 37,859 of the 37,860 needed and 60 reach it. The
  // log is far above 50 MB here, so the unreached row also shows that volume is ignored in time
  // mode.
  const auto duration = Limit(1, 0, 0, 1, 50, 600 + 31, 2024, 3, 2);     // the log holds 630 min
  const struct {
    const char* name;
    UsageLimitSettings s;
    bool confirmed, armed, dialUp;
    uint64_t bytes, seconds;
    bool reached;
  } cases[] = {
      {"log alone reaches", from3rd, false, true, true, 0, 0, true},
      {"not armed", from3rd, false, false, true, 0, 0, false},
      {"confirmed", from3rd, true, true, false, 0, 0, false},
      {"future start, dial-up never", future, false, true, true, 100ull << 20, 0, false},
      {"future start, NDIS counts the connection", future, false, true, false, 10ull << 20, 0, true},
      {"future start, NDIS below", future, false, true, false, (10ull << 20) - 1, 0, false},
      {"time: 59 s short", duration, false, true, true, 0, 59, false},
      {"time: one minute more", duration, false, true, false, 1ull << 40, 60, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UsageReachedDuringConnection(c.s, c.confirmed, c.armed, c.dialUp, now, log_, c.bytes, c.seconds),
              c.reached)
        << c.name;
  }
}
