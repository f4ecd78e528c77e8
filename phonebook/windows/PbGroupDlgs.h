#pragma once
// The groups dialogs: the list of groups (template 316: list 1240, new
// 1241, edit 1242, delete 1243), a group's name and members (318: name 1008
// of at most 20 characters, members 1246, save 1244, members 1245) and the
// membership (319: contacts without a group 1034, the members 1247, add 1086,
// remove 1087, save 1248). The changes are the wx-free pbgroups:: functions;
// the page is told through its handlers (WM_USER+51, +28, +54).

#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class CPbData;
class CPhoneBookDlg;
class wxListCtrl;

class CPbGroupDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 316;
  static constexpr int kList = 1240, kBtnNew = 1241, kBtnEdit = 1242, kBtnDelete = 1243;
  CPbGroupDlg(wxWindow* parent, CPhoneBookDlg* page);
  bool OnInitDialog() override;
  void FillGroupList();
  void OnNewGroup();
  void OnEditGroup();
  void OnDeleteGroup();
  void OnRefreshGroups();  // WM_USER+50

  CPbData* m_pStore = nullptr;
  int m_nPageStorage = 0;

 protected:
  void OnCancel() override;

 private:
  CPhoneBookDlg* m_pPage;
};

class CPbGroupEditDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 318;
  static constexpr int kName = 1008, kMembers = 1246, kBtnSave = 1244, kBtnMembers = 1245;
  CPbGroupEditDlg(CPbGroupDlg* owner, CPhoneBookDlg* page, const platform::WString& name);
  bool OnInitDialog() override;
  void FillMemberList();
  void OnSave();
  void OnMembers();
  void OnRefreshMembers();  // WM_USER+50
  bool GroupNameExists() const;

  CPbData* m_pStore = nullptr;
  int m_nPageStorage = 0;
  platform::WString m_strName, m_strOldName;
  int m_bGroupExists = 0;

 private:
  // Creates the group; true when the store took it.
  bool CreateGroup();
  CPbGroupDlg* m_pOwner;
  CPhoneBookDlg* m_pPage;
  bool m_bNameTyped = false;
};

class CPbGroupMemberDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 319;
  static constexpr int kOthers = 1034, kMembers = 1247, kBtnAdd = 1086, kBtnRemove = 1087, kBtnSave = 1248;
  CPbGroupMemberDlg(CPbGroupEditDlg* owner, CPhoneBookDlg* page, const platform::WString& group);
  bool OnInitDialog() override;
  void FillOthersList();
  void FillMembersList();
  void OnAddMembers();
  void OnRemoveMembers();
  void OnSave();
  wxListCtrl* Others() const;
  wxListCtrl* Members() const;

  CPbData* m_pStore = nullptr;
  int m_nPageStorage = 0;
  platform::WString m_strGroup;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  void Move(wxListCtrl* from, wxListCtrl* to);
  CPbGroupEditDlg* m_pOwner;
  CPhoneBookDlg* m_pPage;
};
