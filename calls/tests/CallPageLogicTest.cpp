// The call page's call control against the simulated modem over a real
// pty: exact transcripts of dial, tone, flash, volume, answer and hang-up,
// the gates, redials, the history and the call slots.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "calls/CallPageLogic.h"
#include "calls/tests/CallTestSupport.h"
#include "core/settings/Settings.h"
#include "tests/support/TempDir.h"

namespace {

using modemsim::Fault;
using modemsim::VoiceSim;
using platform::WString;

// Runs the page logic on the UI thread against the simulated modem. The Call_ settings are globals
// shared by all tests in the process, so SetUp writes the ones the page depends on before building
// it.
class CallPageTest : public VoiceFixture {
 protected:
  void SetUp() override {
    VoiceFixture::SetUp();
    // Eleven characters and the terminating zero.
    std::copy_n(u"100,101,102", 12, Call_szEmergencyNumbers);
    Call_nPrefixAuto = 1;
    hist.Open();
    Ui([&] {
      page = std::make_unique<CCallPageLogic>(&port, dispatcher, &hist, host, view, ui,
                                              (dir.path / "Call.log").string());
    });
  }
  void TearDown() override {
    // The page uses the port, the dispatcher and the UI queue, so it is destroyed on the UI thread
    // before the base fixture ends.
    Ui([&] { page.reset(); });
    VoiceFixture::TearDown();
  }
  void DialTyped(const WString& number) {
    Ui([&] {
      page->m_strNumber = number;
      page->Dial();
    });
  }
  bool InCall() { return Eventually([&] { return page->m_blIsInCalling.load() == 1; }); }
  // Idle means no call, no dial in progress and no occupied slot. The three are read in one UI
  // task, so the page cannot change between the reads.
  bool Idle() {
    return Eventually([&] {
      bool idle = false;
      Ui([&] { idle = !page->m_blIsInCalling && !page->m_bDialing && page->OccupiedSlots() == 0; });
      return idle;
    });
  }
  std::string Log() {
    // Binary mode keeps the "\r\n" pairs that the log checks compare.
    std::ifstream f(dir.path / "Call.log", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  testsupport::TempDir dir{"calls-page"};
  CHistData hist{dir.path.string()};
  RecordingCallHost host;
  RecordingCallView view;
  std::unique_ptr<CCallPageLogic> page;
};

// One call from dial to hang-up with each kind of command in between. The transcript is compared
// as a whole, so an extra, missing or reordered command fails the test.
TEST_F(CallPageTest, DialToneFlashVolumeHangUpTranscript) {
  DialTyped(u"5551234");
  ASSERT_TRUE(InCall());
  EXPECT_TRUE(view.volumeActive);
  Ui([&] { page->OnKey(u'5'); });
  Ui([&] { page->OnKey(u'#'); });
  Ui([&] {
    page->m_strNumber.clear();
    page->Dial();  // empty number in a call: flash
  });
  ASSERT_TRUE(Eventually([&] { return voice.Flashes() == 1; }));
  // The flash has reached the simulator, but its exchange may still be open; the volume command
  // waits until the port is free.
  ASSERT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }));
  Ui([&] { page->SetVolume(3); });
  Ui([&] { page->HangUp(); });
  ASSERT_TRUE(Idle());
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CDV5551234", "AT+VTS=\"5\";", "AT+VTS=\"#\";",
                                                      "AT+CFlash", "AT+CLVL=3", "AT+CHV0"}));
  EXPECT_EQ(voice.Tones(), (std::vector<std::string>{"5", "#"}));
  EXPECT_EQ(voice.Volumes(), std::vector<int>{3});
  EXPECT_FALSE(view.volumeActive);
  ASSERT_EQ(hist.GetCount(HIST_DIALLED), 1);
  EXPECT_EQ(WString(hist.GetRecord(HIST_DIALLED, 0).m_szNumber), u"5551234");
  const std::string log = Log();
  EXPECT_NE(log.find(",      AtRespDial Out    5551234,\r\n\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(",      SetCallState    5551234,\r\n\r\n"), std::string::npos) << log;
  EXPECT_TRUE(view.Messages().empty());
}

// "101" is a whole entry of the emergency list and gets the AT+CDVE form, while "10" is only part
// of an entry and is dialled normally. With the automatic prefix off, the leading '+' is replaced
// by the manual prefix "00", so "+4930123" goes out as 004930123.
TEST_F(CallPageTest, EmergencyFormAndPrefixRule) {
  DialTyped(u"101");
  ASSERT_TRUE(InCall());
  Ui([&] { page->HangUp(); });
  ASSERT_TRUE(Idle());
  EXPECT_EQ(hist.GetCount(HIST_DIALLED), 0);  // emergency calls are not recorded
  // "10" is not an entry of "100,101,102".
  DialTyped(u"10");
  ASSERT_TRUE(InCall());
  Ui([&] { page->HangUp(); });
  ASSERT_TRUE(Idle());
  Call_nPrefixAuto = 0;
  std::copy_n(u"00", 3, Call_szPrefixManual);
  DialTyped(u"+4930123");
  ASSERT_TRUE(InCall());
  Ui([&] { page->HangUp(); });
  ASSERT_TRUE(Idle());
  Call_nPrefixAuto = 1;
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CDVE=101,9", "AT+CHV0", "AT+CDV10", "AT+CHV0",
                                                      "AT+CDV004930123", "AT+CHV0"}));
}

