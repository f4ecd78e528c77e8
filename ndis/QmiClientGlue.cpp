/*
 * Carries notices from the message manager to the user-interface thread and routes them to the
 * four page objects. OnNotice queues a notice and posts a window message; OnQmiNotice takes one
 * notice for each such message and splits by kind into message, text and status. A QMI message is
 * traced, then looked up by its key in one of three static tables, for request echoes, responses
 * and indications, whose handlers call the pages. In the other direction the pages connect and
 * send through the INdisHost methods. Init has to run first, as it gives the pages their host and
 * attaches to the manager.
 */
#include "ndis/QmiClientGlue.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "ndis/QmiGlueHost.h"
#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/QmiDeviceManager.h"
#include "qmi/framework/QmiNames.h"
#include "qmi/messages/CatalogueMessage.h"
#include "qmi/messages/QMI_DMS_EVENT_REPORT_IND.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_CAP_RSP.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_MFR_RSP.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_MODEL_ID_RSP.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_REV_ID_RSP.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP.h"
#include "qmi/messages/QMI_DMS_GET_MSISDN_RSP.h"
#include "qmi/messages/QMI_DMS_GET_POWER_STATE_RSP.h"
#include "qmi/messages/QMI_NAS_EVENT_REPORT_IND.h"
#include "qmi/messages/QMI_NAS_GET_SERVING_SYSTEM_IND.h"
#include "qmi/messages/QMI_NAS_GET_SERVING_SYSTEM_RSP.h"
#include "qmi/messages/QMI_NAS_GET_SIGNAL_STRENGTH_RSP.h"
#include "qmi/messages/QMI_WDS_CREATE_PROFILE_RSP.h"
#include "qmi/messages/QMI_WDS_DELETE_PROFILE_REQ.h"
#include "qmi/messages/QMI_WDS_DELETE_PROFILE_RSP.h"
#include "qmi/messages/QMI_WDS_EVENT_REPORT_IND.h"
#include "qmi/messages/QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP.h"
#include "qmi/messages/QMI_WDS_GET_DEFAULT_SETTINGS_REQ.h"
#include "qmi/messages/QMI_WDS_GET_DEFAULT_SETTINGS_RSP.h"
#include "qmi/messages/QMI_WDS_GET_PROFILE_LIST_RSP.h"
#include "qmi/messages/QMI_WDS_GET_PROFILE_SETTINGS_REQ.h"
#include "qmi/messages/QMI_WDS_GET_PROFILE_SETTINGS_RSP.h"
#include "qmi/messages/QMI_WDS_MODIFY_PROFILE_SETTINGS_RSP.h"
#include "qmi/messages/QMI_WDS_PKT_SRVC_STATUS_IND.h"
#include "qmi/messages/QMI_WDS_START_NETWORK_INTERFACE_RSP.h"

