/*
 * Connects the PIN dialogs' controls to CPinEntry, which does the checking. A click on the submit
 * button reaches the base class, which calls the dialog's own OnSubmit; that reads the edits,
 * hands them to m_entry and passes the outcome to ApplyOutcome. ApplyOutcome refreshes the tries
 * label, shows a message if there is one and decides whether the dialog ends. Mode 0 or 1, fixed
 * at construction, picks the texts and the operation in the change and lock dialogs.
 */
#include "calls/windows/PinDlgs.h"

#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

using platform::WString;

// Returned by reference so that a caller can assign it. The one hook serves the three dialogs, and
// assigning an empty function brings the real message box back.
std::function<void(int id)>& PinDialogMessageHook() {
  static std::function<void(int)> hook;
  return hook;
}

namespace {
constexpr int kSubmit = 3;

void ShowMessage(int id) {
  if (PinDialogMessageHook()) {
    PinDialogMessageHook()(id);
    return;
  }
  UiEnv().MessageBox(UiEnv().String(id), wxOK | wxICON_INFORMATION);
}
}  // namespace

CPinDlgBase::CPinDlgBase(int templateId, wxWindow* parent, CPinStatus& status, CModemPort* port,
                         CAtDispatcher& dispatcher)
    : CBaseDialog(templateId, parent), m_status(status), m_entry(status, port, dispatcher) {
  m_nBackStyle = 1;
  Bind(wxEVT_BUTTON, &CPinDlgBase::OnSubmitButton, this);
}

// Button clicks travel up from the child controls to the dialog. Ids other than kSubmit are
// skipped so that further handlers still get them.
void CPinDlgBase::OnSubmitButton(wxCommandEvent& e) {
  if (e.GetId() != kSubmit) {
    e.Skip();
    return;
  }
  OnSubmit();
}

// A missing control, or one that is not a text field, reads as an empty string and is submitted
// like an empty edit.
WString CPinDlgBase::EditText(int id) const {
  auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
  return edit ? FromWx(edit->GetValue()) : WString();
}

void CPinDlgBase::LimitEdits(std::initializer_list<int> ids) {
  for (int id : ids) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id))) {
      edit->SetMaxLength(8);
      wxTextValidator digits(wxFILTER_DIGITS);
      // SetValidator keeps its own clone, so the local validator may go out of scope here.
      edit->SetValidator(digits);
    }
  }
}

// The label is refreshed before the message box blocks, so the user sees the new count behind it.
// Message 0 means no message. An outcome that is neither kOk nor kCancel leaves the dialog open
// for another attempt; the modal results are 1 and 2, not wxID_OK and wxID_CANCEL.
void CPinDlgBase::ApplyOutcome(const PinOutcome& outcome, int triesId, bool puk) {
  if (wxWindow* tries = FindWindow(triesId)) tries->SetLabel(ToWx(m_entry.TriesText(puk)));
  if (outcome.message) ShowMessage(outcome.message);
  if (outcome.end == PinOutcome::kOk) EndModal(1);
  else if (outcome.end == PinOutcome::kCancel) EndModal(2);
}

CPinInputDlg::CPinInputDlg(wxWindow* parent, CPinStatus& status, CModemPort* port, CAtDispatcher& dispatcher)
    : CPinDlgBase(kTemplate, parent, status, port, dispatcher) {}

bool CPinInputDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  LimitEdits({kPin});
  if (wxWindow* tries = FindWindow(kTries)) tries->SetLabel(ToWx(m_entry.TriesText(false)));
  if (wxWindow* edit = FindWindow(kPin)) edit->SetFocus();
  return true;
}

void CPinInputDlg::OnSubmit() { ApplyOutcome(m_entry.SubmitPin(EditText(kPin)), kTries, false); }

CPinChangeDlg::CPinChangeDlg(wxWindow* parent, int mode, CPinStatus& status, CModemPort* port,
                             CAtDispatcher& dispatcher)
    : CPinDlgBase(kTemplate, parent, status, port, dispatcher), m_nMode(mode) {}

bool CPinChangeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  LimitEdits({kOld, kNew, kConfirm});
  SetTitle(ToWx(UiEnv().String(m_nMode == 0 ? 294 : 295)));
  if (wxWindow* prompt = FindWindow(kPrompt)) prompt->SetLabel(ToWx(UiEnv().String(m_nMode == 0 ? 296 : 297)));
  // The first field takes the old PIN, or the PUK when unblocking.
  if (wxWindow* label = FindWindow(kOldLabel)) label->SetLabel(ToWx(UiEnv().String(m_nMode == 0 ? kStrOldPin : kStrPuk)));
  // Unblocking uses up PUK tries, so mode 1 shows that counter; OnSubmit passes the same choice to
  // keep the label on one counter.
  if (wxWindow* tries = FindWindow(kTries)) tries->SetLabel(ToWx(m_entry.TriesText(m_nMode == 1)));
  return true;
}

void CPinChangeDlg::OnSubmit() {
  ApplyOutcome(m_entry.SubmitChange(m_nMode, EditText(kOld), EditText(kNew), EditText(kConfirm)), kTries,
               m_nMode == 1);
}

CPinLockDlg::CPinLockDlg(wxWindow* parent, int mode, CPinStatus& status, CModemPort* port,
                         CAtDispatcher& dispatcher)
    : CPinDlgBase(kTemplate, parent, status, port, dispatcher), m_nMode(mode) {}

bool CPinLockDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  LimitEdits({kPin});
  SetTitle(ToWx(UiEnv().String(m_nMode == 0 ? 288 : 289)));
  // Both modes ask for the PIN, so the PIN counter is shown whichever way the request is being
  // switched.
  if (wxWindow* tries = FindWindow(kTries)) tries->SetLabel(ToWx(m_entry.TriesText(false)));
  return true;
}

void CPinLockDlg::OnSubmit() { ApplyOutcome(m_entry.SubmitLock(m_nMode, EditText(kPin)), kTries, false); }
