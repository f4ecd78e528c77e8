/*
 * Shows the pending message, or the voice-mail message, in a single pop-up. ShowPopup creates the
 * window or refills the open one; Fill pulls the record through the host's callbacks and starts
 * the countdown, whose ticks arrive in OnTimer19. Store, Discard and the click handler end in
 * Finish, which sets m_bClosing, stops the timer and frees g_pNewSmsDlg for the next pop-up.
 * Destroy deletes the window only later, so the flag keeps late ticks and commands from acting a
 * second time.
 */
#include "messages/windows/NewSmsDlg.h"

#include <wx/textctrl.h>

#include "messages/SmsExport.h"
#include "messages/SmsPageModel.h"
#include "messages/windows/SmsReadDlg.h"
#include "platform/win32/TimerService.h"
#include "ui/SkinDraw.h"

CNewSmsDlg* g_pNewSmsDlg = nullptr;

CNewSmsDlg* CNewSmsDlg::ShowPopup(const NewSmsHost& host) {
  if (g_pNewSmsDlg == nullptr) {
    auto* popup = new CNewSmsDlg(host);
    // The global is set before the window is built and taken back on failure, so the caller gets
    // null and the next call starts afresh.
    g_pNewSmsDlg = popup;
    if (!popup->CreateFromTemplate()) {
      g_pNewSmsDlg = nullptr;
      popup->Destroy();
      return nullptr;
    }
    popup->Show();
    popup->Raise();
  } else {
    // An open pop-up keeps the host it was constructed with, and `host` is ignored; Fill asks that
    // host for the message again.
    g_pNewSmsDlg->Fill();
  }
  return g_pNewSmsDlg;
}

void CloseNewSmsPopupOnClick() {
  if (g_pNewSmsDlg == nullptr) return;
  if (g_pNewSmsDlg->m_bClosing) return;
  CNewSmsDlg* popup = g_pNewSmsDlg;
  if (popup->m_host.clearPendingSms) popup->m_host.clearPendingSms();
  popup->Finish();
}

CNewSmsDlg::CNewSmsDlg(NewSmsHost host) : CBaseDialog(kTemplate, nullptr), m_host(std::move(host)) {
  m_nBackStyle = 1;
  m_timers = std::make_unique<platform::TimerService>();
}

CNewSmsDlg::~CNewSmsDlg() {
  m_timers.reset();  // no countdown posts after this
  // By the time a finished window is deleted, a newer pop-up may already own the global, so it is
  // cleared only if it still points here.
  if (g_pNewSmsDlg == this) g_pNewSmsDlg = nullptr;
}

bool CNewSmsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    if (e.GetId() == kBtnStore) Store();
    else e.Skip();
  });
  Fill();
  return true;
}

void CNewSmsDlg::Fill() {
  const bool voiceMail = m_host.voiceMailMode && m_host.voiceMailMode();
  if (!voiceMail) {
    m_nSecondsLeft = 30;
    // The timer's callback only queues OnTimer19 on the window's event queue, so a tick can still
    // be waiting when the timer is killed.
    m_timers->SetTimer(kTimerCountdown, 1000, [this] { CallAfter([this] { OnTimer19(); }); });
  }
  SmsRecord record;
  if (voiceMail) {
    if (m_host.voiceMailRecord) record = m_host.voiceMailRecord();
    record.m_nPriority = 0;  // no prefix
  } else if (m_host.pendingSms) {
    record = m_host.pendingSms();
  }
  m_strText = CSmsPageModel::PreviewText(record);
  m_strTime = FormatLocaleTime(record.m_dtTime);
  SmsNameAndNumber(record, m_host.pbData, m_strName, m_strNumber);
  m_strCount = platform::WFormat("(%d)", static_cast<int>(m_strText.size()));
  for (int id : {kBtnStore, kSeconds, kLabelSeconds})
    if (wxWindow* w = FindWindow(id)) w->Show(!voiceMail);
  if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(kText))) t->ChangeValue(SmsTextForControl(m_strText));
  if (wxWindow* w = FindWindow(kTime)) w->SetLabel(ToWx(m_strTime));
  if (wxWindow* w = FindWindow(kName)) w->SetLabel(ToWx(m_strName));
  if (wxWindow* w = FindWindow(kNumber)) w->SetLabel(ToWx(m_strNumber));
  if (wxWindow* w = FindWindow(kCount)) w->SetLabel(ToWx(m_strCount));
  if (wxWindow* w = FindWindow(kSeconds)) w->SetLabel(wxString::Format("%d", m_nSecondsLeft));
}

void CNewSmsDlg::OnTimer19() {
  if (m_bClosing) return;
  // The tick that takes the counter from 1 to 0 also discards the message, so 30 ticks of 1000 ms
  // make about 30 seconds.
  if (m_nSecondsLeft >= 1 && m_nSecondsLeft <= 30) {
    --m_nSecondsLeft;
    if (wxWindow* w = FindWindow(kSeconds)) w->SetLabel(wxString::Format("%d", m_nSecondsLeft));
  }
  if (m_nSecondsLeft == 0) {
    m_timers->KillTimer(kTimerCountdown);
    Discard();
  }
}

void CNewSmsDlg::Store() {
  if (m_bClosing) return;
  // The record is copied out before clearPendingSms runs; after that the host need not have it any
  // more.
  const SmsRecord record = m_host.pendingSms ? m_host.pendingSms() : SmsRecord();
  if (m_host.storeAsRead) m_host.storeAsRead(record);
  if (m_host.clearPendingSms) m_host.clearPendingSms();
  Finish();
}

void CNewSmsDlg::Discard() {
  if (m_bClosing) return;
  if (m_host.clearVoiceMailMode) m_host.clearVoiceMailMode();
  if (m_host.clearPendingSms) m_host.clearPendingSms();
  if (m_host.clearVoiceMailRecord) m_host.clearVoiceMailRecord();
  Finish();
}

void CNewSmsDlg::Finish() {
  m_bClosing = true;
  m_timers->KillTimer(kTimerCountdown);
  if (g_pNewSmsDlg == this) g_pNewSmsDlg = nullptr;
  Hide();
  Destroy();
}
