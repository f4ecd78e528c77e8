#pragma once
// The message logic against the simulated modem over a real pseudo-terminal:
// the AT channel, the simulator's message storages, a message store in a
// scratch folder, timers on a manual clock, and a host that records what
// the main window would be asked to do.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "core/atchannel/tests/AtChannelFixture.h"
#include "messages/ConcatSlots.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsData.h"
#include "messages/SmsReceiverHost.h"
#include "platform/win32/Clock.h"
#include "platform/win32/TimerService.h"
#include "tests/support/StoreTestSupport.h"
#include "tools/modem-sim/SmsStorage.h"

// A safety bound in real time for steps on other threads: generous, since
// the suite shares a loaded machine; a passing test never waits for it.
inline bool Soon(const std::function<bool()>& pred, int ms = 30000) { return Eventually(pred, ms); }

struct RecordingReceiverHost : ISmsReceiverHost {
  std::mutex m;
  std::vector<std::pair<int, int>> refreshes, indicators;
  std::vector<platform::WString> notices;
  std::vector<std::tuple<bool, std::string, std::string>> voiceMail;
  int pendingShown = 0, storageFull = 0, indicatorUpdates = 0;
  std::atomic<bool> callInProgress{false}, modemReady{true}, inboxFullWaiting{false};
  std::atomic<int> hmin{0};
  // Runs on the receiver's thread while it stores a message, after the record.
  void OnIndicatorUpdate(std::function<void()> f) { Lock(), onIndicatorUpdate = std::move(f); }
  std::function<void()> onIndicatorUpdate;

  void PostPageRefresh(int w, int s) override { Lock(), refreshes.emplace_back(w, s); }
  void PostShowPendingSms() override { Lock(), ++pendingShown; }
  void PostIndicator(int i, int on) override { Lock(), indicators.emplace_back(i, on); }
  void PostMessageNotice(const platform::WString& n) override { Lock(), notices.push_back(n); }
  void ShowStorageFullNotice() override { Lock(), ++storageFull; }
  void UpdateSmsIndicators() override {
    auto l = Lock();
    ++indicatorUpdates;
    if (onIndicatorUpdate) onIndicatorUpdate();
  }
  void SetPageVoiceMail(bool setState, const std::string& state, const std::string& count) override {
    Lock(), voiceMail.emplace_back(setState, state, count);
  }
  bool CallInProgress() override { return callInProgress; }
  int ProvisioningState() override { return hmin; }
  bool ModemReady() override { return modemReady; }
  bool InboxFullWaiting() override { return inboxFullWaiting; }

  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m); }
  template <typename T>
  T Get(const T& field) {
    auto l = Lock();
    return field;
  }
};

class SmsChannelFixture : public AtChannelFixture {
 protected:
  void SetUp() override {
    platform::SetClock(&clock);
    AtChannelFixture::SetUp();
    sim.Update([](modemsim::AtModemState& s) { s.echo = false; });
    platform::SetCodePages("CP1252", "CP437");
    ClearConcatSlot(kConcatAllSlots);
    CreateModemSmsLists();
    store = std::make_unique<CSmsData>(dir.File("SmsData.dat"));
    store->Open();
    timers = std::make_unique<platform::TimerService>();
  }
  void TearDown() override {
    StopLogic();
    timers.reset();
    dispatcher.StopThreads();
    platform::SetClock(nullptr);
    AtChannelFixture::TearDown();
    FreeModemSmsLists();
    ClearConcatSlot(kConcatAllSlots);
  }
  // Ends the logic under test before the channel (derived fixtures).
  virtual void StopLogic() {}

  // Moves the clock on until `pred` holds (a safety bound in real time).
  bool AdvanceUntil(uint64_t stepMs, const std::function<bool()>& pred) {
    return Soon([&] {
      if (pred()) return true;
      clock.Advance(stepMs);
      return pred();
    });
  }
  std::vector<SmsRecord> Inbox() {
    std::vector<SmsRecord> out;
    for (uint16_t i = 0; i < store->GetCount(SMS_FOLDER_INBOX); ++i)
      out.push_back(store->GetRecord(SMS_FOLDER_INBOX, i));
    return out;
  }
  bool PortReady() { return port.GetState() == CModemPort::kReady; }
  // Everything the modem said before now has been handled: result codes go
  // to their handlers on the parse thread in order, so once the answer to a
  // command after them has come, their handlers have returned.
  bool Handled() { return Exchange("AT") == std::vector<std::string>{"OK"}; }

  platform::ManualClock clock;
  storetest::TempDir dir;
  modemsim::SmsStorage sms{sim};
  std::unique_ptr<CSmsData> store;
  std::unique_ptr<platform::TimerService> timers;
  RecordingReceiverHost host;
};
