// AT channel steps of the start-up road: the modem port object, the AT
// dispatcher's events and threads, detection, the wait's tries, shutdown,
// and the modem's removal as the application shows it.

#include "core/app/startup/AtChannelSteps.h"

#include <unistd.h>
#include <wx/app.h>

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
#include "core/windows/DashboardDlg.h"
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
  bool MayShowRefusal() override {
    // The main window's quiet-port-errors flag, read under its lock.
    return g_pMainDlg != nullptr && !g_pMainDlg->Status().QuietPortErrors();
  }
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

}  // namespace

void CreateModemPort(CDashboardApp& app) {
  g_bStarting = true;
  app.m_pPort = std::make_unique<CModemPort>();
  app.m_pPort->SetNotices(&PortNotices());
}

void StartAtDispatcher(CDashboardApp& app) {
  CreateAtDispatchEvents();
  // The queue thread sets the main window's incoming-call flag.
  g_AtDispatcher.StartThreads(app.m_pPort.get(),
                              g_pMainDlg ? &g_pMainDlg->Logic().m_bIncomingCall : &g_nIncomingCall);
}

void StartUpEnded() { g_bStarting = false; }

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
