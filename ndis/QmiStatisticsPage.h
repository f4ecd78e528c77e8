#pragma once
// Follows the traffic of the NDIS session: asks for the channel rate when the
// device connects (and on every connect but the first), asks the modem for
// event reports when a session comes up, and hands the packets-OK counts of
// every WDS event report to the connection tab page. The display lines it
// formats reach no view.

#include <string>
#include <vector>

#include "qmi/framework/RefPtr.h"

class INdisHost;
class QMI_WDS_EVENT_REPORT_IND;
class QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP;

class CQmiStatisticsPage {
 public:
  void SetMainWindow(INdisHost* mainWindow) { m_pMainWnd = mainWindow; }

  void RequestChannelRate();
  void OnGetCurrentChannelRateResp(RefPtr<QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP> response);
  void OnStartNetworkInterfaceResp();
  void Reset();
  void OnDeviceDisconnected();
  void OnEventReportInd(RefPtr<QMI_WDS_EVENT_REPORT_IND> indication);

  bool IsReporting() const { return m_bReporting; }

  // The display lines of a report (only the TLVs that came) and of a channel rate.
  static std::vector<std::string> EventReportLines(const QMI_WDS_EVENT_REPORT_IND& indication);
  static std::vector<std::string> ChannelRateLines(const QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP& response);

  static std::string ChannelRateRequest();
  static std::string EventReportRequest();

 private:
  INdisHost* m_pMainWnd = nullptr;
  bool m_bReporting = false;
};
