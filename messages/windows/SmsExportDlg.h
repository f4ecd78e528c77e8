#pragma once
// The message export dialog (template 221): radio group 1135-1139 chooses
// the inbox, outbox, drafts, archive or all folders; OK hides the dialog,
// asks for the file and writes the messages as comma-separated lines
// (ExportMessages). Nothing to export: message 193, the dialog stays open.

#include <functional>

#include "messages/SmsData.h"
#include "phonebook/PbUi.h"
#include "ui/BaseDialog.h"

class CSmsExportDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 221;
  static constexpr int kRadioFirst = 1135;  // 1135 inbox ... 1139 all

  CSmsExportDlg(wxWindow* parent, CSmsData& store);

  bool OnInitDialog() override;
  int FolderChoice() const { return m_nFolder; }

  // The save-file dialog; tests put their own in its place.
  using ChooseSaveFn = std::function<PbFileChoice(const platform::WString& filters, const platform::WString& title)>;
  static ChooseSaveFn& SaveFileHook();

 protected:
  void OnOK() override;

 private:
  CSmsData& m_store;
  int m_nFolder = 0;
};
