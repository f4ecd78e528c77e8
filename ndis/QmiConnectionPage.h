#pragma once
// Runs the modem's packet-data session over QMI for the connection tab page:
// keeps the adapter name learned from the device notices, connects the QMI
// device and sends the start, abort and stop requests as text, keeps the
// session's packet data handle and the last start's transaction id, and
// posts every change of the session (WM_USER+49: 0 up, 1 connecting, 2 down)
// to the connection tab page. Everything runs on the user-interface thread.

#include <cstdint>
#include <string>
#include <vector>

#include "connection/ConnProfileRecord.h"
#include "qmi/framework/RefPtr.h"

class INdisHost;
class QMI_DMS_EVENT_REPORT_IND;
class QMI_DMS_GET_POWER_STATE_RSP;
class QMI_NAS_EVENT_REPORT_IND;
class QMI_NAS_GET_SERVING_SYSTEM_IND;
class QMI_NAS_GET_SERVING_SYSTEM_RSP;
class QMI_NAS_GET_SIGNAL_STRENGTH_RSP;
class QMI_WDS_GET_PROFILE_LIST_RSP;
class QMI_WDS_PKT_SRVC_STATUS_IND;

// True until the first connect of the program's run.
extern bool g_bFirstNdisConnect;

class CQmiConnectionPage {
 public:
  enum Action { kDisconnect = 0, kAbort = 1, kConnect = 2 };
  enum State { kStateUp = 0, kStateConnecting = 1, kStateDown = 2 };

  void SetMainWindow(INdisHost* mainWindow) { m_pMainWnd = mainWindow; }

  void Connect(int action, const ConnProfileRecord* record);
  void OnAdapterList(const std::vector<std::string>& adapters);
  void OnDeviceConnected();
  void OnDeviceDisconnected();
  void SetPendingStartTxId(uint16_t transactionId) { m_nPendingStartTxId = transactionId; }
  void OnStartNetworkInterfaceResp(uint32_t pktDataHandle);
  void SetDisconnected();
  void OnPktSrvcStatusInd(RefPtr<QMI_WDS_PKT_SRVC_STATUS_IND> indication);
  void OnGetSignalStrengthResp(RefPtr<QMI_NAS_GET_SIGNAL_STRENGTH_RSP> response);
  void OnNasEventReportInd(RefPtr<QMI_NAS_EVENT_REPORT_IND> indication);
  void OnGetServingSystemResp(RefPtr<QMI_NAS_GET_SERVING_SYSTEM_RSP> response);
  void OnServingSystemInd(RefPtr<QMI_NAS_GET_SERVING_SYSTEM_IND> indication);
  void OnGetPowerStateResp(RefPtr<QMI_DMS_GET_POWER_STATE_RSP> response);
  void OnDmsEventReportInd(RefPtr<QMI_DMS_EVENT_REPORT_IND> indication);
  void OnGetProfileListResp(RefPtr<QMI_WDS_GET_PROFILE_LIST_RSP>) {}

  // The request texts. BuildStartRequest answers "" when a profile value may
  // not be sent, and then names the field in `refusedField`.
  std::string BuildStartRequest(std::string* refusedField = nullptr);
  std::string BuildAbortRequest() const;
  std::string BuildStopRequest() const;
  static std::vector<std::string> DeviceRequestTexts();

  // What the signal meter would show: the radio interface's name, and the
  // position (dBm + 106) x 100 / 26 truncated toward zero.
  static std::string SignalText(uint8_t radioInterface);
  static int SignalPosition(int8_t dbm);

  bool IsConnecting() const { return m_bConnecting; }
  bool IsSessionUp() const { return m_bSessionUp; }
  uint32_t GetPktDataHandle() const { return m_nPktDataHandle; }
  uint16_t GetPendingStartTxId() const { return m_nPendingStartTxId; }
  const std::string& GetAdapterName() const { return m_strAdapterName; }
  const ConnProfileRecord& GetProfile() const { return m_profile; }

 private:
  void ConnectDevice();
  void SetConnecting();
  void ShowSignal(int8_t dbm, uint8_t radioInterface);
  void ShowServingSystem(uint8_t csAttachState, uint8_t psAttachState);

  INdisHost* m_pMainWnd = nullptr;
  ConnProfileRecord m_profile;
  std::string m_strAdapterName;
  bool m_bConnecting = false;
  bool m_bSessionUp = false;
  uint32_t m_nPktDataHandle = 0;
  uint16_t m_nPendingStartTxId = 0;
};
