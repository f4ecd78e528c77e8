/*
 * Drives the store of missed, received and dialled calls in temporary folders and compares what it
 * holds in memory with the bytes of HistData.dat. The layout relied on is three 16-bit counts, one
 * for each list in that order, followed by 88-byte records. Adding, deleting and clearing write
 * the file without a call to Save, so a second CHistData opened on the same folder can be compared
 * with the first. Damaged files are repaired on opening, after their old bytes have been kept
 * aside.
 */
#include <gtest/gtest.h>

#include <random>

#include "calls/HistData.h"
#include "platform/files/OleDate.h"
#include "tests/support/StoreTestSupport.h"

using namespace storetest;
using platform::W;

namespace {

const char* const kFixture = "calls/tests/fixtures/HistData.dat";

// An OLE date counts in days, so adding 1 to the result gives the same time on the next day. The
// arguments must form a real calendar date, because the result is dereferenced without a check.
double Ole(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *platform::OleDateFromCalendar({y, mo, d, h, mi, s, 0, 0});
}

// The fields not set here, the count byte among them, keep the defaults of HistRecord.
HistRecord Call(const char* number, double start, int32_t seconds = 0) {
  HistRecord r;
  platform::CopyToBuffer(r.m_szNumber, HistRecord::kNumberUnits, W(number));
  r.m_dtStart.m_dt = start;
  r.m_nDuration = seconds;
  return r;
}

std::u16string NumberOf(const HistRecord& r) {
  return platform::FromBuffer(r.m_szNumber, HistRecord::kNumberUnits);
}

}  // namespace

TEST(HistData, HandMadeFixtureLoadsAndSavesToTheSameBytes) {
  TempDir dir;
  const auto fixture = Fixture(kFixture);
  // Three 16-bit counts and four 88-byte records, 358 bytes. ASSERT stops the test here if the
  // fixture has another size, before its contents are compared.
  ASSERT_EQ(fixture.size(), 6u + 4 * 88);
  WriteAll(dir.File("HistData.dat"), fixture);
  CHistData hist(dir.Dir());
  ASSERT_TRUE(hist.Open());
  EXPECT_EQ(hist.GetCount(HIST_MISSED), 1);
  EXPECT_EQ(hist.GetCount(HIST_RECEIVED), 2);
  EXPECT_EQ(hist.GetCount(HIST_DIALLED), 1);
  const HistRecord missed = hist.GetRecord(HIST_MISSED, 0);
  EXPECT_EQ(missed.m_byCount, 3);
  EXPECT_EQ(NumberOf(missed), u"+8613912345678");
  EXPECT_DOUBLE_EQ(missed.m_dtStart.Date(), Ole(2024, 3, 5, 8));
  const HistRecord second = hist.GetRecord(HIST_RECEIVED, 1);
  EXPECT_EQ(NumberOf(second), u"13800138000");
  EXPECT_EQ(second.m_nDuration, 600);
  EXPECT_EQ(second.m_byCount, 2);
  EXPECT_EQ(NumberOf(hist.GetRecord(HIST_DIALLED, 0)), u"*228");
  ASSERT_TRUE(hist.Save());
  EXPECT_EQ(ReadAll(dir.File("HistData.dat")), fixture);
}

// Open returns false when there is no file, yet it leaves a valid empty one behind: three 16-bit
// counts of zero. Clearing all lists must give the same six bytes.
TEST(HistData, NoFileAndClearingLeaveSixZeroBytes) {
  TempDir dir;
  CHistData hist(dir.Dir());
  EXPECT_FALSE(hist.Open());
  EXPECT_EQ(ReadAll(dir.File("HistData.dat")), std::vector<uint8_t>(6, 0));
  EXPECT_TRUE(hist.IsEmpty(HIST_ALL));
  hist.Add(HIST_MISSED, Call("1", 1));
  hist.Add(HIST_DIALLED, Call("2", 1));
  EXPECT_FALSE(hist.IsEmpty(HIST_ALL));
  EXPECT_TRUE(hist.Delete(HIST_MISSED, 0));
  EXPECT_EQ(hist.GetCount(HIST_MISSED), 0);
  // Reading an index outside the list gives a blank record, so callers need no check of their own
  // before reading.
  EXPECT_EQ(NumberOf(hist.GetRecord(HIST_MISSED, 0)), u"");
  EXPECT_FALSE(hist.Delete(HIST_MISSED, 0));  // outside the list: nothing changes
  EXPECT_TRUE(hist.Clear(HIST_ALL));
  EXPECT_EQ(ReadAll(dir.File("HistData.dat")), std::vector<uint8_t>(6, 0));
}

