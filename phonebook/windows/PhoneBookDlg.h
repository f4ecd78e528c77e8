#pragma once
// The phonebook page of the main window's tab container: the tree of
// storages ("PC" with its groups, the modem's device memory), the list of
// the chosen storage's contacts, the command buttons and the list's pop-up
// menu. The page hosts the device phonebook engine (reads, writes, delete
// runs inside the read progress window) and the commands that open the
// contact dialogs. Captions, counts, sorting and matching are the wx-free
// rules of phonebook/PbPageRules.h.

#include <functional>
#include <memory>
#include <vector>

#include <wx/treebase.h>

#include "core/windows/TabedDialog.h"
#include "phonebook/PbContactRecord.h"
#include "phonebook/PbDeviceHost.h"
#include "phonebook/windows/PbWxUi.h"
#include "platform/text/WideText.h"

class wxImageList;
class wxListCtrl;
class wxMenu;
class wxTreeCtrl;
class CAtDispatcher;
class CModemPort;
class CPbData;
class CPbDeviceExchange;
class CPbProgressDlg;
class CPbReadProgressDlg;
namespace platform {
class Event;
class TimerService;
}

class CPhoneBookDlg : public CTabedDialog, public IPbDeviceHost, public IPbUiLoop {
 public:
  static constexpr int kTemplate = 143;
  static constexpr int kTree = 1230, kList = 1034;
  static constexpr int kBtnNew = 1035, kBtnEdit = 1136, kBtnDelete = 1021, kBtnGroups = 1087, kBtnSend = 1020,
                       kBtnTransfer = 1086, kBtnFind = 1092, kBtnCall = 1008, kBtnExport = 1022,
                       kBtnDeleteAll = 1093, kBtnImport = 1094, kCmdCall1 = 1088, kCmdCall2 = 1089,
                       kCmdCall3 = 1091;
  // m_nStorage: what the list shows.
  static constexpr int kViewPc = 0, kViewDevice = 1, kViewGroup = 4;
  // List images.
  static constexpr int kImagePc = 0, kImageDevice = 1, kImageSim = 2, kImageGroup = 3;

  // What the page reaches of the main window.
  struct Host {
    std::function<CPbData*()> store;
    CModemPort* port = nullptr;
    CAtDispatcher* dispatcher = nullptr;
    // The ringing flag, and either incoming-call flag.
    std::function<bool()> ringing;
    std::function<bool()> callBusy;
    // The main window's device state (22: ready).
    std::function<int()> deviceState;
    // WM_USER+5 (mode 0) / WM_USER+57 (mode 1-3) to the tab container.
    std::function<void(const platform::WString& number, int mode)> dial;
    // The compose dialog with the recipients (';'-joined).
    std::function<void(wxWindow* parent, const platform::WString& recipients)> compose;
  };

  // The contact dialogs the commands open; the dialogs' part sets them.
  // Unset: the command does nothing more.
  struct Dialogs {
    // CPbEditDlg: index -1 new, -2 edit; `record` in and (IDOK) out; the
    // device mode 0 PC, 1 device; true for IDOK.
    std::function<bool(CPhoneBookDlg& page, int index, PbContactRecord& record, int deviceMode)> edit;
    // CPbNumberDlg on a contact's numbers; true with `number` chosen.
    std::function<bool(CPhoneBookDlg& page, const PbContactRecord& record, platform::WString& number)> pickNumber;
    std::function<void(CPhoneBookDlg& page)> groups;
    std::function<void(CPhoneBookDlg& page)> transfer;
    std::function<void(CPhoneBookDlg& page)> find;
    // CPbImportDlg: 0 cancelled, 1 from a file, 2 from the contact source.
    std::function<int(CPhoneBookDlg& page)> importSource;
    // COutlookImportDlg; true when contacts were added.
    std::function<bool(CPhoneBookDlg& page)> outlookImport;
    // In place of the host's compose dialog and dialling (tests).
    std::function<void(CPhoneBookDlg& page, const platform::WString& recipients)> compose;
    std::function<void(CPhoneBookDlg& page, const platform::WString& number, int mode)> dial;
  };
  static Dialogs& DialogHooks();

  CPhoneBookDlg(wxWindow* parent, Host host);
  ~CPhoneBookDlg() override;

  bool OnInitDialog() override;