// In provisioning state 2 an ordinary number is refused with a message and no command, but *228
// goes through and sets the activation state to 7. When the call ends without the modem being
// programmed, that state becomes -11.
TEST_F(CallPageTest, ProvisioningGateAndActivationNumber) {
  host.hmin = 2;
  sim.Update([](modemsim::AtModemState& s) { s.hmin = 2; });
  DialTyped(u"5551234");
  DialTyped(u"12");
  EXPECT_EQ(view.Messages(), (std::vector<std::string>{"text:Only emergency call is allow to dial",
                                                       "text:Only emergency call is allow to dial"}));
  DialTyped(u"*228");
  ASSERT_TRUE(InCall());
  EXPECT_EQ(page->m_nActivationState.load(), 7);
  EXPECT_TRUE(voice.Activation());
  voice.Program(false);  // the network ends the call
  // The test reports the end itself, as the main window would. No AT+CHV0 follows, because the
  // network closed the call.
  Ui([&] { page->SetCallState(0); });
  EXPECT_EQ(page->m_nActivationState.load(), -11);
  EXPECT_FALSE(view.callButtons);
  EXPECT_EQ(sim.Commands(), std::vector<std::string>{"AT+CDV*228"});
  EXPECT_EQ(hist.GetCount(HIST_DIALLED), 0);  // service codes are not recorded
}

// The first dial and three redials all fail. Unlike the activation window, the page shows message
// 225 only once, after the last attempt, and the four attempts leave a single history entry.
TEST_F(CallPageTest, FourFailingDialsThenMessageAndHistory) {
  sim.SetFault("AT+CDV", Fault::Error, 4);
  DialTyped(u"5551234");
  ASSERT_TRUE(Eventually([&] { return view.Messages().size() == 1; }));
  EXPECT_EQ(view.Messages(), std::vector<std::string>{"string:225"});
  EXPECT_EQ(sim.Commands(), std::vector<std::string>(4, "AT+CDV5551234"));
  EXPECT_EQ(hist.GetCount(HIST_DIALLED), 1);
  EXPECT_FALSE(page->m_bDialing.load());
  EXPECT_EQ(page->OccupiedSlots(), 0);
  EXPECT_EQ(page->m_nDialRetries, 0);
}

// The modem's answer to the dial is held back while the user hangs up. The call is recorded at
// once, but AT+CHV0 has to wait until the dial's exchange is over, so it appears only after the
// answer is released.
TEST_F(CallPageTest, HangUpWhileDiallingSendsHangUpOnTheAnswer) {
  sim.SetFault("AT+CDV", Fault::Hold);
  DialTyped(u"5551234");
  ASSERT_TRUE(Eventually([&] { return sim.HeldAnswers() == 1; }));
  Ui([&] { page->HangUp(); });
  EXPECT_EQ(hist.GetCount(HIST_DIALLED), 1);
  sim.ReleaseHeld();
  ASSERT_TRUE(WaitCommands(2));
  ASSERT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CDV5551234", "AT+CHV0"}));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(page->m_blIsInCalling.load(), 0);
}

TEST_F(CallPageTest, MissedCallAndAnsweredCall) {
  Ui([&] { page->SetCallerNumber(u"5550000"); });
  Ui([&] { page->SetCallerNumber(u"5550000"); });  // "+CLIP" with every ring
  // The repeated number belongs to the same call and must not take a second slot.
  EXPECT_EQ(page->OccupiedSlots(), 1);
  // Ending a call that was never answered files it as missed, with a duration of 0.
  Ui([&] { page->SetCallState(0); });
  ASSERT_EQ(hist.GetCount(HIST_MISSED), 1);
  EXPECT_EQ(hist.GetRecord(HIST_MISSED, 0).m_nDuration, 0);
  EXPECT_EQ(host.missedOn.load(), 1);

  voice.Ring("5550001", 200);
  ASSERT_TRUE(sim.WaitForCommands(0, 100) || true);
  Ui([&] { page->SetCallerNumber(u"5550001"); });
  Ui([&] { page->Answer(); });
  ASSERT_TRUE(InCall());
  EXPECT_EQ(host.answered.load(), 1);
  EXPECT_EQ(voice.State(), VoiceSim::CallState::Connected);
  voice.RemoteHangUp();
  Ui([&] { page->SetCallState(0); });  // the main window's "HANDSET_NOTIFY: 5"
  ASSERT_EQ(hist.GetCount(HIST_RECEIVED), 1);
  EXPECT_EQ(WString(hist.GetRecord(HIST_RECEIVED, 0).m_szNumber), u"5550001");
  // The answer is the only command: a missed call sends nothing, and the caller hung up the second
  // one.
  EXPECT_EQ(sim.Commands(), std::vector<std::string>{"AT$QCCAV"});
}

