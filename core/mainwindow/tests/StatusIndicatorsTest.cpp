// The status row's rule: every indicator with its in-range, boundary and
// out-of-range values, in and out of service.

#include <gtest/gtest.h>

#include "core/mainwindow/StatusIndicators.h"

namespace {

using namespace indicators;

// One call of the rule and its expected effect. The first four fields and the call flag are the
// input; count says how many label updates must come back, and the unused label and picture pairs
// stay 0.
struct Row {
  int indicator, value, srv, rat;
  bool call;
  int count;
  int label, picture;
  int label2, picture2;
};

// Picture 242 is the empty one, so a row expecting it checks that the label is blanked, not left
// alone. A signal value of 5 gives 229 + 5 = 234, while 6 falls to 242. For the technology, value
// 9 with rat 2 gives 241, but an unknown rat such as 7 blanks two labels, 1138 and 1134. A count
// of 0 means the indicator changes nothing.
TEST(StatusIndicators, Pictures) {
  const Row rows[] = {
      // signal: 0-5 pictures 229-234, 6 and anything else empty
      {0, 0, 2, 0, false, 1, 1131, 229, 0, 0},
      {0, 5, 2, 0, false, 1, 1131, 234, 0, 0},
      {0, 6, 2, 0, false, 1, 1131, 242, 0, 0},
      {0, -1, 2, 0, false, 1, 1131, 242, 0, 0},
      {0, 1000, 2, 0, false, 1, 1131, 242, 0, 0},
      // technology: m_nNwRat decides, not the value
      {1, 0, 2, 1, false, 1, 1138, 240, 0, 0},
      {1, 9, 2, 2, false, 1, 1138, 241, 0, 0},
      {1, 0, 2, 3, false, 1, 1138, 249, 0, 0},
      {1, 1, 2, 0, false, 2, 1138, 242, 1134, 242},
      {1, 1, 2, 7, false, 2, 1138, 242, 1134, 242},
      {1, 1, 0, 1, false, 2, 1138, 242, 1134, 242},  // out of service
      // roaming
      {2, 1, 2, 0, false, 1, 1134, 254, 0, 0},
      {2, 3, 2, 0, false, 1, 1134, 254, 0, 0},
      {2, 0, 2, 0, false, 1, 1134, 242, 0, 0},
      {2, 4, 2, 0, false, 1, 1134, 242, 0, 0},
      {2, 1, 1, 0, false, 1, 1134, 242, 0, 0},
      {3, 1, 2, 0, false, 1, 1140, 373, 0, 0},
      {3, 2, 2, 0, false, 1, 1140, 242, 0, 0},
      {4, 1, 2, 0, false, 1, 51272, 381, 0, 0},
      {4, 0, 2, 0, false, 1, 51272, 242, 0, 0},
      {5, 1, 2, 0, false, 1, 1132, 235, 0, 0},
      {6, 1, 2, 0, false, 1, 1135, 238, 0, 0},
      {6, 0, 2, 0, false, 1, 1135, 242, 0, 0},
      // handset only with call features
      {9, 1, 2, 0, true, 1, 1137, 246, 0, 0},
      {9, 0, 2, 0, true, 1, 1137, 242, 0, 0},
      {9, 1, 2, 0, false, 0, 0, 0, 0, 0},
      // network type
      {10, 0, 2, 0, false, 1, 1138, 242, 0, 0},
      {10, 1, 2, 0, false, 1, 1138, 250, 0, 0},
      {10, 2, 2, 0, false, 1, 1138, 249, 0, 0},
      {10, 3, 2, 0, false, 1, 1138, 251, 0, 0},
      {10, 4, 2, 0, false, 1, 1138, 240, 0, 0},
      {10, 5, 2, 0, false, 1, 1138, 241, 0, 0},
      {10, 6, 2, 0, false, 1, 1138, 311, 0, 0},
      {10, 7, 2, 0, false, 1, 1138, 242, 0, 0},
      {10, 4, 1, 0, false, 1, 1138, 242, 0, 0},
      {13, 0, 2, 0, false, 1, 1209, 406, 0, 0},
      {14, 0, 2, 0, false, 1, 1210, 407, 0, 0},
      {15, 1, 2, 0, false, 0, 0, 0, 0, 0},
      {16, 1, 2, 0, false, 1, 51271, 4378, 0, 0},
      {16, 0, 2, 0, false, 1, 51271, 242, 0, 0},
      {17, 1, 2, 0, false, 0, 0, 0, 0, 0},
      {-1, 1, 2, 0, false, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    Context ctx;
    ctx.srvStatus = r.srv;
    ctx.nwRat = r.rat;
    ctx.callFeatures = r.call;
    Effect e = Apply(r.indicator, r.value, ctx);
    SCOPED_TRACE(testing::Message() << "indicator " << r.indicator << " value " << r.value << " srv " << r.srv);
    // The count must match before updates are indexed, so a mismatch ends the test here instead of
    // comparing entries that were not filled.
    ASSERT_EQ(e.count, r.count);
    if (r.count >= 1) {
      EXPECT_EQ(e.updates[0].label, r.label);
      EXPECT_EQ(e.updates[0].picture, r.picture);
      // Picture indicators must leave the label's text alone; the text indicators are covered by
      // the next test.
      EXPECT_FALSE(e.updates[0].setText);
    }
    if (r.count == 2) {
      EXPECT_EQ(e.updates[1].label, r.label2);
      EXPECT_EQ(e.updates[1].picture, r.picture2);
    }
  }
}

// The text indicators: the operator's name, the service state and the two speeds.
TEST(StatusIndicators, Texts) {
  Context ctx;
  ctx.operatorName = u"Orvo Net";
  Effect e = Apply(kOperator, 1, ctx);
  ASSERT_EQ(e.count, 1);
  EXPECT_EQ(e.updates[0].label, 1136);
  EXPECT_EQ(e.updates[0].picture, 256);
  EXPECT_TRUE(e.updates[0].setText);
  EXPECT_EQ(e.updates[0].text, u"Orvo Net");
  // Value 0 blanks the text although the context still holds the operator's name.
  EXPECT_EQ(Apply(kOperator, 0, ctx).updates[0].text, u"");
  // Being out of service blanks the name as well, even with value 1. The context stays in this
  // state for the rest of the test.
  ctx.srvStatus = 0;
  EXPECT_EQ(Apply(kOperator, 1, ctx).updates[0].text, u"");

  // The service texts are given as string numbers, 387 and 388, and not as finished text.
  EXPECT_EQ(Apply(kService, 0, ctx).updates[0].textString, 387);
  EXPECT_EQ(Apply(kService, 1, ctx).updates[0].textString, 388);
  // An unknown service value has no string number, yet setText stays true with an empty text: the
  // label is cleared and does not keep its previous wording.
  Effect other = Apply(kService, 2, ctx);
  EXPECT_EQ(other.updates[0].textString, 0);
  EXPECT_TRUE(other.updates[0].setText);
  EXPECT_EQ(other.updates[0].text, u"");

  Effect speed = Apply(kSpeedDown, 384, ctx);
  EXPECT_EQ(speed.updates[0].label, 1207);
  EXPECT_EQ(speed.updates[0].picture, 345);
  EXPECT_EQ(speed.updates[0].text, u"384 kbps");
  // The speed is formatted as it comes, without clamping, so a negative value keeps its sign.
  EXPECT_EQ(Apply(kSpeedUp, -5, ctx).updates[0].text, u"-5 kbps");
}

}  // namespace
