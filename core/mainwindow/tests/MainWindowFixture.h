#pragma once
// The main window's logic against the simulated modem over a real
// pseudo-terminal: a recording view and sink, the AT channel, and the
// user-interface thread of the tests (UiQueueThread) on which the window's
// own calls run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "core/atchannel/tests/AtChannelFixture.h"
#include "core/mainwindow/MainWindowLogic.h"
#include "core/settings/Settings.h"
#include "platform/win32/Clock.h"
#include "platform/win32/UiThread.h"

struct Label {
  int picture = 0;
  platform::WString text;
  bool textSet = false;
};

// The window as the logic sees it; pages and dialogs exist as the test says.
struct FakeView : IMainWindowView {
  std::mutex m;
  std::map<int, Label> labels;
  std::vector<std::string> calls;
  std::vector<platform::WString> texts;
  std::vector<int> strings;
  bool callPage = false, optionsPage = false, popupOpen = false, inCall = false;
  int exitChoice = 1;
  std::atomic<int> popups{0}, ended{-1};
  std::shared_ptr<platform::Event> popupShown = platform::Event::Create(true, false);

  void Record(const std::string& what) {
    std::lock_guard<std::mutex> l(m);
    calls.push_back(what);
  }
  bool Called(const std::string& what) {
    std::lock_guard<std::mutex> l(m);
    return std::find(calls.begin(), calls.end(), what) != calls.end();
  }
  Label At(int id) {
    std::lock_guard<std::mutex> l(m);
    return labels[id];
  }
  void SetStatusLabel(const indicators::LabelUpdate& u) override {
    std::lock_guard<std::mutex> l(m);
    Label& lab = labels[u.label];
    lab.picture = u.picture;
    if (u.setText) {
      lab.textSet = true;
      lab.text = u.textString ? platform::WFormat("string %d", u.textString) : u.text;
    }
  }
  void RegisterHotKey() override { Record("hotkey"); }
  void ShowMinimised() override { Record("minimised"); }
  void RestoreWindow() override { Record("restored"); }
  void HideWindow() override { Record("hidden"); }
  void SwitchToFullLayout() override { Record("full layout"); }
  void EndDialog() override { Record("end dialog"); }
  void MessageBoxText(const platform::WString& t) override {
    std::lock_guard<std::mutex> l(m);
    texts.push_back(t);
  }
  void MessageBoxString(int id) override {
    std::lock_guard<std::mutex> l(m);
    strings.push_back(id);
  }
  void EndProcess(int code) override { ended = code; }
  bool HasPage(Page p) override { return p == Page::Call ? callPage : p == Page::Options ? optionsPage : false; }
  bool SelectPage(Page p) override {
    Record(p == Page::Call ? "select call" : p == Page::Options ? "select options" : "select other");
    return HasPage(p);
  }
  void DisableCallControls() override { Record("call controls off"); }
  void HideCallButtons() override { Record("call buttons hidden"); }
  void HangUpCall() override { Record("hang up"); }
  void AnswerCall() override { Record("answer"); }
  void CloseNewMessagePopup() override { Record("notice closed"); }
  void CloseFlashMessagePopup() override { Record("flash message closed"); }
  bool CallInProgress() override { return inCall; }
  void RunActivation() override { Record("activation"); }
  void ShowCallPopup() override {
    ++popups;
    popupShown->Set();
  }
  bool CloseCallPopup() override {
    bool was = popupOpen;
    popupOpen = false;
    return was;
  }
  void ShowCallText(const platform::WString& t) override {
    std::lock_guard<std::mutex> l(m);
    texts.push_back(u"cdtext:" + t);
  }
  int RunExitChoice() override { return exitChoice; }
  void RefreshSmsPage(int folder, int view) override {
    Record("refresh page " + std::to_string(folder) + "," + std::to_string(view));
  }
  void ShowPendingSms() override { Record("pending sms"); }
  void UpdateSmsCaptions() override { Record("captions"); }
  void SetSmsPageVoiceMail(bool setState, const platform::WString& state, const platform::WString& count) override {
    Record("page voice mail " + (setState ? platform::WideToUtf8(state) : std::string("-")) + "," +
           platform::WideToUtf8(count));
  }
  void ShowMessageNotice(const platform::WString& number) override { Record("notice " + platform::WideToUtf8(number)); }
  void ShowSplash() override { Record("splash"); }
  void DestroySplash() override { Record("splash gone"); }
};

