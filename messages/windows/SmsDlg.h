#pragma once
// The message page of the main window's tab container: the folder tree, the
// list of the chosen folder and storage, the preview, the folder tab, the
// storage combo, the search field and the command buttons. The views,
// sorting, search and row texts are the wx-free CSmsPageModel; this class
// shows them and turns clicks into its calls.

#include <functional>
#include <memory>
#include <vector>

#include <wx/font.h>

#include "core/windows/TabedDialog.h"
#include "messages/SmsPageModel.h"
#include "messages/SmsPageSink.h"
#include "messages/SmsSettingChain.h"
#include "messages/windows/SmsWindowContext.h"
#include "platform/win32/TimerService.h"

class wxComboBox;
class wxDialog;
class wxGauge;
class wxImageList;
class CAtDispatcher;
class CModemPort;
class CSmsPageExchanges;
class wxListCtrl;
class wxListEvent;
class wxMenu;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeItemId;
class CColorTabCtrl;
class CPbData;
class CSmsReadDlg;

class CSmsDlg : public CTabedDialog, public ISmsPageSink, public ISmsSettingSink {
 public:
  static constexpr int kTemplate = 142;
  static constexpr int kTree = 1230, kList = 1045, kFolderTab = 1144, kStorage = 1206,
                       kSearch = 3464, kPreview = 1008;
  static constexpr int kBtnNew = 1069, kBtnDial = 1079, kBtnReply = 1070, kBtnForward = 1072,
                       kBtnDelete = 1075, kBtnSaveNumber = 1074, kBtnCall = 1073,
                       kBtnSearch = 3486, kBtnResend = 1071, kBtnArchive = 1086,
                       kBtnToInbox = 1087, kBtnCopy = 1077;
  static constexpr int kButtons[12] = {1069, 1079, 1070, 1072, 1075, 1074,
                                       1073, 3486, 1071, 1086, 1087, 1077};

  // What the page reaches of the main window.
  struct Host {
    std::function<void()> updateNewSmsIndicator;
    std::function<void()> updateSmsFullIndicator;
    // The modem's storages are read over this port (none: the page shows
    // the PC store only).
    CModemPort* port = nullptr;
    CAtDispatcher* dispatcher = nullptr;
    std::function<bool()> isCdma2000;
    std::function<int()> provisioningState;
    std::function<int()> voiceMailIndex;
    std::function<bool()> incomingCall;
    // WM_USER+5 to the tab container: the call page dials the number.
    std::function<void(const platform::WString& number)> dialNumber;
    // Command 1079: the number-entry dialog of a voice message, modal.
    std::function<void()> runNumberEntry;
    // The main window's "AT$HMFULL=" and its inbox-full-waiting flag.
    std::function<void(bool full)> setHostMemoryFull;
    std::function<void(bool waiting)> setInboxFullWaiting;
    // The main window's voice-mail mode (read by the new-message pop-up),
    // its pending record with the voice-mail text, the pending-flash flag
    // and, when the notice was cleared, its count "-1" and the indicator off.
    std::function<void(bool on)> setVoiceMailMode;
    std::function<void(const SmsRecord& record, char text)> setPendingSms;
    std::function<void()> clearFlashPending;
    std::function<void()> voiceMailCleared;
    // WM_USER+12: the new-message pop-up on the main window's pending record.
    std::function<void()> showNewSmsPopup;
    // The quick-text store and the SIM's PIN state being READY.
    CSmsData* templates = nullptr;
    std::function<bool()> simReady;
  };

  // The message windows the page opens, which the dialogs' part provides:
  // the viewer (run modally on a row of a view), WM_USER+18 to the running
  // viewer, the new-message pop-up (WM_USER+12) and the number picker.
  // Unset: nothing opens.
  struct Dialogs {
    std::function<void(CSmsDlg& page, int folder, int view, int row)> runViewer;
    std::function<void(CSmsDlg& page, int wParam, int row)> postToViewer;
    std::function<void(CSmsDlg& page)> showNewSmsPopup;
    std::function<void(CSmsDlg& page, const platform::WString& number)> runNumberPicker;
  };
  static Dialogs& DialogHooks();

  CSmsDlg(wxWindow* parent, CSmsData& data, CPbData* pbData, Host host);
  ~CSmsDlg() override;

  bool OnInitDialog() override;

  // Operations other windows call.
  void InitModemStorage();
  void ApplyStorageSelection() { OnStorageChange(); }
  // Selects entry `view` of the storage combo and applies it.
  void ShowStorage(int view);
  void UpdateFolderCaptions();
  void FillList();
  void RefreshFolder(int folder, int view);  // WM_USER+10
  void ReindexView(int folder, int view) { m_model.ReindexView(folder, view); }
  void ResetViews(int view) { m_model.ResetViews(view); }
  int GetViewCount(int folder, int view) const { return m_model.GetViewCount(folder, view); }

