/*
 * Turns the connect, abort and disconnect actions into request texts for the main window and keeps
 * the session state that the modem's answers produce. A connect first opens the device, then
 * reports connecting and sends the start. It ends in OnStartNetworkInterfaceResp or in
 * SetDisconnected, which both clear the connecting flag. The stop request names the handle from
 * the start's answer, and the abort request names the stored transaction id. Uses of the main
 * window are guarded, so requests can be built without one.
 */
#include "ndis/QmiConnectionPage.h"

#include <cmath>

#include "ndis/NdisHost.h"
#include "ndis/QmiStatisticsPage.h"
#include "ndis/RequestText.h"
#include "platform/text/WideText.h"
#include "qmi/framework/QmiMessage.h"
#include "qmi/framework/QmiNames.h"
#include "qmi/messages/QMI_DMS_EVENT_REPORT_IND.h"
#include "qmi/messages/QMI_DMS_GET_POWER_STATE_RSP.h"
#include "qmi/messages/QMI_NAS_EVENT_REPORT_IND.h"
#include "qmi/messages/QMI_NAS_GET_SERVING_SYSTEM_IND.h"
#include "qmi/messages/QMI_NAS_GET_SERVING_SYSTEM_RSP.h"
#include "qmi/messages/QMI_NAS_GET_SIGNAL_STRENGTH_RSP.h"
#include "qmi/messages/QMI_WDS_PKT_SRVC_STATUS_IND.h"

// Cleared by the first kConnect even when that start is refused or fails, and not set again in
// this class. It outlives any single page object.
bool g_bFirstNdisConnect = true;

namespace {

// One profile text as the start request carries it: the field converted to
// the ANSI code page; an empty one is first replaced by "NULL" in the
// profile copy. `ok` turns false when the value may not be sent: a character
// the code page lacks (it would go out as '?'), a brace (the factory ends the
// attributes at the first '}'), or what the text form's check refuses (white
// space and control characters, which would split into further attributes).
std::string ProfileValue(char16_t* field, size_t capacity, const char* attribute, bool& ok) {
  platform::WString wide = platform::FromBuffer(field, capacity);
  std::string ansi = platform::WideToAnsi(wide);
  // The replacement is written back into the profile, so a second call finds "NULL" there and
  // returns the same value. Without it the attribute's line would end after its name, with no
  // value.
  if (ansi.empty()) {
    platform::CopyToBuffer(field, capacity, u"NULL");
    wide = u"NULL";
    ansi = "NULL";
  }
  // The round trip finds lost characters: a substitute converts back to something other than the
  // original, so the two wide texts differ.
  ok = platform::AnsiToWide(ansi) == wide && ansi.find_first_of("{}") == std::string::npos &&
       QmiMessage::CheckTextValue(attribute, ansi);
  return ansi;
}

}  // namespace

// Returns before the modem has answered. A null record keeps the profile copy of an earlier
// connect. Abort and disconnect change no state here; the state moves when SetDisconnected is
// called later.
void CQmiConnectionPage::Connect(int action, const ConnProfileRecord* record) {
  std::string text;
  switch (action) {
    case kConnect: {
      if (record) m_profile = *record;
      // Must come before the send, because a start needs an open device.
      ConnectDevice();
      std::string refusedField;
      text = BuildStartRequest(&refusedField);
      // Posted before the outcome of the send is known, so a refused attempt still shows up as
      // connecting followed by down.
      SetConnecting();
      // From the second connect on, the channel rate request goes out ahead of the start.
      if (g_bFirstNdisConnect)
        g_bFirstNdisConnect = false;
      else if (m_pMainWnd)
        m_pMainWnd->GetQmiStatisticsPage().RequestChannelRate();
      // A start that is never written (a refused value, no device, a text
      // the QMI layer refuses) ends the attempt at once, so the page does
      // not wait for an answer that cannot come.
      const bool sent = !text.empty() && m_pMainWnd && m_pMainWnd->SendQmiRequest(text) != 0;
      if (!sent) {
        SetDisconnected();
        // Only a refused profile value fills refusedField. The box names the field and leaves the
        // value out, since it may be a password.
        if (!refusedField.empty() && m_pMainWnd)
          m_pMainWnd->ShowMessageBox("The connection profile's " + refusedField +
                                     " cannot be used: it holds a blank, a brace, a control character or a "
                                     "character that this system's code page lacks.");
      }
      return;
    }
    case kAbort:
      text = BuildAbortRequest();
      break;
    case kDisconnect:
      text = BuildStopRequest();
      break;
    default:
      if (m_pMainWnd) m_pMainWnd->ShowMessageBox("Connect button has invalid text.");
      break;
  }
  if (m_pMainWnd) m_pMainWnd->SendQmiRequest(text);
}

