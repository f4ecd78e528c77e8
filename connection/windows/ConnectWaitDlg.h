#pragma once
// The "Searching network" wait (template 380): its text in static 1206;
// button 1 and the close command both close it.

#include "ui/BaseDialog.h"

class CConnectWaitDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 380, kText = 1206;
  CConnectWaitDlg() : CBaseDialog(kTemplate, nullptr) {}
  virtual void HangUpAndClose() {
    if (IsModal()) EndModal(1);
  }

 protected:
  void OnOK() override { HangUpAndClose(); }
};
