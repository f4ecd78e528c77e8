#pragma once
// The quick-text editor (template 372): one text of at most 40 characters
// in edit 1008; clear (1145); OK hands a non-empty text to the list
// (WM_USER+146 with the mode: 0 new, 1 change) and closes in any case.

#include <functional>

#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class CQuickTextEditDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 372;
  static constexpr int kEdit = 1008, kBtnClear = 1145;

  // `text` null: a new text (mode 0), else a change of it (mode 1).
  CQuickTextEditDlg(const platform::WString* text, wxWindow* parent,
                    std::function<void(const platform::WString&, int mode)> onText);

  bool OnInitDialog() override;
  int Mode() const { return m_nMode; }

 protected:
  void OnOK() override;

 private:
  platform::WString m_strText;
  int m_nMode;
  std::function<void(const platform::WString&, int)> m_onText;
};
