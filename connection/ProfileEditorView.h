#pragma once
// What the profile editor's logic asks of its window: message boxes, the
// values of its controls read and written in one go, the profile list, the
// enabled state of the number and address controls, the new-profile dialog,
// the connection page's refresh and the end of the dialog. The window
// (CProfileDlg) implements it; headless tests use a fake.

#include <vector>

#include "connection/ProfileRules.h"
#include "platform/text/WideText.h"

// The values the editor exchanges with its controls.
struct ProfileControls {
  platform::WString number;    // 1116
  platform::WString userName;  // 1027
  platform::WString password;  // 1028
  bool isDefault = false;      // 1012
  int addrMode = 0;            // 1291 (0) / 1292 (1)
  int selector = 1;            // 1229 (0, NDIS) / 1230 (1, dial-up)
  ProfileAddresses addrs{};    // 1295 to 1299
};

class IProfileEditorView {
 public:
  enum Answer { kIdOk = 1, kIdYes = 6, kIdNo = 7 };
  enum Box {
    kBoxOk,             // OK
    kBoxInfo,           // OK, information icon
    kBoxYesNoQuestion,  // Yes and No, question icon
  };

  virtual ~IProfileEditorView() = default;

  virtual int MessageBox(const platform::WString& text, Box box) = 0;
  // The editor's own box (OK, the application's name as caption).
  virtual void OwnMessageBox(const platform::WString& text) = 0;
  virtual platform::WString String(int id) = 0;

  // Reads every control into `values` (addresses included).
  virtual void ReadControls(ProfileControls& values) = 0;
  // Shows `values` in the controls.
  virtual void WriteControls(const ProfileControls& values) = 0;
  virtual void EnableNumber(bool enable) = 0;
  virtual void EnableAddresses(bool enable) = 0;
  // The profile list (1060): `selected` -1 for none.
  virtual void FillList(const std::vector<platform::WString>& names, int selected) = 0;
  virtual int SelectedIndex() = 0;

  // Runs the new-profile dialog in `mode` (0 NDIS, 1 dial-up); true with
  // its values when it ended with OK.
  virtual bool RunNewProfile(int mode, profile_rules::NewProfile& out) = 0;
  // The connection page takes the dial-up store again and rebuilds its list.
  virtual void RefreshConnectPage() = 0;
  // The modem's name for a dial-up entry.
  virtual platform::WString ModemName() = 0;
  // Ends the dialog (the cancel result).
  virtual void EndDialog() = 0;
};
