#pragma once
// A modem port and dispatcher connected to the simulated modem over a real
// pseudo-terminal, with recorders for slot handlers and the port's notices.

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "platform/text/WideText.h"
#include "platform/win32/Clock.h"
#include "tools/modem-sim/AtModem.h"

// Polls `pred` in real time; a safety bound for steps that happen on other
// threads, never a measurement.
inline bool Eventually(const std::function<bool()>& pred, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pred();
}

// Collects what a slot receives.
struct SlotRecorder {
  std::mutex m;
  std::vector<std::vector<std::string>> responses;
  std::shared_ptr<platform::Event> got = platform::Event::Create(false, false);

  static void Handler(void* ctx, const char (*lines)[kAtLineSize], uint16_t count) {
    auto* self = static_cast<SlotRecorder*>(ctx);
    std::vector<std::string> r;
    for (int i = 0; i < count; ++i) r.emplace_back(lines[i]);
    std::shared_ptr<platform::Event> got = self->got;  // the waiter may end the recorder once it is set
    {
      std::lock_guard<std::mutex> lock(self->m);
      self->responses.push_back(r);
    }
    got->Set();
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(m);
    return responses.size();
  }
  std::vector<std::string> At(size_t i) {
    std::lock_guard<std::mutex> lock(m);
    return i < responses.size() ? responses[i] : std::vector<std::string>{};
  }
};

struct FakeNotices : IPortNotices {
  std::atomic<bool> mayShow{true}, starting{false}, ended{false}, noticeShown{false}, noticeHidden{false},
      quit{false};
  std::mutex m;
  std::vector<int> messages;
  bool MayShowRefusal() override { return mayShow; }
  void ShowPortMessage(int id) override {
    std::lock_guard<std::mutex> lock(m);
    messages.push_back(id);
  }
  bool IsStarting() override { return starting; }
  void EndProcessNow() override { ended = true; }
  void ShowRemovalNotice(int id) override {
    noticeShown = id == CModemPort::kMsgRemoved;
  }
  void HideRemovalNotice() override { noticeHidden = true; }
  void QuitMainWindow() override { quit = true; }
  std::vector<int> Messages() {
    std::lock_guard<std::mutex> lock(m);
    return messages;
  }
};

class AtChannelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    port.SetNotices(&notices);
  }
  void TearDown() override {
    dispatcher.StopThreads();
    port.Close();
    sim.Unplug();
  }
  // Opens the port with its threads and starts the dispatcher released.
  void OpenChannel() {
    ASSERT_TRUE(port.Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true));
    dispatcher.CreateAtDispatchEvents();
    dispatcher.StartThreads(&port, &incomingCall);
    // The parse thread clears every slot when it starts; register after that.
    ASSERT_TRUE(Eventually([&] { return dispatcher.ParseThreadReady() && port.ReaderReady(); }));
    dispatcher.GoEvent()->Set();
  }
  // Sends `command` and waits for the final result in slot 26.
  std::vector<std::string> Exchange(const std::string& command, uint32_t ms = 10000) {
    SlotRecorder rec;
    std::string c = command + "\r";
    if (!port.Send(c.data(), static_cast<uint16_t>(c.size()), true)) return {"<not sent>"};
    dispatcher.SetAtHandler(CAtDispatcher::kAnswerSlot, &SlotRecorder::Handler, &rec);
    if (rec.got->Wait(ms) != platform::kWaitObject0) {
      dispatcher.AbandonAnswer(&SlotRecorder::Handler, &rec, &port);
      return {"<time-out>"};
    }
    return rec.At(0);
  }

  // Runs `command` with a 30-second limit on `clock` whose answer never comes
  // in time: once the simulator has the command and `waiting` holds, time is
  // moved past the limit until the sender gives up. Returns its result.
  std::vector<std::string> TimeOut(platform::ManualClock& clock, const std::string& command,
                                   const std::function<bool()>& waiting) {
    std::vector<std::string> result;
    std::atomic<bool> done{false};
    std::thread sender([&] {
      result = Exchange(command, 30000);
      done = true;
    });
    bool ok = sim.WaitForCommands(1, 10000) && Eventually(waiting);
    // Move time past the sender's limit (again, should it start waiting late).
    ok = ok && Eventually([&] {
      clock.Advance(30001);
      return done.load();
    });
    if (!ok) clock.Advance(30001);
    sender.join();
    EXPECT_TRUE(ok);
    return result;
  }

  // Recorders of persistent slots live until the threads have stopped.
  SlotRecorder& Recorder() { return recorders.emplace_back(); }
  std::deque<SlotRecorder> recorders;

  modemsim::AtModem sim;
  CModemPort port;
  CAtDispatcher dispatcher;
  FakeNotices notices;
  std::atomic<int> incomingCall{0};
};
