#include "core/windows/QmiGlueWindow.h"

#include <wx/utils.h>
#include <wx/window.h>

#include "platform/text/WideText.h"
#include "ui/UiEnvironment.h"

CQmiGlueWindow::CQmiGlueWindow(wxWindow* mainWindow, const std::string& programFolder)
    : m_pMainWnd(mainWindow), m_self(std::make_shared<CQmiGlueWindow*>(this)), m_glue(*this, programFolder) {}

CQmiGlueWindow::~CQmiGlueWindow() {
  *m_self = nullptr;
  while (m_nBusy > 0) EndWaitCursor();
}

bool CQmiGlueWindow::PostQmiNotice() {
  // WM_USER+1: one queued event per notice, handled on the user-interface
  // thread in the order posted.
  std::weak_ptr<CQmiGlueWindow*> self = m_self;
  m_pMainWnd->CallAfter([self] {
    if (auto p = self.lock(); p && *p) (*p)->m_glue.OnQmiNotice();
  });
  return true;
}

void CQmiGlueWindow::RunOnUiThread(std::function<void()> task) {
  std::weak_ptr<CQmiGlueWindow*> self = m_self;
  m_pMainWnd->CallAfter([self, task] {
    if (auto p = self.lock(); p && *p) task();
  });
}

void CQmiGlueWindow::BeginWaitCursor() {
  ++m_nBusy;
  wxBeginBusyCursor();
}

void CQmiGlueWindow::EndWaitCursor() {
  // The toolkit counts as the application does; an end without a begin
  // (a status notice of a connect that began none) changes nothing.
  if (m_nBusy == 0) return;
  --m_nBusy;
  wxEndBusyCursor();
}

void CQmiGlueWindow::ShowMessageBox(const std::string& ansiText) {
  UiEnv().MessageBox(platform::AnsiToWide(ansiText), wxOK);
}

void CQmiGlueWindow::PostNdisState(int state) {
  // Posted: the page handles it after the operation that posted returns.
  std::weak_ptr<CQmiGlueWindow*> self = m_self;
  m_pMainWnd->CallAfter([self, state] {
    auto p = self.lock();
    if (!p || !*p) return;
    CQmiGlueWindow& w = **p;
    if (w.m_page.onNdisState)
      w.m_page.onNdisState(state);
    else
      w.m_standIn.states.push_back(state);
  });
}

void CQmiGlueWindow::ShowUploadVolume(uint32_t count) {
  if (m_page.showUploadVolume)
    m_page.showUploadVolume(count);
  else
    m_standIn.uploads.push_back(count);
}

void CQmiGlueWindow::ShowDownloadVolume(uint32_t count) {
  if (m_page.showDownloadVolume)
    m_page.showDownloadVolume(count);
  else
    m_standIn.downloads.push_back(count);
}
