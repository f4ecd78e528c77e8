// The SIM PIN state's three queries against the simulated modem, with the
// answers that must not be taken for a result.

#include <gtest/gtest.h>

#include "calls/PinStatus.h"
#include "core/atchannel/tests/AtChannelFixture.h"

namespace {

using modemsim::Fault;

TEST(PinAnswers, RetryCounts) {
  struct Row {
    const char* first;
    const char* last;
    bool read;
    int pin, puk;
  } rows[] = {
      {"$CPINS: 1,3,10", "OK", true, 3, 10},
      {"$CPINS: 0,0,9", "OK", true, 0, 9},
      {"3,10", "OK", true, 3, 10},            // one comma: the PIN field from the start
      {"$CPINS: 3,10", "OK", true, 3, 10},
      {"$CPINS: 1, 2, 7", "OK", true, 2, 7},  // blanks skipped
      {"$CPINS: 1,1234,10", "OK", true, 123, 10},  // at most 3 characters
      {"$CPINS: 1,3,10", "ERROR", false, 0, 0},
      {"ERROR", "ERROR", false, 0, 0},         // not read as 0 tries
      {"$CPINS: 1,x,10", "OK", false, 0, 0},
      {"$CPINS: 1,3,", "OK", false, 0, 0},
      {"$CPINS: 5", "OK", false, 0, 0},
  };
  for (const Row& r : rows) {
    uint16_t pin = 0, puk = 0;
    EXPECT_EQ(pinanswers::ParseRetryCounts(r.first, r.last, pin, puk), r.read) << r.first;
    if (r.read) {
      EXPECT_EQ(pin, r.pin) << r.first;
      EXPECT_EQ(puk, r.puk) << r.first;
    }
  }
}

class PinStatusTest : public AtChannelFixture {
 protected:
  void SetUp() override {
    AtChannelFixture::SetUp();
    platform::SetClock(&fast);
    OpenChannel();
  }
  void TearDown() override {
    pin.reset();
    AtChannelFixture::TearDown();
    platform::SetClock(nullptr);
  }
  platform::ScaledClock fast{50};
  std::unique_ptr<CPinStatus> pin = std::make_unique<CPinStatus>(&port, dispatcher);
};

TEST_F(PinStatusTest, QueriesReadTheCard) {
  EXPECT_EQ(pin->m_nPinState.load(), CPinStatus::kUnread);
  EXPECT_TRUE(pin->QueryPinState());
  EXPECT_EQ(pin->m_nPinState.load(), CPinStatus::kReady);
  sim.Update([](modemsim::AtModemState& s) {
    s.pin.state = modemsim::SimPin::kWaitPin;
    s.pin.pinTries = 2;
  });
  EXPECT_TRUE(pin->QueryPinState());
  EXPECT_EQ(pin->m_nPinState.load(), CPinStatus::kWaitPin);
  EXPECT_TRUE(pin->QueryRetryCounts());
  EXPECT_EQ(pin->m_nPinTries.load(), 2);
  EXPECT_EQ(pin->m_nPukTries.load(), 10);
  sim.Update([](modemsim::AtModemState& s) { s.simLock = 1; });
  EXPECT_TRUE(pin->QueryLockState());
  EXPECT_EQ(pin->m_nLockState.load(), 1);
}

TEST_F(PinStatusTest, NoAnswerOrAnErrorIsNotAResult) {
  // No answer: FALSE after the wait, the fields unread.
  sim.SetFault("AT+CPIN?", Fault::Drop);
  EXPECT_FALSE(pin->QueryPinState());
  EXPECT_EQ(pin->m_nPinState.load(), CPinStatus::kUnread);
  EXPECT_EQ(port.GetState(), CModemPort::kReady);  // the port is free again
  // "ERROR" to the PIN query: the state stays.
  sim.SetFault("AT+CPIN?", Fault::Error);
  EXPECT_FALSE(pin->QueryPinState());
  EXPECT_EQ(pin->m_nPinState.load(), CPinStatus::kUnread);
  // "ERROR" to the tries query is not 0 tries.
  sim.SetFault("AT$CPINS?", Fault::Error);
  EXPECT_FALSE(pin->QueryRetryCounts());
  EXPECT_EQ(pin->m_nPinTries.load(), CPinStatus::kUnread);
  EXPECT_EQ(pin->m_nPukTries.load(), CPinStatus::kUnread);
  // Not sent (the port closed).
  port.Close();
  EXPECT_FALSE(pin->QueryLockState());
  EXPECT_TRUE(pin->QueryPinState() == false);
}

}  // namespace
