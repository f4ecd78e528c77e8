// The modem port and the dispatcher against the simulated modem over a real
// pseudo-terminal.

#include <thread>

#include "core/atchannel/tests/AtChannelFixture.h"
#include "core/settings/Settings.h"
#include "platform/win32/Clock.h"

namespace {

using modemsim::Fault;

TEST_F(AtChannelFixture, ExchangeReachesSlot26AndReadiesThePort) {
  OpenChannel();
  EXPECT_EQ(Exchange("AT+CSQ"), (std::vector<std::string>{"+CSQ: 20,99", "OK"}));
  EXPECT_EQ(port.GetState(), CModemPort::kReady);
  // With echo on, the echoed command before the first CR LF is ignored.
  EXPECT_EQ(Exchange("ATE0"), (std::vector<std::string>{"OK"}));
  EXPECT_EQ(Exchange("AT+XYZ"), (std::vector<std::string>{"ERROR"}));
  sim.SetFault("AT+CLVL", Fault::CmeError, 1, 30);
  EXPECT_EQ(Exchange("AT+CLVL=2"), (std::vector<std::string>{"+CME ERROR: 30"}));
}

TEST_F(AtChannelFixture, AnswerWrittenOneByteAtATimeIsFramedWhole) {
  OpenChannel();
  SlotRecorder& rssi = Recorder();
  dispatcher.SetAtHandler(5, &SlotRecorder::Handler, &rssi);
  const std::string bytes = "\r\n+RSSI: 4\r\n";
  for (char c : bytes) sim.WriteRaw(std::string(1, c));
  ASSERT_EQ(rssi.got->Wait(10000), platform::kWaitObject0);
  EXPECT_EQ(rssi.At(0), (std::vector<std::string>{"+RSSI: 4"}));
}

TEST_F(AtChannelFixture, UnsolicitedCodeMidAnswerGoesAloneAndAnswerStaysWhole) {
  OpenChannel();
  SlotRecorder& rssi = Recorder();
  dispatcher.SetAtHandler(5, &SlotRecorder::Handler, &rssi);
  sim.InjectIntoAnswer("AT+CSQ", "+RSSI: 3");
  EXPECT_EQ(Exchange("AT+CSQ"), (std::vector<std::string>{"+CSQ: 20,99", "OK"}));
  ASSERT_EQ(rssi.Count(), 1u);
  EXPECT_EQ(rssi.At(0), (std::vector<std::string>{"+RSSI: 3"}));
}

// A handler of a persistent slot that was taken just before its owner
// cleared the slot: the owner's wait returns only once it has finished.
struct BlockingHandler {
  std::shared_ptr<platform::Event> entered = platform::Event::Create(true, false);
  std::shared_ptr<platform::Event> release = platform::Event::Create(true, false);
  std::atomic<bool> finished{false};
  static void Handler(void* ctx, const char (*)[kAtLineSize], uint16_t) {
    auto* self = static_cast<BlockingHandler*>(ctx);
    self->entered->Set();
    self->release->Wait();
    self->finished = true;
  }
};

TEST_F(AtChannelFixture, ClearedSlotsOwnerWaitsForItsRunningHandler) {
  OpenChannel();
  BlockingHandler h;
  dispatcher.SetAtHandler(6, &BlockingHandler::Handler, &h);
  sim.Inject("+CSMSS: 1");
  ASSERT_EQ(h.entered->Wait(10000), platform::kWaitObject0);
  dispatcher.ClearAtHandler(6);
  std::atomic<bool> waited{false}, finishedWhenWaited{false};
  std::thread owner([&] {
    dispatcher.WaitForSlotHandlers();
    finishedWhenWaited = h.finished.load();
    waited = true;
  });
  // Give a wait that does not wait the chance to return early.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(waited.load());
  h.release->Set();
  owner.join();
  EXPECT_TRUE(finishedWhenWaited.load());
}

TEST_F(AtChannelFixture, RingClipAndCmtiWaitForTheGate) {
  OpenChannel();
  SlotRecorder &ring = Recorder(), &clip = Recorder(), &cmti = Recorder();
  dispatcher.SetAtHandler(0, &SlotRecorder::Handler, &ring);
  dispatcher.SetAtHandler(8, &SlotRecorder::Handler, &clip);
  dispatcher.SetAtHandler(1, &SlotRecorder::Handler, &cmti);
  dispatcher.UiGate()->Reset();
  sim.Inject("RING");
  sim.Inject("+CLIP: \"5550001\",129");
  sim.Inject("+CMTI: \"SM\",1");
  sim.Inject("RING");
  sim.Inject("+CMTI: \"SM\",2");
  // An exchange after the notices proves the parse thread has passed them.
  EXPECT_EQ(Exchange("AT"), (std::vector<std::string>{"OK"}));
  ASSERT_TRUE(Eventually([&] { return incomingCall.load() == 1; }));
  EXPECT_EQ(ring.Count() + clip.Count() + cmti.Count(), 0u);

  dispatcher.UiGate()->Set();
  ASSERT_TRUE(Eventually([&] { return cmti.Count() == 2 && ring.Count() >= 1 && clip.Count() == 1; }));
  EXPECT_EQ(cmti.At(0), (std::vector<std::string>{"+CMTI: \"SM\",1"}));
  EXPECT_EQ(cmti.At(1), (std::vector<std::string>{"+CMTI: \"SM\",2"}));
  EXPECT_EQ(clip.At(0), (std::vector<std::string>{"+CLIP: \"5550001\",129"}));
  EXPECT_EQ(ring.At(0), (std::vector<std::string>{"RING"}));
}

TEST_F(AtChannelFixture, RingIsDroppedWithoutCallFeatures) {
  // The setting changes before the parse thread starts, which reads it.
  const int32_t saved = Main_nCall;
  Main_nCall = 0;
  OpenChannel();
  SlotRecorder& ring = Recorder();
  dispatcher.SetAtHandler(0, &SlotRecorder::Handler, &ring);
  sim.Inject("RING");
  EXPECT_EQ(Exchange("AT"), (std::vector<std::string>{"OK"}));
  Main_nCall = saved;
  EXPECT_EQ(incomingCall.load(), 0);
  EXPECT_EQ(ring.Count(), 0u);
}

TEST_F(AtChannelFixture, FiftyFirstQueuedCmtiIsDropped) {
  OpenChannel();
  SlotRecorder& cmti = Recorder();
  dispatcher.SetAtHandler(1, &SlotRecorder::Handler, &cmti);
  dispatcher.UiGate()->Reset();
  for (int i = 0; i < 51; ++i) sim.Inject("+CMTI: \"SM\"," + std::to_string(i));
  EXPECT_EQ(Exchange("AT"), (std::vector<std::string>{"OK"}));
  EXPECT_EQ(dispatcher.DroppedNotices(), 1u);
  dispatcher.UiGate()->Set();
  ASSERT_TRUE(Eventually([&] { return cmti.Count() == 50; }));
  EXPECT_EQ(cmti.At(49), (std::vector<std::string>{"+CMTI: \"SM\",49"}));
}

TEST_F(AtChannelFixture, DroppedAnswerTimesOutAndTheNextCommandWorks) {
  OpenChannel();
  platform::ManualClock clock;
  {
    platform::ScopedClock scoped(clock);
    sim.SetFault("AT+CSQ", Fault::Drop);
    // The sender has registered (or will); then time passes its limit.
    const auto first = TimeOut(clock, "AT+CSQ", [&] { return dispatcher.ArmedEvent()->IsSet(); });
    EXPECT_EQ(first, (std::vector<std::string>{"<time-out>"}));
    EXPECT_EQ(port.GetState(), CModemPort::kReady);
    EXPECT_FALSE(dispatcher.ArmedEvent()->IsSet());
    EXPECT_EQ(Exchange("AT+GMR"), (std::vector<std::string>{"V1.0.2 Build 0417", "OK"}));
  }
}

TEST_F(AtChannelFixture, LateFinalResultIsNotTakenByTheNextSender) {
  OpenChannel();
  platform::ManualClock clock;
  {
    platform::ScopedClock scoped(clock);
    sim.SetFault("AT+CSQ", Fault::Hold);
    const auto first = TimeOut(clock, "AT+CSQ", [&] {
      return sim.HeldAnswers() == 1 && dispatcher.ArmedEvent()->IsSet();
    });
    EXPECT_EQ(first, (std::vector<std::string>{"<time-out>"}));
    sim.ReleaseHeld();
    ASSERT_TRUE(Eventually([&] { return dispatcher.StaleFinalResults() == 1; }));
    EXPECT_EQ(Exchange("AT+GMR"), (std::vector<std::string>{"V1.0.2 Build 0417", "OK"}));
  }
}

TEST_F(AtChannelFixture, FinalResultBeforeRegistrationStillReachesTheSender) {
  OpenChannel();
  SlotRecorder rec;
  std::string c = "AT+CSQ\r";
  ASSERT_TRUE(port.Send(c.data(), static_cast<uint16_t>(c.size()), true));
  // The answer is framed before the callback is in place; the parse thread waits for it.
  ASSERT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }));
  dispatcher.SetAtHandler(CAtDispatcher::kAnswerSlot, &SlotRecorder::Handler, &rec);
  ASSERT_EQ(rec.got->Wait(10000), platform::kWaitObject0);
  EXPECT_EQ(rec.At(0), (std::vector<std::string>{"+CSQ: 20,99", "OK"}));
}

