/*
 * Drives message composing: two text boxes are kept within their limits, and their contents go to
 * a CSmsSender that saves or sends them. The sender reports back through the sink methods in the
 * second half, which show prompts and progress, refresh the message page and end the dialog. Edits
 * are checked after the event through CallAfter, against backups of earlier contents, with
 * m_bGuarding marking changes made by the dialog itself. The page, port, dispatcher and quick-text
 * store of the context may be null, but the message store is dereferenced without a check.
 */
#include "messages/windows/SmsEditDlg.h"

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "messages/SmsSender.h"
#include "messages/windows/QuickTextDlg.h"
#include "messages/windows/SmsDlg.h"
#include "messages/windows/SmsEdit.h"
#include "messages/windows/SmsProgressWnd.h"
#include "messages/windows/SmsSound.h"
#include "phonebook/windows/PbPickDlgs.h"
#include "platform/win32/TimerService.h"
#include "ui/SkinDraw.h"

namespace {

platform::WString Str(int id) { return UiEnv().String(id); }

// The port of a compose dialog opened without a modem: never ready, so a
// send stops at the port check while saving to drafts still works.
CModemPort& IdlePort() {
  // Built on first use and shared by the dialogs that have no port of their own.
  static CModemPort port;
  return port;
}

}  // namespace

CSmsEditDlg::CSmsEditDlg(wxWindow* parent, SmsWindowContext context, platform::WStringView number,
                         platform::WStringView text, int mode, platform::WStringView center)
    : CBaseDialog(kTemplate, parent),
      m_ctx(std::move(context)),
      m_strInitialNumber(number),
      m_strInitialText(text) {
  m_nBackStyle = 1;
  m_timers = std::make_unique<platform::TimerService>();
  // The sender is handed the timer service by reference, so m_timers has to exist before this
  // line.
  m_sender = std::make_unique<CSmsSender>(*this, m_ctx.port ? *m_ctx.port : IdlePort(),
                                          m_ctx.dispatcher ? *m_ctx.dispatcher : g_AtDispatcher,
                                          *m_timers, *m_ctx.store);
  m_sender->SetServiceCenter(center);
  // The forward priority is kept on the message page; without a page it counts as 0.
  m_sender->SetMode(mode, m_ctx.page ? m_ctx.page->m_nForwardPriority : 0);
  CSmsSender::ComputeCounter(m_strInitialText, m_strCounter, m_strParts);
}

CSmsEditDlg::~CSmsEditDlg() {
  // The chain ends before the timers that drive it.
  m_sender.reset();
  m_timers.reset();
  // The progress window is closed last, after the sender that steps it is gone.
  if (m_pProgressDlg) m_pProgressDlg->Close();
}

wxWindow* CSmsEditDlg::CreateControl(const UiControlTemplate& c) {
  // The message box gets the key-filtering control; other ids take the base class's default.
  if (c.id == kText) return new CSmsEdit(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height));
  return CBaseDialog::CreateControl(c);
}

bool CSmsEditDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_edRecipients = dynamic_cast<wxTextCtrl*>(FindWindow(kRecipients));
  m_edText = dynamic_cast<wxTextCtrl*>(FindWindow(kText));
  // Later handlers use both pointers unchecked, so initialisation fails here if either control is
  // missing.
  if (!m_edRecipients || !m_edText) return false;
  m_bGuarding = true;
  m_edRecipients->ChangeValue(ToWx(m_strInitialNumber));
  m_edText->ChangeValue(ToWx(m_strInitialText));
  m_bGuarding = false;
  // The opening contents are the first fallback, so an oversized first edit returns to them.
  m_strTextBackup = m_strInitialText;
  m_strRecipientsBackup = m_strInitialNumber;
  m_edText->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnTextUpdate(); });
  m_edRecipients->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnRecipientsUpdate(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kBtnSend: OnSend(); break;
      case kBtnSave: OnSave(); break;
      // Clear() raises a text event, so the counter and the backup follow through OnTextUpdate().
      case kBtnClear: m_edText->Clear(); break;
      case kBtnQuickText: OnQuickTexts(); break;
      case kBtnPickNumber: OnPick(0); break;
      case kBtnPickText: OnPick(1); break;
      default: e.Skip();
    }
  });
  UpdateCounter();
  m_edText->SetFocus();
  return true;
}

