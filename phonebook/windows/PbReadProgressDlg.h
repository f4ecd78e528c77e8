#pragma once
// The modal progress window (template 209) in which a device phonebook read
// or delete run goes on: bar 1143, caption text 1144, detail 1154. It takes
// no input and has no close box; Escape and closing are ignored: only the
// exchange that runs it closes it (Finish).

#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class wxGauge;

class CPbReadProgressDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 209;
  static constexpr int kBar = 1143, kCaption = 1144, kDetail = 1154;

  CPbReadProgressDlg(wxWindow* parent, int upper, int step);

  bool OnInitDialog() override;
  void SetCaption(const platform::WString& caption);
  void SetRangeAndStep(int lower, int upper, int step);
  void StepIt();
  void SetPosition(int position);
  // WM_CLOSE from the exchange: the modal window ends.
  void Finish();

  int Position() const { return m_nPos; }
  int Upper() const { return m_nUpper; }
  const platform::WString& Caption() const { return m_strCaption; }

 protected:
  void OnCancel() override {}
  void OnOK() override {}

 private:
  void Apply();
  platform::WString m_strCaption = u"Transfering ...";
  platform::WString m_strDetail;
  int m_nLower = 0, m_nUpper, m_nStep, m_nPos = 0;
  bool m_bFinished = false;
};