TEST_F(AtChannelFixture, ShutdownEndsThreadsWaitingForTheGateOrARegistration) {
  OpenChannel();
  SlotRecorder& ring = Recorder();
  dispatcher.SetAtHandler(0, &SlotRecorder::Handler, &ring);
  dispatcher.UiGate()->Reset();
  sim.Inject("RING");
  ASSERT_TRUE(Eventually([&] { return incomingCall.load() == 1; }));  // the queue thread waits for the gate
  // A final result whose sender never registers: the parse thread waits for it.
  ASSERT_TRUE(port.Send("AT\r", 3, false));
  ASSERT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }));
  dispatcher.StopThreads();  // returns without the 30-second wait or the gate
  EXPECT_EQ(ring.Count(), 0u);
}

TEST_F(AtChannelFixture, SendRefusalsAndCheckReady) {
  CModemPort closed;
  closed.SetNotices(&notices);
  EXPECT_FALSE(closed.Send("AT\r", 3, true));
  EXPECT_FALSE(closed.CheckReady());
  EXPECT_FALSE(closed.Open(u"/nonexistent/tty", true));
  EXPECT_EQ(closed.GetState(), CModemPort::kOpenFailed);
  EXPECT_FALSE(closed.Send("AT\r", 3, true));
  EXPECT_FALSE(closed.Send("AT\r", 3, false));  // no message asked for
  EXPECT_EQ(closed.Close(), 1);
  EXPECT_EQ(closed.GetState(), CModemPort::kClosed);

  OpenChannel();
  sim.SetFault("AT+CSQ", Fault::Hold);
  ASSERT_TRUE(port.Send("AT+CSQ\r", 7, true));
  EXPECT_FALSE(port.Send("AT\r", 3, true));  // busy: message 168
  notices.mayShow = false;                   // the initialisation's quiet flag
  EXPECT_FALSE(port.Send("AT\r", 3, true));
  EXPECT_FALSE(port.CheckReady());  // state 3: no message
  EXPECT_EQ(notices.Messages(), (std::vector<int>{169, 169, 170, 168}));
}

