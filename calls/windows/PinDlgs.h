#pragma once
// The three PIN dialogs over the main window's CPinStatus: the PIN entry at
// start-up (template 237), changing the PIN or unblocking the card (172)
// and switching the PIN request on or off (171). Command 3 submits; the
// edits take at most 8 characters and show bullets. The checks, commands
// and outcomes are CPinEntry's.

#include <functional>
#include <memory>

#include "calls/PinEntry.h"
#include "ui/BaseDialog.h"

// Message boxes of the PIN dialogs go here while set (tests).
std::function<void(int id)>& PinDialogMessageHook();

class CPinDlgBase : public CBaseDialog {
 public:
  CPinDlgBase(int templateId, wxWindow* parent, CPinStatus& status, CModemPort* port, CAtDispatcher& dispatcher);
  CPinEntry& Entry() { return m_entry; }

 protected:
  void ApplyOutcome(const PinOutcome& outcome, int triesId, bool puk);
  platform::WString EditText(int id) const;
  void LimitEdits(std::initializer_list<int> ids);
  CPinStatus& m_status;
  CPinEntry m_entry;

 private:
  void OnSubmitButton(wxCommandEvent& e);
  virtual void OnSubmit() = 0;
};

class CPinInputDlg : public CPinDlgBase {
 public:
  static constexpr int kTemplate = 237, kPin = 1164, kTries = 1173;
  CPinInputDlg(wxWindow* parent, CPinStatus& status, CModemPort* port, CAtDispatcher& dispatcher);
  bool OnInitDialog() override;

 private:
  void OnSubmit() override;
};

class CPinChangeDlg : public CPinDlgBase {
 public:
  static constexpr int kTemplate = 172, kOld = 1008, kNew = 1009, kConfirm = 1010, kTries = 1166, kPrompt = 1168,
                       kOldLabel = 1169, kStrOldPin = 15301, kStrPuk = 15302;
  // mode 0 change the PIN, 1 unblock with the PUK.
  CPinChangeDlg(wxWindow* parent, int mode, CPinStatus& status, CModemPort* port, CAtDispatcher& dispatcher);
  bool OnInitDialog() override;

 private:
  void OnSubmit() override;
  int m_nMode;
};

class CPinLockDlg : public CPinDlgBase {
 public:
  static constexpr int kTemplate = 171, kPin = 1102, kTries = 1103;
  // mode 0 switch the PIN request on, 1 off.
  CPinLockDlg(wxWindow* parent, int mode, CPinStatus& status, CModemPort* port, CAtDispatcher& dispatcher);
  bool OnInitDialog() override;

 private:
  void OnSubmit() override;
  int m_nMode;
};
