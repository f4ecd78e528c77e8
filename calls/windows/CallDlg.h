#pragma once
// The call page of the main window's tab container: the display, the number
// field, the keypad, dial, hang-up and erase, the contact picker, the
// volume slider and the call lists. The call control is the wx-free
// CCallPageLogic and the lists are CCallListModel; this window shows their
// state and turns clicks into their calls.

#include <functional>
#include <memory>
#include <string>

#include <wx/font.h>

#include "calls/CallListModel.h"
#include "calls/CallPageLogic.h"
#include "core/windows/TabedDialog.h"

class CAtDispatcher;
class CModemPort;
class CPbData;
class CColorTabCtrl;
class CCallListCtrl;
class CVolumeSliderCtrl;
class wxStaticText;
class wxTextCtrl;
namespace platform {
class WxUiThread;
}

class CCallDlg : public CTabedDialog, public ICallPageView {
 public:
  static constexpr int kTemplate = 133;
  static constexpr int kNumber = 1020, kDisplayData = 1023, kDisplay = 1140, kVolume = 1025;
  static constexpr int kKeys[12] = {1021, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043};
  static constexpr char16_t kKeyChars[12] = {u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'*', u'0', u'#'};
  static constexpr int kBtnDial = 1008, kBtnHangUp = 1044, kBtnErase = 1145, kBtnContacts = 1146;
  static constexpr int kTabs = 3360, kList = 3362;
  static constexpr int kCmdCall = 1010, kCmdMessage = 1005, kCmdSave = 1086, kCmdDelete = 1087, kCmdLog = 1015;
  static constexpr long kLongPressMs = 500;

  struct Context {
    CModemPort* port = nullptr;
    CAtDispatcher* dispatcher = nullptr;
    CHistData* hist = nullptr;
    CPbData* pb = nullptr;
    ICallPageHost* host = nullptr;
    // A host the page keeps for its life (or none).
    std::shared_ptr<ICallPageHost> ownedHost;
    std::string logPath;
    // The identity dialog of a service code; the compose dialog and the
    // save-number dialog on a number; the contact picker (a number or empty).
    std::function<void(int mode)> openIdentity;
    std::function<void(const platform::WString&)> composeMessage;
    std::function<void(const platform::WString&)> saveNumber;
    std::function<platform::WString()> pickContact;
  };

  CCallDlg(wxWindow* parent, Context context);
  ~CCallDlg() override;
  bool OnInitDialog() override;
  // The display's font (control 1140), with a stand-in where its face is
  // not installed.
  static wxFont DisplayFont();
  bool CanLeavePage() override;

  CCallPageLogic& Logic() { return *m_logic; }
  CCallListModel& Lists() { return m_lists; }
  // Fills the list control from the shown list.
  void RefreshCallList();
  // WM_USER+1 (page ids 1010, 1005, 1086, 1087, 1015 and the menu's).
  void OnListCommand(int command);
  // A key button's click with its press length.
  void OnKeyButton(int id, long pressMs);
  void OnEraseButton(long pressMs);

  // Message boxes and confirmations go here while set (tests); the
  // confirmation's answer is `true` for Yes.
  static std::function<bool(const platform::WString&)>& MessageHook();

  // ---- ICallPageView ----
  void MessageBoxText(const platform::WString& text) override;
  void MessageBoxString(int id) override;
  platform::WString LoadString(int id) override;
  void Beep() override;
  void ShowMembers() override;
  void OpenIdentity(int mode) override;
  void SetVolumeActive(bool active) override;
  void ShowCallButtons(bool show) override;
  void ListChanged(int list) override;
  platform::WString ContactName(const platform::WString& number) override;

  int BeepCount() const { return m_nBeeps; }

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  void OnButton(wxCommandEvent& e);
  bool Confirm(const platform::WString& text);
  platform::WString FormatDate(double ole) const;

  Context m_ctx;
  std::unique_ptr<platform::WxUiThread> m_ownUi;
  std::unique_ptr<CCallPageLogic> m_logic;
  CCallListModel m_lists;
  wxTextCtrl* m_edNumber = nullptr;
  wxStaticText* m_stDisplay = nullptr;
  CColorTabCtrl* m_tabs = nullptr;
  CCallListCtrl* m_list = nullptr;
  CVolumeSliderCtrl* m_slider = nullptr;
  bool m_bSettingNumber = false;
  int m_nBeeps = 0;
};