void CSmsEditDlg::UpdateCounter() {
  CSmsSender::ComputeCounter(FromWx(m_edText->GetValue()), m_strCounter, m_strParts);
  if (wxWindow* w = FindWindow(kCounter)) w->SetLabel(ToWx(m_strCounter));
  if (wxWindow* w = FindWindow(kParts)) w->SetLabel(ToWx(m_strParts));
  if (wxWindow* w = FindWindow(kCounter)) w->Refresh();
  if (wxWindow* w = FindWindow(kParts)) w->Refresh();
}

// The counter is updated at once, while the limit check waits in the queue. Text that doesn't fit
// is therefore counted briefly before it is rolled back.
void CSmsEditDlg::OnTextUpdate() {
  if (m_bGuarding) return;
  UpdateCounter();
  // The box is changed once the toolkit has finished its own change.
  if (m_bTextCheckQueued) return;
  // Several changes before the queued call runs share one check, which reads the box as it is by
  // then.
  m_bTextCheckQueued = true;
  CallAfter([this] {
    m_bTextCheckQueued = false;
    const platform::WString text = FromWx(m_edText->GetValue());
    if (!CSmsSender::TextFits(text)) {
      // Back to the text before the change, at most its first 775 units.
      m_bGuarding = true;
      m_edText->ChangeValue(ToWx(m_strTextBackup.substr(0, 775)));
      m_edText->SetInsertionPointEnd();
      m_bGuarding = false;
      SmsBeep(600, 50);
      // ChangeValue() raises no text event, so the counter must be recomputed by hand.
      UpdateCounter();
    } else {
      // Only text that passed the check becomes the next fallback.
      m_strTextBackup = text;
    }
  });
}

void CSmsEditDlg::OnRecipientsUpdate() {
  if (m_bGuarding || m_bRecipientsCheckQueued) return;
  m_bRecipientsCheckQueued = true;
  CallAfter([this] {
    m_bRecipientsCheckQueued = false;
    const platform::WString typed = FromWx(m_edRecipients->GetValue());
    CSmsSender::RecipientsCheck r = CSmsSender::CheckRecipients(typed, m_strRecipientsBackup);
    // The box is rewritten only when the check altered the list, which leaves the caret alone
    // during ordinary typing.
    if (r.text != typed) {
      m_bGuarding = true;
      m_edRecipients->ChangeValue(ToWx(r.text));
      // Typing goes on before the ";" the guard added.
      const bool appended = r.text.size() == typed.size() + 1 && r.text.back() == u';' &&
                            r.text.compare(0, typed.size(), typed) == 0;
      // For example, "123" turned into "123;" has length 4, so the caret goes to 3 and further
      // digits land before the separator.
      if (appended) m_edRecipients->SetInsertionPoint(long(r.text.size()) - 1);
      else m_edRecipients->SetInsertionPointEnd();
      m_bGuarding = false;
    }
    if (r.beep) SmsBeep(600, 50);
    if (r.tooMany) UiEnv().MessageBox(Str(kMsgTooManyNumbers), wxOK | wxICON_INFORMATION);
  });
}

void CSmsEditDlg::OnPickerResult(const platform::WString& value, int mode) {
  if (mode == 0) {
    platform::WString text = FromWx(m_edRecipients->GetValue());
    // With "111" in the box, picking "222" gives "111;222"; a list already ending in ";" gets no
    // second one.
    if (!text.empty() && text.back() != u';') text += u';';
    text += value;
    m_edRecipients->SetValue(ToWx(text));  // the recipients guard checks the count
  } else {
    // Inserts at the caret. This bypasses the key filter, but the text event it raises still leads
    // to the length check.
    m_edText->WriteText(ToWx(value));
  }
}

// The quick text is added at the end, not at the caret, and is refused whole when the joined text
// would not fit.
void CSmsEditDlg::OnQuickText(const platform::WString& text) {
  const platform::WString joined = FromWx(m_edText->GetValue()) + text;
  if (CSmsSender::TextFits(joined)) {
    m_bGuarding = true;
    m_edText->ChangeValue(ToWx(joined));
    m_edText->SetInsertionPointEnd();
    m_bGuarding = false;
    // No text event follows ChangeValue(), so the backup is set here; otherwise a later rollback
    // would also drop this quick text.
    m_strTextBackup = joined;
  } else {
    UiEnv().MessageBox(u"No more space!", wxOK);
  }
  UpdateCounter();
}

