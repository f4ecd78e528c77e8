// The message status table: names to rows and back, and what is outside it.

#include <gtest/gtest.h>

#include <string>

#include "messages/SmsStatus.h"

TEST(SmsStatus, NamesAndRowsMatchBothWays) {
  const char* names[] = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT"};
  for (int row = 0; row < 4; ++row) {
    EXPECT_STREQ(GetSmsStatName(row), names[row]);
    EXPECT_EQ(GetSmsStatIndex(names[row]), row);
  }
}

TEST(SmsStatus, AnythingElseIsRowFourOrAnEmptyName) {
  for (const char* text : {"", "rec unread", "REC UNREAD ", "ALL", static_cast<const char*>(nullptr)})
    EXPECT_EQ(GetSmsStatIndex(text), 4) << (text ? text : "(null)");
  for (int row : {-1, 4, 100}) EXPECT_STREQ(GetSmsStatName(row), "") << row;
}
