/*
 * Records which profile was last dealt with, from requests as well as from responses, and asks for
 * the profile list through the main window. The stored fields are overwritten by each later
 * message, whoever sent the request.
 */
#include "ndis/QmiProfilesPage.h"

#include "ndis/NdisHost.h"
#include "ndis/RequestText.h"
#include "qmi/messages/QMI_WDS_CREATE_PROFILE_RSP.h"
#include "qmi/messages/QMI_WDS_DELETE_PROFILE_REQ.h"
#include "qmi/messages/QMI_WDS_GET_DEFAULT_SETTINGS_REQ.h"
#include "qmi/messages/QMI_WDS_GET_PROFILE_SETTINGS_REQ.h"

std::string CQmiProfilesPage::ProfileListRequest() { return NdisRequestText("QMI_WDS_GET_PROFILE_LIST_REQ"); }

void CQmiProfilesPage::OnDeviceConnected() {
  if (m_pMainWnd) m_pMainWnd->SendQmiRequest(ProfileListRequest());
}

void CQmiProfilesPage::OnGetDefaultSettingsReq(RefPtr<QMI_WDS_GET_DEFAULT_SETTINGS_REQ> request) {
  if (!request) return;
  // This request supplies no profile index, so the index of the previous message stays.
  m_nLastTxId = request->GetTransactionId();
  m_nLastProfileType = request->GetProfileType();
}

void CQmiProfilesPage::OnGetProfileSettingsReq(RefPtr<QMI_WDS_GET_PROFILE_SETTINGS_REQ> request) {
  if (!request) return;
  m_nLastTxId = request->GetTransactionId();
  m_nLastProfileType = request->GetProfileType();
  m_nLastProfileIndex = request->GetProfileIndex();
}

void CQmiProfilesPage::OnCreateProfileResp(RefPtr<QMI_WDS_CREATE_PROFILE_RSP> response) {
  // A failed create leaves the earlier identity untouched.
  if (!response || response->GetResultCode() != 0) return;
  m_nLastTxId = response->GetTransactionId();
  m_nLastProfileType = response->GetProfileType();
  m_nLastProfileIndex = response->GetProfileIndex();
}

// Records the request before its outcome is known, so a delete that later fails still leaves its
// index here.
void CQmiProfilesPage::OnDeleteProfileReq(RefPtr<QMI_WDS_DELETE_PROFILE_REQ> request) {
  if (!request) return;
  m_nLastTxId = request->GetTransactionId();
  m_nLastProfileType = request->GetProfileType();
  m_nLastProfileIndex = request->GetProfileIndex();
}

void CQmiProfilesPage::OnDeleteProfileResp(RefPtr<QMI_WDS_DELETE_PROFILE_RSP>) {
  // The response's content is not examined: each call asks for the list once.
  if (m_pMainWnd) m_pMainWnd->SendQmiRequest(ProfileListRequest());
}