void CSmsEditDlg::SaveQuietly() {
  m_sender->Save(FromWx(m_edRecipients->GetValue()), FromWx(m_edText->GetValue()), true);
}

void CSmsEditDlg::OnSave() {
  m_sender->Save(FromWx(m_edRecipients->GetValue()), FromWx(m_edText->GetValue()), false);
}

void CSmsEditDlg::OnSend() {
  // A second click while a send is running is ignored.
  if (m_sender->Sending()) return;
  m_sender->Send(FromWx(m_edRecipients->GetValue()), FromWx(m_edText->GetValue()));
}

void CSmsEditDlg::OnPick(int mode) {
  // The phonebook's contacts; each number picked comes back as WM_USER+22.
  CPbSelectDlg picker(this, mode, m_ctx.pbData,
                      [this](const platform::WString& number, int m) { OnPickerResult(number, m); });
  // The callback captures this dialog, which is safe to use because the modal call returns before
  // the dialog can go on.
  picker.DoModal();
}

void CSmsEditDlg::OnQuickTexts() {
  if (!m_ctx.templates) return;
  CQuickTextDlg list(this, *m_ctx.templates, [this](const platform::WString& text) { OnQuickText(text); });
  list.DoModal();
}

// ---- the sender's sink ----

void CSmsEditDlg::Post(std::function<void()> fn) { CallAfter(std::move(fn)); }

void CSmsEditDlg::ShowMessage(int id, int) { UiEnv().MessageBox(Str(id), wxOK | wxICON_INFORMATION); }

bool CSmsEditDlg::AskOutboxFull() {
  return UiEnv().MessageBox(u"Outbox is full,continue?", wxOK | wxCANCEL) == wxOK;
}

void CSmsEditDlg::OpenProgress(int count) {
  // An earlier window is closed first, so the pointer never loses track of one still open.
  if (m_pProgressDlg) m_pProgressDlg->Close();
  m_pProgressDlg = new CSmsProgressWnd(this, count, 1);
}

void CSmsEditDlg::SetProgressText(const platform::WString& text) {
  if (m_pProgressDlg) m_pProgressDlg->SetText(ToWx(text));
}

void CSmsEditDlg::StepProgress() {
  if (m_pProgressDlg) m_pProgressDlg->StepIt();
}

void CSmsEditDlg::CloseProgress() {
  // Clearing the pointer turns later text and step calls into no-ops until OpenProgress() runs
  // again.
  if (m_pProgressDlg) m_pProgressDlg->Close();
  m_pProgressDlg = nullptr;
}

void CSmsEditDlg::OutboxChanged() {
  if (!m_ctx.page) return;
  if (auto* storage = dynamic_cast<wxComboBox*>(m_ctx.page->FindWindow(CSmsDlg::kStorage))) {
    // SetSelection() raises no event, so the page has to be told to apply the new storage. This
    // comes before the refresh, so the outbox is reloaded with storage 0 already chosen.
    storage->SetSelection(0);
    m_ctx.page->ApplyStorageSelection();
  }
  m_ctx.page->RefreshFolder(SMS_FOLDER_OUTBOX, 0);
}

void CSmsEditDlg::DraftsChanged() {
  if (m_ctx.page) m_ctx.page->RefreshFolder(SMS_FOLDER_DRAFTS, 0);
}

void CSmsEditDlg::RefreshCaptions() {
  if (m_ctx.page) m_ctx.page->UpdateFolderCaptions();
}

// The modal result is 1 for success and 2 otherwise. When the dialog isn't running modally, only
// the progress window is closed.
void CSmsEditDlg::EndDialog(bool success) {
  CloseProgress();
  if (IsModal()) EndModal(success ? 1 : 2);
}

bool CSmsEditDlg::SimReady() { return m_ctx.SimReady(); }
bool CSmsEditDlg::IncomingCall() { return m_ctx.IncomingCall(); }

// With a page the count comes from its outbox view for storage 0; without one, the store is asked
// directly.
int CSmsEditDlg::OutboxCount() {
  if (m_ctx.page) return m_ctx.page->GetViewCount(SMS_FOLDER_OUTBOX, 0);
  return m_ctx.store->GetCount(SMS_FOLDER_OUTBOX);
}

platform::WString CSmsEditDlg::LangText(int id) { return Str(id); }
