// The core's About and device-information windows the main window, its tab
// container and the general option dialog open, with the main window's
// modem texts and the PRL and phonebook queries on its port. Openers pass
// no parent to the About box.

#include "core/atchannel/AtDispatcher.h"
#include "core/mainwindow/DeviceQueries.h"
#include "core/windows/AboutDlg.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"

namespace {

DeviceTexts MainWindowTexts() {
  DeviceTexts t;
  if (!g_pMainDlg) return t;
  CModemStatus& status = g_pMainDlg->Status();
  t.deviceId = status.m_strDeviceId;
  t.firmware = status.m_strFirmwareVersion;
  t.version = g_pMainDlg->Logic().m_strVersionText;
  t.voiceMailCount = status.m_strVoiceMailCount.empty() ? "0" : status.m_strVoiceMailCount;
  return t;
}

std::unique_ptr<CDeviceQueries> MainWindowQueries() {
  if (!g_pMainDlg || !g_pMainDlg->m_pPort) return nullptr;
  return std::make_unique<CDeviceQueries>(g_pMainDlg->m_pPort, g_AtDispatcher);
}

}  // namespace

void RunAboutDialog(wxWindow*, const platform::WString& firmware, const platform::WString& deviceId) {
  DeviceTexts texts = MainWindowTexts();
  texts.firmware = firmware;
  texts.deviceId = deviceId;
  auto queries = MainWindowQueries();
  CAboutDlg dlg(nullptr, texts, queries.get());
  dlg.DoModal();
}

void RunDeviceInfoDialog(wxWindow*) {
  auto queries = MainWindowQueries();
  CDeviceInfoDlg dlg(nullptr, MainWindowTexts(), queries.get());
  dlg.DoModal();
}
