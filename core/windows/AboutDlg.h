#pragma once
// The core's information windows (skinned, the ordinary background): the
// About box (template 100), the device-information window (298), a window
// that shows one text for its owner (276) and the network-mode window of
// CDMA2000 modems (344). The modem queries are CDeviceQueries'; the texts
// of the modem come from the main window.

#include <memory>
#include <string>

#include "ui/BaseDialog.h"

class CDeviceQueries;
class wxTimer;

// The main window's texts the windows show.
struct DeviceTexts {
  platform::WString deviceId;  // m_strDeviceId
  platform::WString firmware;  // m_strFirmwareVersion
  platform::WString version;   // m_strVersionText
  std::string voiceMailCount = "0";  // m_strVoiceMailCount
};

class CAboutDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 100;
  static constexpr int kVersion = 1002, kFirmware = 1003, kIdentity = 1004, kPrl = 1266, kEmpty = 1182,
                       kProduct = 1198, kOs = 1285, kWebLink = 1105, kMailLink = 1097;
  // Queries the PRL at once (up to 5 s) when `queries` is given.
  CAboutDlg(wxWindow* parent, DeviceTexts texts, CDeviceQueries* queries);
  bool OnInitDialog() override;

  platform::WString m_strPrl;
  platform::WString m_strOs;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  DeviceTexts m_texts;
};

class CDeviceInfoDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 298;
  static constexpr int kIdentity = 1266, kPrl = 1267, kFirmware = 1219, kVersion = 1218, kPhonebook = 1216,
                       kMessages = 1215, kOs = 1286, kStorage = 1264, kHidden = 1265, kLabel1 = 1259,
                       kLabel2 = 1260;
  static constexpr int kPrlTimer = 1054, kPrlPeriodMs = 2000;
  // `messageCounts` gives the "ME" list's count and capacity.
  CDeviceInfoDlg(wxWindow* parent, DeviceTexts texts, CDeviceQueries* queries);
  ~CDeviceInfoDlg() override;
  bool OnInitDialog() override;

  // WM_USER+41: the counts' texts again.
  void OnRefreshCounts();
  // Timer 1054: the PRL again.
  void OnPrlTimer();
  // The hidden storage combo's choice (0 "SM" by the network type, 1 "ME").
  void OnStorageChange(int selection);

  uint16_t m_nPbUsed = 0, m_nPbTotal = 0;
  platform::WString m_strPrl;
  // PRL refusals shown so far (at most one per window).
  int m_nRefusalsShown = 0;

 private:
  void QueryPrl();
  void SetText(int id, const platform::WString& text);
  DeviceTexts m_texts;
  CDeviceQueries* m_pQueries;
  std::unique_ptr<wxTimer> m_timer;
};

// Shows m_strText (control 1199) for its owner, which changes and ends it.
class CInfoTextDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 276, kText = 1199;
  explicit CInfoTextDlg(wxWindow* parent);
  bool OnInitDialog() override;
  // UpdateData(FALSE): the text shown again.
  void ShowText();
  platform::WString m_strText;
};

// The CDMA2000 network-mode window: a radio group from 1256; Cancel, Esc,
// the close box and 1087 say "Save successfully!"; nothing is stored.
class CCdmaModeDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 344, kFirstRadio = 1256, kClose = 1087;
  explicit CCdmaModeDlg(wxWindow* parent);
  bool OnInitDialog() override;
  int m_nChoice = 0;

 protected:
  void OnOK() override;
  void OnCancel() override;
};