// The window's sink: indicators and the PIN request go to the logic.
struct ForwardingSink : IModemStatusSink {
  CMainWindowLogic* logic = nullptr;
  void PostIndicator(int n, int v) override {
    if (logic) logic->PostIndicator(n, v);
  }
  void PostMessageBox(int) override {}
  void PostTextBox(const std::string&) override {}
  void KillWindowTimer(int) override {}
  void PostToConnectionPage(int) override {}
  void PostAskPin() override { askPin = true; }
  void ShowMessageBox(int) override {}
  platform::WString LoadString(int id) override { return platform::WFormat("message %d", id); }
  void EnsureSplash() override {}
  void SplashText(const platform::WString&) override {}
  void DestroySplash() override {}
  void PumpPaint() override {}
  void RestoreWindow() override {}
  void EndProcess(int) override {}
  std::atomic<bool> askPin{false};
};

class MainWindowFixture : public AtChannelFixture {
 protected:
  void SetUp() override {
    AtChannelFixture::SetUp();
    dir = std::filesystem::temp_directory_path() / ("mainwindow-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    savedDir = g_strAppDir;
    g_strAppDir = dir.string();
    Main_nCall = 1;
    Setup_nStartMini = 0;
    Setup_nAllowSleep = 1;
    g_bNetConnected = 0;
    g_bAppLocked = false;
    // Every wait of the logic runs on a fast clock, to the end of TearDown.
    platform::SetClock(&fast);
  }
  void TearDown() override {
    platform::SetClock(&fast);
    // The window goes first (pending timer work is dropped), then the AT
    // threads (the queue thread writes the logic's incoming-call flag).
    if (logic) OnUi([&] { logic->WindowGone(); });
    dispatcher.StopThreads();
    // The window goes on its own thread, as in the program.
    OnUi([&] { logic.reset(); });
    Drain();
    AtChannelFixture::TearDown();
    g_strAppDir = savedDir;
    std::filesystem::remove_all(dir);
    platform::SetClock(nullptr);
  }
  // The logic on an open channel (or a closed port when `open` is false);
  // the dispatcher's threads start after it, as the road does.
  void Make(bool open = true) {
    if (open) {
      ASSERT_TRUE(port.Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true));
    }
    MainWindowServices services;
    services.findPort = [this](char16_t* name, size_t cap) {
      if (!portPresent) return false;
      platform::CopyToBuffer(name, cap, platform::Utf8ToWide(sim.AtPortPath()));
      return true;
    };
    services.waitForModem = [this] { return resumeResult; };
    services.portName = portName;
    services.portNameCapacity = std::size(portName);
    logic = std::make_unique<CMainWindowLogic>(&port, dispatcher, sink, view, services);
    sink.logic = logic.get();
    dispatcher.CreateAtDispatchEvents();
    dispatcher.StartThreads(&port, &logic->m_bIncomingCall);
  }
  // Runs `fn` on the user-interface thread and waits for it.
  void OnUi(const std::function<void()>& fn) { platform::UiThread().PostAndWait(fn); }
  void Drain() { OnUi([] {}); }
  bool InitDialog() {
    bool r = false;
    OnUi([&] { r = logic->InitDialog(); });
    Drain();
    // The SIM lock query that follows the first initialisation is answered.
    Eventually([&] { return port.GetState() != CModemPort::kCommandOutstanding; });
    return r;
  }
  // Injects a line and waits until the parse thread and the window handled
  // it. Lines of its class are counted: the answer to a command the logic
  // sent meanwhile (the SIM lock query after the initialisation, say) must
  // not pass for it.
  void Inject(const std::string& line) {
    const int cls = CAtFramer::ClassifyAtLine(line.c_str());
    const uint64_t before = dispatcher.Dispatched(cls);
    sim.Inject(line);
    EXPECT_TRUE(Eventually([&] { return dispatcher.Dispatched(cls) > before; })) << "not handled: " << line;
    Drain();
  }
  std::string CallLog() {
    std::ifstream f(dir / "Call.log", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  platform::ScaledClock fast{20};
  std::filesystem::path dir;
  std::string savedDir;
  FakeView view;
  ForwardingSink sink;
  std::unique_ptr<CMainWindowLogic> logic;
  char16_t portName[50] = {};
  bool portPresent = true;
  int resumeResult = 1;
};
