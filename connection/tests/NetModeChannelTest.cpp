// The network-mode pages' logic against the simulated modem over a real
// pseudo-terminal, with a view that runs posted work on the test's thread
// as the user-interface thread would: a search and a registration, the wait
// text's animation during 30 s of silence (on a fast clock), and the page going while the
// modem still holds its answer.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "connection/ModePreferenceLogic.h"
#include "connection/RegistrationModeLogic.h"
#include "core/atchannel/ModemStatus.h"
#include "core/atchannel/tests/AtChannelFixture.h"
#include "platform/win32/Clock.h"
#include "platform/win32/TimerService.h"
#include "tools/modem-sim/DialupSim.h"

using platform::WString;

namespace {

class FakeView : public IRegistrationModeView, public IModePreferenceView {
 public:
  void Post(std::function<void()> fn) override {
    std::lock_guard<std::mutex> lock(m_);
    posted_.push_back(std::move(fn));
  }
  // Runs what was posted so far; the number run.
  size_t Drain() {
    size_t n = 0;
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard<std::mutex> lock(m_);
        if (posted_.empty()) return n;
        fn = std::move(posted_.front());
        posted_.pop_front();
      }
      fn();
      ++n;
    }
  }
  void SetTimer(int id, uint32_t) override { timers.push_back(id); }
  void KillTimer(int) override {}
  WString String(int id) override { return id == 382 ? u"Searching......" : u"s" + platform::Utf8ToWide(std::to_string(id)); }
  void ShowMessage(int id, bool) override { messages.push_back(id); }
  void EnableItem(int id, bool enable) override { enabled[id] = enable; }
  void EnableControls(bool enable) override { controls = enable; }
  void SetOperatorRows(const std::vector<std::vector<WString>>& r) override { rows = r; }
  int SelectedOperator() override { return selected; }
  // The modal wait: posted work runs, `tick` between rounds, until the
  // result ends it (or 20 s of real time).
  void RunWait(const WString& text) override {
    waitTexts.push_back(text);
    ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended && std::chrono::steady_clock::now() < end) {
      Drain();
      if (tick) tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void EndWait() override { ended = true; }
  void SetWaitText(const WString& text) override { waitTexts.push_back(text); }
  void RefreshModePreference() override { ++refreshes; }

  std::vector<int> timers, messages;
  std::map<int, bool> enabled;
  bool controls = true;
  std::vector<std::vector<WString>> rows;
  int selected = -1;
  std::vector<WString> waitTexts;
  bool ended = false;
  std::function<void()> tick;
  int refreshes = 0;

 private:
  std::mutex m_;
  std::deque<std::function<void()>> posted_;
};

class NetModeChannel : public AtChannelFixture {
 protected:
  void SetUp() override {
    AtChannelFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenChannel());
    timers = std::make_unique<platform::TimerService>();
  }
  void TearDown() override {
    logic.reset();
    timers.reset();
    AtChannelFixture::TearDown();
  }
  void MakeLogic() {
    CRegistrationModeLogic::Deps d;
    d.view = &view;
    d.port = &port;
    d.dispatcher = &dispatcher;
    d.atTimers = timers.get();
    logic = std::make_unique<CRegistrationModeLogic>(d);
    logic->OnInitDialog();
  }
  platform::ScaledClock clock{20};
  platform::ScopedClock scoped{clock};
  modemsim::DialupSim dialup{sim};
  FakeView view;
  std::unique_ptr<platform::TimerService> timers;
  std::unique_ptr<CRegistrationModeLogic> logic;
};

}  // namespace

TEST_F(NetModeChannel, SearchThenRegisterWithTheChosenOperator) {
  MakeLogic();
  logic->OnManual();
  logic->OnSearch();
  ASSERT_EQ(view.rows.size(), 3u);
  EXPECT_EQ(view.rows[1], (std::vector<WString>{u"s373", u"Talvex", u"31002", u"s369"}));
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(view.enabled[CRegistrationModeLogic::kBtnApply]);
  view.selected = 1;
  logic->OnApply();
  EXPECT_EQ(dialup.Registration(), "31002");
  EXPECT_EQ(view.messages, std::vector<int>{CRegistrationModeLogic::kMsgRegistered});
  EXPECT_EQ(view.refreshes, 1);
  EXPECT_EQ(port.GetState(), CModemPort::kReady);
}

TEST_F(NetModeChannel, SilenceAnimatesTheWaitThenEndsTheSearch) {
  MakeLogic();
  logic->OnManual();
  sim.SetFault("AT+COPS=?", modemsim::Fault::Drop);
  // Every round of the wait the animation ticks (30 s pass in 1.5 s here).
  view.tick = [&] { logic->OnTimer(CRegistrationModeLogic::kTimerAnimation); };
  logic->OnSearch();
  EXPECT_EQ(view.messages, std::vector<int>{CRegistrationModeLogic::kMsgSearchFailed});
  EXPECT_EQ(port.GetState(), CModemPort::kReady);
  EXPECT_EQ(logic->Kind(), CRegistrationModeLogic::kNone);
  // The text, then 6 characters held back, 5, ... 0, and round again.
  ASSERT_GE(view.waitTexts.size(), 9u);
  const std::vector<WString> expected{u"Searching......", u"Searching", u"Searching.", u"Searching..",
                                      u"Searching...", u"Searching....", u"Searching.....", u"Searching......",
                                      u"Searching"};
  EXPECT_EQ(std::vector<WString>(view.waitTexts.begin(), view.waitTexts.begin() + 9), expected);
  // The next command goes out and is answered.
  view.tick = nullptr;
  logic->OnSearch();
  EXPECT_EQ(view.rows.size(), 3u);
}

TEST_F(NetModeChannel, PagesGoingMidCommandLeaveNothingBehind) {
  MakeLogic();
  logic->OnManual();
  sim.SetFault("AT+COPS=?", modemsim::Fault::Hold);
  view.tick = [&] {
    if (sim.HeldAnswers() == 1) view.ended = true;  // the user closes the wait
  };
  logic->OnSearch();
  ASSERT_EQ(logic->Kind(), CRegistrationModeLogic::kSearch);
  logic->Shutdown();
  EXPECT_EQ(port.GetState(), CModemPort::kReady);
  sim.ReleaseHeld();
  ASSERT_TRUE(Eventually([&] { return dispatcher.StaleFinalResults() == 1; }));

  // The mode-preference page: its OK comes after it has gone.
  CModePreferenceLogic::Deps d;
  d.view = &view;
  d.port = &port;
  d.dispatcher = &dispatcher;
  d.atTimers = timers.get();
  g_nNetModeChoice = 0;
  {
    CModePreferenceLogic mode(d);
    sim.SetFault("AT+PHPREF", modemsim::Fault::Hold);
    ASSERT_TRUE(mode.OnApply(3));
    EXPECT_FALSE(view.controls);
    ASSERT_TRUE(Eventually([&] { return sim.HeldAnswers() == 1; }));
  }
  EXPECT_EQ(port.GetState(), CModemPort::kReady);
  sim.ReleaseHeld();
  ASSERT_TRUE(Eventually([&] { return dispatcher.StaleFinalResults() == 2; }));
  view.Drain();
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(g_nNetModeChoice.load(), 0);
}
