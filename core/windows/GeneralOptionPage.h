#pragma once
// The general option dialog (template 295): connect at start, start
// minimised, automatic launch, the password lock, sleep, and the dialling
// prefix; its buttons open the usage alert, the device information and the
// change-password dialog. The autostart values are XDG autostart entries:
// "Plugwatch" (a program beside the dashboard) by the automatic-launch
// choice, and the dashboard's own (named by string 327) by
// Setup_nAutoLaunchApp.

#include <functional>

#include "ui/BaseDialog.h"

class CGeneralOptionPage : public CBaseDialog {
 public:
  static constexpr int kTemplate = 295;
  static constexpr int kAutoConnect = 1204, kStartMini = 1205, kAutoLaunch = 1265, kLock = 1012,
                       kSleepFirst = 1212, kSleepSecond = 1213, kPrefix = 1064, kPrefixManual = 1255,
                       kPrefixAuto = 1256, kUsageAlert = 1208, kDeviceInfo = 1209, kChangePassword = 1086,
                       kClose = 1214;
  static constexpr int kMsgPasswordChanged = 416, kMsgSaved = 396, kMsgMachineEntry = 25439,
                       kOwnEntryName = 327;
  static constexpr const char* kPlugwatch = "Plugwatch";

  explicit CGeneralOptionPage(wxWindow* parent);
  bool OnInitDialog() override;

  int m_bAutoConnect = 0, m_bStartMini = 0, m_bAutoLaunch = 0, m_bAutoLaunchAtStart = 0, m_bLock = 0,
      m_nAllowSleep = 0;
  // WM_USER+6 to the main window (the password lock is on after OK).
  std::function<void()> m_onLocked;

 protected:
  void OnOK() override;

 private:
  void Load();
  void Save();
  void DoDataExchange(bool save);
  void SetPrefixChoice(bool automatic);
};

// The dashboard's own autostart entry written (Setup_nAutoLaunchApp 1) or
// deleted; a failed write shows "\nError! code=%d".
void UpdateOwnAutostartEntry();
