/*
 * Checks CLogData through its methods and through the bytes it leaves in a temporary folder. The
 * file is a four-byte little-endian count followed by records of 28 bytes, oldest first and at
 * most 1000. Add writes the file itself, so a second log opened on the same folder shows what was
 * stored. The sums depend on the current time, which their test fixes with a manual clock.
 */
#include <gtest/gtest.h>

#include <random>

#include "connection/LogData.h"
#include "platform/files/OleDate.h"
#include "platform/win32/Clock.h"
#include "tests/support/StoreTestSupport.h"

using namespace storetest;

namespace {

const char* const kFixture = "connection/tests/fixtures/LogData.dat";

double Ole(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *platform::OleDateFromCalendar({y, mo, d, h, mi, s, 0, 0});
}

// A manual clock whose local calendar time is the given moment.
std::chrono::system_clock::time_point LocalMoment(int y, int mo, int d, int h) {
  return std::chrono::system_clock::from_time_t(*platform::TimeFromLocalCalendar({y, mo, d, h, 0, 0, 0, 0}));
}

LogRecord Stretch(double start, uint32_t seconds, uint32_t received, uint32_t sent, int32_t type = 4) {
  LogRecord r;
  r.m_nNetType = type;
  r.m_dtStart.m_dt = start;
  r.m_dwDuration = seconds;
  r.m_dwReceived = received;
  r.m_dwSent = sent;
  return r;
}

}  // namespace

TEST(LogData, HandMadeFixtureLoadsToItsRecordsAndWritesTheSameBytes) {
  TempDir dir;
  const auto fixture = Fixture(kFixture);
  // 4 + 3 * 28 = 88 bytes for three records.
  ASSERT_EQ(fixture.size(), 88u);
  WriteAll(dir.File("LogData.dat"), fixture);
  CLogData log(dir.Dir());
  ASSERT_TRUE(log.Open());
  ASSERT_EQ(log.GetCount(), 3);
  const LogRecord first = log.GetRecord(0);
  EXPECT_EQ(first.m_nNetType, 4);
  EXPECT_EQ(first.m_dtStart.m_status, kOleDateValid);
  EXPECT_DOUBLE_EQ(first.m_dtStart.Date(), Ole(2024, 3, 1, 10));
  EXPECT_EQ(first.m_dwDuration, 3600u);
  EXPECT_EQ(first.m_dwReceived, 1000u);
  EXPECT_EQ(first.m_dwSent, 500u);
  EXPECT_EQ(log.GetRecord(2).m_dwSent, 4000000000u);
  EXPECT_EQ(log.Serialize(), fixture);

  // A save of an unchanged log writes nothing; a copy elsewhere is the same bytes.
  EXPECT_TRUE(log.Save());
  // No Save follows, so the fourth record found by the copy got to disk through Add.
  log.Add(Stretch(Ole(2024, 3, 4), 1, 2, 3));
  CLogData copy(dir.Dir());
  copy.Open();
  EXPECT_EQ(copy.GetCount(), 4);
  EXPECT_EQ(ReadAll(dir.File("LogData.dat")), copy.Serialize());
}

TEST(LogData, FirstStartWritesFourZeroBytes) {
  TempDir dir;
  CLogData log(dir.Dir());
  EXPECT_FALSE(log.Open());
  EXPECT_EQ(ReadAll(dir.File("LogData.dat")), std::vector<uint8_t>(4, 0));
}

