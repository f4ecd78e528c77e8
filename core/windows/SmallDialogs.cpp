/*
 * Builds small dialogs from the language pack's templates, and gives the main window blocking
 * functions that run the exit and hot-key ones. CPlainDialog creates the window and its controls
 * first, then calls OnInitDialog, where derived classes fill them in, and only then goes modal.
 * The progress windows add a bar that their owner moves, and a close request that also works when
 * it arrives before the window is modal.
 */
#include "core/windows/SmallDialogs.h"

#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "core/settings/LanguageResources.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"
#include "ui/ControlFit.h"
#include "ui/SkinDraw.h"

// ---- CPlainDialog ----

CPlainDialog::CPlainDialog(int templateId, wxWindow* parent, long style)
    : m_templateId(templateId), m_parentWindow(parent), m_style(style) {}

// A missing template is not a failure: the dialog then has an empty caption, a client area of 300
// by 120 and no template controls.
bool CPlainDialog::CreateFromTemplate() {
  const UiDialogTemplate* t = UiEnv().DialogTemplate(m_templateId);
  if (!wxDialog::Create(m_parentWindow, wxID_ANY, t ? ToWx(t->caption) : wxString(), wxDefaultPosition,
                        wxDefaultSize, m_style))
    return false;
  SetClientSize(t ? wxSize(t->width, t->height) : wxSize(300, 120));
  SetEscapeId(2);
  // Bound after a derived constructor's own handler, so the toolkit calls this one first. Skipping
  // other ids is what lets them reach that handler, as CExitDlg needs for its two buttons.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    if (e.GetId() == 1) OnOK();
    else if (e.GetId() == 2 || e.GetId() == wxID_CANCEL) OnCancel();
    else e.Skip();
  });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
  // Esc is Cancel (the template's buttons are not native ones the toolkit
  // would find by the escape id).
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE) OnCancel();
    else e.Skip();
  });
  if (t)
    for (const UiControlTemplate& c : t->controls) {
      wxWindow* w = CreateTemplateControl(this, c);
      if (w == nullptr) continue;
      if (c.HasStyle("HIDDEN")) w->Hide();
      if (c.HasStyle("DISABLED")) w->Disable();
    }
  Centre();
  const wxPoint centred = GetPosition();
  // Runs once the controls exist, so overrides can find them by id, and before the fitting below,
  // which then measures the final texts.
  const bool ok = OnInitDialog();
  // Room for the texts; a dialog that grew is centred again unless it
  // placed itself.
  if (ui::FitFormToTexts(this) && GetPosition() == centred) Centre();
  ui::KeepListsFitted(this);
  return ok;
}

// Gives -1, without showing anything, when the window cannot be created or OnInitDialog returns
// false.
int CPlainDialog::DoModal() {
  if (!CreateFromTemplate()) return -1;
  return ShowModal();
}

// ---- CExitDlg ----

CExitDlg::CExitDlg(wxWindow* parent) : CPlainDialog(kTemplate, parent, wxDEFAULT_DIALOG_STYLE) {
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    if (e.GetId() == kExit) OnExit();
    else if (e.GetId() == kExitAndRemove) OnExitAndRemove();
    else e.Skip();
  });
}

// Both exit buttons end the dialog with 2, so the modal result does not tell them apart; the
// answer is in m_nExitChoice.
void CExitDlg::OnExit() {
  m_nExitChoice = 1;
  EndModal(2);
}

void CExitDlg::OnExitAndRemove() {
  m_nExitChoice = 2;
  EndModal(2);
}

// ---- CHotKeyDlg ----

CHotKeyDlg::CHotKeyDlg(wxWindow* parent) : CBaseDialog(kTemplate, parent) {
  m_nBackStyle = 1;
  // Esc is Cancel, which turns the hot key on again.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE) OnCancel();
    else e.Skip();
  });
}

bool CHotKeyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The main window's hot key is off from here until OnCancel registers it again.
  if (g_pMainDlg) g_pMainDlg->HotKey().Unregister();
  return true;
}

void CHotKeyDlg::OnCancel() {
  if (g_pMainDlg) g_pMainDlg->RegisterHotKey();
  CBaseDialog::OnCancel();
}

// ---- progress windows ----

CProgressWindow::CProgressWindow(int templateId, wxWindow* parent, int n, int s)
    // A caption without a close box: only the owner ends the window.
    : CPlainDialog(templateId, parent, wxCAPTION), m_nUpper(n), m_nStep(s) {
  // Enter and Esc are swallowed before the dialog or its controls see them.
  Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE) return;
    e.Skip();
  });
}

bool CProgressWindow::OnInitDialog() {
  // The bar's range is a 16-bit one.
  SetRange(0, std::clamp(m_nUpper, 0, 65535));
  // A virtual call: the derived window puts its text into the control.
  UpdateData(false);
  // A close asked for before the window was modal is queued here, so that EndModal runs inside the
  // modal loop that ShowModal is about to start.
  if (m_bCloseAsked) CallAfter([this] { EndModal(2); });
  return true;
}

