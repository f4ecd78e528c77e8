/*
 * Connects the page's controls to the connection logic and carries out what the logic asks of the
 * window. Button and radio events go into m_logic, which calls back through the view methods;
 * those act on controls, open modal dialogs or pass the request to a Host callback. OnInitDialog
 * creates the logic, so it has to run before any of the forwarding operations. Work queued for the
 * event loop holds a weak reference to m_alive and is dropped once the page is gone.
 */
#include "connection/windows/ConnectDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>

#include <fstream>

#include "connection/windows/ConnectWaitDlg.h"
#include "connection/windows/DialProgressDlg.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/PasswordDlg.h"
#include "platform/win32/Clock.h"
#include "platform/win32/TimerService.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

using platform::WString;

CConnectDlg::Overrides& CConnectDlg::TestOverrides() {
  static Overrides overrides;
  return overrides;
}

CConnectDlg::CConnectDlg(wxWindow* parent, Host host)
    : CTabedDialog(kTemplate, parent), m_host(std::move(host)), m_alive(std::make_shared<bool>(true)) {}

CConnectDlg::~CConnectDlg() {
  // The order matters. Expiring the token first disarms queued calls that captured this, and
  // dropping the window timers stops new ticks. The logic then shuts down and goes before
  // m_atTimers, to which it was given a raw pointer. m_logic is null if the dialog was never
  // initialised.
  m_alive.reset();
  m_windowTimers.reset();
  if (m_logic) m_logic->Shutdown();
  m_logic.reset();
  m_atTimers.reset();
}

bool CConnectDlg::OnInitDialog() {
  CTabedDialog::OnInitDialog();
  m_atTimers = std::make_unique<platform::TimerService>();
  m_windowTimers = std::make_unique<platform::TimerService>();
  CConnectLogic::Deps deps;
  deps.view = this;
  deps.ras = m_host.ras;
  deps.dialStore = m_host.dialStore;
  deps.ndisStore = m_host.ndisStore;
  deps.log = m_host.log;
  deps.port = m_host.port;
  deps.dispatcher = m_host.dispatcher;
  deps.atTimers = m_atTimers.get();
  m_logic = std::make_unique<CConnectLogic>(deps);

  if (wxWindow* b = FindWindow(kBtnConnect)) {
    b->SetLabel(ToWx(String(CConnectLogic::kCaptionIdle)));
    b->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic->OnConnect(); });
  }
  if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kRadioDial))) {
    // Dial-up starts selected, in agreement with the initial 1 in m_nConnType.
    r->SetValue(true);
    r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_logic->OnShowDialProfiles(); });
  }
  if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kRadioNdis)))
    r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_logic->OnShowNdisProfiles(); });
  ShowTypeRadios(Setup_nNDIS == 1);
  // Comes last because the logic may call back into the view, which by now has its timers,
  // controls and handlers.
  m_logic->OnInitDialog();
  return true;
}

wxWindow* CConnectDlg::CreateControl(const UiControlTemplate& c) {
  // Made here so that the dynamic_cast to wxComboBox in FillProfileList and SelectedProfile finds
  // it. Being read-only, it takes no typed name, and the selection is an index into the filled
  // list.
  if (c.id == kProfiles)
    return new wxComboBox(this, c.id, wxString(), wxPoint(c.x, c.y), wxSize(c.width, c.height), 0, nullptr,
                          wxCB_READONLY | wxCB_DROPDOWN);
  return CTabedDialog::CreateControl(c);
}

void CConnectDlg::ShowTypeRadios(bool show) {
  for (int id : {kRadioNdis, kRadioDial})
    if (wxWindow* w = FindWindow(id)) w->Show(show);
  for (wxWindow* child : GetChildren())
    if (dynamic_cast<wxStaticBox*>(child)) child->Show(show);
}

bool CConnectDlg::SearchWaiting(bool close) {
  if (!m_pWaitDlg) return false;
  // Result 3 tells WaitForNetwork that the program, not the user, ended the wait. The pointer
  // stays set until DoModal returns there.
  if (close && m_pWaitDlg->IsModal()) m_pWaitDlg->EndModal(3);
  return true;
}

