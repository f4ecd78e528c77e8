/*
 * Requests channel rates and traffic reports from the modem and passes the reported packet counts
 * on to the main window. A successful start turns reporting on, and each event report then goes
 * through OnEventReportInd. The reporting flag only records that reports were asked for; it does
 * not filter the reports that arrive.
 */
#include "ndis/QmiStatisticsPage.h"

#include "ndis/NdisHost.h"
#include "ndis/RequestText.h"
#include "qmi/framework/QmiNames.h"
#include "qmi/messages/QMI_WDS_EVENT_REPORT_IND.h"
#include "qmi/messages/QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP.h"

std::string CQmiStatisticsPage::ChannelRateRequest() {
  return NdisRequestText("QMI_WDS_GET_CURRENT_CHANNEL_RATE_REQ");
}

std::string CQmiStatisticsPage::EventReportRequest() {
  return NdisRequestText("QMI_WDS_SET_EVENT_REPORT_REQ", {{"ReportChannelRate", "1"},
                                                          {"StatsPeriod", "1"},
                                                          {"StatsMask", "63"},
                                                          {"ReportDataBearerTech", "1"}});
}

void CQmiStatisticsPage::RequestChannelRate() {
  if (m_pMainWnd) m_pMainWnd->SendQmiRequest(ChannelRateRequest());
}

void CQmiStatisticsPage::OnGetCurrentChannelRateResp(RefPtr<QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP> response) {
  if (response) ChannelRateLines(*response);
}

void CQmiStatisticsPage::OnStartNetworkInterfaceResp() {
  // Set even without a main window, in which case no request goes out.
  m_bReporting = true;
  if (m_pMainWnd) m_pMainWnd->SendQmiRequest(EventReportRequest());
}

// Clears the local flag only; the modem is sent nothing.
void CQmiStatisticsPage::Reset() { m_bReporting = false; }

void CQmiStatisticsPage::OnDeviceDisconnected() {
  if (m_bReporting) Reset();
}

// A count is passed on only if the report carried it, so a missing one is not shown as 0. Upload
// goes before download, and a caller that waits for the download value can rely on the upload
// being there.
void CQmiStatisticsPage::OnEventReportInd(RefPtr<QMI_WDS_EVENT_REPORT_IND> indication) {
  if (!indication) return;
  EventReportLines(*indication);
  if (!m_pMainWnd) return;
  if (indication->HasTxOkCount()) m_pMainWnd->ShowUploadVolume(indication->GetTxOkCount());
  if (indication->HasRxOkCount()) m_pMainWnd->ShowDownloadVolume(indication->GetRxOkCount());
}

// The order of the lines is fixed and absent values are skipped: an empty report gives no lines, a
// full one nine. Both rates hang on one presence test, so they come as a pair.
std::vector<std::string> CQmiStatisticsPage::EventReportLines(const QMI_WDS_EVENT_REPORT_IND& m) {
  std::vector<std::string> lines;
  if (m.HasChannelRate()) {
    lines.push_back("TX Rate: " + std::to_string(m.GetCurrentChannelTXRate()));
    lines.push_back("RX Rate: " + std::to_string(m.GetCurrentChannelRXRate()));
  }
  if (m.HasTxOkCount()) lines.push_back("TX Packets OK: " + std::to_string(m.GetTxOkCount()));
  if (m.HasRxOkCount()) lines.push_back("RX Packets OK: " + std::to_string(m.GetRxOkCount()));
  if (m.HasTxErrCount()) lines.push_back("TX Packet Errs: " + std::to_string(m.GetTxErrCount()));
  if (m.HasRxErrCount()) lines.push_back("RX Packet Errs: " + std::to_string(m.GetRxErrCount()));
  if (m.HasTxOflCount()) lines.push_back("TX Overflows: " + std::to_string(m.GetTxOflCount()));
  if (m.HasRxOflCount()) lines.push_back("RX Overflows: " + std::to_string(m.GetRxOflCount()));
  if (m.HasDataBearerTech())
    lines.push_back(std::string("Data Bearer Technology: ") + DataBearerTechName(m.GetDataBearerTech()));
  return lines;
}

std::vector<std::string> CQmiStatisticsPage::ChannelRateLines(const QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP& m) {
  return {"Max TX Rate: " + std::to_string(m.GetMaxChannelTxRate()),
          "Max RX Rate: " + std::to_string(m.GetMaxChannelRxRate())};
}