TEST(HistData, RepeatsLimitsAndOrder) {
  TempDir dir;
  CHistData hist(dir.Dir());
  hist.Open();
  // 50 calls, one day apart, each a different number.
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(hist.Add(HIST_RECEIVED, Call(("1390000" + std::to_string(1000 + i)).c_str(), Ole(2024, 1, 1) + i)));
  EXPECT_TRUE(hist.IsFull(HIST_RECEIVED));
  // HIST_ALL does not count as full while only one of the three lists is.
  EXPECT_FALSE(hist.IsFull(HIST_ALL));
  EXPECT_EQ(NumberOf(hist.GetRecord(HIST_RECEIVED, 0)), u"13900001049");
  EXPECT_EQ(NumberOf(hist.GetRecord(HIST_RECEIVED, 49)), u"13900001000");

  // The cases build on each other and must stay in this order. The first drops the number ending
  // in 1000, so the oldest left is 1001, which the last case then pushes out. The +86 case raises
  // the count of the entry ending in 1030 to 2, and the bare digits raise it to 3.
  const struct {
    const char* name;
    const char* number;
    uint8_t count;       // count byte of the new entry 0
    const char* gone;    // number no longer in the list, or null
  } cases[] = {
      {"the 51st entry drops the oldest", "13511112222", 1, "13900001000"},
      {"a repeat moves to the top with count 2", "13900001020", 2, nullptr},
      {"+86 and the bare digits are one number", "+8613900001030", 2, nullptr},
      {"bare digits repeat a +86 entry", "13900001030", 3, nullptr},
      {"0086 is not the +86 prefix", "008613900001040", 1, "13900001001"},
  };
  double when = Ole(2025, 1, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The start moves on by a day for each case, which makes every new call the newest and puts it
    // at index 0.
    ASSERT_TRUE(hist.Add(HIST_RECEIVED, Call(c.number, when += 1, 42)));
    EXPECT_EQ(hist.GetCount(HIST_RECEIVED), 50);
    // A repeat is kept in the spelling of the latest call: after the +86 case, entry 0 shows the
    // +86 form although the older entry had bare digits.
    EXPECT_EQ(NumberOf(hist.GetRecord(HIST_RECEIVED, 0)), W(c.number));
    EXPECT_EQ(hist.GetRecord(HIST_RECEIVED, 0).m_byCount, c.count);
    if (c.gone) {
      EXPECT_EQ(hist.FindByNumber(HIST_RECEIVED, W(c.gone)), -1);
    }
  }
  // From the top the list now holds the 0086 number, the one ending in 1030, then 1020, so the
  // index is 2. The search ignores +86 just as adding does, since the stored number has bare
  // digits.
  EXPECT_EQ(hist.FindByNumber(HIST_RECEIVED, u"+8613900001020"), 2);

  // The count byte wraps: 255 + 1 gives 0.
  HistRecord many = hist.GetRecord(HIST_RECEIVED, 0);
  // The first call makes the entry with count 1 and the other 254 are repeats of it, which gives
  // 255.
  for (int i = 0; i < 255; ++i) hist.Add(HIST_MISSED, many);
  EXPECT_EQ(hist.GetRecord(HIST_MISSED, 0).m_byCount, 255);
  hist.Add(HIST_MISSED, many);
  EXPECT_EQ(hist.GetRecord(HIST_MISSED, 0).m_byCount, 0);

  // A call slot of the call page may carry bytes in the reserved fields;
  // the new entry has them zero.
  HistRecord slot = Call("4", Ole(2024, 7, 1));
  slot.m_byReserved = 0x11;
  slot.m_wReserved = 0x2222;
  ASSERT_TRUE(hist.Add(HIST_DIALLED, slot));
  EXPECT_EQ(hist.GetRecord(HIST_DIALLED, 0).m_byReserved, 0);
  EXPECT_EQ(hist.GetRecord(HIST_DIALLED, 0).m_wReserved, 0);
  // Empties the dialled list again, so that the indexes checked below belong to the three calls
  // added next.
  ASSERT_TRUE(hist.Delete(HIST_DIALLED, 0));

  // A call that started earlier than the newest entry goes below it.
  ASSERT_TRUE(hist.Add(HIST_DIALLED, Call("1", Ole(2024, 6, 1))));
  ASSERT_TRUE(hist.Add(HIST_DIALLED, Call("2", Ole(2024, 5, 1))));
  ASSERT_TRUE(hist.Add(HIST_DIALLED, Call("3", Ole(2024, 6, 1))));  // same start: above
  // The order is 3, 1, 2: call 3 has the same start as call 1 and goes above it, and call 2
  // started a month earlier.
  EXPECT_EQ(NumberOf(hist.GetRecord(HIST_DIALLED, 0)), u"3");
  EXPECT_EQ(NumberOf(hist.GetRecord(HIST_DIALLED, 2)), u"2");

  CHistData again(dir.Dir());
  again.Open();
  EXPECT_EQ(again.Serialize(), hist.Serialize());
}

