// Quick texts in folder 3 of the template store: the built-in texts on the
// first opening, list order against store order, and changes by row.

#include <gtest/gtest.h>

#include "messages/QuickTexts.h"
#include "tests/support/StoreTestSupport.h"

namespace {

TEST(QuickTexts, FirstOpeningWritesTheTenBuiltInTextsInTableOrder) {
  storetest::TempDir dir;
  {
    CSmsData templates(dir.File("SmsTemplateData.dat"));
    templates.Open();
    std::vector<platform::WString> rows = LoadQuickTexts(templates);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), u"Please call.");
    EXPECT_EQ(rows.back(), u"I'm waiting for you.");
  }
  // In the file, newest first: the last built-in text is record 0.
  CSmsData reread(dir.File("SmsTemplateData.dat"));
  reread.Open();
  ASSERT_EQ(reread.GetCount(kQuickTextFolder), 10);
  EXPECT_EQ(reread.GetRecord(kQuickTextFolder, 0).GetText(), u"I'm waiting for you.");
  EXPECT_EQ(reread.GetRecord(kQuickTextFolder, 9).GetText(), u"Please call.");
  EXPECT_EQ(reread.GetRecord(kQuickTextFolder, 9).m_nStatus, 1);
  // A second opening reads them back in the same order and adds nothing.
  std::vector<platform::WString> again = LoadQuickTexts(reread);
  ASSERT_EQ(again.size(), 10u);
  EXPECT_EQ(again[1], u"I'm in a meeting. Call me later.");
}

TEST(QuickTexts, RowsMapToRecordsFromTheEnd) {
  storetest::TempDir dir;
  CSmsData templates(dir.File("SmsTemplateData.dat"));
  templates.Open();
  LoadQuickTexts(templates);
  ASSERT_TRUE(AddQuickText(templates, u"On my way, and this text is longer than forty characters"));
  std::vector<platform::WString> rows = LoadQuickTexts(templates);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[10], u"On my way, and this text is longer than ");  // 40 characters
  EXPECT_FALSE(QuickTextDeletable(9));
  EXPECT_TRUE(QuickTextDeletable(10));
  ASSERT_TRUE(ReplaceQuickText(templates, 2, u"Late again."));
  EXPECT_EQ(LoadQuickTexts(templates)[2], u"Late again.");
  ASSERT_TRUE(DeleteQuickText(templates, 10));
  rows = LoadQuickTexts(templates);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[2], u"Late again.");
  EXPECT_EQ(rows[9], u"I'm waiting for you.");
  EXPECT_FALSE(DeleteQuickText(templates, 10));
}

}  // namespace
