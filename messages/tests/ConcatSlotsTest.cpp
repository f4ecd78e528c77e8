/*
 * Checks how parts of a long message gather in a fixed set of slots and leave them, either joined
 * into one record or as separate parts. Part builds one piece, AddConcatPart files it and returns
 * the slot number or -1, and TakeCompletedConcat or TakeConcatParts empties a slot. The slots are
 * shared by the whole process, so the fixture clears them before and after each test, and the
 * expected slot numbers rely on that.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "messages/ConcatSlots.h"

namespace {

SmsRecord Part(const char* number, uint16_t ref, uint8_t seq, uint8_t total, const char* text) {
  SmsRecord r;
  r.m_byFlags = SMS_FLAG_PART;
  r.SetNumber(platform::W(number));
  r.m_wConcatRef = ref;
  r.m_byConcatSeq = seq;
  r.m_byConcatTotal = total;
  // The time grows with the part number, so a test can tell which part a joined record took its
  // time from.
  r.m_dtTime.m_dt = 40000.0 + seq;
  std::strcpy(r.m_szText, text);
  return r;
}

class ConcatSlots : public ::testing::Test {
 protected:
  void SetUp() override { ClearConcatSlot(kConcatAllSlots); }
  void TearDown() override { ClearConcatSlot(kConcatAllSlots); }
};

}  // namespace

TEST_F(ConcatSlots, JoinsOutOfOrder) {
  SmsRecord out;
  EXPECT_EQ(AddConcatPart(Part("+4412", 7, 2, 2, "world")), 0);
  EXPECT_EQ(TakeCompletedConcat(out), -1);
  EXPECT_EQ(AddConcatPart(Part("+4412", 7, 1, 2, "hello ")), 0);
  EXPECT_EQ(TakeCompletedConcat(out), 0);
  EXPECT_STREQ(out.m_szText, "hello world");
  EXPECT_EQ(out.m_byFlags, SMS_FLAG_NEWEST | SMS_FLAG_JOINED);
  EXPECT_EQ(out.m_nKeep, 1);
  EXPECT_EQ(out.m_wConcatRef, 7);
  EXPECT_EQ(out.m_byConcatSeq, 0);
  // Part 1 arrived last with 40001.0, while part 2 carried 40002.0, so the time comes from the
  // last arrival and not from the highest value.
  const double when = out.m_dtTime.m_dt;
  EXPECT_EQ(when, 40001.0);  // the latest part's time
  EXPECT_EQ(out.GetNumber(), u"+4412");
  EXPECT_FALSE(GetConcatSlot(0).m_bInUse);
  EXPECT_EQ(GetConcatSlot(0).m_nTimerId, 43u);
}

TEST_F(ConcatSlots, RepeatsOtherSendersAndRefusals) {
  EXPECT_EQ(AddConcatPart(Part("111", 1, 1, 3, "a")), 0);
  EXPECT_EQ(AddConcatPart(Part("111", 1, 1, 3, "a")), 1);  // a repeat opens its own slot
  EXPECT_EQ(AddConcatPart(Part("222", 1, 2, 3, "b")), 2);  // another sender
  EXPECT_EQ(AddConcatPart(Part("111", 1, 2, 2, "b")), 3);  // another total
  EXPECT_EQ(AddConcatPart(Part("111", 1, 2, 3, "b")), 0);
  // Refused in turn: a total of six, part number 0, and a part number above its total.
  EXPECT_EQ(AddConcatPart(Part("111", 1, 6, 6, "x")), -1);
  EXPECT_EQ(AddConcatPart(Part("111", 1, 0, 2, "x")), -1);
  EXPECT_EQ(AddConcatPart(Part("111", 1, 3, 2, "x")), -1);
  // Slots 0 to 3 are taken by the adds above, so each new reference opens the next slot until none
  // is left.
  for (int i = 4; i < kConcatSlotCount; ++i) EXPECT_EQ(AddConcatPart(Part("9", i, 1, 2, "x")), i);
  EXPECT_EQ(AddConcatPart(Part("9", 99, 1, 2, "x")), -1);  // all busy

  SmsRecord parts[5];
  // Slot 0 holds parts 1 and 2 of 3, so an unfinished message can still be taken out part by part.
  ASSERT_EQ(TakeConcatParts(0, parts), 2);
  EXPECT_EQ(parts[0].m_byConcatSeq, 1);
  EXPECT_EQ(parts[1].m_byConcatSeq, 2);
  EXPECT_EQ(parts[1].m_byFlags, SMS_FLAG_NEWEST | SMS_FLAG_PART);
  EXPECT_STREQ(parts[1].m_szText, "b");
  EXPECT_EQ(TakeConcatParts(0, parts), 0);  // cleared
}

TEST_F(ConcatSlots, LongPartsKeepTheirBound) {
  std::string big(700, 'q');
  SmsRecord a = Part("1", 5, 1, 5, "");
  std::memcpy(a.m_szText, big.data(), big.size());
  for (uint8_t s = 1; s <= 5; ++s) {
    a.m_byConcatSeq = s;
    ASSERT_EQ(AddConcatPart(a), 0);
  }
  SmsRecord out;
  ASSERT_EQ(TakeCompletedConcat(out), 0);
  // Each 700-byte part adds 310 characters, so five parts give 1550.
  EXPECT_EQ(strnlen(out.m_szText, sizeof out.m_szText), 5u * 310u);
}
