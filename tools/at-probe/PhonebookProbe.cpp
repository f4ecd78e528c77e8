/*
 * Reads the phonebook of one storage from a modem and prints it as tab-separated lines. The
 * exchange engine expects a user interface, so it gets console versions of the host and the
 * progress window, both tied to the same loop. The engine's result reaches the printing code
 * through the lists in pblists, which are freed once printed.
 */
#include "tools/at-probe/PhonebookProbe.h"

#include <cstdio>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "phonebook/PbDeviceExchange.h"
#include "phonebook/PbDeviceLists.h"
#include "phonebook/PbQueueLoop.h"
#include "platform/win32/TimerService.h"

namespace {

class ConsoleProgress : public IPbProgress {
 public:
  explicit ConsoleProgress(IPbUiLoop& loop) : loop_(loop) {}
  void SetCaption(const platform::WString&) override {}
  void SetRangeAndStep(int, int, int) override {}
  void StepIt() override {}
  void SetPosition(int) override {}
  // Stands in for a modal window: it keeps the loop running until Close has been called. closed_
  // is never reset, so CreateProgress makes a new object for each use.
  void RunModal() override {
    loop_.RunUntil([this] { return closed_; });
  }
  void Close() override { closed_ = true; }

 private:
  IPbUiLoop& loop_;
  bool closed_ = false;
};

// Answers the engine's questions with fixed values, as nobody is there to ask: a confirmation is
// always declined, no call is ever in progress, and the network counts as ready whatever the
// modem's state.
class ConsoleHost : public IPbDeviceHost {
 public:
  explicit ConsoleHost(IPbUiLoop& loop) : loop_(loop) {}
  // Only id 179 has a real text; id 12, for example, becomes "message 12".
  platform::WString LangString(int id) override { return id == 179 ? u"(no name)" : platform::WFormat("message %d", id); }
  void ShowMessage(int id) override { std::fprintf(stderr, "at-probe: message %d\n", id); }
  bool AskOkCancel(const platform::WString&) override { return false; }
  bool IsCallBusy() override { return false; }
  bool IsRinging() override { return false; }
  int DeviceState() override { return CPbDeviceExchange::kNetworkReady; }
  platform::WString NetType() override { return u"WCDMA"; }
  std::unique_ptr<IPbProgress> CreateProgress(int, int) override { return std::make_unique<ConsoleProgress>(loop_); }

 private:
  IPbUiLoop& loop_;
};

}  // namespace

int PrintPhonebook(CModemPort& port, CAtDispatcher& dispatcher, int storage) {
  // The loop, host and timers are declared before the engine, which is given them, so they outlive
  // it.
  CPbQueueLoop loop;
  ConsoleHost host(loop);
  platform::TimerService timers;
  bool ok;
  {
    CPbDeviceExchange engine(port, dispatcher, timers, loop, host, dispatcher.UiGate());
    engine.StartDeviceRead(storage);
    // The result is copied out because the engine ends with this block, before the printing
    // starts.
    ok = engine.m_bDeviceOk;
  }
  std::printf("phonebook %s: %s\n", storage == 0 ? "ME" : "SM", ok ? "read" : "failed");
  int count = 0;
  const PbContactRecord* list = pblists::List(storage, count);
  // A failed read or a null list prints no rows; the heading above and the return value of 1 still
  // report the failure.
  for (int i = 0; ok && list && i < count; ++i) {
    if (list[i].IsEmpty()) continue;
    std::printf("%d\t%s\t%s\n", list[i].Id, platform::WideToUtf8(platform::FromBuffer(list[i].Mobile, 33)).c_str(),
                platform::WideToUtf8(platform::FromBuffer(list[i].Name, 33)).c_str());
  }
  std::fflush(stdout);
  pblists::FreeAll();
  return ok ? 0 : 1;
}
