// Every road of the three PIN dialogs against the simulated SIM card.

#include <gtest/gtest.h>

#include "calls/PinEntry.h"
#include "calls/tests/CallTestSupport.h"

namespace {

using modemsim::Fault;
using modemsim::SimPin;

// The dialog logic is given the status object, so status is declared first and is there when entry
// is constructed.
class PinEntryTest : public VoiceFixture {
 protected:
  // Sets the tries in the simulated card and in the status object alike, as if they had just been
  // queried. No query is sent, so the command lists checked below hold only what the dialog logic
  // sent. The PIN state in the status object is left alone.
  void SetPin(SimPin::State state, int pinTries = 3, int pukTries = 10) {
    sim.Update([&](modemsim::AtModemState& s) {
      s.pin.state = state;
      s.pin.pinTries = pinTries;
      s.pin.pukTries = pukTries;
    });
    status.m_nPinTries = static_cast<uint16_t>(pinTries);
    status.m_nPukTries = static_cast<uint16_t>(pukTries);
  }
  CPinStatus status{&port, dispatcher};
  CPinEntry entry{status, &port, dispatcher};
};

// The tries go from 3 to 2, 1 and 0. The first two refusals keep the dialog open; the third closes
// it with kOk, because the card now waits for the PUK and the PIN dialog has no more to do. The
// command list shows that the new number of tries is found without a query between the attempts.
TEST_F(PinEntryTest, ThreeWrongPinsBlockTheCard) {
  SetPin(SimPin::kWaitPin);
  PinOutcome a = entry.SubmitPin(u"1111");
  EXPECT_EQ(a.message, CPinEntry::kMsgWrongPin);
  EXPECT_EQ(a.end, PinOutcome::kStay);
  EXPECT_EQ(entry.TriesText(false), u"2");
  a = entry.SubmitPin(u"2222");
  EXPECT_EQ(a.message, CPinEntry::kMsgWrongPin);
  a = entry.SubmitPin(u"3333");
  EXPECT_EQ(a.message, CPinEntry::kMsgBlocked);
  EXPECT_EQ(a.end, PinOutcome::kOk);
  EXPECT_EQ(status.m_nPinState.load(), CPinStatus::kWaitPuk);
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CPIN=\"1111\"", "AT+CPIN=\"2222\"", "AT+CPIN=\"3333\""}));
}

TEST_F(PinEntryTest, RightPinAndUnansweredOrUnreadAnswers) {
  SetPin(SimPin::kWaitPin);
  // An answer that says nothing of the PIN keeps the dialog open, even at 3.
  sim.SetFault("AT+CPIN=", Fault::CmeError, 1, 15);
  PinOutcome a = entry.SubmitPin(u"1234");
  EXPECT_EQ(a.end, PinOutcome::kStay);
  EXPECT_EQ(a.message, 0);
  // The dropped answer affects one command only, so the same PIN succeeds on the next attempt.
  sim.SetFault("AT+CPIN=", Fault::Drop);
  a = entry.SubmitPin(u"1234");  // no answer within 5 s
  EXPECT_EQ(a.end, PinOutcome::kStay);
  EXPECT_FALSE(a.sent);
  a = entry.SubmitPin(u"1234");
  EXPECT_EQ(a.end, PinOutcome::kOk);
  EXPECT_EQ(status.m_nPinState.load(), CPinStatus::kReady);
  // Neither of the two failed attempts may cost a try.
  EXPECT_EQ(status.m_nPinTries.load(), 3);
}

