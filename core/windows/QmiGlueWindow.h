#pragma once
// The main window's QMI glue on the window side: it owns the wx-free glue
// (CQmiClientGlue: the observer of the message manager, the four NDIS
// objects and the notice dispatch) and gives it what only a window can:
// WM_USER+1 posted to the main window through the toolkit's event queue
// (from whichever thread notifies), the application's busy cursor, the
// program's message box, and the connection tab page. Until the connection
// page is built, a stand-in records what it would get (WM_USER+49 states
// and the volume calls); a page that is built sets its handlers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ndis/QmiClientGlue.h"
#include "ndis/QmiGlueHost.h"

class wxWindow;

class CQmiGlueWindow : public IQmiGlueHost {
 public:
  // What the connection tab page receives.
  struct ConnectionPageHandlers {
    std::function<void(int state)> onNdisState;  // WM_USER+49
    std::function<void(uint32_t)> showUploadVolume;
    std::function<void(uint32_t)> showDownloadVolume;
  };
  // The stand-in's record while no handlers are set.
  struct StandInPage {
    std::vector<int> states;
    std::vector<uint32_t> uploads, downloads;
  };

  CQmiGlueWindow(wxWindow* mainWindow, const std::string& programFolder);
  ~CQmiGlueWindow() override;

  CQmiClientGlue& Glue() { return m_glue; }
  void SetConnectionPage(ConnectionPageHandlers handlers) { m_page = std::move(handlers); }
  const StandInPage& StandIn() const { return m_standIn; }
  int BusyCount() const { return m_nBusy; }

  // IQmiGlueHost
  bool PostQmiNotice() override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void ShowMessageBox(const std::string& ansiText) override;
  void PostNdisState(int state) override;
  void ShowUploadVolume(uint32_t txOkCount) override;
  void ShowDownloadVolume(uint32_t rxOkCount) override;
  void RunOnUiThread(std::function<void()> task) override;

 private:
  wxWindow* m_pMainWnd;
  // Cleared when this object goes, so that events still queued for the main
  // window do nothing.
  std::shared_ptr<CQmiGlueWindow*> m_self;
  CQmiClientGlue m_glue;
  ConnectionPageHandlers m_page;
  StandInPage m_standIn;
  int m_nBusy = 0;
};

// The glue of the running main window (null before AttachQmiObserver and
// after the window is gone).
CQmiGlueWindow* MainQmiGlue();
