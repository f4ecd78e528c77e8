#pragma once
// The message settings dialog (template 236): SMS centre (WCDMA), validity,
// delivery report, priority and deferred delivery (CDMA2000), the alert
// window and tone with the sound file, automatic replacement and the
// voice-mail number. OK (1086) saves the INI file, hands what the modem
// keeps to the settings chain and closes; the chain runs on without the
// dialog, which only listens to it while it is open.

#include "messages/windows/SmsWindowContext.h"
#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class wxCheckBox;
class wxComboBox;
class wxTextCtrl;

class CSmsSettingDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 236;
  static constexpr int kCenter = 1064, kCenterLabel = 1259, kValidity = 1202, kReport = 1203, kStorage = 1204,
                       kPriority = 3257, kPriorityLabel = 4258, kDeferredLabel = 4260, kDeferred = 4261,
                       kAlertWindow = 3363, kAlertTone = 3364, kSoundFile = 3308, kBtnBrowse = 3388,
                       kBtnPlay = 3389, kAutoReplace = 1012, kVoiceMail = 1008, kBtnOk = 1086;
  static constexpr int kMsgBrowseTitle = 397, kMsgEmptyCenter = 413;
  // The delivery-report rows ("No", "Yes") and the storage rows.
  static constexpr int kStrReportNo = 23601, kStrReportYes = 23602, kStrStorage0 = 23603;

  CSmsSettingDlg(wxWindow* parent, SmsWindowContext context);
  ~CSmsSettingDlg() override;

  bool OnInitDialog() override;
  // The default sound: the program's folder's "wav/Suprabhat.mid".
  static platform::WString DefaultSoundPath();

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
  void OnOK() override {}  // Enter does not save

 private:
  void LoadControls();
  void OnSave();
  void OnAlertWindow();
  void OnBrowse();
  void EnableTone(bool on);

  SmsWindowContext m_ctx;
  bool m_bCdma = false;
  platform::WString m_strCenterAtOpening;
  wxComboBox* m_cbValidity = nullptr;
  wxComboBox* m_cbReport = nullptr;
  wxComboBox* m_cbStorage = nullptr;
  wxComboBox* m_cbPriority = nullptr;
  wxComboBox* m_cbDeferred = nullptr;
  wxTextCtrl* m_edCenter = nullptr;
  wxTextCtrl* m_edSound = nullptr;
  // The alert sound's file; the field shows its name.
  platform::WString m_strSoundPath;
  void ShowSound(const platform::WString& path);
  wxTextCtrl* m_edVoiceMail = nullptr;
  wxCheckBox* m_ckAlertWindow = nullptr;
  wxCheckBox* m_ckAlertTone = nullptr;
  wxCheckBox* m_ckAutoReplace = nullptr;
};
