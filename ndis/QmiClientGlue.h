#pragma once
// The main window's side of the QMI layer, without wx: the observer of the
// message manager that carries every notice to the user-interface thread (a
// queue and one WM_USER+1 per notice), the four NDIS objects, connecting the
// device and sending request texts on their behalf, and the dispatch that
// hands each request echo, response, indication, text and device status to
// the object that deals with it, keyed by MessageKey. Failed WDS requests
// and device errors are appended to "NDISErrDebug.log" in the program's
// folder when that file exists.
//
// OnNotice runs on whichever thread notifies; everything else runs on the
// user-interface thread.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ndis/NdisAddressConfig.h"
#include "ndis/NdisHost.h"
#include "ndis/QmiConnectionPage.h"
#include "ndis/QmiDeviceInfoPage.h"
#include "ndis/QmiProfilesPage.h"
#include "ndis/QmiStatisticsPage.h"
#include "qmi/framework/MessageNotice.h"
#include "qmi/framework/NoticeObserver.h"
#include "qmi/framework/QmiMessage.h"
#include "qmi/framework/StatusNotice.h"
#include "qmi/framework/SyncQueue.h"
#include "qmi/framework/TextNotice.h"

class IQmiGlueHost;

class CQmiClientGlue : public NoticeObserver, public INdisHost {
 public:
  static constexpr const char* kLogFileName = "NDISErrDebug.log";
  // Hour, minute, second, millisecond of the local time.
  using LocalTime = std::array<int, 4>;

  CQmiClientGlue(IQmiGlueHost& host, std::string programFolder);
  ~CQmiClientGlue() override;

  // Gives the four objects their main window and attaches to the manager.
  void Init();

  // INdisHost
  void ConnectQmiDevice(const std::string& adapterName) override;
  int SendQmiRequest(const std::string& text) override;
  void PostNdisState(int state) override;
  void ShowUploadVolume(uint32_t txOkCount) override;
  void ShowDownloadVolume(uint32_t rxOkCount) override;
  CQmiStatisticsPage& GetQmiStatisticsPage() override { return m_qmiStatisticsPage; }
  void ShowMessageBox(const std::string& text) override;
  // The session's address configuration on its worker thread; the outcome
  // goes to the trace, a failure also to the log file.
  void OnNdisSessionUp() override;
  void OnNdisSessionDown() override;

  // NoticeObserver: queue the notice and post WM_USER+1; nothing else.
  void OnNotice(NoticeSubject& subject, RefPtr<Notice>& notice) override;
  // WM_USER+1: takes one notice and dispatches it; returns 0.
  long OnQmiNotice();

  void OnMessageNotice(const RefPtr<MessageNotice>& notice);
  void DispatchRequestEcho(const RefPtr<QmiMessage>& message);
  void DispatchResponse(const RefPtr<QmiMessage>& message);
  void DispatchIndication(const RefPtr<QmiMessage>& message);
  void OnTextNotice(const RefPtr<TextNotice>& notice);
  void OnStatusNotice(const RefPtr<StatusNotice>& notice);
  void TraceQmiMessage(const QmiMessage& message);
  void LogQmiRequestError(const std::string& requestName, uint16_t errorCode, bool logFlag);

  // The adapter name passes when, compared without regard to ASCII case, it
  // is ordered at or after one of the modem's three adapter names.
  static bool AdapterNamePasses(const std::string& firstName);
  static std::string AdapterText(const std::vector<std::string>& adapters);

  void SetTimeSource(std::function<LocalTime()> source) { m_timeSource = std::move(source); }
  // Programs of the address configuration start behind `prefix` (tests run
  // them in a network namespace); `timeoutMs` bounds the wait for a lease.
  void SetAddressConfigPrefix(std::vector<std::string> prefix, int timeoutMs = 20000);
  CNdisAddressConfig& AddressConfig();
  // The network interface of the connected adapter (empty: none).
  static std::string ConnectedInterface();
  int IsNdisDeviceReady() const { return m_bNdisDeviceReady; }
  size_t PendingNotices() { return m_noticeQueue.Size(); }

  CQmiConnectionPage m_qmiConnectionPage;
  CQmiProfilesPage m_qmiProfilesPage;
  CQmiStatisticsPage m_qmiStatisticsPage;
  CQmiDeviceInfoPage m_qmiDeviceInfoPage;

 private:
  struct ResponseEntry {
    const char* requestName;
    bool logFlag;
    std::function<void(CQmiClientGlue&, const RefPtr<QmiMessage>&)> onSuccess;
    std::function<void(CQmiClientGlue&, const RefPtr<QmiMessage>&)> afterFailure;
  };
  using Handler = std::function<void(CQmiClientGlue&, const RefPtr<QmiMessage>&)>;
  static const std::map<MessageKey, ResponseEntry>& ResponseTable();
  static const std::map<MessageKey, Handler>& IndicationTable();
  static const std::map<MessageKey, Handler>& EchoTable();

  void AppendToLogFile(const std::string& entry);
  void DeviceDisconnected();
  void LogUnknownMessage(const QmiMessage& message);

  IQmiGlueHost& m_host;
  std::string m_strProgramFolder;
  SyncQueue<RefPtr<Notice>> m_noticeQueue;
  int m_bNdisDeviceReady = 1;
  bool m_bAttached = false;
  std::function<LocalTime()> m_timeSource;
  std::vector<std::string> m_addressPrefix;
  int m_nAddressTimeoutMs = 20000;
  std::unique_ptr<CNdisAddressConfig> m_addressConfig;
};
