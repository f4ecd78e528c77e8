#pragma once
// The call logic against the simulated modem: a port and dispatcher on a
// real pseudo-terminal with the simulator's voice side, a user-interface
// thread of its own, and recording fakes of the main window and the page.

#include <mutex>
#include <string>
#include <vector>

#include "calls/CallPageHost.h"
#include "core/atchannel/tests/AtChannelFixture.h"
#include "platform/win32/UiThread.h"
#include "tools/modem-sim/VoiceSim.h"

struct RecordingCallHost : ICallPageHost {
  std::atomic<int> hmin{0};
  std::atomic<bool> net{false}, locked{false}, passwordOk{true};
  std::atomic<int> missedOn{0}, answered{0}, popupClosed{0}, incomingCleared{0}, notices{0};
  int ProvisioningState() override { return hmin; }
  bool NetConnected() override { return net; }
  bool AppLocked() override { return locked; }
  bool AskPassword() override {
    if (passwordOk) locked = false;
    return passwordOk;
  }
  void ClearIncomingCallFlags() override { ++incomingCleared; }
  void BringToFront() override {}
  void MissedCallIndicator(bool on) override { missedOn = on ? 1 : 0; }
  void CallAnswered() override { ++answered; }
  void CloseCallPopup() override { ++popupClosed; }
  void ShowNoticeAfterCall() override { ++notices; }
};

struct RecordingCallView : ICallPageView {
  std::mutex m;
  std::vector<std::string> messages;  // "text:..." or "string:N"
  std::atomic<int> beeps{0}, identity{-1}, listChanges{0};
  std::atomic<bool> volumeActive{false}, callButtons{true};
  void Add(std::string s) {
    std::lock_guard<std::mutex> lock(m);
    messages.push_back(std::move(s));
  }
  void MessageBoxText(const platform::WString& text) override { Add("text:" + platform::WideToUtf8(text)); }
  void MessageBoxString(int id) override { Add("string:" + std::to_string(id)); }
  platform::WString LoadString(int id) override { return id == 148 ? u"Unknown" : id == 439 ? u"Calling" : u""; }
  void Beep() override { ++beeps; }
  void ShowMembers() override {}
  void OpenIdentity(int mode) override { identity = mode; }
  void SetVolumeActive(bool a) override { volumeActive = a; }
  void ShowCallButtons(bool s) override { callButtons = s; }
  void ListChanged(int) override { ++listChanges; }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(m);
    return messages;
  }
};

class VoiceFixture : public AtChannelFixture {
 protected:
  void SetUp() override {
    voice.Attach(sim);
    AtChannelFixture::SetUp();
    platform::SetClock(&fast);
    OpenChannel();
  }
  void TearDown() override {
    ui.Drain();
    AtChannelFixture::TearDown();
    platform::SetClock(nullptr);
  }
  // Runs `fn` on the user-interface thread and waits for it.
  void Ui(const std::function<void()>& fn) { ui.PostAndWait(fn); }
  // The commands the simulator received, without the initial ones.
  std::vector<std::string> Commands() { return sim.Commands(); }
  bool WaitCommands(size_t n) { return sim.WaitForCommands(n, 10000); }

  platform::ScaledClock fast{20};
  modemsim::VoiceSim voice;
  platform::UiQueueThread ui;
};