TEST_F(PinEntryTest, BadPinsAreRefusedBeforeAnyCommand) {
  // The first two lie just outside the 4 to 8 digits of a SIM PIN. The quote matters most: the PIN
  // is sent between quotes, as in AT+CPIN="1111", and a quote inside it would end the text early.
  for (const char16_t* pin : {u"123", u"123456789", u"12a4", u"12\"4", u""}) {
    EXPECT_EQ(entry.SubmitPin(pin).message, CPinEntry::kMsgBadLength);
    EXPECT_EQ(entry.SubmitLock(0, pin).message, CPinEntry::kMsgBadLength);
    EXPECT_EQ(entry.SubmitChange(0, pin, u"5678", u"5678").message, CPinEntry::kMsgBadLength);
  }
  // With 1 as the first argument the second is the PUK, and one that is too short gets the same
  // message.
  EXPECT_EQ(entry.SubmitChange(1, u"123", u"5678", u"5678").message, CPinEntry::kMsgBadLength);
  EXPECT_EQ(entry.SubmitChange(0, u"1234", u"5678", u"5679").message, CPinEntry::kMsgMismatch);
  // The refusal rests on the lock state held in the status object; the card is not asked. In
  // SubmitLock 0 switches the lock on and 1 switches it off.
  status.m_nLockState = 1;
  EXPECT_EQ(entry.SubmitLock(0, u"1234").message, CPinEntry::kMsgAlreadyOn);
  status.m_nLockState = 0;
  EXPECT_EQ(entry.SubmitLock(1, u"1234").message, CPinEntry::kMsgAlreadyOff);
  EXPECT_TRUE(sim.Commands().empty());
}

TEST_F(PinEntryTest, ChangeLockAndUnblock) {
  SetPin(SimPin::kReady);
  status.m_nLockState = 0;
  PinOutcome a = entry.SubmitLock(0, u"1234");
  EXPECT_EQ(a.end, PinOutcome::kOk);
  EXPECT_TRUE(sim.State().pin.lockOn);
  a = entry.SubmitChange(0, u"1234", u"4321", u"4321");
  EXPECT_EQ(a.message, CPinEntry::kMsgChanged);
  EXPECT_EQ(a.end, PinOutcome::kOk);
  EXPECT_EQ(sim.State().pin.pin, "4321");
  // The PIN is 4321 by now, so 0000 is wrong and takes the tries from 3 to 2.
  a = entry.SubmitChange(0, u"0000", u"1111", u"1111");
  EXPECT_EQ(a.message, CPinEntry::kMsgWrongPin);
  EXPECT_EQ(status.m_nPinTries.load(), 2);
  // Unblocking with the PUK.
  SetPin(SimPin::kWaitPuk, 0, 10);
  a = entry.SubmitChange(1, u"11111111", u"2468", u"2468");
  EXPECT_EQ(a.message, CPinEntry::kMsgWrongPuk);
  EXPECT_EQ(status.m_nPukTries.load(), 9);
  // The right PUK puts its tries back from 9 to 10 and makes the card ready. Unlike a plain change
  // of PIN, it ends without a message.
  a = entry.SubmitChange(1, u"12345678", u"2468", u"2468");
  EXPECT_EQ(a.end, PinOutcome::kOk);
  EXPECT_EQ(a.message, 0);
  EXPECT_EQ(status.m_nPinState.load(), CPinStatus::kReady);
  EXPECT_EQ(status.m_nPukTries.load(), 10);
  // Changing the PIN uses AT+CPWD, while unblocking sends the PUK and the new PIN in AT+CPIN. The
  // repeated new PIN is only compared and never sent.
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CLCK=\"SC\",1,\"1234\"", "AT+CPWD=\"SC\",\"1234\",\"4321\"",
                                                      "AT+CPWD=\"SC\",\"0000\",\"1111\"",
                                                      "AT+CPIN=\"11111111\",\"2468\"", "AT+CPIN=\"12345678\",\"2468\""}));
}

// One PUK try is left and it is wrong. The dialog ends with kCancel, not with the kOk of a blocked
// PIN, since there is no further step to go on to.
TEST_F(PinEntryTest, LastPukDestroysTheCard) {
  SetPin(SimPin::kWaitPuk, 0, 1);
  const PinOutcome a = entry.SubmitChange(1, u"99999999", u"2468", u"2468");
  EXPECT_EQ(a.message, CPinEntry::kMsgDestroyed);
  EXPECT_EQ(a.end, PinOutcome::kCancel);
  EXPECT_EQ(status.m_nPinState.load(), CPinStatus::kDestroyed);
  EXPECT_EQ(status.m_nPukTries.load(), 0);
}

}  // namespace
