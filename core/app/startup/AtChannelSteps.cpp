// AT channel steps of the start-up road: the modem port object, the AT
// dispatcher's events and threads, detection, the wait's tries, shutdown,
// and the modem's removal as the application shows it.

#include "core/app/startup/AtChannelSteps.h"

#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "core/app/DashboardApp.h"
#include "core/app/StartupSteps.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemDetection.h"
#include "core/atchannel/ModemPort.h"
#include "core/atchannel/ModemStatus.h"
#include "core/settings/LanguageResources.h"
#include "platform/win32/UiThread.h"

namespace {

// True from the port's creation until the start-up splash is removed: the
// removal watch ends the process at once while it is set.
std::atomic<bool> g_bStarting{false};
// The incoming-call flag the queue thread sets (the main window's member
// once it exists).
std::atomic<int> g_nIncomingCall{0};

void LogLine(const char* text) { std::fprintf(stderr, "orvo-talvex-nimb: %s\n", text); }

class AppPortNotices : public IPortNotices {
 public:
  bool MayShowRefusal() override { return g_pMainDlg != nullptr; }
  void ShowPortMessage(int id) override {
    platform::UiThread().Post([id] { AppMessageBox(LangString(id)); });
  }
  bool IsStarting() override { return g_bStarting; }
  void EndProcessNow() override {
    LogLine("the modem was removed during start-up");
    ::_exit(0);
  }
  void ShowRemovalNotice(int id) override {
    platform::UiThread().Post([this, id] {
      notice_ = CreateSplashWindow();
      notice_->SetText(LangString(id));
    });
  }
  void HideRemovalNotice() override {
    platform::UiThread().Post([this] { notice_.reset(); });
  }
  void QuitMainWindow() override {
    platform::UiThread().Post([] {
      if (wxTheApp) wxTheApp->ExitMainLoop();
    });
  }

 private:
  std::unique_ptr<ISplashWindow> notice_;
};

AppPortNotices& PortNotices() {
  static AppPortNotices notices;
  return notices;
}

// The initialisation's reports while there is no main window: the splash,
// message boxes through the application, everything else only logged.
class StartupModemSink : public IModemStatusSink {
 public:
  explicit StartupModemSink(CDashboardApp& app) : app_(app) {}
  void PostIndicator(int, int) override {}
  void PostMessageBox(int id) override {
    platform::UiThread().Post([id] { AppMessageBox(LangString(id)); });
  }
  void PostTextBox(const std::string& text) override {
    platform::WString t = platform::Utf8ToWide(text);
    platform::UiThread().Post([t] { AppMessageBox(t); });
  }
  void KillWindowTimer(int) override {}
  void PostToConnectionPage(int) override {}
  void ShowMessageBox(int id) override { AppMessageBox(LangString(id)); }
  platform::WString LoadString(int id) override { return LangString(id); }
  void EnsureSplash() override {
    if (!app_.m_pSplash) app_.m_pSplash = CreateSplashWindow();
  }
  void SplashText(const platform::WString& text) override {
    if (app_.m_pSplash) app_.m_pSplash->SetText(text);
  }
  void DestroySplash() override {
    app_.DestroySplash();
    g_bStarting = false;
  }
  void PumpPaint() override {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
  }
  void RestoreWindow() override {}
  void EndProcess(int code) override {
    LogLine("the modem cannot be used; the program ends");
    ::_exit(code);
  }

 private:
  CDashboardApp& app_;
};

}  // namespace

void CreateModemPort(CDashboardApp& app) {
  g_bStarting = true;
  app.m_pPort = std::make_unique<CModemPort>();
  app.m_pPort->SetNotices(&PortNotices());
}

void StartAtDispatcher(CDashboardApp& app) {
  CreateAtDispatchEvents();
  g_AtDispatcher.StartThreads(app.m_pPort.get(), &g_nIncomingCall);
}

bool StorageModePresent() { return IsStorageModePresent(); }

bool FindModemPortOnce(CDashboardApp& app) { return FindModemPort(app.m_szPortName, std::size(app.m_szPortName)); }

bool OpenModemPortOnce(CDashboardApp& app, bool withoutThreads) {
  return app.m_pPort && app.m_pPort->Open(app.m_szPortName, !withoutThreads);
}

void StopAtDispatcher(CDashboardApp&) {
  // The queue thread also ends while it waits for the gate.
  g_AtDispatcher.StopThreads();
}

void CloseModemPort(CDashboardApp& app) {
  if (!app.m_pPort) return;
  app.m_pPort->Close();
  app.m_pPort.reset();
}

int InitialiseModemWithoutWindow(CDashboardApp& app) {
  if (!app.m_pPort || app.m_pPort->GetState() != CModemPort::kReady) return 0;
  // The parse thread clears every slot when it starts; register after that.
  for (int i = 0; i < 5000 && !g_AtDispatcher.ParseThreadReady(); ++i) platform::Sleep(1);
  StartupModemSink sink(app);
  CModemStatus status(app.m_pPort.get(), g_AtDispatcher, sink);
  SetAtHandler(6, &CModemStatus::OnSmsStorageNotice, &status);
  SetAtHandler(7, &CModemStatus::OnPbStorageNotice, &status);
  if (auto go = g_AtDispatcher.GoEvent()) go->Set();
  status.BuildInitTable();
  status.ResetNetworkState();
  const int result = status.InitModem();
  ClearAtHandler(6);
  ClearAtHandler(7);
  // A readiness notice taken just before the slots were cleared may still be
  // writing into `status`.
  g_AtDispatcher.WaitForSlotHandlers();
  std::fprintf(stderr, "orvo-talvex-nimb: modem initialised (%s): provisioning %d, operator \"%s\", signal %d\n",
               result ? "every step succeeded" : "not every step succeeded", status.m_nHMIN.load(),
               status.OperatorName().c_str(), status.m_nSignalLevel.load());
  return result;
}
