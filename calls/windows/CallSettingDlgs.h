#pragma once
// The call-settings dialogs: the settings themselves (template 374: ring
// tune, prefix, voice privacy and the feature buttons that dial the
// network's forwarding and waiting codes), the forward-to number (375), the
// forwarding codes (377), the waiting codes (379), and the number-entry
// dialog of a voice message (383). Privacy, feature codes and storing are
// CCallSettings'.

#include <functional>
#include <memory>

#include "calls/CallSettings.h"
#include "ui/BaseDialog.h"

// What the dialogs reach outside themselves.
struct CallSettingActions {
  // WM_USER+5 to the main window: the call page dials the code.
  std::function<void(const platform::WString&)> dial;
  // WM_USER+57 (1): the call page dials "*" and the last ten characters.
  std::function<void(const platform::WString&)> dialVoiceMessage;
  std::function<bool()> inCall;
  // Messages (fixed texts and language strings) go here while set (tests).
  std::function<void(const platform::WString&)> message;
  // The nested dialogs are run through this while set (tests): the dialog,
  // returning its end code.
  std::function<int(CBaseDialog&)> runModal;
};

class CCallSettingDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 374, kTune = 1008, kBrowse = 1086, kTuneOn = 1012, kPrefixManual = 1255,
                       kPrefixAuto = 1256, kPrefix = 1064, kPrivacyOn = 1281, kPrivacyOff = 1282,
                       kForwardCodes = 1277, kWaitingCodes = 1280;
  static constexpr int kFeatureButtons[8] = {1268, 1269, 1270, 1273, 1274, 1275, 1276, 1278};

  CCallSettingDlg(wxWindow* parent, CModemPort* port, CAtDispatcher& dispatcher, CallSettingActions actions);
  bool OnInitDialog() override;
  CCallSettings& Settings() { return m_settings; }
  void OnFeatureButton(int id);

 protected:
  void OnOK() override;

 private:
  int RunModal(CBaseDialog& dlg);
  CCallSettings m_settings;
  CallSettingActions m_actions;
  // The ring tune's file; the field shows its name.
  platform::WString m_strTunePath;
  void ShowTune(const platform::WString& path);
};

class CForwardNumberDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 375, kNoNumber = 1272, kWithNumber = 1273, kNumber = 1020;
  CForwardNumberDlg(int mode, wxWindow* parent, std::function<void(const platform::WString&)> message);
  bool OnInitDialog() override;
  platform::WString m_strNumber;
  int m_nState = -1;  // 1 a number, 0 none

 protected:
  void OnOK() override;

 private:
  int m_nMode;
  std::function<void(const platform::WString&)> m_message;
};

class CCallForwardDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 377, kFirstEdit = 1008;
  explicit CCallForwardDlg(wxWindow* parent);
  bool OnInitDialog() override;

 protected:
  void OnOK() override;
};

class CCallWaitingDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 379, kOn = 1278, kOff = 1279;
  explicit CCallWaitingDlg(wxWindow* parent);
  bool OnInitDialog() override;

 protected:
  void OnOK() override;
};

class CDialNumberDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 383, kNumber = 1288, kPicker = 1287, kOk = 1086, kCancel = 1087;
  static constexpr size_t kMaxNumber = 18;
  CDialNumberDlg(wxWindow* parent, CallSettingActions actions);
  bool OnInitDialog() override;
  int BeepCount() const { return m_nBeeps; }

 private:
  void OnNumberChanged();
  void Submit();
  CallSettingActions m_actions;
  int m_nBeeps = 0;
  bool m_bSetting = false;
};