TEST(HistData, DamagedFiles) {
  const auto fixture = Fixture(kFixture);
  auto cut = fixture;
  // The header still claims 1, 2 and 1 entries, but only two whole records and 10 bytes of the
  // third remain. The partial record is dropped, which leaves one missed and one received call.
  cut.resize(6 + 88 * 2 + 10);
  auto longer = fixture;
  longer.insert(longer.end(), 100, 1);
  auto over = fixture;
  over[0] = 60;  // missed list claims 60 entries
  std::vector<uint8_t> manyMissed;
  {
    platform::LeWriter w(manyMissed);
    w.U16(70);
    w.U16(0);
    w.U16(1);
    // All records carry the same number, yet 50 of them are kept: loading does not merge repeats
    // as adding does. The 20 entries above the limit must still be read past, or the dialled list
    // would start with one of them instead of the 71st record.
    for (int i = 0; i < 71; ++i) Call("5", 40000 - i).Write(w);
  }
  // A fixed seed gives the same garbage on every run, so a failure can be repeated.
  std::mt19937 rng(11);
  std::vector<uint8_t> garbage(3000);
  for (auto& b : garbage) b = static_cast<uint8_t>(rng());
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    // Expected number of missed, received and dialled calls; -1 leaves the number open, and then
    // only the limit of 50 is checked.
    std::array<int, 3> counts;
  } cases[] = {
      {"zero-length", {}, {0, 0, 0}},
      {"truncated", cut, {1, 1, 0}},
      {"longer", longer, {1, 2, 1}},
      {"count above 50 without entries", over, {4, 0, 0}},  // all four entries read as missed calls
      {"70 entries in one list", manyMissed, {50, 0, 1}},
      {"garbage", garbage, {-1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteAll(dir.File("HistData.dat"), c.bytes);
    RecordingNotifier notes;
    CHistData hist(dir.Dir(), &notes);
    hist.Open();
    ASSERT_EQ(notes.keptAside.size(), 1u);
    // The file kept aside must hold the bytes as they were before the repair.
    EXPECT_EQ(ReadAll(notes.keptAside[0]), c.bytes);
    for (int l = 0; l < 3; ++l) {
      EXPECT_LE(hist.GetCount(l), 50);
      if (c.counts[l] >= 0) {
        EXPECT_EQ(hist.GetCount(l), c.counts[l]) << "list " << l;
      }
    }
    // The first opening has replaced the damaged file with a good one, so a second opening reports
    // nothing and finds the same lists.
    RecordingNotifier again;
    CHistData reopened(dir.Dir(), &again);
    reopened.Open();
    EXPECT_TRUE(again.keptAside.empty());
    EXPECT_EQ(reopened.Serialize(), hist.Serialize());
  }
}
