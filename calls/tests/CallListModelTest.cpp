// The call lists' row maps: sorting by each column, refreshing after the
// store changed, deleting every selected row.

#include <gtest/gtest.h>

#include "calls/CallListModel.h"
#include "tests/support/TempDir.h"

namespace {

using platform::WString;

HistRecord Entry(const char16_t* number, double start, int duration) {
  HistRecord r;
  std::u16string n(number);
  std::copy(n.begin(), n.end(), r.m_szNumber);
  r.m_dtStart.m_dt = start;
  r.m_nDuration = duration;
  return r;
}

class CallListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hist.Open();
    // Store order is newest first: 300, 200, 100.
    hist.Add(HIST_DIALLED, Entry(u"5552", 46000.2, 30));
    hist.Add(HIST_DIALLED, Entry(u"5551", 46000.1, 90));
    hist.Add(HIST_DIALLED, Entry(u"5553", 46000.3, 10));
    hist.Add(HIST_DIALLED, Entry(u"5553", 46000.3, 10));  // count 2
    model.SelectList(HIST_DIALLED);
    model.Reset();
  }
  std::vector<WString> Numbers() {
    std::vector<WString> out;
    for (int r = 0; r < model.RowCount(); ++r) out.push_back(model.RowNumber(r));
    return out;
  }
  testsupport::TempDir dir{"calls-list"};
  CHistData hist{dir.path.string()};
  CCallListModel model{&hist};
};

TEST_F(CallListTest, SortByColumns) {
  EXPECT_EQ(Numbers(), (std::vector<WString>{u"5553", u"5552", u"5551"}));  // newest first
  model.OnColumnClick(2);  // the sort column: flips to ascending
  EXPECT_EQ(Numbers(), (std::vector<WString>{u"5551", u"5552", u"5553"}));
  model.OnColumnClick(2);
  EXPECT_EQ(Numbers(), (std::vector<WString>{u"5553", u"5552", u"5551"}));
  model.OnColumnClick(3);  // duration, ascending
  EXPECT_EQ(Numbers(), (std::vector<WString>{u"5553", u"5552", u"5551"}));
  model.OnColumnClick(3);
  EXPECT_EQ(Numbers(), (std::vector<WString>{u"5551", u"5552", u"5553"}));
  model.OnColumnClick(4);  // call count
  EXPECT_EQ(Numbers().back(), u"5553");
  EXPECT_EQ(model.CellText(2, 4, u"Unknown", nullptr), u"2");
  model.OnColumnClick(1);
  EXPECT_EQ(Numbers(), (std::vector<WString>{u"5551", u"5552", u"5553"}));
  EXPECT_EQ(model.CellText(0, 3, u"Unknown", nullptr), u"00:01:30");
  EXPECT_EQ(model.CellText(0, 0, u"Unknown", nullptr), u"Unknown");
  model.m_nameOf = [](platform::WStringView n) { return n == u"5551" ? WString(u"Ann") : WString(); };
  EXPECT_EQ(model.CellText(0, 0, u"Unknown", nullptr), u"Ann");
}

TEST_F(CallListTest, RowMapFollowsTheStore) {
  model.OnColumnClick(1);  // by number, ascending
  hist.Add(HIST_DIALLED, Entry(u"5550", 46000.4, 5));
  model.OnListChanged(HIST_DIALLED);
  EXPECT_EQ(Numbers(), (std::vector<WString>{u"5550", u"5551", u"5552", u"5553"}));
  WString number;
  EXPECT_EQ(model.CommandNumber({1}, u"Unknown", number), 0);
  EXPECT_EQ(number, u"5551");
  EXPECT_EQ(model.CommandNumber({}, u"Unknown", number), CCallListModel::kMsgNoRow);
}

TEST_F(CallListTest, DeleteEverySelectedRow) {
  // Two adjacent rows: both go, nothing stays selected.
  EXPECT_EQ(model.DeleteRows({0, 1}), -1);
  EXPECT_EQ(Numbers(), std::vector<WString>{u"5551"});
  EXPECT_EQ(hist.GetCount(HIST_DIALLED), 1);
  hist.Add(HIST_DIALLED, Entry(u"5554", 46000.5, 5));
  hist.Add(HIST_DIALLED, Entry(u"5555", 46000.6, 5));
  model.OnListChanged(HIST_DIALLED);
  // The last row of three, alone: the new last row is selected.
  EXPECT_EQ(model.DeleteRows({2}), 1);
  EXPECT_EQ(Numbers(), (std::vector<WString>{u"5555", u"5554"}));
  // Sorted ascending, the map's entries are renumbered after a delete.
  model.OnColumnClick(2);
  EXPECT_EQ(model.DeleteRows({0}), 0);
  EXPECT_EQ(Numbers(), std::vector<WString>{u"5555"});
  model.ClearList();
  EXPECT_EQ(model.RowCount(), 0);
}

}  // namespace
