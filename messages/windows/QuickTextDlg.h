#pragma once
// The quick-text list (template 371): the texts of folder 3 of the template
// store, oldest first; use (1086 or a double click) hands the row's text to
// the compose dialog (WM_USER+145) and closes; new (5), edit (6) and delete
// (1021) change the store at once. The first ten rows cannot be deleted;
// at 20 texts the new button is disabled.

#include <functional>
#include <vector>

#include "messages/SmsData.h"
#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class wxListCtrl;

class CQuickTextDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 371;
  static constexpr int kList = 1263, kBtnUse = 1086, kBtnNew = 5, kBtnEdit = 6, kBtnDelete = 1021;
  static constexpr int kMsgNoSelection = 391;

  // `onUse` is the owner's WM_USER+145.
  CQuickTextDlg(wxWindow* parent, CSmsData& templates, std::function<void(const platform::WString&)> onUse);

  bool OnInitDialog() override;
  // WM_USER+146 from the editor: mode 0 a new text, 1 a change.
  void OnEditorText(const platform::WString& text, int mode);
  int SelectedRow() const { return m_nSelected; }

 protected:
  void OnOK() override {}  // Enter does not close

 private:
  void FitColumn();
  void OnSelect(int row);
  void OnUse();
  void OnNew();
  void OnEdit();
  void OnDelete();
  bool ValidSelection() const;

  CSmsData& m_templates;
  std::function<void(const platform::WString&)> m_onUse;
  wxListCtrl* m_list = nullptr;
  int m_nSelected = -1;
};
