#pragma once
// The usage-alert settings (template 299): the kind of limit (radios
// 1135/1136), the volume in megabytes (1064) or the hours and minutes
// (1009/1010), the start date (1008), what happens when the limit is reached
// (prompt 1225, disconnect 1226, password 1227) and the change-password
// button 1086. OK saves and stays open; the close command leaves.

#include "connection/UsageAlert.h"
#include "ui/BaseDialog.h"

class wxDatePickerCtrl;

class CUsageAlertDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 299;
  static constexpr int kRadioVolume = 1135, kRadioTime = 1136, kVolume = 1064, kHours = 1009, kMinutes = 1010,
                       kDate = 1008, kPrompt = 1225, kDisconnect = 1226, kPassword = 1227, kChangePassword = 1086;
  static constexpr int kMsgSaved = 396, kMsgPasswordChanged = 416, kTitle = 272;
  static constexpr const char16_t* kTextNotInteger = u"Please enter an integer.";

  explicit CUsageAlertDlg(wxWindow* parent);
  bool OnInitDialog() override;

  // The values the controls show.
  UsageLimitSettings m_values;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
  void OnOK() override;

 private:
  void LoadFromSettings();
  void ResetToDefaults();
  void SaveToSettings();
  void UpdateActionControls();
  void UpdateKindControls();
  void WriteControls();
  // False (with the framework's message) when an edit holds no integer.
  bool ReadControls();
  void OnChangePassword();
};