// ---- IConnectView ----

int CConnectDlg::MessageBox(const WString& text, Box box) {
  long style = wxOK;
  switch (box) {
    case kBoxOk: style = wxOK; break;
    case kBoxInfo: style = wxOK | wxICON_INFORMATION; break;
    case kBoxOkCancelInfo: style = wxOK | wxCANCEL | wxICON_INFORMATION; break;
    case kBoxYesNoQuestion: style = wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION; break;
  }
  switch (UiEnv().MessageBox(text, style)) {
    case wxYES: return kIdYes;
    case wxNO: return kIdNo;
    case wxCANCEL: return kIdCancel;
    default: return kIdOk;
  }
}

WString CConnectDlg::String(int id) { return LangString(static_cast<uint32_t>(id)); }

void CConnectDlg::SetTimer(int id, uint32_t ms) {
  // If timer 5 is armed as generation 7 and armed again as 8, a queued tick still carrying 7 no
  // longer matches the map and is dropped. A tick that does run leaves its entry in place, so
  // TimerArmed stays true until KillTimer.
  const uint64_t generation = ++m_nTimerGeneration;
  m_timers[id] = generation;
  std::weak_ptr<bool> alive = m_alive;
  m_windowTimers->SetTimer(static_cast<uint32_t>(id), ms, [this, alive, id, generation] {
    // The tick is passed to the event loop, and the token is tested there before any member is
    // touched.
    wxTheApp->CallAfter([this, alive, id, generation] {
      if (alive.expired()) return;
      auto it = m_timers.find(id);
      if (it == m_timers.end() || it->second != generation) return;
      m_logic->OnTimer(id);
    });
  });
}

void CConnectDlg::KillTimer(int id) {
  m_timers.erase(id);
  // The service is already gone when the logic shuts down from the destructor, so a kill at that
  // point only clears the map.
  if (m_windowTimers) m_windowTimers->KillTimer(static_cast<uint32_t>(id));
}

void CConnectDlg::Post(std::function<void()> fn) {
  std::weak_ptr<bool> alive = m_alive;
  wxTheApp->CallAfter([alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  });
}

void CConnectDlg::SetConnectCaption(const WString& text) {
  if (wxWindow* b = FindWindow(kBtnConnect)) {
    b->SetLabel(ToWx(text));
    b->Refresh();
  }
  if (wxWindow* tab = GetTabButton()) {
    tab->Hide();
    tab->SetLabel(ToWx(text));
    tab->Show();
    tab->Refresh();
  }
  Refresh();
  if (m_host.redrawMain) m_host.redrawMain();
}

void CConnectDlg::EnableTypeRadios(bool enable) {
  for (int id : {kRadioNdis, kRadioDial})
    if (wxWindow* w = FindWindow(id)) w->Enable(enable);
}

void CConnectDlg::EnableApnControl() {
  if (wxWindow* w = FindWindow(kApnHint)) w->Enable();
}

void CConnectDlg::FillProfileList(const std::vector<WString>& names, int selected) {
  auto* combo = dynamic_cast<wxComboBox*>(FindWindow(kProfiles));
  if (!combo) return;
  combo->Clear();
  for (const WString& n : names) combo->Append(ToWx(n));
  // An index outside the list, such as -1 or 3 for three names, leaves nothing selected.
  if (selected >= 0 && selected < static_cast<int>(names.size())) combo->SetSelection(selected);
}

int CConnectDlg::SelectedProfile() {
  auto* combo = dynamic_cast<wxComboBox*>(FindWindow(kProfiles));
  if (!combo) return -1;
  const int sel = combo->GetSelection();
  return sel == wxNOT_FOUND ? -1 : sel;
}

int CConnectDlg::ConnectionTypeControl() {
  auto* ndis = dynamic_cast<wxRadioButton*>(FindWindow(kRadioNdis));
  // A missing NDIS radio counts as dial-up, 1.
  m_nConnType = ndis && ndis->GetValue() ? 0 : 1;
  return m_nConnType;
}

