/*
 * Connects the activation window to its session: button presses go to CActivationSession, and the
 * session calls back through IActivationView to set the status line, enable buttons, ask questions
 * or close the window. OnInitDialog registers the dialog as the current one before it starts the
 * session. Closing or destroying it takes that registration back.
 */
#include "calls/windows/ActivateDlg.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "platform/wx/WxUiThread.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

using platform::WString;

namespace {
// Not an owner. It is atomic because Current() may be called from any thread.
std::atomic<CActivateDlg*> g_pCurrent{nullptr};
}

std::function<bool(const WString&)>& CActivateDlg::MessageHook() {
  static std::function<bool(const WString&)> hook;
  return hook;
}

CActivateDlg* CActivateDlg::Current() { return g_pCurrent.load(); }

CActivateDlg::CActivateDlg(wxWindow* parent, CModemPort* port, CAtDispatcher& dispatcher, IActivationHost& host,
                           std::string logPath)
    : CBaseDialog(kTemplate, parent) {
  m_nBackStyle = 1;
  platform::IUiThread* ui = &platform::UiThread();
  // The session needs a user-interface thread object that belongs to the thread the dialog is
  // built on. When that is not the shared one, the dialog makes its own, and m_ownUi is declared
  // before m_session so that it outlives it.
  if (!ui->IsUiThread()) {
    m_ownUi = std::make_unique<platform::WxUiThread>();
    ui = m_ownUi.get();
  }
  m_session = std::make_unique<CActivationSession>(port, dispatcher, *this, host, *ui, std::move(logPath));
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    if (e.GetId() == kActivate) {
      auto* pin = dynamic_cast<wxTextCtrl*>(FindWindow(kPin));
      auto* first = dynamic_cast<wxRadioButton*>(FindWindow(kPrepaid));
      auto* second = dynamic_cast<wxRadioButton*>(FindWindow(kPostpaid));
      // 0 is prepaid, 1 is postpaid and -1 means that neither is chosen, which is how the dialog
      // opens.
      const int plan = first && first->GetValue() ? 0 : second && second->GetValue() ? 1 : -1;
      m_session->Activate(pin ? FromWx(pin->GetValue()) : WString(), plan);
    } else if (e.GetId() == kEnd) {
      m_session->End();
    } else {
      e.Skip();
    }
  });
  // Of a run of key-downs only the first passes until the next key-up.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    // Returning without Skip swallows the key, so holding one down does not repeat its action.
    if (m_bKeyDown) return;
    m_bKeyDown = true;
    e.Skip();
  });
  Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
    m_bKeyDown = false;
    e.Skip();
  });
}

CActivateDlg::~CActivateDlg() {
  CActivateDlg* self = this;
  // Clears the pointer only if it still names this dialog, so a newer one stays registered. The
  // exchange overwrites its first argument on failure, hence the local copy.
  g_pCurrent.compare_exchange_strong(self, nullptr);
  // The session holds this dialog as its view, so it goes first, while the dialog's members still
  // exist.
  m_session.reset();
}

bool CActivateDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  g_pCurrent = this;
  if (auto* pin = dynamic_cast<wxTextCtrl*>(FindWindow(kPin))) {
    pin->SetMaxLength(CActivationSession::kPinLength);
    pin->SetValidator(wxTextValidator(wxFILTER_DIGITS));
  }
  for (int id : {kPrepaid, kPostpaid})
    if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(id))) r->SetValue(false);
  // Comes last, so that anything the session does to the view finds the fields already prepared.
  m_session->Init();
  return true;
}

void CActivateDlg::SetStatus(const WString& text) {
  if (wxWindow* s = FindWindow(kStatus)) s->SetLabel(ToWx(text));
}

void CActivateDlg::EnableActivate(bool on) {
  if (wxWindow* b = FindWindow(kActivate)) b->Enable(on);
}

void CActivateDlg::EnableEnd(bool on) {
  if (wxWindow* b = FindWindow(kEnd)) b->Enable(on);
}

void CActivateDlg::MessageBoxText(const WString& text) {
  if (MessageHook()) {
    MessageHook()(text);
    return;
  }
  UiEnv().MessageBox(text, wxOK | wxICON_INFORMATION);
}

void CActivateDlg::MessageBoxString(int id) { MessageBoxText(UiEnv().String(id)); }

bool CActivateDlg::AskProceedWithoutPin() {
  const WString q = u"Proceeding without PIN?";
  if (MessageHook()) return MessageHook()(q);
  return UiEnv().MessageBox(q, wxOK | wxCANCEL | wxICON_QUESTION) == wxOK;
}

// Takes the same road as a cancel by the user, so CanClose() can refuse this too.
void CActivateDlg::CloseDialog() { OnCancel(); }

void CActivateDlg::OnCancel() {
  if (!m_session->CanClose()) return;
  CActivateDlg* self = this;
  g_pCurrent.compare_exchange_strong(self, nullptr);
  // EndModal is valid only for a modal dialog. A modeless one is just hidden, and its session
  // lives on until the dialog is destroyed.
  if (IsModal()) EndModal(2);
  else Hide();
}
