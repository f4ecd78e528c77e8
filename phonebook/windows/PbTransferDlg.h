#pragma once
// The transfer dialog (template 183, a plain dialog): the PC store and the
// device memory side by side (choosers 1061 and 1133, lists 1099 and 1100),
// the copy and move buttons of each direction with their marks, progress
// bar 1139 and the network-type note 1257. The batches are the wx-free
// CPbTransfer; this window is its host, with a device exchange of its own.
// The number-field chooser (template 192) asks where a device entry's
// number goes in a PC contact.

#include <memory>

#include <wx/dialog.h>

#include "phonebook/PbTransfer.h"
#include "ui/BaseDialog.h"

class CPhoneBookDlg;
class CPbReadProgressDlg;
class wxListCtrl;
namespace platform {
class TimerService;
}

class CPbTransferOptDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 192;
  static constexpr int kName = 1133, kNumber = 1134, kMobile = 1107, kHome = 1108, kOffice = 1109, kApplyAll = 1012;
  CPbTransferOptDlg(const platform::WString& name, const platform::WString& number, wxWindow* parent);
  bool OnInitDialog() override;

  platform::WString m_strName, m_strNumber;
  int m_nChoice = 1;
  int m_bApplyToAll = 0;

 protected:
  void OnOK() override;
};

class CPbTransferDlg : public wxDialog, public IPbTransferHost {
 public:
  static constexpr int kTemplate = 183;
  static constexpr int kLeftStore = 1061, kRightStore = 1133, kLeftList = 1099, kRightList = 1100,
                       kProgress = 1139, kNote = 1257, kRightMark = 1157, kLeftMark = 1158;
  static constexpr int kToRight[4] = {1086, 1087, 1119, 1120};  // copy, move, copy all, move all
  static constexpr int kToLeft[4] = {1121, 1122, 1123, 1124};

  explicit CPbTransferDlg(CPhoneBookDlg& page);
  ~CPbTransferDlg() override;

  // Builds the window, reads the device memory when needed and runs the
  // dialog; 2 when it closed (also at once, when the read failed).
  int Run();
  CPbTransfer* Transfer() const { return m_pTransfer.get(); }
  CPbDeviceExchange* Device() const { return m_pDevice.get(); }
  wxListCtrl* ListOf(int side) const;
  // A click in a list (side 0 left, 1 right): the selection goes to the logic.
  void OnListClick(int side);
  void OnCommandId(int id);
  // Shows the logic's lists.
  void ShowLists();

  // ---- IPbDeviceHost ----
  platform::WString LangString(int id) override;
  void ShowMessage(int id) override;
  bool AskOkCancel(const platform::WString& text) override;
  bool IsCallBusy() override;
  bool IsRinging() override;
  int DeviceState() override;
  platform::WString NetType() override;
  std::unique_ptr<IPbProgress> CreateProgress(int upper, int step) override;
  void EnableCommands() override;
  // ---- IPbTransferHost ----
  int ChooseNumberField(const platform::WString& name, const platform::WString& number, int& choice,
                        bool& applyToAll) override;
  void EnableDialog(bool enable) override;
  void ShowButtons(const PbTransferButtons& buttons) override;
  void StartProgress(int count, int step) override;
  void SetProgress(int position) override;
  void EndProgress(int count) override;
  void SetNote(int stringId) override;
  void PostPageRefill() override;
  void PostPageCounts() override;
  void SetPageStorage(int storage) override;
  void PostClose() override;
  void EndDialog() override;
  void PumpMessages() override;

 private:
  void TakeSelection(int side);
  CPhoneBookDlg& m_page;
  CPbReadProgressDlg* m_pReadProgress = nullptr;
  std::unique_ptr<platform::TimerService> m_timers;
  std::unique_ptr<CPbDeviceExchange> m_pDevice;
  std::unique_ptr<CPbTransfer> m_pTransfer;
  bool m_bEnded = false;
  bool m_bShowing = false;  // the lists are being drawn again: their selection events are ours
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