void CConnectDlg::RunDialProgress(const WString& text) {
  if (m_pProgressDlg) return;
  // The dialog lives on this stack frame and DoModal blocks until it closes, so m_pProgressDlg is
  // valid only meanwhile. Text changes and closing reach it from the modal loop; a second call
  // while it is open returns at once.
  CDialProgressDlg dlg(text, [this] { m_logic->OnProgressHangUp(); });
  m_pProgressDlg = &dlg;
  dlg.DoModal();
  m_pProgressDlg = nullptr;
}

void CConnectDlg::SetDialProgressText(const WString& text) {
  if (m_pProgressDlg) m_pProgressDlg->SetText(text);
}

void CConnectDlg::CloseDialProgress() {
  if (!m_pProgressDlg) return;
  platform::Sleep(1000);
  // Pointer and modal state are tested again after the pause, since EndModal is only valid on a
  // dialog still running modally.
  if (m_pProgressDlg && m_pProgressDlg->IsModal()) m_pProgressDlg->EndModal(2);
}

void CConnectDlg::WaitForNetwork() {
  if (m_pWaitDlg) return;
  CConnectWaitDlg dlg;
  m_pWaitDlg = &dlg;
  const int result = dlg.DoModal();
  m_pWaitDlg = nullptr;
  // Every result but 3 counts as the user's, such as the 1 from HangUpAndClose.
  m_bWaitClosedByUser = result != 3;
}

// Without a callback the operator counts as known, whereas the other yes-or-no queries answer
// false. The test also matters because calling an empty std::function throws.
bool CConnectDlg::OperatorKnown() { return !m_host.operatorKnown || m_host.operatorKnown(); }
bool CConnectDlg::CallInProgress() { return m_host.callInProgress && m_host.callInProgress(); }
bool CConnectDlg::AppLocked() { return g_bAppLocked; }

bool CConnectDlg::AskAppPassword(bool notice) {
  CPasswordDlg dlg(this);
  dlg.m_bShowNotice = notice ? 1 : 0;
  return dlg.DoModal() == 1;
}

void CConnectDlg::UnlockApp() { g_bAppLocked = false; }
int CConnectDlg::NetworkType() { return m_host.networkType ? m_host.networkType() : 0; }

void CConnectDlg::PostIndicator(int indicator, uint32_t value) {
  if (m_host.postIndicator) m_host.postIndicator(indicator, value);
}

void CConnectDlg::SetTrafficLabel(int id, const WString& text) {
  if (m_host.setTrafficLabel) m_host.setTrafficLabel(id, text);
}

void CConnectDlg::SetNetConnected(bool connected) {
  if (m_host.setNetConnected) m_host.setNetConnected(connected);
}

bool CConnectDlg::NetConnected() { return m_host.netConnected && m_host.netConnected(); }

bool CConnectDlg::FindModemDevice(WString& friendlyName) {
  return m_host.findModemDevice && m_host.findModemDevice(friendlyName);
}

void CConnectDlg::OpenWebPage() {
  if (m_host.openWebPage) m_host.openWebPage();
}

void CConnectDlg::StopDownload() {
  if (m_host.stopDownload) m_host.stopDownload();
}

void CConnectDlg::EnableUpgradeCheck() {
  if (m_host.enableUpgradeCheck) m_host.enableUpgradeCheck();
}

bool CConnectDlg::NdisAdapterConnected() { return m_host.ndisAdapterConnected && m_host.ndisAdapterConnected(); }

void CConnectDlg::NdisConnect(int action, const ConnProfileRecord* profile) {
  if (m_host.ndisConnect) m_host.ndisConnect(action, profile);
}

void CConnectDlg::ResetNdisErrorLog() {
  if (m_host.appDir.empty()) return;
  // Opening with trunc empties the file or creates it; the temporary stream closes it at once.
  std::ofstream(m_host.appDir + "/NDISErrDebug.log", std::ios::trunc);
}

// The leading :: picks the global function; without it this method would call itself.
void CConnectDlg::SaveSettings() { ::SaveSettings(); }
