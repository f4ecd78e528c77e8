#pragma once
// The number picker of the message page's save-number command (template
// 290): list 1201 holds the message's own number (when it has one) and the
// numbers found in it (g_ExtractedNumbers); OK or a double click hides the
// picker and passes the chosen number to the phonebook's save-number
// dialog (the phonebook's CPbSaveNumberDlg). Its WM_USER+27
// (OnSaveNumberEnd) brings the picker back (1, cancelled) or closes it
// (0, saved).

#include <functional>
#include <vector>

#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class wxListCtrl;

class CSelectGroupDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 290;
  static constexpr int kList = 1201;
  static constexpr int kStrColumn = 113, kMsgNoSelection = 151;

  // `number` may be empty; at most 32 characters are taken.
  CSelectGroupDlg(platform::WStringView number, wxWindow* parent);

  bool OnInitDialog() override;
  // The numbers as the list shows them.
  std::vector<platform::WString> Rows() const;
  // The number a row stands for.
  platform::WString NumberOfRow(int row) const;
  // WM_USER+27 from the save-number dialog.
  void OnSaveNumberEnd(int show);

  // The save-number dialog (the phonebook's); tests put their own in its place.
  using SaveNumberFn = std::function<void(CSelectGroupDlg& picker, const platform::WString& number)>;
  static SaveNumberFn& SaveNumberHook();

 protected:
  void OnOK() override;

 private:
  platform::WString m_strNumber;
  wxListCtrl* m_list = nullptr;
  int m_nShowAgain = 0;
  bool m_bSaved = false;
};
