/*
 * Asks which message folder to export and runs the export through the phonebook part's file code.
 * OnInitDialog and the radio events keep the choice in m_nFolder; OnOK counts the messages, hides
 * the dialog and hands the store, the folder and a CExportFile to ExportMessages. CWxExportUi
 * serves that file object both as its message interface and as its file chooser.
 */
#include "messages/windows/SmsExportDlg.h"

#include <wx/filedlg.h>
#include <wx/radiobut.h>

#include "messages/SmsExport.h"
#include "phonebook/ExportFile.h"
#include "ui/SkinDraw.h"

namespace {

platform::WString Str(int id) { return UiEnv().String(id); }

// The phonebook part's file and message interfaces on the toolkit.
class CWxExportUi : public IPbUi, public IPbFileChooser {
 public:
  explicit CWxExportUi(wxWindow* parent) : m_parent(parent) {}
  platform::WString LangString(int id) override { return Str(id); }
  void ShowMessage(int id) override { UiEnv().MessageBox(Str(id), wxOK | wxICON_INFORMATION); }
  bool AskOkCancel(const platform::WString& text) override {
    return UiEnv().MessageBox(text, wxOK | wxCANCEL | wxICON_QUESTION) == wxOK;
  }
  PbFileChoice ChooseSaveFile(const platform::WString& filters, const platform::WString& title) override {
    // A hook that is set replaces the whole dialog and gets the filter string as it came, closing
    // bars included.
    if (CSmsExportDlg::SaveFileHook()) return CSmsExportDlg::SaveFileHook()(filters, title);
    // The filter string ends with "||"; the toolkit wants none.
    platform::WString wild = filters;
    while (!wild.empty() && wild.back() == u'|') wild.pop_back();
    wxFileDialog dlg(m_parent, ToWx(title), wxString(), wxString(), ToWx(wild), wxFD_SAVE);
    PbFileChoice choice;
    if (dlg.ShowModal() != wxID_OK) return choice;
    choice.chosen = true;
    choice.path = dlg.GetPath().utf8_string();
    // wx counts filters from 0 and the choice counts from 1, so the first filter gives 1.
    choice.filterIndex = dlg.GetFilterIndex() + 1;
    return choice;
  }
  PbFileChoice ChooseOpenFile(const platform::WString&, const platform::WString&) override { return {}; }

 private:
  wxWindow* m_parent;
};

}  // namespace

CSmsExportDlg::ChooseSaveFn& CSmsExportDlg::SaveFileHook() {
  static ChooseSaveFn hook;
  return hook;
}

CSmsExportDlg::CSmsExportDlg(wxWindow* parent, CSmsData& store)
    : CBaseDialog(kTemplate, parent), m_store(store) {
  m_nBackStyle = 1;
}

bool CSmsExportDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (int i = 0; i <= kSmsExportAll; ++i) {
    auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kRadioFirst + i));
    if (!radio) continue;
    radio->SetValue(i == m_nFolder);
    radio->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { m_nFolder = i; });
  }
  return true;
}

void CSmsExportDlg::OnOK() {
  // The buttons are read again because a value set by the program sends no radio event; radio 1137
  // gives folder 2.
  for (int i = 0; i <= kSmsExportAll; ++i)
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kRadioFirst + i)); radio && radio->GetValue())
      m_nFolder = i;
  // The file dialog hangs on the parent window, because this dialog is already hidden when it
  // opens.
  CWxExportUi ui(GetParent());
  int count = 0;
  if (m_nFolder == kSmsExportAll) {
    for (int f = 0; f < 3; ++f) count += m_store.GetCount(f);
  } else {
    count = m_store.GetCount(m_nFolder);
  }
  if (count == 0) {
    ui.ShowMessage(193);  // the dialog stays open
    return;
  }
  // Out of sight while the file is chosen and written; the toolkit's own
  // Hide would end the modal loop.
  wxDialogBase::Show(false);
  CExportFile file(ui, ui);
  ExportMessages(m_store, m_nFolder, file, ui);
  if (IsModal()) EndModal(wxID_OK);
}
