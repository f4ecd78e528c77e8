// The About and device-information queries: the PRL answer's forms, the
// counts' texts, and the phonebook storage exchange against the simulated
// modem's phonebooks (two CR after "AT+CPBS?", a refused selection, a
// dropped answer abandoned after 30 test-clock seconds).

#include <gtest/gtest.h>

#include "core/atchannel/tests/AtChannelFixture.h"
#include "core/mainwindow/DeviceQueries.h"
#include "tools/modem-sim/PhonebookSim.h"

namespace {

TEST(DeviceTexts, PrlAnswerForms) {
  struct Case {
    const char* line;
    const char* prl;
  };
  const Case cases[] = {
      {"+PRL: 10024", " 10024"},  // the blank after the colon stays
      {"+CME ERROR: 4", ""},
      {"+cme error: 10", ""},
      {"ERROR", ""},
      {"10021", "10021"},
      {"PRL:a:b", "a:b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(devinfo::PrlText(c.line), c.prl) << c.line;
}

TEST(DeviceTexts, Counts) {
  EXPECT_EQ(devinfo::MessageCountsText("-1", 3, 40), "3 / 40");
  EXPECT_EQ(devinfo::MessageCountsText("0", 3, 40), "3 / 39");
  EXPECT_EQ(devinfo::MessageCountsText("2", 7, 100), "7 / 100");
  EXPECT_EQ(devinfo::PhonebookCountsText(12, 500), "12 / 500");
  struct Case {
    const char* line;
    bool read;
    uint16_t used, total;
  };
  const Case cases[] = {
      {"+CPBS: \"ME\",12,500", true, 12, 500},
      {"+CPBS: \"SM\", 0, 250", true, 0, 250},
      {"+CPBS: \"ME\",12", false, 1, 2},
      {"+CPBS: \"ME\"", false, 1, 2},
      {"+CPBS: \"ME\",,500", false, 1, 2},
      {"+CPBS: \"ME\",12,", false, 1, 2},
  };
  for (const Case& c : cases) {
    uint16_t used = 1, total = 2;
    EXPECT_EQ(devinfo::ParseStorageUse(c.line, used, total), c.read) << c.line;
    EXPECT_EQ(used, c.used) << c.line;
    EXPECT_EQ(total, c.total) << c.line;
  }
}

class DeviceQueriesTest : public AtChannelFixture {
 protected:
  void SetUp() override {
    AtChannelFixture::SetUp();
    platform::SetClock(&fast);
    phonebook.Attach(sim);
    phonebook.SetCapacity("ME", 500);
    phonebook.SetCapacity("SM", 250);
    for (int i = 1; i <= 12; ++i) phonebook.Load("ME", i, {"555000" + std::to_string(i), 129, u"N"});
    OpenChannel();
  }
  void TearDown() override {
    queries.reset();
    AtChannelFixture::TearDown();
    platform::SetClock(nullptr);
  }
  platform::ScaledClock fast{20};
  modemsim::PhonebookSim phonebook;
  std::unique_ptr<CDeviceQueries> queries = std::make_unique<CDeviceQueries>(&port, dispatcher);
};

TEST_F(DeviceQueriesTest, PrlAndStorageUse) {
  std::string prl;
  ASSERT_TRUE(queries->QueryPrl(prl));
  EXPECT_EQ(prl, " 10021");
  uint16_t used = 0, total = 0;
  ASSERT_TRUE(queries->QueryPbStorage(1, used, total));
  EXPECT_EQ(used, 12);
  EXPECT_EQ(total, 500);
  EXPECT_EQ(queries->Step(), 2);
  ASSERT_TRUE(queries->QueryPbStorage(2, used, total));
  EXPECT_EQ(used, 0);
  EXPECT_EQ(total, 250);
  EXPECT_EQ(sim.BytesWritten() > 0, true);
  // The query went out with two CR (the modem ignores the empty line).
  const auto commands = sim.Commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "AT+CPBS?"), commands.end());
}

TEST_F(DeviceQueriesTest, RefusalsAndADroppedAnswer) {
  uint16_t used = 7, total = 9;
  // The SIM storage refused: the numbers stay.
  phonebook.SetSimPresent(false);
  ASSERT_TRUE(queries->QueryPbStorage(2, used, total));
  EXPECT_EQ(queries->Step(), 1);
  EXPECT_EQ(used, 7);
  EXPECT_EQ(total, 9);
  // "AT+CPBS?" dropped: the exchange gives up after 30 s of the test clock
  // and the port is ready again.
  sim.SetFault("AT+CPBS?", modemsim::Fault::Drop);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(queries->QueryPbStorage(1, used, total));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(queries->Step(), 2);
  EXPECT_EQ(used, 7);
  EXPECT_EQ(port.GetState(), CModemPort::kReady);
  // A refused "AT+PRL": no version.
  sim.SetFault("AT+PRL", modemsim::Fault::Error);
  std::string prl = "old";
  EXPECT_TRUE(queries->QueryPrl(prl));
  EXPECT_EQ(prl, "");
}

}  // namespace
