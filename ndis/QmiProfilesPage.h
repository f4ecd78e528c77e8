#pragma once
// Follows the packet-data profiles stored in the modem: asks for the profile
// list when the device connects and after a profile was deleted, and keeps
// the identity (transaction id, profile type, profile index) of the last
// request or answer that concerned one profile.

#include <cstdint>
#include <string>

#include "qmi/framework/RefPtr.h"

class INdisHost;
class QMI_WDS_CREATE_PROFILE_RSP;
class QMI_WDS_DELETE_PROFILE_REQ;
class QMI_WDS_DELETE_PROFILE_RSP;
class QMI_WDS_GET_DEFAULT_SETTINGS_REQ;
class QMI_WDS_GET_DEFAULT_SETTINGS_RSP;
class QMI_WDS_GET_PROFILE_LIST_RSP;
class QMI_WDS_GET_PROFILE_SETTINGS_REQ;
class QMI_WDS_GET_PROFILE_SETTINGS_RSP;
class QMI_WDS_MODIFY_PROFILE_SETTINGS_RSP;

class CQmiProfilesPage {
 public:
  void SetMainWindow(INdisHost* mainWindow) { m_pMainWnd = mainWindow; }

  void OnDeviceConnected();
  void OnDeviceDisconnected() {}
  void OnGetProfileListResp(RefPtr<QMI_WDS_GET_PROFILE_LIST_RSP>) {}
  void OnGetDefaultSettingsReq(RefPtr<QMI_WDS_GET_DEFAULT_SETTINGS_REQ> request);
  void OnGetDefaultSettingsResp(RefPtr<QMI_WDS_GET_DEFAULT_SETTINGS_RSP>) {}
  void OnGetProfileSettingsReq(RefPtr<QMI_WDS_GET_PROFILE_SETTINGS_REQ> request);
  void OnGetProfileSettingsResp(RefPtr<QMI_WDS_GET_PROFILE_SETTINGS_RSP>) {}
  void OnCreateProfileResp(RefPtr<QMI_WDS_CREATE_PROFILE_RSP> response);
  void OnModifyProfileSettingsResp(RefPtr<QMI_WDS_MODIFY_PROFILE_SETTINGS_RSP>) {}
  void OnDeleteProfileReq(RefPtr<QMI_WDS_DELETE_PROFILE_REQ> request);
  void OnDeleteProfileResp(RefPtr<QMI_WDS_DELETE_PROFILE_RSP> response);

  uint16_t GetLastTxId() const { return m_nLastTxId; }
  uint8_t GetLastProfileType() const { return m_nLastProfileType; }
  uint8_t GetLastProfileIndex() const { return m_nLastProfileIndex; }

  static std::string ProfileListRequest();

 private:
  INdisHost* m_pMainWnd = nullptr;
  uint16_t m_nLastTxId = 0;
  uint8_t m_nLastProfileType = 255;
  uint8_t m_nLastProfileIndex = 255;
};
