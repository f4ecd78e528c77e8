/*
 * Checks the in-memory lists of messages held in the modem's two storages. Capacity, count, the
 * full mark and the loaded mark are set separately, and the tests show which answers depend on
 * which. Entries are addressed by position in the list, while each one also carries the modem's
 * own index. The fixture creates the lists before each test and frees them afterwards.
 */
#include <gtest/gtest.h>

#include "messages/ModemSmsLists.h"

namespace {

SmsRecord Rec(int32_t status, uint8_t flags = 0) {
  SmsRecord r;
  r.m_nStatus = status;
  r.m_byFlags = flags;
  return r;
}

class ModemSmsLists : public ::testing::Test {
 protected:
  void SetUp() override { CreateModemSmsLists(); }
  void TearDown() override { FreeModemSmsLists(); }
};

}  // namespace

TEST_F(ModemSmsLists, CapacityCountAndFullAreApart) {
  SetModemSmsCapacity(kModemListSm, 100000);  // an oversized total from the modem
  EXPECT_EQ(GetModemSmsCapacity(kModemListSm), 256);
  SetModemSmsCapacity(kModemListMe, -1);
  EXPECT_EQ(GetModemSmsCapacity(kModemListMe), 0);
  // A capacity of 0 refuses the first entry; with 2, the third is refused.
  EXPECT_FALSE(AddModemSmsEntry(kModemListMe, 1, Rec(0)));  // no room
  SetModemSmsCapacity(kModemListMe, 2);
  EXPECT_TRUE(AddModemSmsEntry(kModemListMe, 4, Rec(0)));
  EXPECT_TRUE(AddModemSmsEntry(kModemListMe, 9, Rec(1)));
  EXPECT_FALSE(AddModemSmsEntry(kModemListMe, 11, Rec(0)));
  SetModemSmsListFull(kModemListMe, true);
  EXPECT_TRUE(IsModemSmsListFull(kModemListMe));
  // The count is given even before the lists are marked loaded, whereas the unread count and the
  // search below give 0 and -1 until then.
  EXPECT_EQ(GetModemSmsCount(kModemListMe), 2);
  EXPECT_EQ(GetModemUnreadCount(kModemListBoth), 0);  // not loaded
  EXPECT_EQ(FindModemSmsEntry(kModemListMe, 9), -1);
  SetModemSmsListsLoaded(true);
  EXPECT_EQ(GetModemUnreadCount(kModemListBoth), 1);
  // The result is the position, 1, not the modem index 9.
  EXPECT_EQ(FindModemSmsEntry(kModemListMe, 9), 1);
}

TEST_F(ModemSmsLists, DeleteShiftsAndFlagsClear) {
  SetModemSmsCapacity(kModemListSm, 256);
  SetModemSmsCapacity(kModemListMe, 512);
  SetModemSmsListsLoaded(true);
  for (uint16_t i = 1; i <= 3; ++i) AddModemSmsEntry(kModemListSm, i, Rec(0, SMS_FLAG_NEWEST));
  AddModemSmsEntry(kModemListMe, 7, Rec(1, SMS_FLAG_NEWEST));
  EXPECT_TRUE(DeleteModemSmsEntry(kModemListSm, 0));
  EXPECT_FALSE(DeleteModemSmsEntry(kModemListSm, 2));
  ModemSmsEntry e;
  ASSERT_TRUE(GetModemSmsEntry(kModemListSm, 0, e));
  // Deleting position 0 moves the entry with modem index 2 into its place, and position 2 is then
  // past the end.
  EXPECT_EQ(e.m_nIndex, 2u);
  EXPECT_FALSE(GetModemSmsEntry(kModemListSm, 2, e));
  EXPECT_TRUE(ClearModemSmsFlags(kModemListBoth, SMS_FLAG_NEWEST, false));  // the first only
  ASSERT_TRUE(GetModemSmsEntry(kModemListSm, 1, e));
  EXPECT_EQ(e.m_Record.m_byFlags, SMS_FLAG_NEWEST);
  EXPECT_TRUE(ClearModemSmsFlags(kModemListBoth, SMS_FLAG_NEWEST, true));
  // Nothing carries the flag any more, so the call reports no change.
  EXPECT_FALSE(ClearModemSmsFlags(kModemListBoth, SMS_FLAG_NEWEST, true));
  EXPECT_EQ(GetModemUnreadCount(kModemListSm), 2);
  EXPECT_EQ(GetModemUnreadCount(kModemListMe), 0);
  EXPECT_TRUE(SetModemSmsRecord(kModemListMe, 0, Rec(0)));
  // Status 0 counts as unread: two left in the first list and the one just replaced in the second.
  EXPECT_EQ(GetModemUnreadCount(kModemListBoth), 3);
  ClearModemSmsList(kModemListSm);
  EXPECT_EQ(GetModemSmsCount(kModemListSm), 0);
  // Clearing drops the entries but keeps the capacity.
  EXPECT_EQ(GetModemSmsCapacity(kModemListSm), 256);
}
