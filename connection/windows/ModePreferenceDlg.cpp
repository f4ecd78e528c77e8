/*
 * Lets the user pick one of four network modes and hands the choice to the logic, which gets the
 * modem port, the dispatcher and a timer service. OnInitDialog builds the logic before loading the
 * current value, and the logic reports back through Post, EnableControls and ShowMessage.
 */
#include "connection/windows/ModePreferenceDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobut.h>

#include "core/settings/LanguageResources.h"
#include "platform/win32/TimerService.h"
#include "ui/UiEnvironment.h"

CModePreferenceDlg::CModePreferenceDlg(wxWindow* parent, CModemPort* port, CAtDispatcher* dispatcher)
    : CChildDialog(kTemplate, parent), m_pPort(port), m_pDispatcher(dispatcher),
      m_alive(std::make_shared<bool>(true)) {
  m_nBackStyle = 1;
}

CModePreferenceDlg::~CModePreferenceDlg() { Shutdown(); }

void CModePreferenceDlg::Shutdown() {
  // Expiring the token first makes functions still queued by Post do nothing. The destructor calls
  // this again after an earlier shutdown, so each step has to stand repetition.
  m_alive.reset();
  if (m_logic) m_logic->Shutdown();
  // After the logic: a time-out that is firing ends before the page goes.
  m_atTimers.reset();
}

bool CModePreferenceDlg::OnInitDialog() {
  CChildDialog::OnInitDialog();
  m_atTimers = std::make_unique<platform::TimerService>();
  CModePreferenceLogic::Deps deps;
  deps.view = this;
  deps.port = m_pPort;
  deps.dispatcher = m_pDispatcher;
  deps.atTimers = m_atTimers.get();
  m_logic = std::make_unique<CModePreferenceLogic>(deps);
  if (wxWindow* b = FindWindow(kBtnApply)) b->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); });
  LoadModePreference();
  return true;
}

void CModePreferenceDlg::LoadModePreference() {
  const int value = m_logic->LoadModePreference();
  // A radio's offset is its value: 2 selects control 3253 + 2 = 3255.
  for (int i = 0; i < 4; ++i)
    if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kFirstRadio + i))) r->SetValue(i == value);
}

int CModePreferenceDlg::Choice() const {
  for (int i = 0; i < 4; ++i)
    if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kFirstRadio + i)); r && r->GetValue()) return i;
  return -1;
}

void CModePreferenceDlg::OnApply() {
  const int choice = Choice();
  // With no radio chosen, Choice gives -1 and nothing is sent.
  if (choice >= 0) m_logic->OnApply(choice);
}

void CModePreferenceDlg::Post(std::function<void()> fn) {
  // A weak reference, so a queued function does not keep the token alive; it is tested when the
  // function's turn comes.
  std::weak_ptr<bool> alive = m_alive;
  wxTheApp->CallAfter([alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  });
}

void CModePreferenceDlg::EnableControls(bool enable) {
  for (int id : {kFirstRadio + 3, kFirstRadio + 2, kFirstRadio + 1, kFirstRadio, kBtnApply})
    if (wxWindow* w = FindWindow(id)) w->Enable(enable);
}

void CModePreferenceDlg::ShowMessage(int id, bool information) {
  UiEnv().MessageBox(LangString(static_cast<uint32_t>(id)), information ? wxOK | wxICON_INFORMATION : wxOK);
}
