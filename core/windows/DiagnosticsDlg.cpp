/*
 * Pressing kRun gathers the machine's state, turns it into a report and a set of outcomes, and
 * replaces the report file in the program's folder. The outcomes reach the labels only after the
 * file has been written, so what the window shows belongs to the report on disk.
 */
#include "core/windows/DiagnosticsDlg.h"

#include <wx/stattext.h>

#include "core/mainwindow/DiagnosticsReport.h"
#include "core/settings/Settings.h"
#include "platform/files/FileIo.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

CDiagnosticsDlg::CDiagnosticsDlg(wxWindow* parent) : CPlainDialog(kTemplate, parent, wxDEFAULT_DIALOG_STYLE) {
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    if (e.GetId() == kRun) OnWriteReport();
    else e.Skip();
  });
}

void CDiagnosticsDlg::ShowStatus(int id, const platform::WString& text) {
  if (wxWindow* w = FindWindow(id)) w->SetLabel(ToWx(text));
}

void CDiagnosticsDlg::OnWriteReport() {
  const platform::DeviceEnumerator devices(m_strSysfsRoot);
  diagnostics::Machine machine = diagnostics::ReadMachine(devices, m_strSysfsRoot);
  // Calling an empty std::function throws, so the callback is tested first. The profiles must be
  // in place before BuildReport, which takes the machine and the status that the labels show
  // later.
  if (m_profiles) machine.profiles = m_profiles();
  diagnostics::Status status;
  const std::vector<uint8_t> report = diagnostics::BuildReport(machine, status);
  const std::string path = platform::JoinPath(g_strAppDir, diagnostics::kReportFile);
  std::string error;
  if (!platform::ReplaceFileAtomically(path, report, &error)) {
    // The earlier report and the shown outcomes stay as they were.
    UiEnv().MessageBox(u"The report could not be written to " + platform::Utf8ToWide(path) + u": " +
                           platform::Utf8ToWide(error),
                       wxOK | wxICON_ERROR);
    return;
  }
  ShowStatus(kRegistry, status.registry);
  ShowStatus(kModem, status.modem);
  ShowStatus(kPort, status.port);
  ShowStatus(kDriver, status.driver);
  ShowStatus(kProfiles, status.profiles);
}