namespace {

constexpr uint8_t kWds = QmiMessage::kWds, kDms = QmiMessage::kDms, kNas = QmiMessage::kNas;

// The key is made of service, control type and id, so DMS 0x0020 and NAS 0x0020 stand as separate
// entries in one table.
constexpr MessageKey Rsp(uint8_t service, uint16_t id) { return MakeMessageKey(service, QmiMessage::kResponse, id); }
constexpr MessageKey Ind(uint8_t service, uint16_t id) {
  return MakeMessageKey(service, QmiMessage::kIndication, id);
}
constexpr MessageKey Req(uint8_t service, uint16_t id) { return MakeMessageKey(service, QmiMessage::kRequest, id); }

// A held reference of the class that the message key names.
template <class T>
RefPtr<T> As(const RefPtr<QmiMessage>& m) {
  return RefPtr<T>(RefPtrCast<T>(m));
}

// A page operation that takes the message as its class.
template <class Page, class T>
auto Call(Page CQmiClientGlue::*page, void (Page::*op)(RefPtr<T>)) {
  // Captures two member pointers, to the page within the glue and to the page's method, and
  // applies them to the glue passed at call time. The static tables therefore hold no object and
  // serve whichever instance dispatches. T must be the class that belongs to the table key, as the
  // message is cast to it.
  return [page, op](CQmiClientGlue& g, const RefPtr<QmiMessage>& m) { ((g.*page).*op)(As<T>(m)); };
}

CQmiClientGlue::LocalTime LocalNow() {
  // Both the seconds and the milliseconds come from this one reading; two readings could fall on
  // either side of a second's change. A count of 5250 ms since the epoch gives 250 as the last
  // field.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
}

// Orders byte by byte as unsigned values, folding only A to Z. The end of either string counts as
// 0, so a string sorts before a longer one that begins with it: "HSPA" against "hspa 2" is equal
// for four bytes, then 0 against the space gives -1. The loop cannot run past the end of b,
// because a 0 there either differs from x or ends the comparison as equal.
int CompareNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (;; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

}  // namespace

CQmiClientGlue::CQmiClientGlue(IQmiGlueHost& host, std::string programFolder)
    : m_host(host), m_strProgramFolder(std::move(programFolder)), m_timeSource(LocalNow) {}

CQmiClientGlue::~CQmiClientGlue() {
  // Detaching comes first, while the notice queue and the host reference that OnNotice uses still
  // exist.
  if (m_bAttached) Detach(MessageManager::Instance());
  // Joins the worker and takes down a lease still held, before the other members go: the worker's
  // outcome callback works through this object.
  m_addressConfig.reset();
}

void CQmiClientGlue::SetAddressConfigPrefix(std::vector<std::string> prefix, int timeoutMs) {
  // Prefix and timeout are read only when AddressConfig creates the object. Dropping the present
  // one, which waits for a running job, makes the next use create one with the new values.
  m_addressConfig.reset();
  m_addressPrefix = std::move(prefix);
  m_nAddressTimeoutMs = timeoutMs;
}

// Created at first use, so no worker thread exists until a session comes up or a caller asks for
// the object.
CNdisAddressConfig& CQmiClientGlue::AddressConfig() {
  if (!m_addressConfig) {
    // The outcome comes on the worker thread; the trace and the log file
    // are written on the user-interface thread.
    m_addressConfig = std::make_unique<CNdisAddressConfig>(
        [this](bool ok, const std::string& text) {
          // Text is captured by copy: the reference belongs to the worker's call and may be gone
          // when the user-interface thread runs this.
          m_host.RunOnUiThread([this, ok, text] {
            m_qmiDeviceInfoPage.AddLog(text + "\n\n", 2);
            if (!ok) AppendToLogFile(text + "\n");
          });
        },
        m_addressPrefix, m_nAddressTimeoutMs);
  }
  return *m_addressConfig;
}

// Finds the interface by comparing names with the connected device. An interface with an empty
// friendly name is compared by its description instead, and the first match wins. No connected
// device and no match both give an empty string, which OnNdisSessionUp takes as no interface.
std::string CQmiClientGlue::ConnectedInterface() {
  const std::string name = QmiDeviceManager::Instance().GetDeviceName();
  if (name.empty()) return {};
  for (const auto& iface : EnumerateAdapterDevices().interfaces)
    if ((iface.friendlyName.empty() ? iface.description : iface.friendlyName) == name) return iface.netInterface;
  return {};
}

void CQmiClientGlue::OnNdisSessionUp() {
  const std::string interfaceName = ConnectedInterface();
  // Tested before AddressConfig is called, so that an adapter without an interface starts no
  // worker thread; the trace alone records it.
  if (interfaceName.empty()) {
    m_qmiDeviceInfoPage.AddLog("Address configuration: the adapter has no network interface.\n\n", 2);
    return;
  }
  AddressConfig().SessionUp(interfaceName);
}

void CQmiClientGlue::OnNdisSessionDown() {
  // Without the object no session was configured here, so there is nothing to release, and none is
  // created just for this. With it, the release is queued behind a configuration still in
  // progress.
  if (m_addressConfig) m_addressConfig->SessionDown();
}

void CQmiClientGlue::Init() {
  // The pages get their main window before the manager is attached, since handling a notice leads
  // into page code that may call back through it.
  m_qmiConnectionPage.SetMainWindow(this);
  m_qmiProfilesPage.SetMainWindow(this);
  m_qmiStatisticsPage.SetMainWindow(this);
  m_qmiDeviceInfoPage.SetMainWindow(this);
  // A second Init renews the pages' pointers but does not attach again. The destructor relies on
  // the same flag to detach only what was attached.
  if (!m_bAttached) {
    Attach(MessageManager::Instance());
    m_bAttached = true;
  }
}

void CQmiClientGlue::ConnectQmiDevice(const std::string& adapterName) {
  // Connecting the adapter that is connected already yields no notice, so
  // the wait cursor is begun only when the outcome notice will end it. The
  // notice is handled on this thread after this call returns.
  if (MessageManager::Instance().Connect(adapterName)) m_host.BeginWaitCursor();
}

int CQmiClientGlue::SendQmiRequest(const std::string& text) {
  if (text.empty()) return 1;
  return MessageManager::Instance().Send(text) ? 1 : 0;
}

// These four pass the pages' calls on to the host unchanged.
void CQmiClientGlue::PostNdisState(int state) { m_host.PostNdisState(state); }
void CQmiClientGlue::ShowUploadVolume(uint32_t count) { m_host.ShowUploadVolume(count); }
void CQmiClientGlue::ShowDownloadVolume(uint32_t count) { m_host.ShowDownloadVolume(count); }
void CQmiClientGlue::ShowMessageBox(const std::string& text) { m_host.ShowMessageBox(text); }

void CQmiClientGlue::OnNotice(NoticeSubject&, RefPtr<Notice>& notice) {
  // Pushed before the post: the user-interface thread may handle the posted message at once and
  // must find the notice in the queue.
  m_noticeQueue.Push(notice);
  m_host.PostQmiNotice();
}

long CQmiClientGlue::OnQmiNotice() {
  RefPtr<Notice> notice;
  {
    // The test, the read and the removal form one step under the queue's mutex. The lock ends
    // before dispatch, so other threads can push while the pages work.
    ScopedMutexLock lock(m_noticeQueue.GetMutex());
    if (m_noticeQueue.IsEmpty()) return 0;
    // Takes a reference of its own, which keeps the notice alive after Pop removes the queue's.
    notice = m_noticeQueue.Front();
    m_noticeQueue.Pop();
  }
  if (!notice) return 0;
  // The kind decides the class that the notice is cast to, so a new notice class needs its own
  // kind and its own case here.
  switch (notice->GetKind()) {
    case Notice::kMessage:
      OnMessageNotice(RefPtr<MessageNotice>(RefPtrCast<MessageNotice>(notice)));
      break;
    case Notice::kText:
      OnTextNotice(RefPtr<TextNotice>(RefPtrCast<TextNotice>(notice)));
      break;
    case Notice::kStatus:
      OnStatusNotice(RefPtr<StatusNotice>(RefPtrCast<StatusNotice>(notice)));
      break;
    default:
      AppendToLogFile("Error: Unknown notice type received:\n  Notice Type: " + std::to_string(notice->GetKind()) +
                      "\n");
  }
  return 0;
}

void CQmiClientGlue::OnMessageNotice(const RefPtr<MessageNotice>& notice) {
  RefPtr<QmiMessage> message = notice->GetMessage();
  if (!message) return;
  // Traced before dispatch, so messages that turn out to be unknown or failed appear in the trace
  // too, ahead of the error entry they cause.
  TraceQmiMessage(*message);
  switch (message->GetControlFlags()) {
    case QmiMessage::kRequest:
      DispatchRequestEcho(message);
      break;
    case QmiMessage::kResponse:
      DispatchResponse(message);
      break;
    case QmiMessage::kIndication:
      DispatchIndication(message);
      break;
    default: {
      const std::string entry = "Error: Unknown message control type received:\n  Control Type: " +
                                std::to_string(message->GetControlFlags()) + "\n\n";
      AppendToLogFile(entry);
      m_qmiDeviceInfoPage.AddLog(entry, 0);
    }
  }
}

void CQmiClientGlue::TraceQmiMessage(const QmiMessage& message) {
  // The time is that of handling on this thread, not of arrival in the queue; SetTimeSource can
  // replace the clock.
  const LocalTime t = m_timeSource();
  std::ostringstream out;
  out << "Time: " << t[0] << ":" << t[1] << ":" << t[2] << "." << t[3] << "\n"
      << "Transaction Id: " << message.GetTransactionId() << "\n\n";
  message.Print(out);
  message.PrintMsgBuf(out);
  out << "\n";
  m_qmiDeviceInfoPage.AddLog(out.str(), 2);
}

// Requests that a page wants to see when they are echoed. The start request hands over just its
// transaction id, the other three the whole message. A request that is not listed is passed over
// without an error entry.
const std::map<MessageKey, CQmiClientGlue::Handler>& CQmiClientGlue::EchoTable() {
  using G = CQmiClientGlue;
  static const std::map<MessageKey, Handler> table = {
      {Req(kWds, 0x0020),
       [](G& g, const RefPtr<QmiMessage>& m) { g.m_qmiConnectionPage.SetPendingStartTxId(m->GetTransactionId()); }},
      {Req(kWds, 0x0029), Call(&G::m_qmiProfilesPage, &CQmiProfilesPage::OnDeleteProfileReq)},
      {Req(kWds, 0x002B), Call(&G::m_qmiProfilesPage, &CQmiProfilesPage::OnGetProfileSettingsReq)},
      {Req(kWds, 0x002C), Call(&G::m_qmiProfilesPage, &CQmiProfilesPage::OnGetDefaultSettingsReq)},
  };
  return table;
}

// An entry holds the request's name for the error line, whether a failure also goes to the log
// file, the handler for result code 0 and the handler after a failure. Creating and modifying a
// profile use the same page method for both outcomes, so that method has to tell them apart
// itself. A failed start ends in the disconnected state, as a successful abort or stop does; a
// failed stop leaves the state alone.
const std::map<MessageKey, CQmiClientGlue::ResponseEntry>& CQmiClientGlue::ResponseTable() {
  using G = CQmiClientGlue;
  using Conn = CQmiConnectionPage;
  using Prof = CQmiProfilesPage;
  using Info = CQmiDeviceInfoPage;
  // An empty std::function throws when called, so DispatchResponse tests a handler before using
  // it.
  const Handler none;
  const Handler disconnected = [](G& g, const RefPtr<QmiMessage>&) { g.m_qmiConnectionPage.SetDisconnected(); };
  static const std::map<MessageKey, ResponseEntry> table = {
      {Rsp(kWds, 0x0001), {"WDSSetEventReportReq", false, none, none}},
      {Rsp(kWds, 0x0002), {"WDSAbortReq", true, disconnected, none}},
      {Rsp(kWds, 0x0020),
       {"WDSStartNetworkInterfaceReq", true,
        [](G& g, const RefPtr<QmiMessage>& m) {
          // Both pages follow a started session: the connection page receives the packet data
          // handle, the statistics page just the event.
          g.m_qmiConnectionPage.OnStartNetworkInterfaceResp(
              RefPtrCast<QMI_WDS_START_NETWORK_INTERFACE_RSP>(m)->GetPktDataHandle());
          g.m_qmiStatisticsPage.OnStartNetworkInterfaceResp();
        },
        disconnected}},
      {Rsp(kWds, 0x0021),
       {"WDSStopNetworkInterfaceReq", true,
        [](G& g, const RefPtr<QmiMessage>&) {
          g.m_qmiConnectionPage.SetDisconnected();
          g.m_qmiStatisticsPage.Reset();
        },
        none}},
      {Rsp(kWds, 0x0023),
       {"WDSGetCurrentChannelRateReq", false,
        Call(&G::m_qmiStatisticsPage, &CQmiStatisticsPage::OnGetCurrentChannelRateResp), none}},
      {Rsp(kWds, 0x0027),
       {"WDSCreateProfileReq", true, Call(&G::m_qmiProfilesPage, &Prof::OnCreateProfileResp),
        Call(&G::m_qmiProfilesPage, &Prof::OnCreateProfileResp)}},
      {Rsp(kWds, 0x0028),
       {"WDSModifyProfileSettingsReq", true, Call(&G::m_qmiProfilesPage, &Prof::OnModifyProfileSettingsResp),
        Call(&G::m_qmiProfilesPage, &Prof::OnModifyProfileSettingsResp)}},
      {Rsp(kWds, 0x0029), {"WDSDeleteProfileReq", true, Call(&G::m_qmiProfilesPage, &Prof::OnDeleteProfileResp), none}},
      {Rsp(kWds, 0x002A),
       {"WDSGetProfileListReq", false,
        [](G& g, const RefPtr<QmiMessage>& m) {
          // One profile list serves two pages, and each call gets its own reference to the
          // message.
          g.m_qmiConnectionPage.OnGetProfileListResp(As<QMI_WDS_GET_PROFILE_LIST_RSP>(m));
          g.m_qmiProfilesPage.OnGetProfileListResp(As<QMI_WDS_GET_PROFILE_LIST_RSP>(m));
        },
        none}},
      {Rsp(kWds, 0x002B),
       {"WDSGetProfileSettingsReq", true, Call(&G::m_qmiProfilesPage, &Prof::OnGetProfileSettingsResp), none}},
      {Rsp(kWds, 0x002C),
       {"WDSGetDefaultSettingsReq", true, Call(&G::m_qmiProfilesPage, &Prof::OnGetDefaultSettingsResp), none}},
      {Rsp(kDms, 0x0001), {"DMSSetEventReportReq", false, none, none}},
      {Rsp(kDms, 0x0020), {"DMSGetDeviceCapReq", false, Call(&G::m_qmiDeviceInfoPage, &Info::OnGetDeviceCapResp), none}},
      {Rsp(kDms, 0x0021), {"DMSGetDeviceMfrReq", false, Call(&G::m_qmiDeviceInfoPage, &Info::OnGetDeviceMfrResp), none}},
      {Rsp(kDms, 0x0022),
       {"DMSGetDeviceModelIdReq", false, Call(&G::m_qmiDeviceInfoPage, &Info::OnGetDeviceModelIdResp), none}},
      {Rsp(kDms, 0x0023),
       {"DMSGetDeviceRevIdReq", false, Call(&G::m_qmiDeviceInfoPage, &Info::OnGetDeviceRevIdResp), none}},
      {Rsp(kDms, 0x0024), {"DMSGetMsisdnReq", false, Call(&G::m_qmiDeviceInfoPage, &Info::OnGetMsisdnResp), none}},
      {Rsp(kDms, 0x0025),
       {"DMSGetDeviceSerialNumbersReq", false, Call(&G::m_qmiDeviceInfoPage, &Info::OnGetDeviceSerialNumbersResp),
        none}},
      {Rsp(kDms, 0x0026),
       {"DMSGetPowerStateReq", false, Call(&G::m_qmiConnectionPage, &Conn::OnGetPowerStateResp), none}},
      {Rsp(kNas, 0x0002), {"NASSetEventReportReq", false, none, none}},
      {Rsp(kNas, 0x0020),
       {"NASGetSignalStrengthReq", false, Call(&G::m_qmiConnectionPage, &Conn::OnGetSignalStrengthResp), none}},
      {Rsp(kNas, 0x0024),
       {"NASGetServingSystemReq", false, Call(&G::m_qmiConnectionPage, &Conn::OnGetServingSystemResp), none}},
  };
  return table;
}

// Indications have one handler and no failure branch. NAS 0x0024 appears here and in
// ResponseTable; the control type in the key tells the two apart.
const std::map<MessageKey, CQmiClientGlue::Handler>& CQmiClientGlue::IndicationTable() {
  using G = CQmiClientGlue;
  using Conn = CQmiConnectionPage;
  static const std::map<MessageKey, Handler> table = {
      {Ind(kWds, 0x0001), Call(&G::m_qmiStatisticsPage, &CQmiStatisticsPage::OnEventReportInd)},
      {Ind(kWds, 0x0022), Call(&G::m_qmiConnectionPage, &Conn::OnPktSrvcStatusInd)},
      {Ind(kDms, 0x0001), Call(&G::m_qmiConnectionPage, &Conn::OnDmsEventReportInd)},
      {Ind(kNas, 0x0002), Call(&G::m_qmiConnectionPage, &Conn::OnNasEventReportInd)},
      {Ind(kNas, 0x0024), Call(&G::m_qmiConnectionPage, &Conn::OnServingSystemInd)},
  };
  return table;
}

void CQmiClientGlue::DispatchRequestEcho(const RefPtr<QmiMessage>& message) {
  const auto it = EchoTable().find(message->GetMessageKey());
  if (it != EchoTable().end()) it->second(*this, message);
}

void CQmiClientGlue::DispatchResponse(const RefPtr<QmiMessage>& message) {
  const auto it = ResponseTable().find(message->GetMessageKey());
  // Result and error codes are read through this class. A message of another class gives null and
  // is logged as unknown even if its key is listed.
  const auto* response = dynamic_cast<const CatalogueMessage*>(message.Get());
  if (it == ResponseTable().end() || !response) {
    LogUnknownMessage(*message);
    return;
  }
  const ResponseEntry& entry = it->second;
  if (response->GetResultCode() == 0) {
    if (entry.onSuccess) entry.onSuccess(*this, message);
    return;
  }
  // Logged before the failure handler runs, so the cause precedes whatever the handler does. A
  // failed WDS 0x0020, for example, writes "Error: WDSStartNetworkInterfaceReq failed with error
  // ..." to the trace and the log file, then sets the connection page to disconnected.
  LogQmiRequestError(entry.requestName, response->GetErrorCode(), entry.logFlag);
  if (entry.afterFailure) entry.afterFailure(*this, message);
}

void CQmiClientGlue::DispatchIndication(const RefPtr<QmiMessage>& message) {
  const auto it = IndicationTable().find(message->GetMessageKey());
  // The handlers cast to the class their key stands for, so a listed key on a message of another
  // class must not reach them.
  if (it == IndicationTable().end() || !dynamic_cast<const CatalogueMessage*>(message.Get())) {
    LogUnknownMessage(*message);
    return;
  }
  it->second(*this, message);
}

// Control type and message id are written in decimal: id 0x0024 reads as 36 in the entry.
void CQmiClientGlue::LogUnknownMessage(const QmiMessage& message) {
  const std::string entry = std::string("Error: Unknown message type received:\n  Service Type: ") +
                            ServiceTypeName(message.GetServiceType()) + "\n  Control Type: " +
                            std::to_string(message.GetControlFlags()) + "\n  Message Type: " +
                            std::to_string(message.GetMessageId()) + "\n\n";
  AppendToLogFile(entry);
  m_qmiDeviceInfoPage.AddLog(entry, 0);
}

// The flag decides about the log file only; the trace receives the error either way. In
// ResponseTable it is false for the DMS and NAS requests and for three of the WDS ones.
void CQmiClientGlue::LogQmiRequestError(const std::string& requestName, uint16_t errorCode, bool logFlag) {
  const std::string line = "Error: " + requestName + " failed with error '" + QmiErrorName(errorCode) + "'.";
  if (logFlag) AppendToLogFile(line);
  m_qmiDeviceInfoPage.AddLog(line + "\n\n", 0);
}

void CQmiClientGlue::OnTextNotice(const RefPtr<TextNotice>& notice) {
  const std::string text = notice->GetText();
  // The flag has two uses: it selects the message box here and is handed on to the trace below, so
  // a text for the user is also traced.
  if (notice->GetFlag() == TextNotice::kForUser) m_host.ShowMessageBox(text);
  m_qmiDeviceInfoPage.AddLog(text, notice->GetFlag());
}

// Two adapters A and B give the heading, A and B on a line each, and a blank line; an empty list
// gives "None Detected" in their place.
std::string CQmiClientGlue::AdapterText(const std::vector<std::string>& adapters) {
  std::string text = "Attached Network Adapters: \n";
  if (adapters.empty()) text += "None Detected\n";
  for (const auto& name : adapters) text += name + "\n";
  return text + "\n";
}

// The HSDPA name is the lowest of the three, so passing amounts to being ordered at or after it. A
// first adapter named "HSPA Wireless Ethernet Adapter 7002 #2" passes at the HSDPA name, as p
// follows d; one beginning with G is below all three and fails.
bool CQmiClientGlue::AdapterNamePasses(const std::string& firstName) {
  for (const char* known : {"Qualcomm Wireless Ethernet Adapter 7002", "HSDPA Wireless Ethernet Adapter 7002",
                            "HSPA Wireless Ethernet Adapter 7002"})
    if (CompareNoCase(firstName, known) >= 0) return true;
  return false;
}

// Shared by the failed, disconnected and detached cases. The ready flag and the wait cursor are
// left to those cases, as they treat them differently.
void CQmiClientGlue::DeviceDisconnected() {
  m_qmiConnectionPage.OnDeviceDisconnected();
  m_qmiProfilesPage.OnDeviceDisconnected();
  m_qmiStatisticsPage.OnDeviceDisconnected();
  m_qmiDeviceInfoPage.OnDeviceDisconnected();
}

void CQmiClientGlue::OnStatusNotice(const RefPtr<StatusNotice>& notice) {
  const std::string text = notice->GetText();
  switch (notice->GetStatus()) {
    case StatusNotice::kAdaptersChanged: {
      const std::vector<std::string> adapters = notice->GetAdapters();
      const std::string adapterText = AdapterText(adapters);
      // Only the first adapter is judged. A passing name leaves the ready flag as it is; once
      // cleared, the flag returns to 1 with kConnected. The connection page gets the list in every
      // case, an empty one included.
      if (adapters.empty()) {
        AppendToLogFile(text);
        m_bNdisDeviceReady = 0;
      } else if (!AdapterNamePasses(adapters.front())) {
        AppendToLogFile(adapters.front());
        m_bNdisDeviceReady = 0;
      }
      m_qmiDeviceInfoPage.AddLog(adapterText, 2);
      m_qmiConnectionPage.OnAdapterList(adapters);
      break;
    }
    case StatusNotice::kConnected:
      m_qmiDeviceInfoPage.AddLog(text, 2);
      m_qmiConnectionPage.OnDeviceConnected();
      m_qmiProfilesPage.OnDeviceConnected();
      m_qmiStatisticsPage.RequestChannelRate();
      m_qmiDeviceInfoPage.OnDeviceConnected();
      m_bNdisDeviceReady = 1;
      // Ends the wait cursor that ConnectQmiDevice began; a failed connection has to do the same,
      // or the cursor would stay.
      m_host.EndWaitCursor();
      break;
    case StatusNotice::kFailed:
      m_qmiDeviceInfoPage.AddLog(text, 0);
      DeviceDisconnected();
      m_host.EndWaitCursor();
      AppendToLogFile(text);
      m_bNdisDeviceReady = 0;
      break;
    case StatusNotice::kDisconnected:
      m_qmiDeviceInfoPage.AddLog(text, 2);
      DeviceDisconnected();
      m_host.EndWaitCursor();
      break;
    case StatusNotice::kDetached:
      m_qmiDeviceInfoPage.AddLog(text, 1);
      // The connection page gets the notice's adapter list before the pages are told of the
      // disconnection.
      m_qmiConnectionPage.OnAdapterList(notice->GetAdapters());
      DeviceDisconnected();
      AppendToLogFile(text);
      m_bNdisDeviceReady = 0;
      break;
    default:
      AppendToLogFile("Error: Unknown device notice received.");
  }
}

void CQmiClientGlue::AppendToLogFile(const std::string& entry) {
  // Appended only to a file that exists (the connection page creates it);
  // each line end becomes CR LF, as a text-mode write does.
  const std::string path = (m_strProgramFolder.empty() ? std::string(".") : m_strProgramFolder) + "/" + kLogFileName;
  // Mode "r+b" opens an existing file for update and fails where there is none, whereas an append
  // mode would create it. Binary mode leaves the line ends to the loop below.
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return;
  std::string out;
  // Eight spare bytes cover the added carriage returns of a short entry; with more lines the
  // string simply grows.
  out.reserve(entry.size() + 8);
  for (char c : entry) {
    if (c == '\n') out += '\r';
    out += c;
  }
  // An "r+" file starts at position 0, so without the seek the entry would overwrite the oldest
  // ones. If the seek fails, nothing is written.
  if (std::fseek(f, 0, SEEK_END) == 0) std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}
