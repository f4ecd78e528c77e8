#pragma once
// Asks the modem who it is each time the QMI device connects (six DMS
// queries) and formats the answers as display lines that reach no view. It is
// also the log sink of the main window's QMI notice handling (AddLog), which
// keeps nothing; a test may watch it through a hook.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qmi/framework/RefPtr.h"

class INdisHost;
class QMI_DMS_GET_DEVICE_CAP_RSP;
class QMI_DMS_GET_DEVICE_MFR_RSP;
class QMI_DMS_GET_DEVICE_MODEL_ID_RSP;
class QMI_DMS_GET_DEVICE_REV_ID_RSP;
class QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP;
class QMI_DMS_GET_MSISDN_RSP;

class CQmiDeviceInfoPage {
 public:
  using LogHook = std::function<void(const std::string& text, int flag)>;

  void SetMainWindow(INdisHost* mainWindow) { m_pMainWnd = mainWindow; }

  void OnDeviceConnected();
  void OnDeviceDisconnected() {}
  void OnGetDeviceMfrResp(RefPtr<QMI_DMS_GET_DEVICE_MFR_RSP> response);
  void OnGetDeviceModelIdResp(RefPtr<QMI_DMS_GET_DEVICE_MODEL_ID_RSP> response);
  void OnGetDeviceRevIdResp(RefPtr<QMI_DMS_GET_DEVICE_REV_ID_RSP> response);
  void OnGetMsisdnResp(RefPtr<QMI_DMS_GET_MSISDN_RSP> response);
  void OnGetDeviceSerialNumbersResp(RefPtr<QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP> response);
  void OnGetDeviceCapResp(RefPtr<QMI_DMS_GET_DEVICE_CAP_RSP> response);

  // Keeps nothing; returns the flag's low byte. The hook (tests) sees each call.
  uint8_t AddLog(const std::string& text, int flag);
  void SetLogHook(LogHook hook) { m_logHook = std::move(hook); }

  static std::vector<std::string> RequestTexts();
  static std::string SerialNumbersLine(const QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP& response);
  static std::vector<std::string> CapabilityLines(const QMI_DMS_GET_DEVICE_CAP_RSP& response);

 private:
  INdisHost* m_pMainWnd = nullptr;
  LogHook m_logHook;
};
