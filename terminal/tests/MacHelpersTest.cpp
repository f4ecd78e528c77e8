// The terminal's small platform pieces.

#include <gtest/gtest.h>

#include "terminal/mac/AppPreferences.h"
#include "terminal/mac/BeRecord.h"
#include "terminal/mac/MacDate.h"
#include "terminal/mac/PString.h"
#include "terminal/mac/TickClock.h"

namespace terminal::test {
namespace {

// Exercises small helpers for length-prefixed strings, Mac Roman text, Mac dates, big-endian
// records, ticks and stored settings, each test standing alone. Two tests touch process-wide
// state: the date test sets TZ and leaves it set, while the clock test installs its own clock and
// must take it out again before that local object dies.
TEST(PString, FieldsCutToTheirSize) {
  std::array<uint8_t, 8> field{};
  field.fill(0xEE);
  PStrToField(field, "abcdefghij");
  EXPECT_EQ(field[0], 7);
  EXPECT_EQ(PStrFromField(field), "abcdefg");
  field[0] = 200;  // a length that overruns the field
  EXPECT_EQ(PStrFromField(field), "abcdefg");
  PStrToField(field, "xy");
  EXPECT_EQ(field[3], 'c');  // the rest of the field is left as it was
  std::string out;
  AppendPStr(out, std::string(300, 'z'));
  EXPECT_EQ(static_cast<uint8_t>(out[0]), 255);
  EXPECT_EQ(out.size(), 256u);
}

TEST(PString, MacRomanRoundTrip) {
  EXPECT_EQ(MacRomanToUtf8("caf\x8e"), "caf\xc3\xa9");       // é
  EXPECT_EQ(MacRomanToUtf8("\xa5"), "\xe2\x80\xa2");          // •
  EXPECT_EQ(Utf8ToMacRoman("caf\xc3\xa9 \xe2\x84\xa2"), "caf\x8e \xaa");  // ™
  EXPECT_EQ(Utf8ToMacRoman("\xe4\xb8\x80"), "?");  // no Mac Roman form
}

// With TZ at UTC no local offset enters the sum, so Unix time 0 must land on 24107 days (66 years
// with 17 leap days) times 86400, which is 2082844800. The tzset call makes the C library pick up
// the changed variable.
TEST(MacDate, EpochAndRoundTrip) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(MacDateFromUnix(0), 2082844800u);
  EXPECT_EQ(UnixFromMacDate(2082844800u), 0);
  const std::time_t t = 1700000000;
  EXPECT_EQ(UnixFromMacDate(MacDateFromUnix(t)), t);
}

TEST(BeRecord, BoundsChecked) {
  std::vector<uint8_t> out;
  BeWriter w(out);
  w.U16(0x1234);
  w.U24(0x56789A);
  w.U32(0xDEADBEEF);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xDE, 0xAD, 0xBE, 0xEF}));
  BeReader r(out);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U24(), 0x56789Au);
  EXPECT_EQ(r.U32(), 0xDEADBEEFu);
  EXPECT_FALSE(r.failed());
  EXPECT_EQ(r.U8(), 0);
  EXPECT_TRUE(r.failed());
  // Offset 7 of 9 bytes leaves two, too few for a 32-bit value, so the result is 0.
  EXPECT_EQ(GetBe32(out, 7), 0u);
  PutBe32(out, 7, 1);  // outside: nothing written
  EXPECT_EQ(out.size(), 9u);
}

TEST(TickClock, Injectable) {
  ManualTickClock manual;
  SetTickClock(&manual);
  EXPECT_EQ(TickCount(), 0u);
  TickClock().Delay(90);
  EXPECT_EQ(TickCount(), 90u);
  SetTickClock(nullptr);
  RealTickClock real;
  const uint32_t a = real.Ticks();
  real.Delay(1);
  EXPECT_GE(real.Ticks(), a + 1);
}

TEST(AppPreferences, IntegersAndStrings) {
  const std::string path = ::testing::TempDir() + "/serivue-prefs-test";
  std::remove(path.c_str());
  {
    AppPreferences p(path);
    EXPECT_FALSE(p.GetInt(kBreakSimKey).has_value());
    ASSERT_TRUE(p.Set(kBreakSimKey, "41"));
    ASSERT_TRUE(p.Set(kExtraPortKey, "/dev/ttyUSB7"));
    ASSERT_TRUE(p.Set("bad", "x1"));
    EXPECT_FALSE(p.Set("a=b", "1"));
  }
  // The first object is gone by now, so these values cannot come from its memory.
  AppPreferences p(path);
  EXPECT_EQ(p.GetInt(kBreakSimKey), 41);
  EXPECT_EQ(p.GetString(kExtraPortKey), "/dev/ttyUSB7");
  EXPECT_FALSE(p.GetInt("bad").has_value());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace terminal::test