TEST_F(AtChannelFixture, OnlyOneOfManyConcurrentSendersGetsThrough) {
  OpenChannel();
  sim.SetFault("AT", Fault::Hold, 100);
  std::atomic<int> accepted{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i)
    senders.emplace_back([&] { accepted += port.Send("AT\r", 3, false); });
  for (auto& t : senders) t.join();
  EXPECT_EQ(accepted.load(), 1);
  EXPECT_EQ(port.GetState(), CModemPort::kCommandOutstanding);
}

TEST_F(AtChannelFixture, FullRingKeeps16384BytesAndDropsTheNext) {
  // No parse thread: the ring fills as it would while the parser is blocked.
  ASSERT_TRUE(port.Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true));
  ASSERT_TRUE(Eventually([&] { return port.ReaderReady(); }));
  std::string data(CModemPort::kRingSize + 1, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + i % 23);
  sim.WriteRaw(data);
  ASSERT_TRUE(Eventually([&] { return port.RingCount() + port.DroppedBytes() == data.size(); }));
  EXPECT_EQ(port.RingCount(), CModemPort::kRingSize);
  EXPECT_EQ(port.DroppedBytes(), 1u);
  std::string got;
  for (int b = port.TakeRingByte(); b >= 0; b = port.TakeRingByte()) got += static_cast<char>(b);
  EXPECT_EQ(got, data.substr(0, CModemPort::kRingSize));
}

