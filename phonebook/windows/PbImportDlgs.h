#pragma once
// Where imported contacts come from (template 291): a file (radio 1135,
// chosen when the dialog opens) or a mail program's contacts (1136, disabled
// with text 1137 saying why where no contact source exists, as on Linux);
// and the import from a contact source (292: folder 1008, choose 1086),
// thin over COutlookImport, which without a source shows 419 and closes.

#include <memory>

#include "phonebook/ContactSource.h"
#include "ui/BaseDialog.h"

class CPbData;
class COutlookImport;

class CPbImportDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 291;
  static constexpr int kFile = 1135, kOutlook = 1136, kNote = 1137;
  // `sourceAvailable`: a contact source exists on this system.
  CPbImportDlg(wxWindow* parent, bool sourceAvailable);
  bool OnInitDialog() override;
  // -1 until OK, then 1 (file) or 2 (contact source).
  int m_nImportSource = -1;

 protected:
  void OnOK() override;

 private:
  bool m_bSourceAvailable;
};

class COutlookImportDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 292;
  static constexpr int kFolder = 1008, kBtnChoose = 1086;
  COutlookImportDlg(wxWindow* parent, CPbData& store, std::unique_ptr<IContactSource> source);
  ~COutlookImportDlg() override;
  bool OnInitDialog() override;
  void OnChooseFolder();
  // Runs the dialog; IDCANCEL (2) at once when there is no source.
  int Run();

 protected:
  void OnOK() override;

 private:
  std::unique_ptr<IContactSource> m_source;
  std::unique_ptr<COutlookImport> m_import;
  bool m_bConnected = false;
};