void CQmiConnectionPage::ConnectDevice() {
  if (m_pMainWnd) m_pMainWnd->ConnectQmiDevice(m_strAdapterName);
}

void CQmiConnectionPage::SetConnecting() {
  m_bConnecting = true;
  if (m_pMainWnd) m_pMainWnd->PostNdisState(kStateConnecting);
}

// Converts all three fields before testing any, so empty ones become "NULL" in the profile even
// when another field is refused. If several are refused, the APN is named first, then the user
// name, then the password.
std::string CQmiConnectionPage::BuildStartRequest(std::string* refusedField) {
  bool apnOk, userOk, passwordOk;
  const std::string apn = ProfileValue(m_profile.m_szApn, ConnProfileRecord::kApnUnits, "ApnName", apnOk);
  const std::string user =
      ProfileValue(m_profile.m_szUserName, ConnProfileRecord::kUserUnits, "Username", userOk);
  const std::string password =
      ProfileValue(m_profile.m_szPassword, ConnProfileRecord::kPasswordUnits, "Password", passwordOk);
  if (!apnOk || !userOk || !passwordOk) {
    if (refusedField) *refusedField = !apnOk ? "APN" : !userOk ? "user name" : "password";
    return {};
  }
  // Any authentication type other than 0 gives AuthPref 1: types 1 and 7 both send "1", while 0
  // sends "2".
  return NdisRequestText("QMI_WDS_START_NETWORK_INTERFACE_REQ",
                         {{"TechPref", "1"},
                          {"ApnName", apn},
                          {"AuthPref", m_profile.m_nAuthType != 0 ? "1" : "2"},
                          {"Username", user},
                          {"Password", password}});
}

// The id stays stored after its start was answered, so an abort can name a start that is already
// finished. Before the first start it is 0.
std::string CQmiConnectionPage::BuildAbortRequest() const {
  return NdisRequestText("QMI_WDS_ABORT_REQ", {{"TxId", std::to_string(m_nPendingStartTxId)}});
}

std::string CQmiConnectionPage::BuildStopRequest() const {
  return NdisRequestText("QMI_WDS_STOP_NETWORK_INTERFACE_REQ", {{"PktDataHandle", std::to_string(m_nPktDataHandle)}});
}

std::vector<std::string> CQmiConnectionPage::DeviceRequestTexts() {
  // RangeLimit occurs five times, which works because the attributes are a list of pairs; a map
  // would keep just one. The outer limits, -106 and -80, are the 0 and 100 ends of SignalPosition.
  return {NdisRequestText("QMI_DMS_GET_POWER_STATE_REQ"),
          NdisRequestText("QMI_DMS_SET_EVENT_REPORT_REQ", {{"PowerStateReportMode", "1"},
                                                           {"BatteryLvlLowerLimit", "50"},
                                                           {"BatteryLvlUpperLimit", "50"}}),
          NdisRequestText("QMI_NAS_GET_SIGNAL_STRENGTH_REQ") + "\n",
          NdisRequestText("QMI_NAS_SET_EVENT_REPORT_REQ", {{"ReportSigStrength", "1"},
                                                           {"RangeLimit", "-106"},
                                                           {"RangeLimit", "-100"},
                                                           {"RangeLimit", "-93"},
                                                           {"RangeLimit", "-86"},
                                                           {"RangeLimit", "-80"}}),
          NdisRequestText("QMI_NAS_GET_SERVING_SYSTEM_REQ")};
}

// The first adapter wins. An empty list leaves the earlier name in place; OnDeviceDisconnected is
// what clears it.
void CQmiConnectionPage::OnAdapterList(const std::vector<std::string>& adapters) {
  if (!adapters.empty()) m_strAdapterName = adapters.front();
}

