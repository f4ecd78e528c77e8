#pragma once
// The dial progress dialog (template 300): the state of a connection being
// made in static 1206. Button 1 hangs the attempt up and closes; the close
// command only closes.

#include <functional>

#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class CDialProgressDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 300, kText = 1206;

  // `hangUp` runs when button 1 is pressed (the attempt's hang-up).
  CDialProgressDlg(const platform::WString& text, std::function<void()> hangUp);
  bool OnInitDialog() override;
  void SetText(const platform::WString& text);
  virtual void HangUpAndClose();

 protected:
  void OnOK() override { HangUpAndClose(); }

 private:
  platform::WString m_strText;
  std::function<void()> m_hangUp;
};