  // ---- operations other windows call ----
  void FillContactList();                          // WM_USER+28
  void UpdateTreeCounts(const wxTreeItemId& item, int kind);
  void SetupListColumns(int mode);
  // The seven columns made again and the list refilled.
  void RebuildColumns();
  void ReadDeviceContacts(int storage);
  void EnableCommands(bool enable);
  bool CanUseDevice();
  bool CheckNoCall();
  static int FindFreeSlot(const PbContactRecord* list, int count);
  void OnSelectItem(int index);                    // WM_USER+23
  void OnAddContact(const PbContactRecord& record);  // WM_USER+24
  // WM_USER+46: the find window's texts; the matching item indexes.
  std::vector<int> OnFindItems(const platform::WString& name, const platform::WString& number);
  int OnGetItemCount() const;                      // WM_USER+47
  void OnTreeUpdate(int wParam);                   // WM_USER+51
  void OnUpdateCounts(int wParam);                 // WM_USER+54
  void OnTreeSelChanged();
  void OnColumnClick(int column);
  // The list's pop-up menu as it would open now (the caller owns it).
  wxMenu* CreatePopupMenu() const;
  // Runs command `id` (buttons, the menu, 1088/1089/1091).
  bool OnCommandId(int id);

  // The commands.
  void OnNewContact();
  void OnEditContact();
  void OnDeleteContacts();
  void OnDeleteAll();
  void OnCall(int mode);
  void OnSendMessage();
  void OnGroups();
  void OnTransfer();
  void OnFind();
  void OnExport();
  void OnImport();
  bool SaveDeviceEntry(PbContactRecord& record, int storage);
  bool DeleteDeviceRun(const std::vector<PbContactRecord*>& entries, int storage);
  bool ClearPcContacts();
  // The program folder's "pic" folder, with a trailing '/'.
  static std::string GetPhotoFolder();

  // Selects the tree item of a view: kViewPc, kViewDevice or a group by name.
  void SelectView(int view, const platform::WString& group = {});
  // The record behind list item `index` and its kind (image).
  PbContactRecord* ItemRecord(long index) const;
  int ItemImage(long index) const;
  std::vector<long> SelectedItems() const;

  CPbData* Store() const { return m_pStore; }
  CPbDeviceExchange* Device() const { return m_pDevice.get(); }
  CPbReadProgressDlg* ReadProgress() const { return m_pReadProgress; }
  CPbWxUi& Ui() { return m_ui; }
  wxTreeCtrl* Tree() const { return m_tree; }
  wxListCtrl* List() const { return m_list; }
  const Host& GetHost() const { return m_host; }
  int SortColumn() const { return m_nSortColumn; }
  bool SortAscending() const { return m_bSortAscending; }

  // ---- IPbDeviceHost ----
  platform::WString LangString(int id) override;
  void ShowMessage(int id) override;
  bool AskOkCancel(const platform::WString& text) override;
  bool IsCallBusy() override;
  bool IsRinging() override;
  int DeviceState() override;
  platform::WString NetType() override;
  std::unique_ptr<IPbProgress> CreateProgress(int upper, int step) override;
  // A read progress window over `parent`, which `current` points to while it runs.
  std::unique_ptr<IPbProgress> CreateProgressFor(wxWindow* parent, CPbReadProgressDlg*& current, int upper, int step);
  void EnableCommands() override { EnableCommands(true); }
  void ShowDeviceMemoryView() override;
  // ---- IPbUiLoop ----
  void Post(std::function<void()> fn) override;
  void RunUntil(const std::function<bool()>& done) override;

  CPbData* m_pStore = nullptr;
  CPbProgressDlg* m_pFindDlg = nullptr;
  platform::WString m_strTreeCaption;
  platform::WString m_strSimCaption;
  platform::WString m_strMemCaption;
  int m_nDeviceWriteMode = 0;
  int m_nStorage = kViewPc;
  platform::WString m_strFindName, m_strFindNumber;
  bool m_bSkipSimSelect = false, m_bSkipMemSelect = false;
  wxTreeItemId m_hPcItem, m_hSimItem, m_hMemItem;
  platform::WString m_strGroupOldName, m_strGroupNewName, m_strGroupDeleted;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  friend class CPbProgressAdapter;
  void AppendItem(PbContactRecord* record, int image);
  void SetItemTexts(long item, const PbContactRecord& record);
  void SortList();
  void ShowPopupMenu(const wxPoint& at);
  bool GetSendNumber(long item, platform::WString& number);
  void ExportItem(class CExportFile& file, const PbContactRecord& record);
  void UpdateViewCounts();

  Host m_host;
  CPbWxUi m_ui;
  wxTreeCtrl* m_tree = nullptr;
  wxListCtrl* m_list = nullptr;
  std::unique_ptr<wxImageList> m_images;
  int m_nSortColumn = -1;
  bool m_bSortAscending = true;
  bool m_bFilling = false;
  std::shared_ptr<platform::Event> m_hGate;
  std::unique_ptr<platform::TimerService> m_timers;
  std::unique_ptr<CPbDeviceExchange> m_pDevice;
  CPbReadProgressDlg* m_pReadProgress = nullptr;
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
