/*
 * Lets a test drive the device exchange end to end: commands go from the engine through the
 * dispatcher and the port to the simulated modem, and the answers come back the same way on the
 * port's and dispatcher's own threads. What belongs to the user interface runs when the test
 * thread turns the loop, including the progress window's modal wait. The host and the notices
 * record messages instead of showing them. SetUp and TearDown keep a strict order, because the
 * engine holds on to the other parts and the device lists are shared by the whole process.
 */
#pragma once
// A modem port and dispatcher connected to the simulated modem (with its
// phonebooks) over a real pseudo-terminal, a headless user-interface loop run
// by the test thread, timers on a clock running twenty times faster than real
// time, and a host that records what the page would show.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "phonebook/PbDeviceExchange.h"
#include "phonebook/PbDeviceLists.h"
#include "phonebook/PbQueueLoop.h"
#include "phonebook/tests/PbTestSupport.h"
#include "platform/win32/Clock.h"
#include "platform/win32/TimerService.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/PhonebookSim.h"

namespace pbtest {

// Polls `pred` in real time; a safety bound for steps on other threads.
inline bool Eventually(const std::function<bool()>& pred, int ms = 10000) {
  // Measured on the real steady clock, so the fixture's faster clock does not shorten the limit.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last look, in case the condition became true during the final sleep.
  return pred();
}

// RunModal keeps the caller inside the loop until something run by that loop calls Close, as a
// modal window would. Captions go to a list owned by the host, so they can be read after the
// window is gone.
struct TestProgress : IPbProgress {
  IPbUiLoop& loop;
  std::vector<platform::WString>& captions;
  std::function<void(int)> onStep;
  int lower = 0, upper = 0, step = 0, position = 0;
  bool closed = false;
  TestProgress(IPbUiLoop& l, std::vector<platform::WString>& c, std::function<void(int)> s, int hi, int st)
      : loop(l), captions(c), onStep(std::move(s)), upper(hi), step(st) {}
  void SetCaption(const platform::WString& c) override { captions.push_back(c); }
  void SetRangeAndStep(int lo, int hi, int st) override {
    lower = lo;
    upper = hi;
    step = st;
  }
  void StepIt() override {
    position += step;
    if (onStep) onStep(position);
  }
  void SetPosition(int p) override { position = p; }
  void RunModal() override {
    loop.RunUntil([this] { return closed; });
  }
  void Close() override { closed = true; }
};

// The flags and the device state are atomic, so they can be changed while another thread asks for
// them.
struct TestHost : IPbDeviceHost {
  RecordingUi ui;
  CPbQueueLoop& loop;
  std::atomic<bool> busy{false}, ringing{false};
  std::atomic<int> deviceState{22};
  platform::WString netType = u"WCDMA";
  std::vector<platform::WString> captions;
  std::function<void(int)> onStep;  // called with the bar's position after each step
  int lastUpper = 0;
  int enabled = 0, memoryViews = 0;
  explicit TestHost(CPbQueueLoop& l) : loop(l) {}

  platform::WString LangString(int id) override { return ui.LangString(id); }
  void ShowMessage(int id) override { ui.ShowMessage(id); }
  bool AskOkCancel(const platform::WString& t) override { return ui.AskOkCancel(t); }
  // A ringing phone counts as busy too, so setting `ringing` is enough for both questions.
  bool IsCallBusy() override { return busy || ringing; }
  bool IsRinging() override { return ringing; }
  int DeviceState() override { return deviceState; }
  platform::WString NetType() override { return netType; }
  // The window gets a copy of `onStep`, so a test has to set it before the transfer starts; a
  // later change does not reach an open window.
  std::unique_ptr<IPbProgress> CreateProgress(int upper, int step) override {
    lastUpper = upper;
    return std::make_unique<TestProgress>(loop, captions, onStep, upper, step);
  }
  void EnableCommands() override { ++enabled; }
  void ShowDeviceMemoryView() override { ++memoryViews; }
  std::vector<int>& Messages() { return ui.messages; }
};

struct FakeNotices : IPortNotices {
  bool MayShowRefusal() override { return true; }
  void ShowPortMessage(int id) override {
    // Messages can arrive from the port's threads. A test that reads `messages` while the port is
    // open has to hold `m` as well.
    std::lock_guard<std::mutex> lock(m);
    messages.push_back(id);
  }
  bool IsStarting() override { return false; }
  void EndProcessNow() override {}
  void ShowRemovalNotice(int) override {}
  void HideRemovalNotice() override {}
  void QuitMainWindow() override {}
  std::mutex m;
  std::vector<int> messages;
};

class PbDeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lists outlive a fixture, so they are freed at both ends: here against leftovers of other
    // tests.
    pblists::FreeAll();
    phonebook.Attach(sim);
    phonebook.SetCharset("UCS2");
    ASSERT_TRUE(sim.Start());
    // With echo on, the modem would send each command back ahead of its answer.
    sim.Update([](modemsim::AtModemState& s) { s.echo = false; });
    port.SetNotices(&notices);
    ASSERT_TRUE(port.Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true));
    dispatcher.CreateAtDispatchEvents();
    dispatcher.StartThreads(&port, &incomingCall);
    // Both threads have to be waiting before the go event is set and the engine is built.
    ASSERT_TRUE(Eventually([&] { return dispatcher.ParseThreadReady() && port.ReaderReady(); }));
    dispatcher.GoEvent()->Set();
    engine = std::make_unique<CPbDeviceExchange>(port, dispatcher, timers, loop, host, dispatcher.UiGate());
  }
  void TearDown() override {
    // The engine goes first, as it uses everything below. The threads stop before the port they
    // read closes, and work still queued for the loop runs before the lists are freed.
    engine.reset();
    dispatcher.StopThreads();
    port.Close();
    sim.Unplug();
    loop.RunPending();
    pblists::FreeAll();
  }

  std::vector<std::string> SimCommands() { return sim.Commands(); }

  // The device list of `storage` as (index, name, number) in UTF-8.
  struct Row {
    int index;
    std::string name, number;
    bool operator==(const Row&) const = default;
  };
  // Unused entries are left out, so a row is identified by its Id and not by its position. A list
  // that does not exist gives no rows.
  std::vector<Row> ListRows(int storage) {
    int count = 0;
    PbContactRecord* list = pblists::List(storage, count);
    std::vector<Row> rows;
    for (int i = 0; i < count && list; ++i)
      if (!list[i].IsEmpty()) rows.push_back({list[i].Id, U8(list[i].Name), U8(list[i].Mobile)});
    return rows;
  }

  // Declared first, so the fast clock is in force before the parts below are built and until they
  // are destroyed.
  platform::ScaledClock clock{20};
  platform::ScopedClock scoped{clock};
  modemsim::AtModem sim;
  modemsim::PhonebookSim phonebook;
  CModemPort port;
  CAtDispatcher dispatcher;
  FakeNotices notices;
  std::atomic<int> incomingCall{0};
  platform::TimerService timers;
  CPbQueueLoop loop;
  TestHost host{loop};
  // Declared last, so it is destroyed before the objects it refers to even if TearDown did not
  // reset it.
  std::unique_ptr<CPbDeviceExchange> engine;
};

}  // namespace pbtest