// An upper end below the lower one is raised to it, and the position goes back to the lower end.
// The gauge itself counts from 0: for 10 to 60 its range is 50, and position 35 is stored as 25.
void CProgressWindow::SetRange(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = std::max(lower, upper);
  if (auto* bar = dynamic_cast<wxGauge*>(FindWindow(kBar))) {
    bar->SetRange(std::max(1, m_nUpper - m_nLower));
    bar->SetValue(0);
  }
}

int CProgressWindow::GetPos() const {
  auto* bar = dynamic_cast<wxGauge*>(FindWindow(kBar));
  return bar ? m_nLower + bar->GetValue() : m_nLower;
}

void CProgressWindow::SetPos(int pos) {
  if (auto* bar = dynamic_cast<wxGauge*>(FindWindow(kBar)))
    bar->SetValue(std::clamp(pos, m_nLower, m_nUpper) - m_nLower);
}

// A step past the upper end wraps by the excess: in 0 to 100, 95 plus 10 gives 105 and so 5.
// Landing exactly on 100 stays there.
void CProgressWindow::StepIt() {
  int pos = GetPos() + m_nStep;
  if (pos > m_nUpper) pos = m_nLower + (pos - m_nUpper);
  SetPos(pos);
}

// The request is queued, so the owner's call returns before the window closes. If the window is
// not modal by then, the flag leaves the closing to OnInitDialog.
void CProgressWindow::PostClose() {
  CallAfter([this] {
    if (IsModal()) EndModal(2);
    else m_bCloseAsked = true;
  });
}

void CProgressWindow::ShowText(int id, const platform::WString& text) {
  // ChangeValue, unlike SetValue, sends no text-changed event.
  if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(id))) label->SetLabel(ToWx(text));
  else if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id))) edit->ChangeValue(ToWx(text));
}

platform::WString CProgressWindow::ControlText(int id) const {
  wxWindow* w = FindWindow(id);
  if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) return platform::Utf8ToWide(edit->GetValue().utf8_string());
  return w ? platform::Utf8ToWide(w->GetLabel().utf8_string()) : platform::WString();
}

CProgressDlg::CProgressDlg(wxWindow* parent, int n, int s) : CProgressWindow(kTemplate, parent, n, s) {}

void CProgressDlg::UpdateData(bool save) {
  // The text lives in a global, so every CProgressDlg shares it and it outlasts the window.
  if (save) g_strProgressText = ControlText(kText);
  else ShowText(kText, g_strProgressText);
}

CProgressMsgDlg::CProgressMsgDlg(wxWindow* parent, int n, int s) : CProgressWindow(kTemplate, parent, n, s) {}

bool CProgressMsgDlg::OnInitDialog() {
  // Cleared before the base call, which shows m_strText through UpdateData; a text set before
  // DoModal is therefore lost.
  m_strText.clear();
  return CProgressWindow::OnInitDialog();
}

void CProgressMsgDlg::UpdateData(bool save) {
  if (save) m_strText = ControlText(kText);
  else ShowText(kText, m_strText);
}

// ---- CIdentityDlg ----

CIdentityDlg::CIdentityDlg(wxWindow* parent, int mode)
    : CIdentityDlg(parent, mode, g_pMainDlg ? g_pMainDlg->Status().m_strDeviceId : platform::WString(),
                   g_pMainDlg ? g_pMainDlg->Status().m_strFirmwareVersion : platform::WString()) {}

CIdentityDlg::CIdentityDlg(wxWindow* parent, int mode, platform::WString deviceId, platform::WString firmware)
    : CBaseDialog(kTemplate, parent), m_nMode(mode), m_strDeviceId(std::move(deviceId)),
      m_strFirmware(std::move(firmware)) {
  m_nBackStyle = 1;
}

bool CIdentityDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Mode 0 shows the device id; any other mode shows the firmware version.
  SetTitle(ToWx(LangString(m_nMode == 0 ? kTitleIdentity : kTitleFirmware)));
  m_strText = m_nMode == 0 ? m_strDeviceId : m_strFirmware;
  // Cut here because SetMaxLength limits what the user types, not what the program sets.
  if (m_strText.size() > kMaxText) m_strText.resize(kMaxText);
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kText))) {
    edit->SetMaxLength(kMaxText);
    edit->ChangeValue(ToWx(m_strText));
  } else if (wxWindow* w = FindWindow(kText)) {
    w->SetLabel(ToWx(m_strText));
  }
  return true;
}

// ---- the main window's dialog steps ----

int RunExitDialog(wxWindow* parent) {
  // The choice is read from the dialog object, which outlives its modal loop; closing it without
  // an exit button leaves the member's initial value.
  CExitDlg dlg(parent);
  dlg.DoModal();
  return dlg.m_nExitChoice;
}

void RunHotKeyDialog(wxWindow* parent) {
  CHotKeyDlg dlg(parent);
  dlg.DoModal();
}
