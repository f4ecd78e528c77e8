/*
 * Sends a fixed set of identity queries through the main window when the device connects, and
 * turns each answer into display text that is then dropped. No answer is stored and no handler
 * depends on another, so the answers may come in any order. The static line builders need no
 * window and can be called on their own.
 */
#include "ndis/QmiDeviceInfoPage.h"

#include "ndis/NdisHost.h"
#include "ndis/RequestText.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_CAP_RSP.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_MFR_RSP.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_MODEL_ID_RSP.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_REV_ID_RSP.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP.h"
#include "qmi/messages/QMI_DMS_GET_MSISDN_RSP.h"

// The queries carry no attributes, so each text is the message name followed by "{}" on a second
// line. They are sent in the order listed.
std::vector<std::string> CQmiDeviceInfoPage::RequestTexts() {
  std::vector<std::string> texts;
  for (const char* name : {"QMI_DMS_GET_DEVICE_MFR_REQ", "QMI_DMS_GET_DEVICE_MODEL_ID_REQ",
                           "QMI_DMS_GET_DEVICE_REV_ID_REQ", "QMI_DMS_GET_MSISDN_REQ",
                           "QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ", "QMI_DMS_GET_DEVICE_CAP_REQ"})
    texts.push_back(NdisRequestText(name));
  return texts;
}

void CQmiDeviceInfoPage::OnDeviceConnected() {
  if (!m_pMainWnd) return;
  for (const auto& text : RequestTexts()) m_pMainWnd->SendQmiRequest(text);
}

// The display lines go nowhere: the object has no view.
void CQmiDeviceInfoPage::OnGetDeviceMfrResp(RefPtr<QMI_DMS_GET_DEVICE_MFR_RSP> r) {
  if (r) (void)("Manufacturer: " + r->GetDeviceManufacturer());
}
void CQmiDeviceInfoPage::OnGetDeviceModelIdResp(RefPtr<QMI_DMS_GET_DEVICE_MODEL_ID_RSP> r) {
  if (r) (void)("Model ID: " + r->GetDeviceModelId());
}
void CQmiDeviceInfoPage::OnGetDeviceRevIdResp(RefPtr<QMI_DMS_GET_DEVICE_REV_ID_RSP> r) {
  if (r) (void)("Revision ID: " + r->GetDeviceRevId());
}
void CQmiDeviceInfoPage::OnGetMsisdnResp(RefPtr<QMI_DMS_GET_MSISDN_RSP> r) {
  if (r) (void)("ISDN: " + r->GetVoiceNumber());
}
void CQmiDeviceInfoPage::OnGetDeviceSerialNumbersResp(RefPtr<QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP> r) {
  if (r) SerialNumbersLine(*r);
}
void CQmiDeviceInfoPage::OnGetDeviceCapResp(RefPtr<QMI_DMS_GET_DEVICE_CAP_RSP> r) {
  if (r) CapabilityLines(*r);
}

// Identifiers that did not come add nothing, so a response without any gives "". IMEI 12 with MEID
// 34 gives "IMEI: 12  MEID: 34".
std::string CQmiDeviceInfoPage::SerialNumbersLine(const QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP& r) {
  std::string line;
  if (r.HasEsn()) line += "ESN: " + r.GetEsn();
  if (r.HasImei()) line += "IMEI: " + r.GetImei();
  if (r.HasMeid()) line += "  MEID: " + r.GetMeid();
  return line;
}

// Only the value 1 reads as "Not Supported"; every other value, 0 included, reads as "Supported".
std::vector<std::string> CQmiDeviceInfoPage::CapabilityLines(const QMI_DMS_GET_DEVICE_CAP_RSP& r) {
  return {std::string("SIM: ") + (r.GetSimCapability() == 1 ? "Not Supported" : "Supported"),
          "Max TX Rate Cap: " + std::to_string(r.GetMaxTxChannelRate()),
          "Max RX Rate Cap: " + std::to_string(r.GetMaxRxChannelRate())};
}

uint8_t CQmiDeviceInfoPage::AddLog(const std::string& text, int flag) {
  // Calling an empty std::function would throw, so the hook is tested first.
  if (m_logHook) m_logHook(text, flag);
  // Keeps the low eight bits: 0x1FF and -1 both return 255.
  return static_cast<uint8_t>(flag & 0xFF);
}
