// The message logic against the simulated modem over a pseudo-terminal:
// reading both full storages into the modem lists ("AT+CMGR=" one at a
// time, 512 + 256 messages), and 100 "+CMT:" arriving in one burst, each
// stored in the inbox with its atomic save.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsData.h"
#include "messages/SmsPageExchanges.h"
#include "messages/SmsReceiver.h"
#include "platform/text/WideText.h"
#include "platform/win32/TimerService.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/SmsStorage.h"

namespace {

// A user-interface thread: posted functions run in order.
struct Ui {
  // Guards q and stop, which the posting threads and the thread t share.
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> q;
  bool stop = false;
  // Declared last on purpose: the thread starts as soon as this member is initialized and uses the
  // mutex, condition variable, queue and flag at once, so they must exist already.
  std::thread t{[this] {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [this] { return stop || !q.empty(); });
        // Waking with an empty queue means stop is set. Functions still queued at that moment run
        // first: with two left, both run and the third time round returns.
        if (q.empty()) return;
        fn = std::move(q.front());
        q.pop_front();
      }
      // Runs with the mutex released, so a posted function can call Post itself without deadlock.
      fn();
    }
  }};
  void Post(std::function<void()> fn) {
    {
      std::lock_guard<std::mutex> l(m);
      q.push_back(std::move(fn));
    }
    cv.notify_all();
  }
  ~Ui() {
    {
      std::lock_guard<std::mutex> l(m);
      // Set under the mutex so that the change cannot fall between the thread's test of the
      // condition and its going to sleep, where the wake-up would be lost and join would hang.
      stop = true;
    }
    cv.notify_all();
    t.join();
  }
};

struct PageSink : ISmsPageSink {
  Ui& ui;
  // Atomic because the benchmark thread polls it while ReadFinished may set it on another thread.
  std::atomic<bool> finished{false};
  explicit PageSink(Ui& u) : ui(u) {}
  void Post(std::function<void()> fn) override { ui.Post(std::move(fn)); }
  void StepTimedOut(uint32_t) override {}
  void ShowProgress(int, int) override {}
  void SetProgressRange(int, int, int) override {}
  void SetProgressPos(int) override {}
  void CloseProgress() override {}
  void ShowText(const platform::WString&) override {}
  void ShowLangMessage(int) override {}
  int ProvisioningState() override { return 0; }
  int VoiceMailIndex() override { return -1; }
  bool TakeFirstReadAutoConnect() override { return false; }
  bool IncomingCall() override { return false; }
  std::string VoiceMailState() override { return "-1"; }
  // The argument is ignored: a failed read ends the wait too, and the list counts checked
  // afterwards decide whether the pass was good.
  void ReadFinished(bool) override { finished = true; }
  void RefreshFolders(bool, bool, bool) override {}
  void RefreshCaptions() override {}
  void ShowVoiceMail(const SmsRecord&, char) override {}
  void VoiceMailCleared() override {}
};

struct ReceiverHost : ISmsReceiverHost {
  void PostPageRefresh(int, int) override {}
  void PostShowPendingSms() override {}
  void PostIndicator(int, int) override {}
  void PostMessageNotice(const platform::WString&) override {}
  void ShowStorageFullNotice() override {}
  void UpdateSmsIndicators() override {}
  void SetPageVoiceMail(bool, const std::string&, const std::string&) override {}
  bool CallInProgress() override { return false; }
  int ProvisioningState() override { return 0; }
  bool InboxFullWaiting() override { return false; }
  bool ModemReady() override { return true; }
};

struct Channel {
  modemsim::AtModem sim;
  // Built on sim, so it has to stay declared after it.
  modemsim::SmsStorage sms{sim};
  CModemPort port;
  CAtDispatcher dispatcher;
  std::atomic<int> incomingCall{0};
  platform::TimerService timers;
  std::string folder;