TEST_F(AtChannelFixture, UnplugDuringStartUpEndsAtOnce) {
  notices.starting = true;
  OpenChannel();
  sim.Unplug();
  ASSERT_TRUE(Eventually([&] { return notices.ended.load(); }));
  EXPECT_FALSE(notices.noticeShown);
  EXPECT_FALSE(notices.quit);
}

TEST_F(AtChannelFixture, UnplugAfterStartUpShowsTheNoticeForTwoSecondsThenQuits) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  OpenChannel();
  sim.Unplug();
  ASSERT_TRUE(Eventually([&] { return notices.noticeShown.load(); }));
  EXPECT_FALSE(notices.quit);
  const uint64_t shownAt = clock.Ticks();
  ASSERT_TRUE(Eventually([&] {
    clock.Advance(100);
    return notices.quit.load();
  }));
  EXPECT_GE(clock.Ticks() - shownAt, 2000u);
  EXPECT_TRUE(notices.noticeHidden);
  EXPECT_FALSE(notices.ended);
  dispatcher.StopThreads();
  // Closing sleeps 100 ms on the clock.
  std::thread closer([&] { port.Close(); });
  Eventually([&] { clock.Advance(100); return port.GetState() == CModemPort::kClosed; });
  closer.join();
}

TEST_F(AtChannelFixture, BadInputFromTheModemLeavesTheChannelWorking) {
  OpenChannel();
  SlotRecorder& rssi = Recorder();
  dispatcher.SetAtHandler(5, &SlotRecorder::Handler, &rssi);
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131) & 0xff);
  sim.WriteRaw(junk);
  sim.WriteRaw(std::string(64, '\0'));
  sim.WriteRaw("\r\n" + std::string(50000, 'x'));  // an endless line
  for (int i = 0; i < 300; ++i) sim.Inject("+RSSI: " + std::to_string(i % 7));
  // Wait until the flood has been parsed: a marker code comes through.
  bool marker = false;
  for (int tries = 0; tries < 10 && !marker; ++tries) {
    sim.Inject("+RSSI: 77");
    marker = Eventually(
        [&] {
          std::lock_guard<std::mutex> lock(rssi.m);
          return !rssi.responses.empty() && rssi.responses.back()[0] == "+RSSI: 77";
        },
        2000);
  }
  ASSERT_TRUE(marker);
  EXPECT_EQ(Exchange("AT+CSQ"), (std::vector<std::string>{"+CSQ: 20,99", "OK"}));
  // A garbled answer without a final result leaves the port busy until the
  // sender's time-out readies it (covered above); the next answer is framed.
  EXPECT_EQ(Exchange("AT$HMIN?"), (std::vector<std::string>{"$HMIN: 0,0", "OK"}));
}

}  // namespace

namespace {

// A sender on another thread while the port is closed and opened again (a
// suspend and resume): every Send either writes to an open port or is refused.
TEST_F(AtChannelFixture, SendWhileThePortClosesIsSafe) {
  const std::u16string path = platform::Utf8ToWide(sim.AtPortPath());
  platform::ScaledClock fast(20);  // Close's 100-ms pause
  platform::ScopedClock use(fast);
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    while (!stop) {
      if (port.Send("AT\r", 3, false)) port.ReleaseOutstanding();
    }
  });
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(port.Open(path.c_str(), true));
    port.Close();
  }
  stop = true;
  sender.join();
  EXPECT_EQ(port.GetState(), CModemPort::kClosed);
}

}  // namespace