  // WM_USER+9 from the list's context menu: the command of that id.
  void OnListCommand(int id);
  // WM_USER+8: the voice-mail root's caption.
  void OnVoiceMailCaption();
  // WM_USER+12: the new-message pop-up shows the main window's pending record.
  void OnShowNewSmsPopup();
  // WM_USER+13 from the viewer: the row it shows now.
  void OnViewerRow(int row);
  // WM_USER+14 from the main window's pop-up: opens the newest inbox message.
  void OnOpenNewest();
  // The sliding pop-up opened the message it announced.
  void MarkNewestInboxRead();
  // WM_USER+17 (step, success): the modem exchanges' next step.
  void OnStepDone(int step, int success);
  // WM_USER+29 (range, step): the progress window.
  void OnShowProgress(int range, int step);
  // WM_TIMER: a modem step's time-out.
  void OnTimer(int id);
  bool ViewerRunning() const { return m_bViewerRunning; }
  // The viewer on a row of a view, modal (the hook's, else CSmsReadDlg);
  // WM_USER+18 to the running one.
  void RunViewer(int folder, int view, int row);
  void PostToViewer(int wParam, int row);
  // The list's context menu for its folder and storage; null when no row is
  // selected. The caller owns it.
  wxMenu* CreateContextMenu() const;

  CSmsPageModel& Model() { return m_model; }
  // What the message dialogs opened from here reach.
  SmsWindowContext DialogContext();
  // The message settings dialog, modal over `parent`.
  void RunSettingDialog(wxWindow* parent);
  // The settings chain that outlives the settings dialog (none without a
  // modem).
  CSmsSettingChain* SettingChain() const { return m_pSettingChain.get(); }
  CSmsPageExchanges* Exchanges() const { return m_pExchanges.get(); }
  // The read's progress window while it is open.
  wxDialog* ProgressWindow() const { return m_pProgressDlg; }
  int ProgressWindowsOpened() const { return m_nProgressOpened; }

  // ---- ISmsPageSink ----
  void Post(std::function<void()> fn) override;
  void StepTimedOut(uint32_t timerId) override;
  void ShowProgress(int range, int step) override;
  void SetProgressRange(int low, int high, int step) override;
  void SetProgressPos(int pos) override;
  void CloseProgress() override;
  void ShowText(const platform::WString& text) override;
  void ShowLangMessage(int id) override;
  int ProvisioningState() override;
  int VoiceMailIndex() override;
  bool TakeFirstReadAutoConnect() override { return false; }
  bool IncomingCall() override;
  std::string VoiceMailState() override;
  void ReadFinished(bool copiesDropped) override;
  void RefreshFolders(bool pc, bool me, bool sm) override;
  void RefreshCaptions() override { UpdateFolderCaptions(); }
  void ShowVoiceMail(const SmsRecord& record, char text) override;
  void VoiceMailCleared() override;
  // ---- ISmsSettingSink ----
  void ShowMessage(int id) override { ShowLangMessage(id); }
  int Folder() const { return m_nFolder; }
  int StorageView() const { return m_nStorage; }
  // The list image of each shown row.
  const std::vector<int>& RowImages() const { return m_rowImages; }

  int m_nForwardPriority = 0;
  platform::WString m_strVoiceMailState;
  platform::WString m_strVoiceMailCount = u"0";
  platform::WString m_strTreeItemText;
  platform::WString m_strSearch;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  void InitFolderTree();
  void InitListColumns();
  void ShowButtons(std::initializer_list<int> show, std::initializer_list<int> hide);
  void UpdateFolderCaption(const wxTreeItemId& item);
  void SelectFolder(int folder, int storage);
  void ClearPreview();
  void SetRowImage(int row, int image);
  std::vector<int> SelectedRows() const;

  void OnFolderTabChange();
  void OnStorageChange();
  void OnTreeSelChanged();
  void OnListClick(int row);
  void OnColumnClick(int column);
  void OnSearch();
  void OnSearchTextChange();
  void OnDelete();
  void OnOpen();
  void OnCall();
  void OnSaveNumber();
  // The copy dialog (SIM ready and port ready) and the export dialog.
  void OnCopyMove();
  void OnExport();
  // Common preface of the row commands: false when the view is empty or
  // (message 391) nothing is selected.
  bool Preface();
  // The first selected row's record.
  SmsRecord FirstSelectedRecord();
  // Archive (3) and back to inbox (0) of the selected PC rows.
  void OnMoveTo(int target);
  void DeleteSelectedQuiet(bool keepPreview);
  // New, reply, resend and forward: the compose dialog.
  void OnCompose(int command);

  CSmsData& m_data;
  CPbData* m_pPbData;
  Host m_host;
  CSmsPageModel m_model;
  int m_nFolder = 0;
  int m_nStorage = 0;
  // The folder and storage the list's context menu is for (the storage
  // combo alone leaves them).
  int m_nListFolder = 0;
  int m_nListStorage = 0;
  wxTreeCtrl* m_tree = nullptr;
  wxListCtrl* m_list = nullptr;
  CColorTabCtrl* m_tabFolder = nullptr;
  wxComboBox* m_cbStorage = nullptr;
  wxTextCtrl* m_edSearch = nullptr;
  wxTextCtrl* m_edPreview = nullptr;
  wxFont m_fontUnread;
  std::vector<int> m_rowImages;
  std::unique_ptr<wxImageList> m_tabImages;
  bool m_bFilling = false;
  // The modem exchanges' timers (their expiries post to this page).
  std::unique_ptr<platform::TimerService> m_timers;
  std::unique_ptr<CSmsPageExchanges> m_pExchanges;
  std::unique_ptr<CSmsSettingChain> m_pSettingChain;
  // A stand-in for the progress dialog: a small window with a bar.
  wxDialog* m_pProgressDlg = nullptr;
  wxGauge* m_pProgressBar = nullptr;
  bool m_bProgressWanted = false;
  int m_nProgressOpened = 0;
  bool m_bViewerRunning = false;
  CSmsReadDlg* m_pViewer = nullptr;
};
