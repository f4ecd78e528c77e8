#pragma once
// The connection profile editor (template 342): the profiles of the dial-up
// or NDIS store in the list 1060, the shown profile's number 1116, user name
// 1027, password 1028, default check 1012, address radios 1291/1292 and
// address fields 1295 to 1299, the store radios 1229/1230 (shown when the
// NDIS road is offered), and the buttons new 1015, save 1125, delete 1087
// and information 1032. Its logic is CProfileEditor.

#include <functional>
#include <memory>

#include "connection/ProfileEditor.h"
#include "connection/ProfileEditorView.h"
#include "ui/BaseDialog.h"

class CConnProfile;
class CIpAddressCtrl;

class CProfileDlg : public CBaseDialog, public IProfileEditorView {
 public:
  static constexpr int kTemplate = 342, kInfoTemplate = 160;
  static constexpr int kList = 1060, kNumber = 1116, kUserName = 1027, kPassword = 1028, kDefault = 1012,
                       kRadioAuto = 1291, kRadioSpecific = 1292, kRadioNdis = 1229, kRadioDial = 1230,
                       kNew = 1015, kSave = 1125, kDelete = 1087, kInfo = 1032, kStoreGroup = 1231;
  static constexpr int kAddressIds[5] = {1295, 1296, 1297, 1298, 1299};

  // What the editor reaches of the application and the main window.
  struct Host {
    CConnProfile* dialStore = nullptr;
    CConnProfile* ndisStore = nullptr;
    platform::ras::IRas* ras = nullptr;
    std::function<void()> refreshConnectPage;
    std::function<platform::WString()> modemName;
  };

  CProfileDlg(wxWindow* parent, Host host);
  bool OnInitDialog() override;
  CProfileEditor& Editor() { return *m_editor; }
  CIpAddressCtrl* Address(size_t i) const;

  // ---- IProfileEditorView ----
  int MessageBox(const platform::WString& text, Box box) override;
  void OwnMessageBox(const platform::WString& text) override;
  platform::WString String(int id) override;
  void ReadControls(ProfileControls& values) override;
  void WriteControls(const ProfileControls& values) override;
  void EnableNumber(bool enable) override;
  void EnableAddresses(bool enable) override;
  void FillList(const std::vector<platform::WString>& names, int selected) override;
  int SelectedIndex() override;
  bool RunNewProfile(int mode, profile_rules::NewProfile& out) override;
  void RefreshConnectPage() override;
  platform::WString ModemName() override;
  void EndDialog() override;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  Host m_host;
  std::unique_ptr<CProfileEditor> m_editor;
};
