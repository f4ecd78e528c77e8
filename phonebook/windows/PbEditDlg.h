#pragma once
// The contact edit dialog (template 159): name 1058, mobile 1159, home 1160,
// office 1161 (dial-character number edits), e-mail 1162, note 1163, group
// combo 1251, the photo (button 1086 chooses it, static 1205 shows it). It
// makes a new contact (index -1, or -3 from the save-number dialog) or
// changes one (-2); a device-memory entry has only a name and a number. The
// checks are the wx-free rules of phonebook/PbEditRules.h.

#include <functional>
#include <memory>

#include "phonebook/PbContactRecord.h"
#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class CPbData;
class CPhoneBookDlg;
class COlePicture;

class CPbEditDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 159;
  static constexpr int kName = 1058, kMobile = 1159, kHome = 1160, kOffice = 1161, kEmail = 1162, kNote = 1163,
                       kGroup = 1251, kBtnPhoto = 1086, kPhoto = 1205;
  static constexpr int kMsgBadNumber = 195, kMsgBadPicture = 208, kMsgNoName = 179;

  // `numberField` 1 mobile, 2 home, 3 office, 0 none: where `number` goes.
  CPbEditDlg(wxWindow* parent, int index, int numberField, platform::WStringView number);
  ~CPbEditDlg() override;

  bool OnInitDialog() override;
  // The contact as the texts stand (Id 0).
  PbContactRecord Record() const;
  // Shows `path` in static 1205; false when it is no picture.
  bool DrawPhoto(const std::string& path);
  // Button 1086.
  void OnChoosePhoto();
  bool PictureShown() const;

  int m_nContactSlot = -1;
  platform::WString m_strName, m_strMobile, m_strOldName, m_strOldNumber, m_strHome, m_strGroup, m_strOldGroup,
      m_strOffice, m_strEmail, m_strNote, m_strPhoto, m_strOldPhoto;
  bool m_bPhotoChanged = false;
  CPbData* m_pStore = nullptr;
  PbContactRecord* m_pDeviceList = nullptr;
  int m_nDeviceCount = 0;
  int m_bDeviceEntry = 0;
  int m_nIndex;
  int m_nNumberField;
  char16_t m_szNumber[34] = {};
  // The page a new contact goes to (WM_USER+24, +28).
  CPhoneBookDlg* m_pPage = nullptr;
  // WM_USER+27 to a save-number parent: 0 saved, 1 cancelled.
  std::function<void(int)> m_onParentNotice;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void ReadControls();
  void OnNumberChanged(int id);
  platform::WString m_strShownName, m_strShownMobile, m_strShownHome, m_strShownOffice, m_strShownEmail,
      m_strShownNote;
  platform::WString m_strPreviousNumber[3];
  platform::WString m_strOriginalPhoto;
  std::unique_ptr<COlePicture> m_picture;
  bool m_bInitFailed = false;
};

// The checks of a picture file (a file the image loader reads).
bool IsPictureFile(const std::string& path);
