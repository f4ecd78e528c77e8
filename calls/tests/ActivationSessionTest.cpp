// Over-the-air activation against the simulated modem: the dial, the tones
// and their timing on the injected clock, the redials, End during a pause,
// the network's result and hang-up.

#include <gtest/gtest.h>

#include "calls/ActivationSession.h"
#include "calls/tests/CallTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using modemsim::Fault;
using platform::WString;

// Stands in for the activation window and records what the session asks of it. The mutex guards
// the two lists because the test reads them while the session may still be adding to them. Message
// texts and string numbers share one list, the numbers in decimal, so string 225 appears as "225".
struct RecordingActivationView : IActivationView {
  std::mutex m;
  std::vector<std::string> statuses, messages;
  std::atomic<int> activateOn{1}, endOn{0}, closed{0};
  bool proceed = true;
  void SetStatus(const WString& t) override {
    std::lock_guard<std::mutex> lock(m);
    statuses.push_back(platform::WideToUtf8(t));
  }
  void EnableActivate(bool on) override { activateOn = on; }
  void EnableEnd(bool on) override { endOn = on; }
  void MessageBoxText(const WString& t) override {
    std::lock_guard<std::mutex> lock(m);
    messages.push_back(platform::WideToUtf8(t));
  }
  void MessageBoxString(int id) override {
    std::lock_guard<std::mutex> lock(m);
    messages.push_back(std::to_string(id));
  }
  // Answers the question asked for an empty PIN; a test sets proceed to false to decline it.
  bool AskProceedWithoutPin() override { return proceed; }
  void CloseDialog() override { ++closed; }
  std::vector<std::string> Statuses() {
    std::lock_guard<std::mutex> lock(m);
    return statuses;
  }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(m);
    return messages;
  }
};

// Stands in for the main window. hmin starts at 2, the same value SetUp gives the simulated modem,
// so both sides agree that the modem is not activated yet.
struct RecordingActivationHost : IActivationHost {
  std::atomic<int> hmin{2}, activationState{0}, rechecks{0};
  std::atomic<bool> net{false};
  bool NetConnected() override { return net; }
  int ProvisioningState() override { return hmin; }
  void SetProvisioningState(int s) override { hmin = s; }
  void SetActivationState(int s) override { activationState = s; }
  void RecheckProvisioning() override { ++rechecks; }
};

class ActivationTest : public VoiceFixture {
 protected:
  void SetUp() override {
    // Every command with the clock's time when the simulator read it.
    sim.AddCommandHandler([this](const std::string& c, modemsim::AtReply&) {
      std::lock_guard<std::mutex> lock(m);
      times.emplace_back(c, platform::GetTickCount64());
      // Returning false leaves the command to the simulator's usual handling; this handler only
      // notes the time.
      return false;
    });
    VoiceFixture::SetUp();
    sim.Update([](modemsim::AtModemState& s) { s.hmin = 2; });
    Ui([&] { session = std::make_unique<CActivationSession>(&port, dispatcher, view, host, ui, log()); });
  }
  void TearDown() override {
    // The session holds the port, dispatcher and UI queue it was given, so it has to go before the
    // base fixture takes those down.
    Ui([&] { session.reset(); });
    VoiceFixture::TearDown();
  }
  std::string log() { return (dir.path / "Call.log").string(); }
  std::vector<std::pair<std::string, uint64_t>> Times() {
    std::lock_guard<std::mutex> lock(m);
    return times;
  }
  void Activate(const WString& pin, int plan) {
    Ui([&] { session->Activate(pin, plan); });
  }
  // The expected command for each key: '1' gives AT+VTS="1"; with the quotes and the semicolon.
  std::vector<std::string> Tones(const std::vector<char>& keys) {
    std::vector<std::string> out;
    for (char k : keys) out.push_back(std::string("AT+VTS=\"") + k + "\";");
    return out;
  }

  testsupport::TempDir dir{"calls-otasp"};
  RecordingActivationView view;
  RecordingActivationHost host;
  std::unique_ptr<CActivationSession> session;
  std::mutex m;
  std::vector<std::pair<std::string, uint64_t>> times;
};