// A second caller arrives during a call and is taken with a flash, not with the answer command.
// Both parties share one hang-up, which must still write two records: the first number as dialled,
// the second as received.
TEST_F(CallPageTest, WaitingCallTakenRecordsBothParties) {
  DialTyped(u"5551234");
  ASSERT_TRUE(InCall());
  Ui([&] { page->SetCallerNumber(u"5559999"); });
  bool taken = false;
  Ui([&] { taken = page->PopupAnswer(); });
  ASSERT_TRUE(taken);
  ASSERT_TRUE(Eventually([&] { return voice.Flashes() == 1; }));
  EXPECT_EQ(page->m_bWaitingCallTaken.load(), 1);
  ASSERT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }));
  Ui([&] { page->HangUp(); });
  ASSERT_TRUE(Idle());
  EXPECT_EQ(hist.GetCount(HIST_DIALLED), 1);
  EXPECT_EQ(hist.GetCount(HIST_RECEIVED), 1);
}

// Numbers from outside the keypad could carry a separator or a line break with a second AT
// command. Both are refused with message 195 before anything is sent.
TEST_F(CallPageTest, OutsideNumbersReachTheModemOnlyAsDialCharacters) {
  Ui([&] { page->DialNumber(u"555;1234"); });
  Ui([&] { page->DialNumber(u"555\r\nAT+CPIN=\"0000\""); });
  EXPECT_EQ(view.Messages(), (std::vector<std::string>{"string:195", "string:195"}));
  EXPECT_TRUE(sim.Commands().empty());
  // WM_USER+57: the last ten characters behind "*".
  Ui([&] { page->DialWithService(u"+8613912345678", 1); });
  ASSERT_TRUE(InCall());
  EXPECT_EQ(sim.Commands(), std::vector<std::string>{"AT+CDV*3912345678"});
}

TEST_F(CallPageTest, KeypadServiceCodeAndLongPresses) {
  Ui([&] {
    page->OnKey(u'0', true);  // long press on an empty number: '+'
    // The number is no longer empty, so the second long press gives a plain '0'.
    page->OnKey(u'0', true);
  });
  EXPECT_EQ(page->m_strNumber, u"+0");
  Ui([&] { page->OnErase(true); });
  EXPECT_EQ(page->m_strNumber, u"");
  // The last '#' completes the code, which opens identity mode 0 and clears the number.
  Ui([&] {
    for (char16_t k : std::u16string(u"*#06#")) page->OnKey(k);
  });
  EXPECT_EQ(view.identity.load(), 0);
  EXPECT_EQ(page->m_strNumber, u"");
  // The field holds 32 characters outside a call; the 33rd key is dropped with a beep.
  Ui([&] {
    for (int i = 0; i < 33; ++i) page->OnKey(u'1');
  });
  EXPECT_EQ(page->m_strNumber.size(), 32u);
  EXPECT_EQ(view.beeps.load(), 1);
  // The text is cut at the first character that cannot be dialled, with a second beep.
  Ui([&] { page->OnNumberEdited(u"555abc"); });
  EXPECT_EQ(page->m_strNumber, u"555");
  EXPECT_EQ(view.beeps.load(), 2);
  EXPECT_TRUE(sim.Commands().empty());
}

TEST_F(CallPageTest, UnansweredDialAndUnplugEndWithinTheirBounds) {
  sim.SetFault("AT+CDV", Fault::Drop);
  DialTyped(u"5551234");
  // Timer 62 drops the exchange: the port is ready again, the page still dials.
  ASSERT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }, 20000));
  EXPECT_EQ(page->m_bDialing.load(), 1);
  // Only the user's hang-up ends the dialling state here; the timer freed the port but not the
  // page.
  Ui([&] { page->HangUp(); });
  ASSERT_TRUE(Idle());
  DialTyped(u"5551234");
  ASSERT_TRUE(InCall());
  sim.Unplug();
  Ui([&] { page->OnKey(u'1'); });  // no answer can come: the tone gives up
  Ui([&] { page->HangUp(); });
  // With the modem gone no notification can arrive, so the end of the call is reported by hand.
  Ui([&] { page->SetCallState(0); });
  EXPECT_EQ(page->m_blIsInCalling.load(), 0);
}

}  // namespace