  Channel() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/bench-messages-XXXXXX";
    folder = ::mkdtemp(tmpl);
    sim.Start();
    sim.Update([](modemsim::AtModemState& s) { s.echo = false; });
    port.Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true);
    dispatcher.CreateAtDispatchEvents();
    dispatcher.StartThreads(&port, &incomingCall);
    while (!dispatcher.ParseThreadReady() || !port.ReaderReady())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    dispatcher.GoEvent()->Set();
  }
  ~Channel() {
    // The threads work on port and incomingCall, so they end before the port is closed and the
    // members are destroyed. The folder goes last.
    dispatcher.StopThreads();
    port.Close();
    sim.Unplug();
    std::filesystem::remove_all(folder);
  }
};

void BM_ReadFullStorages(benchmark::State& state) {
  Channel ch;
  ch.sms.SetCapacity("ME", 512);
  ch.sms.SetCapacity("SM", 256);
  modemsim::SimMessage m;
  m.number = "+4479000123";
  m.text = std::u16string(160, u'x');
  for (int i = 0; i < 512; ++i) ch.sms.StoreAt("ME", i, m);
  for (int i = 0; i < 256; ++i) ch.sms.StoreAt("SM", i, m);
  CSmsData store(ch.folder + "/SmsData.dat");
  store.Open();
  // Nothing pauses the timer, so creating the lists, starting the interface thread and tearing
  // both helpers down count in each pass.
  for (auto _ : state) {
    CreateModemSmsLists();
    // Declared before sink and page, hence destroyed after them: the interface thread is still
    // there while page is being destroyed.
    Ui ui;
    PageSink sink(ui);
    CSmsPageExchanges page(sink, ch.port, ch.dispatcher, ch.timers, store, [] { return false; });
    ui.Post([&] { page.StartRead(); });
    while (!sink.finished) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (GetModemSmsCount(kModemListMe) != 512 || GetModemSmsCount(kModemListSm) != 256)
      state.SkipWithError("lists not filled");
    // finished can turn true while a posted function is still running inside page. The queue is
    // first in, first out, so once this marker has run, that function has returned and page can be
    // destroyed.
    std::atomic<bool> drained{false};
    ui.Post([&] { drained = true; });
    while (!drained) std::this_thread::yield();
  }
  state.counters["messages"] = 768;
}
BENCHMARK(BM_ReadFullStorages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CmtBurst(benchmark::State& state) {
  Channel ch;
  ReceiverHost host;
  CreateModemSmsLists();
  for (auto _ : state) {
    // Each pass starts without the previous pass's file; 100 messages already in the inbox would
    // end the wait below at once.
    std::filesystem::remove(ch.folder + "/SmsData.dat");
    CSmsData store(ch.folder + "/SmsData.dat");
    store.Open();
    CSmsReceiver receiver(host, ch.port, ch.dispatcher, ch.timers, store, [] { return false; });
    // Comes before the burst is written, so that the handlers are in place when the first line
    // arrives. They are removed again before receiver goes out of scope.
    receiver.RegisterHandlers();
    std::string burst;
    for (int i = 0; i < 100; ++i) {
      // Senders run from +44790001100 to +44790001199. A message is 54 bytes of header line and 82
      // of text line, 136 in all, so 100 make 13,600 bytes.
      burst += "\r\n+CMT: \"+44790001" + std::to_string(100 + i) +
               "\",\"26/02/03,04:05:06+00\",\"0\",\"\"\r\n";
      // 20 characters: the whole burst (about 14 KB) fits the port's 16 KB ring.
      for (int k = 0; k < 20; ++k) burst += "0061";
      burst += "\r\n";
    }
    ch.sim.WriteRaw(burst);
    // Bounds the wait: if a message is lost the count stays below 100, and the pass ends with an
    // error after 30 seconds instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (store.GetCount(SMS_FOLDER_INBOX) < 100 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (store.GetCount(SMS_FOLDER_INBOX) < 100) state.SkipWithError("messages lost");
    receiver.UnregisterHandlers();
  }
  state.counters["messages"] = 100;
  // Summed over all passes, since the port outlives the loop.
  state.counters["dropped_bytes"] = static_cast<double>(ch.port.DroppedBytes());
}
BENCHMARK(BM_CmtBurst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