TEST_F(ActivationTest, FullRunWithPinAndSecondPlan) {
  Activate(u"12345678901234", 1);
  EXPECT_EQ(host.activationState.load(), 7);
  EXPECT_EQ(view.activateOn.load(), 0);
  // One dial, the menu choice, the plan and 14 PIN digits make 17 commands. Plan index 1 is sent
  // as the key '2', so the tones begin with '1', '2' and the PIN follows.
  ASSERT_TRUE(WaitCommands(17));
  // Joining first makes sure no further tone can be sent while the transcript is compared.
  Ui([&] { session->JoinWorker(); });
  std::vector<std::string> expected{"AT+CDV*228"};
  for (const std::string& t : Tones({'1', '2', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4'}))
    expected.push_back(t);
  EXPECT_EQ(sim.Commands(), expected);
  EXPECT_EQ(voice.Tones().size(), 16u);
  const auto t = Times();
  ASSERT_EQ(t.size(), 17u);
  // 30 s after the dial's answer the menu choice, 5 s later the plan, 5 s
  // later the PIN digits half a second apart.
  EXPECT_GE(t[1].second - t[0].second, 30000u);
  EXPECT_GE(t[2].second - t[1].second, 5000u);
  EXPECT_GE(t[3].second - t[2].second, 5000u);
  for (size_t i = 4; i < t.size(); ++i) EXPECT_GE(t[i].second - t[i - 1].second, 500u) << i;
  // The pause must not run twice: two of 30 s would already reach 60000 ms.
  EXPECT_LT(t[1].second - t[0].second, 60000u);
  EXPECT_EQ(view.endOn.load(), 1);
  EXPECT_EQ(view.Statuses(), (std::vector<std::string>{"Attempting *228 Call", "*228 Call in progress..."}));
  // The network programs the modem and ends the call.
  voice.Program(true);
  session->OnProgramResult(1);
  session->OnRemoteHangup();
  // Runs the work still queued for the UI, so the checks below see the final view and host.
  ui.Drain();
  EXPECT_EQ(host.rechecks.load(), 1);
  EXPECT_EQ(host.activationState.load(), 0);
  EXPECT_EQ(view.Statuses().back(), "Device Programming successful!");
  EXPECT_EQ(view.activateOn.load(), 1);
  EXPECT_EQ(view.endOn.load(), 0);
  EXPECT_EQ(sim.State().hmin, 0);
  bool closable = false;
  Ui([&] { closable = session->CanClose(); });
  EXPECT_TRUE(closable);
}

// With no PIN, and the view agreeing to go on, the run stops after the menu choice and the plan.
// Plan index 0 is the key '1', hence two equal tones. A failed programming leaves the provisioning
// state at 2, so the modem still counts as not activated.
TEST_F(ActivationTest, EmptyPinFirstPlanSendsTwoTones) {
  Activate(u"", 0);
  ASSERT_TRUE(WaitCommands(3));
  Ui([&] { session->JoinWorker(); });
  std::vector<std::string> expected{"AT+CDV*228"};
  for (const std::string& t : Tones({'1', '1'})) expected.push_back(t);
  EXPECT_EQ(sim.Commands(), expected);
  // The network fails the programming.
  session->OnProgramResult(0);
  session->OnRemoteHangup();
  ui.Drain();
  EXPECT_EQ(view.Statuses().back(), "Activation unsuccessful!");
  EXPECT_EQ(host.hmin.load(), 2);
}

// Four attempts, each stopped by a different check: no plan chosen, a PIN of 13 digits, an open
// internet connection, and a declined question about the missing PIN. The last one closes the
// window without a message, which is why there are three messages and one close.
TEST_F(ActivationTest, ChecksBeforeAnyCommand) {
  Activate(u"", -1);
  Activate(u"1234567890123", 0);
  host.net = true;
  Activate(u"", 0);
  // Cleared again, or the fourth attempt would stop at the connection check and never reach the
  // question.
  host.net = false;
  view.proceed = false;
  Activate(u"", 0);
  EXPECT_EQ(view.closed.load(), 1);
  EXPECT_EQ(view.Messages(), (std::vector<std::string>{"Please select Prepaid or Postpaid option!",
                                                       "The length of the PIN number must be 14!",
                                                       "Please disconnect the internet call first!"}));
  EXPECT_TRUE(sim.Commands().empty());
}

// The fault refuses four dials, the first and three redials, and every refusal shows message 225.
// Afterwards the retry counter must be back at 0, or the next activation would start with fewer
// redials.
TEST_F(ActivationTest, FourRefusedDialsThenBackToIdle) {
  sim.SetFault("AT+CDV", Fault::Error, 4);
  Activate(u"", 0);
  ASSERT_TRUE(Eventually([&] { return view.Messages().size() == 4; }));
  Ui([&] { session->JoinWorker(); });
  ui.Drain();
  EXPECT_EQ(sim.Commands(), std::vector<std::string>(4, "AT+CDV*228"));
  EXPECT_EQ(view.Messages(), std::vector<std::string>(4, "225"));
  EXPECT_EQ(view.activateOn.load(), 1);
  EXPECT_EQ(session->m_bInCall.load(), 0);
  EXPECT_EQ(session->m_nDialRetries.load(), 0);
  bool closable = false;
  Ui([&] { closable = session->CanClose(); });
  EXPECT_TRUE(closable);
}

TEST_F(ActivationTest, EndDuringThePauseSendsNoTone) {
  Activate(u"", 0);
  // End becomes available once the dial is answered, while the 30 s pause before the first tone is
  // still running.
  ASSERT_TRUE(Eventually([&] { return view.endOn.load() == 1; }));
  // Starts as true, so that the check below proves CanClose really refused.
  bool closable = true;
  Ui([&] { closable = session->CanClose(); });
  EXPECT_FALSE(closable);
  EXPECT_EQ(view.Messages(), std::vector<std::string>{"First End the call then close the Activation window!"});
  Ui([&] { session->End(); });
  // Read without waiting: by the time End returns, the hang-up has been sent and the buttons are
  // back.
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CDV*228", "AT+CHV0"}));
  EXPECT_EQ(view.Statuses().back(), "Activation unsuccessful!");
  EXPECT_EQ(view.activateOn.load(), 1);
  EXPECT_EQ(view.endOn.load(), 0);
  EXPECT_EQ(session->m_bInCall.load(), 0);
}

// The dial is swallowed and never answered, yet the user must be able to get out. End is offered
// once the session gives up waiting, hence the longer bound, and it still sends the hang-up
// because the modem may have started the call.
TEST_F(ActivationTest, UnansweredDialOffersEnd) {
  sim.SetFault("AT+CDV", Fault::Drop);
  Activate(u"", 0);
  ASSERT_TRUE(Eventually([&] { return view.endOn.load() == 1; }, 20000));
  Ui([&] { session->End(); });
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CDV*228", "AT+CHV0"}));
  EXPECT_EQ(view.activateOn.load(), 1);
}

}  // namespace
