/*
 * Pins down the limits for sending a message: which characters belong to the 7-bit alphabet, where
 * a text is split into parts, and how multipart messages are numbered. The alphabet decides the
 * part size, so the split cases depend on the character checks of the first test.
 * SplitMessageForSend leaves its result in the global g_SendSplit, while SplitMessage works on a
 * state the caller passes.
 */
#include <gtest/gtest.h>

#include "messages/SmsLimits.h"

using namespace platform;

TEST(SmsLimits, Alphabet) {
  EXPECT_TRUE(IsGsmChar(u'\u20AC'));
  EXPECT_TRUE(IsGsmChar(u'^'));
  EXPECT_TRUE(IsGsmChar(u'{'));
  EXPECT_TRUE(IsGsmChar(u'\u0394'));  // Greek capital delta
  EXPECT_TRUE(IsGsmChar(u'\n'));
  EXPECT_TRUE(IsGsmChar(u' '));
  EXPECT_FALSE(IsGsmChar(u'\u00E2'));
  EXPECT_FALSE(IsGsmChar(u'\f'));    // the extension table's form feed is left out
  EXPECT_FALSE(IsGsmChar(0x1B));     // the escape position holds a space
  EXPECT_FALSE(IsGsmChar(u'`'));
  EXPECT_EQ(GsmAlphabetTable()[27], u' ');
  EXPECT_EQ(GsmAlphabetTable()[128 + 10], u'\n');
  EXPECT_TRUE(IsGsmText(u""));
  EXPECT_TRUE(IsGsmText(u"Price: 5\u20AC [ok]"));
  EXPECT_FALSE(IsGsmText(u"caf\u00E2"));
  EXPECT_TRUE(HasCharAbove255(u"a\u0394"));
  EXPECT_FALSE(HasCharAbove255(u"\u00FF"));
  // Counts characters, not septets: each brace adds one, although the extension table places it
  // behind an escape.
  EXPECT_EQ(CountGsmChars(u"{x}"), 3);
  EXPECT_TRUE(IsDialChar(u'#'));
  EXPECT_FALSE(IsDialChar(u';'));
  EXPECT_TRUE(IsNumberListChar(u';'));
  EXPECT_TRUE(IsNumberListChar(22));
  EXPECT_FALSE(IsNumberListChar(u'*'));
}

TEST(SmsLimits, SplitTable) {
  const WString above(1, u'\u0394');  // 7-bit, above U+00FF
  const WString ucs(1, u'\u00E2');    // not 7-bit
  // Zero parts with ok set means the text fits a single message. Parts hold 155 characters in
  // 7-bit and 65 otherwise, so 161 leaves 161 - 155 = 6 for the last one, and 776 exceeds 5 * 155
  // = 775.
  struct Case {
    WString text;
    bool ok;
    int parts;
    int lastLen;
    int sevenBit;
  } cases[] = {
      {WString(160, u'a'), true, 0, 0, 1},
      {WString(161, u'a'), true, 2, 6, 1},
      {WString(775, u'a'), true, 5, 155, 1},
      {WString(776, u'a'), false, 0, 0, 1},
      {WString(160, u'a') + above, true, 2, 6, 1},
      {ucs + WString(69, u'a'), true, 0, 0, 0},
      {ucs + WString(70, u'a'), true, 2, 6, 0},
      {ucs + WString(324, u'a'), true, 5, 65, 0},
      {ucs + WString(325, u'a'), false, 0, 0, 0},  // five parts of 65 cannot hold it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(SplitMessageForSend(c.text), c.ok);
    // Checked for refused texts too: the 776 case follows one with five parts, and none of those
    // may linger in the shared state.
    EXPECT_EQ(g_SendSplit.m_byPartCount, c.parts);
    EXPECT_EQ(g_SendSplit.m_bMultipart, c.parts > 0 ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(g_SendSplit.m_b7Bit, c.sevenBit);
    }
    if (c.parts) {
      EXPECT_EQ(g_SendSplit.Part(c.parts - 1).size(), static_cast<size_t>(c.lastLen));
      WString joined;
      for (int i = 0; i < c.parts; ++i) joined += g_SendSplit.Part(i);
      EXPECT_EQ(joined, c.text);
    }
  }
  EXPECT_FALSE(SplitMessageForCopy(u""));
  EXPECT_FALSE(SplitMessageForCopy(ucs + WString(325, u'a')));
}

TEST(SmsLimits, ReferenceCounterPerState) {
  SmsSplitState a, b;
  ASSERT_TRUE(SplitMessage(a, WString(161, u'x')));
  EXPECT_EQ(a.m_byRefCounter, 0);
  ASSERT_TRUE(SplitMessage(a, u"short"));
  EXPECT_EQ(a.m_byRefCounter, 0);  // single messages take no reference
  ASSERT_TRUE(SplitMessage(a, WString(161, u'x')));
  EXPECT_EQ(a.m_byRefCounter, 1);
  ASSERT_TRUE(SplitMessage(b, WString(200, u'x')));
  // The counter belongs to the state, so the splits made with a do not move b's.
  EXPECT_EQ(b.m_byRefCounter, 0);
  a.m_byRefCounter = 255;
  ASSERT_TRUE(SplitMessage(a, WString(161, u'x')));
  EXPECT_EQ(a.m_byRefCounter, 0);  // wraps
}
