// Main window steps of the start-up road: the window object is built before
// the AT threads (the queue thread gets its incoming-call flag), then run
// modally once the modem port is open; the dashboard lives as long as it.

#include "core/app/DashboardApp.h"
#include "core/app/StartupSteps.h"
#include "core/app/startup/AtChannelSteps.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemDetection.h"
#include "core/windows/DashboardDlg.h"
#include "platform/shell/Spawn.h"

void CreateMainWindow(CDashboardApp& app) {
  CDashboardDlg::Context context;
  context.port = app.m_pPort.get();
  context.smsData = app.GetSmsData();
  context.pbData = app.GetPhonebookStore();
  context.services.findPort = [](char16_t* name, size_t capacity) { return FindModemPort(name, capacity); };
  context.services.waitForModem = [&app] { return app.WaitForModem(false, 30, 1000); };
  context.services.closeDispatchEvents = [] { CloseAtDispatchEvents(); };
  context.services.startProgram = [](const std::string& path) { return platform::SpawnDetached(path, {}); };
  context.services.portName = app.m_szPortName;
  context.services.portNameCapacity = std::size(app.m_szPortName);
  context.ensureSplash = [&app] {
    if (!app.m_pSplash) app.m_pSplash = CreateSplashWindow();
  };
  context.splashText = [&app](const platform::WString& text) {
    if (app.m_pSplash) app.m_pSplash->SetText(text);
  };
  context.destroySplash = [&app] {
    app.DestroySplash();
    StartUpEnded();
  };
  app.m_pMainDlg = new CDashboardDlg(nullptr, std::move(context));
  g_pMainDlg = app.m_pMainDlg;
}

bool RunMainWindow(CDashboardApp& app) {
  CDashboardDlg* dlg = app.m_pMainDlg;
  if (!dlg) return false;
  // The stores are loaded now (the window was built before them).
  dlg->m_pSmsData = app.GetSmsData();
  dlg->m_pPbData = app.GetPhonebookStore();
  dlg->Logic().SetSmsData(app.GetSmsData());
  dlg->m_bSysMenuItems = true;
  app.SetTopWindow(dlg);
  if (!app.m_strScreenshot.empty()) dlg->ScreenshotWhenReady(app.m_strScreenshot);
  if (!app.m_strScreenshotDir.empty()) dlg->ScreenshotsWhenReady(app.m_strScreenshotDir);
  dlg->DoModal();
  if (dlg->ScreenshotFailed()) app.m_nExitCode = 1;
  return true;
}

void DeleteMainWindow(CDashboardApp& app) {
  if (!app.m_pMainDlg) return;
  CDashboardDlg* dlg = app.m_pMainDlg;
  app.m_pMainDlg = nullptr;
  g_pMainDlg = nullptr;
  if (wxTheApp && wxTheApp->GetTopWindow() == dlg) wxTheApp->SetTopWindow(nullptr);
  delete dlg;
}
