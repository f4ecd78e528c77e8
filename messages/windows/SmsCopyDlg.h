#pragma once
// The copy dialog (template 193): the PC inbox in the left pane, the modem's
// "ME" storage in the right one; an arrow copies or moves the selected rows
// of one pane to the other (radio 1135 copy, 1136 move). The opening
// exchange, the loading chain and the transfers are CSmsTransfer's; this
// window shows the panes and the progress window and forwards the arrows.
// It opens only when the modem answered the opening exchange.

#include <memory>
#include <vector>

#include "messages/SmsTransferSink.h"
#include "messages/windows/SmsWindowContext.h"
#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class wxComboBox;
class wxListCtrl;
class wxRadioButton;
class CSmsProgressWnd;
class CSmsTransfer;
struct SmsRecord;
namespace platform {
class TimerService;
}

class CSmsCopyDlg : public CBaseDialog, public ISmsTransferSink {
 public:
  static constexpr int kTemplate = 193;
  static constexpr int kListLeft = 1133, kListRight = 1134, kStorageLeft = 1138, kFolderLeft = 1139,
                       kFolderRight = 1140, kStorageRight = 1141, kRadioCopy = 1135, kRadioMove = 1136,
                       kBtnToRight = 1086, kBtnToLeft = 1087;
  static constexpr int kIconToRight = 338, kIconToLeft = 328;
  static constexpr int kStrPc = 174, kStrModem = 176, kStrInbox = 110, kMsgCopying = 428,
                       kMsgReading = 427;

  CSmsCopyDlg(wxWindow* parent, SmsWindowContext context);
  ~CSmsCopyDlg() override;

  // The window, the opening exchange, then the modal loop; wxID_CANCEL
  // without showing anything when the modem did not answer "OK".
  int DoModal();
  bool OnInitDialog() override;
  // The modem answered the opening exchange "OK".
  bool Opened() const { return m_bOpened; }

  // The item data (store or list positions) of a pane's rows, in order.
  std::vector<int> PaneRows(int side) const;
  wxListCtrl* Pane(int side) const { return side == 0 ? m_lists[0] : m_lists[1]; }
  CSmsProgressWnd* Progress() const { return m_pProgressDlg; }
  bool Busy() const;
  // The progress windows opened so far.
  int ProgressWindowsOpened() const { return m_nProgressOpened; }

  // ---- ISmsTransferSink ----
  void Post(std::function<void()> fn) override;
  void ShowProgress(int count, int step) override;
  void SetProgressRange(int low, int high, int step) override;
  void StepProgress() override;
  void CloseProgress() override;
  void ShowMessage(int id) override;
  void RefillPanes() override;
  void PageInboxRefresh() override;
  void PageSelectPc() override;
  void RefreshCaptions() override;
  void PostPageRefresh(int folder, int storage) override;
  void UpdateIndicators() override;
  bool IncomingCall() override;
  bool SimReady() override;
  std::string VoiceMailCount() override;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
  void OnOK() override {}  // Enter does not close

 private:
  void InitPane(wxListCtrl* list);
  // Side 0 the PC inbox, 1 the "ME" list.
  void FillPane(int side);
  void AddRow(wxListCtrl* list, int position, const SmsRecord& record, int kind);
  void StartTransfer(bool toModem);
  platform::WString SenderText(const SmsRecord& record) const;

  SmsWindowContext m_ctx;
  std::unique_ptr<platform::TimerService> m_timers;
  std::unique_ptr<CSmsTransfer> m_transfer;
  bool m_bOpened = false;
  wxListCtrl* m_lists[2] = {nullptr, nullptr};
  wxComboBox* m_storages[2] = {nullptr, nullptr};
  wxComboBox* m_folders[2] = {nullptr, nullptr};
  wxRadioButton* m_rbCopy = nullptr;
  CSmsProgressWnd* m_pProgressDlg = nullptr;
  int m_nProgressOpened = 0;
};
