/*
 * Asks where contacts should be imported from and runs the import from an Outlook folder.
 * CPbImportDlg only records the choice. COutlookImportDlg leads COutlookImport through a fixed
 * order: connect, choose a folder, import it; start it with Run, which connects before the window
 * opens.
 */
#include "phonebook/windows/PbImportDlgs.h"

#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "phonebook/OutlookImport.h"
#include "phonebook/PbData.h"
#include "phonebook/windows/PbWxUi.h"
#include "ui/SkinDraw.h"

CPbImportDlg::CPbImportDlg(wxWindow* parent, bool sourceAvailable)
    : CBaseDialog(kTemplate, parent), m_bSourceAvailable(sourceAvailable) {
  m_nBackStyle = 1;
}

bool CPbImportDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kFile))) r->SetValue(true);
  // Without a source the Outlook choice is greyed and the note appears instead, so the file choice
  // stays selected.
  if (wxWindow* r = FindWindow(kOutlook)) r->Enable(m_bSourceAvailable);
  if (wxWindow* note = FindWindow(kNote)) note->Show(!m_bSourceAvailable);
  return true;
}

void CPbImportDlg::OnOK() {
  auto* file = dynamic_cast<wxRadioButton*>(FindWindow(kFile));
  // A missing file button counts as the file choice, 1.
  m_nImportSource = !file || file->GetValue() ? 1 : 2;
  if (IsModal()) EndModal(1);
}

COutlookImportDlg::COutlookImportDlg(wxWindow* parent, CPbData& store, std::unique_ptr<IContactSource> source)
    : CBaseDialog(kTemplate, parent), m_source(std::move(source)) {
  m_nBackStyle = 1;
  // One static object serves every import dialog, so it outlives the COutlookImport that is given
  // it.
  static CPbWxUi ui;
  m_import = std::make_unique<COutlookImport>(store, ui, m_source.get());
}

COutlookImportDlg::~COutlookImportDlg() = default;

int COutlookImportDlg::Run() {
  // The source is asked before the window shows: without one, its message
  // and nothing else.
  m_bConnected = m_import->ConnectOutlook();
  if (!m_bConnected) return 2;
  return DoModal();
}

bool COutlookImportDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Id 1 is the OK button; it stays disabled until a folder is chosen, so OnOK has a folder to
  // import.
  if (wxWindow* ok = FindWindow(1)) ok->Disable();
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChooseFolder(); }, kBtnChoose);
  return true;
}

void COutlookImportDlg::OnChooseFolder() {
  // The old choice is cleared first, so a cancelled or failed one leaves no folder name and OK
  // disabled.
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kFolder))) t->SetLabel(wxString());
  if (wxWindow* ok = FindWindow(1)) ok->Disable();
  platform::WString text;
  if (!m_import->OnChooseFolder(text)) return;
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kFolder))) t->SetLabel(ToWx(text));
  if (wxWindow* ok = FindWindow(1)) ok->Enable();
}

void COutlookImportDlg::OnOK() {
  wxBusyCursor wait;
  m_import->ImportFolder(m_import->Folder());
  if (IsModal()) EndModal(1);
}