void CQmiConnectionPage::OnDeviceConnected() {
  if (!m_pMainWnd) return;
  for (const auto& text : DeviceRequestTexts()) m_pMainWnd->SendQmiRequest(text);
}

void CQmiConnectionPage::OnDeviceDisconnected() {
  // Without this test, unplugging an idle device would also post the down state.
  if (m_bSessionUp) SetDisconnected();
  m_strAdapterName.clear();
}

// The fields are set before the window is called, so a host that reads them back during the call
// sees the session up.
void CQmiConnectionPage::OnStartNetworkInterfaceResp(uint32_t pktDataHandle) {
  m_bSessionUp = true;
  m_nPktDataHandle = pktDataHandle;
  m_bConnecting = false;
  if (m_pMainWnd) {
    m_pMainWnd->PostNdisState(kStateUp);
    m_pMainWnd->OnNdisSessionUp();
  }
}

void CQmiConnectionPage::SetDisconnected() {
  // Saved before the flag is cleared. Repeated calls each post the down state, but
  // OnNdisSessionDown runs just once per session.
  const bool wasUp = m_bSessionUp;
  m_bSessionUp = false;
  m_nPktDataHandle = 0;
  m_bConnecting = false;
  if (m_pMainWnd) {
    m_pMainWnd->PostNdisState(kStateDown);
    if (wasUp) m_pMainWnd->OnNdisSessionDown();
  }
}

// Status 1 ends the session only when no reconfiguration is required: the pair 1 and 0 ends it, 1
// and 1 leaves it up. Indications that arrive while no session is up are ignored.
void CQmiConnectionPage::OnPktSrvcStatusInd(RefPtr<QMI_WDS_PKT_SRVC_STATUS_IND> indication) {
  if (indication && m_bSessionUp && indication->GetConnectionStatus() == 1 &&
      indication->GetReconfigurationRequired() == 0)
    SetDisconnected();
}

void CQmiConnectionPage::OnGetSignalStrengthResp(RefPtr<QMI_NAS_GET_SIGNAL_STRENGTH_RSP> r) {
  if (r) ShowSignal(r->GetSignalStrength(), r->GetRadioIf());
}

void CQmiConnectionPage::OnNasEventReportInd(RefPtr<QMI_NAS_EVENT_REPORT_IND> i) {
  if (i) ShowSignal(i->GetSignalStrength(), i->GetRadioIf());
}

void CQmiConnectionPage::OnGetServingSystemResp(RefPtr<QMI_NAS_GET_SERVING_SYSTEM_RSP> r) {
  if (r) ShowServingSystem(r->GetCsAttachState(), r->GetPsAttachState());
}

void CQmiConnectionPage::OnServingSystemInd(RefPtr<QMI_NAS_GET_SERVING_SYSTEM_IND> i) {
  if (i) ShowServingSystem(i->GetCsAttachState(), i->GetPsAttachState());
}

// Power state and battery level are read and shown nowhere.
void CQmiConnectionPage::OnGetPowerStateResp(RefPtr<QMI_DMS_GET_POWER_STATE_RSP> r) {
  if (r) (void)(r->GetPowerStatus() + r->GetBatteryLvl());
}

void CQmiConnectionPage::OnDmsEventReportInd(RefPtr<QMI_DMS_EVENT_REPORT_IND> i) {
  if (i) (void)(i->GetPowerStatus() + i->GetBatteryLvl());
}

std::string CQmiConnectionPage::SignalText(uint8_t radioInterface) { return RadioIfName(radioInterface); }

// 100.0 forces a floating division, and the result is not clamped: -94 gives 1200 / 26 = 46.15, so
// 46, while -75 gives 119 and -110 gives -15.
int CQmiConnectionPage::SignalPosition(int8_t dbm) {
  return static_cast<int>(std::trunc((dbm + 106) * 100.0 / 26.0));
}

// The object has no view: the display hooks compute what a view would show.
void CQmiConnectionPage::ShowSignal(int8_t dbm, uint8_t radioInterface) {
  (void)SignalText(radioInterface);
  (void)SignalPosition(dbm);
}

void CQmiConnectionPage::ShowServingSystem(uint8_t, uint8_t) {}