TEST(LogData, The1001stRecordDropsTheOldest) {
  TempDir dir;
  {
    // 999 records on file; the log adds the 1000th and then the 1001st.
    std::vector<uint8_t> file;
    platform::LeWriter w(file);
    w.I32(999);
    // OLE dates count in days, so adding i starts each record a day after the one before. The
    // duration holds the record's number, which shows below which record was dropped.
    for (uint32_t i = 0; i < 999; ++i) Stretch(Ole(2024, 1, 1) + i, i, 0, 0).Write(w);
    WriteAll(dir.File("LogData.dat"), file);
  }
  CLogData log(dir.Dir());
  ASSERT_TRUE(log.Open());
  ASSERT_TRUE(log.Add(Stretch(Ole(2027, 1, 1), 999, 0, 0)));
  // 4 + 1000 * 28 = 28004, the size of a full log.
  EXPECT_EQ(std::filesystem::file_size(dir.File("LogData.dat")), 28004u);
  ASSERT_TRUE(log.Add(Stretch(Ole(2030, 1, 1), 1000, 0, 0)));
  EXPECT_EQ(log.GetCount(), 1000);
  EXPECT_EQ(log.GetRecord(0).m_dwDuration, 1u);      // record 0 is gone
  EXPECT_EQ(log.GetRecord(999).m_dwDuration, 1000u);  // the new one is last
  CLogData again(dir.Dir());
  again.Open();
  EXPECT_EQ(again.Serialize(), log.Serialize());
}

TEST(LogData, SumsSinceADateUpToNowIn64Bits) {
  TempDir dir;
  WriteAll(dir.File("LogData.dat"), Fixture(kFixture));
  platform::ManualClock clock(LocalMoment(2024, 3, 4, 12));
  platform::ScopedClock useClock(clock);
  CLogData log(dir.Dir());
  log.Open();
  log.Add(Stretch(Ole(2024, 3, 5), 77, 123, 456));  // later than now: never counted

  // A record counts whole if its start is at or after the given date and not later than now. One
  // second past the first start drops all its 1500 bytes and 3600 seconds. The third record's
  // 8000000000 bytes do not fit in 32 bits.
  const struct {
    const char* name;
    double since;
    uint64_t bytes;
    uint64_t seconds;
  } cases[] = {
      {"before all", Ole(2024, 1, 1), 3500ull + 8000000000ull, 3600 + 60 + 86400},
      {"equal to the first start", Ole(2024, 3, 1, 10), 3500ull + 8000000000ull, 3600 + 60 + 86400},
      {"after the first", Ole(2024, 3, 1, 10, 0, 1), 2000ull + 8000000000ull, 60 + 86400},
      {"only the third", Ole(2024, 3, 3), 8000000000ull, 86400},
      {"after now", Ole(2024, 3, 4, 13), 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(log.SumBytesSince(c.since), c.bytes) << c.name;
    EXPECT_EQ(log.SumSecondsSince(c.since), c.seconds) << c.name;
  }
}

TEST(LogData, DamagedFiles) {
  const auto fixture = Fixture(kFixture);
  auto cut = fixture;
  // One whole record and 20 of the second's 28 bytes remain, so one record is expected.
  cut.resize(4 + 28 + 20);
  auto longer = fixture;
  longer.push_back(0);
  auto negative = fixture;
  // Byte 3 is the highest of the count, and 0x80 sets its sign bit: 0x80000003 instead of 3.
  negative[3] = 0x80;  // count -2147483645
  auto over = fixture;
  // 0x07D0 is 2000, above the limit of 1000, while the file still holds three records. Those three
  // are expected to load.
  over[0] = 0xD0;  // 2000 records claimed
  over[1] = 0x07;
  std::mt19937 rng(9);
  std::vector<uint8_t> garbage(2000);
  for (auto& b : garbage) b = static_cast<uint8_t>(rng());
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int count;
  } cases[] = {
      {"zero-length", {}, 0},   {"truncated", cut, 1},     {"longer", longer, 3},
      {"negative count", negative, 0}, {"count above 1000", over, 3}, {"garbage", garbage, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteAll(dir.File("LogData.dat"), c.bytes);
    RecordingNotifier notes;
    CLogData log(dir.Dir(), &notes);
    log.Open();
    ASSERT_EQ(notes.keptAside.size(), 1u);
    EXPECT_EQ(ReadAll(notes.keptAside[0]), c.bytes);
    // What the garbage yields is not fixed, so -1 skips the exact count and leaves only the upper
    // limit to check.
    if (c.count >= 0) {
      EXPECT_EQ(log.GetCount(), c.count);
    }
    EXPECT_LE(log.GetCount(), 1000);
    // Opening has already replaced the damaged file with what was loaded, without any Add or Save.
    EXPECT_EQ(ReadAll(dir.File("LogData.dat")), log.Serialize());
  }
}
