#pragma once
// The new-profile dialog (template 343): name 1148, number 1159 (dial-up
// only), user name 1160, password 1161, default check 1012, CHAP/PAP radios
// 1208/1209, automatic/specific address radios 1288/1290 and the five
// address fields 1286, 1287, 1289, 1291, 1292 (IP, DNS, alternate DNS, WINS,
// alternate WINS). OK ends the dialog only when the values pass the checks.

#include "connection/ProfileRules.h"
#include "ui/BaseDialog.h"

class CConnProfile;
class CIpAddressCtrl;

class CProfileAdvancedDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 343;
  static constexpr int kName = 1148, kNumber = 1159, kUserName = 1160, kPassword = 1161, kDefault = 1012,
                       kRadioChap = 1208, kRadioPap = 1209, kRadioAuto = 1288, kRadioSpecific = 1290;
  static constexpr int kAddressIds[5] = {1286, 1287, 1289, 1291, 1292};

  // `mode`: 0 a new NDIS profile, 1 a new dial-up profile; `store`: the
  // store of that mode, whose names a new one must not repeat.
  CProfileAdvancedDlg(wxWindow* parent, int mode, CConnProfile* store);
  bool OnInitDialog() override;

  // The values; filled from the controls by OK.
  profile_rules::NewProfile m_values;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
  void OnOK() override;

 private:
  void ReadControls();
  void WriteControls();
  void EnableAddresses();
  CIpAddressCtrl* Address(size_t i) const;

  int m_nMode;
  CConnProfile* m_pStore;
};
