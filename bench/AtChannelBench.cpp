// The channel's overhead per exchange: send a command, frame the answer,
// dispatch it to slot 26 and wake the sender, against the simulated modem
// answering at once over a pseudo-terminal. Also the framer alone.

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/AtFramer.h"
#include "core/atchannel/ModemPort.h"
#include "core/atchannel/ModemStatus.h"
#include "platform/text/WideText.h"
#include "tools/modem-sim/AtModem.h"

namespace {

// Times the command path at three depths: the full exchange through port, threads and dispatcher,
// the bare serial port, and the framer fed from memory. In BM_Exchange the benchmark thread sends
// through CModemStatus while the dispatcher's threads handle the answer. Setup therefore waits
// until the parse thread and the reader report ready before it sets GoEvent, and teardown stops
// the threads before the port closes. The sink's methods do nothing, which keeps interface work
// out of the figures.
struct NullSink : IModemStatusSink {
  void PostIndicator(int, int) override {}
  void PostMessageBox(int) override {}
  void PostTextBox(const std::string&) override {}
  void KillWindowTimer(int) override {}
  void PostToConnectionPage(int) override {}
  void ShowMessageBox(int) override {}
  platform::WString LoadString(int) override { return {}; }
  void EnsureSplash() override {}
  void SplashText(const platform::WString&) override {}
  void DestroySplash() override {}
  void PumpPaint() override {}
  void RestoreWindow() override {}
  void EndProcess(int) override {}
};

void BM_Exchange(benchmark::State& state) {
  modemsim::AtModem sim;
  sim.Start();
  sim.Update([](modemsim::AtModemState& s) { s.echo = false; });
  CModemPort port;
  port.Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true);
  CAtDispatcher dispatcher;
  std::atomic<int> incoming{0};
  dispatcher.CreateAtDispatchEvents();
  // The threads are handed the addresses of two locals, port and incoming, so StopThreads has to
  // run before this function returns.
  dispatcher.StartThreads(&port, &incoming);
  while (!dispatcher.ParseThreadReady() || !port.ReaderReady()) platform::Sleep(1);
  dispatcher.GoEvent()->Set();
  NullSink sink;
  {
    CModemStatus status(&port, dispatcher, sink);
    for (auto _ : state) {
      if (status.QuerySignal() != CModemStatus::kAnswered) state.SkipWithError("no answer");
    }
  }
  state.SetItemsProcessed(state.iterations());
  dispatcher.StopThreads();
  port.Close();
}
// Real time, because part of the exchange runs on other threads while this one waits; its own CPU
// time would leave that part out.
BENCHMARK(BM_Exchange)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same command and answer straight over the pseudo-terminal, without the
// port object, the threads or the dispatcher: the baseline of BM_Exchange.
void BM_RawRoundTrip(benchmark::State& state) {
  modemsim::AtModem sim;
  sim.Start();
  sim.Update([](modemsim::AtModemState& s) { s.echo = false; });
  platform::SerialPort port;
  port.Open(sim.AtPortPath(), CModemPort::kBaudRate);
  const std::string cmd = "AT+CSQ\r";
  const std::string end = "OK\r\n";
  for (auto _ : state) {
    size_t n = 0;
    port.Write(cmd.data(), cmd.size(), n, 1000);
    std::string got;
    char buf[256];
    // The answer may come in pieces, so reading goes on until the text ends in OK CR LF. The size
    // test comes first: with fewer than 4 bytes in, the subtraction would wrap round.
    while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
      if (port.Read(buf, sizeof buf, n, 1000) != platform::SerialStatus::Ok) {
        state.SkipWithError("no answer");
        break;
      }
      got.append(buf, n);
    }
  }
  port.Close();
}
BENCHMARK(BM_RawRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FrameAnswer(benchmark::State& state) {
  uint64_t n = 0;
  CAtFramer framer([&](int, CAtFramer::Lines, uint16_t) { ++n; });
  // 21 bytes, the amount each pass adds to the byte rate.
  const std::string answer = "\r\n+CSQ: 20,99\r\n\r\nOK\r\n";
  for (auto _ : state)
    for (unsigned char b : answer) framer.Feed(b);
  benchmark::DoNotOptimize(n);
  state.SetBytesProcessed(state.iterations() * answer.size());
}
BENCHMARK(BM_FrameAnswer);

}  // namespace

BENCHMARK_MAIN();
