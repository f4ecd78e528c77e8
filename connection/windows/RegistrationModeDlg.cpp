/*
 * Connects the page's controls to CRegistrationModeLogic and carries out what the logic asks
 * through IRegistrationModeView. Work that must run later goes through wxTheApp->CallAfter with a
 * weak reference to m_alive, so it does nothing once Shutdown has dropped that token. One timer
 * service is handed to the logic for its commands, and the other drives the page's own timers.
 * RunWait holds a nested modal loop that EndWait or Shutdown ends.
 */
#include "connection/windows/RegistrationModeDlg.h"

#include <wx/app.h>
#include <wx/radiobut.h>

#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/AboutDlg.h"
#include "platform/win32/TimerService.h"
#include "ui/HeaderListCtrl.h"
#include "ui/SkinDraw.h"
#include "ui/SkinHeaderCtrl.h"
#include "ui/UiEnvironment.h"

using platform::WString;

CRegistrationModeDlg::CRegistrationModeDlg(wxWindow* parent, CModemPort* port, CAtDispatcher* dispatcher,
                                           std::function<void()> refreshModePreference)
    : CChildDialog(kTemplate, parent), m_pPort(port), m_pDispatcher(dispatcher),
      m_refreshModePreference(std::move(refreshModePreference)), m_alive(std::make_shared<bool>(true)) {
  m_nBackStyle = 1;
}

CRegistrationModeDlg::~CRegistrationModeDlg() { Shutdown(); }

// The destructor calls this too, so it can run twice. The token goes first, which turns calls
// already queued by Post, SetTimer or RunWait into no-ops before anything they use is taken down.
void CRegistrationModeDlg::Shutdown() {
  m_alive.reset();
  // From here SetTimer arms nothing and KillTimer only erases its entry, so the logic can still
  // call them while it shuts down.
  m_windowTimers.reset();
  m_timers.clear();
  if (m_logic) m_logic->Shutdown();
  // After the logic: a time-out that is firing ends before the page goes.
  m_atTimers.reset();
  if (m_pWait && m_pWait->IsModal()) m_pWait->EndModal(0);
}

wxWindow* CRegistrationModeDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kList) return new CHeaderListCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height));
  return CChildDialog::CreateControl(c);
}

bool CRegistrationModeDlg::OnInitDialog() {
  CChildDialog::OnInitDialog();
  m_pList = dynamic_cast<CHeaderListCtrl*>(FindWindow(kList));
  if (m_pList) {
    // Company 2 gets no operator id column, so the network column is index 2 there and 3
    // otherwise. Rows are filled by position, so the cells the logic supplies must follow this
    // same layout.
    const bool company2 = Main_nCompany == 2;
    int col = 0;
    m_pList->AddColumn(col++, ToWx(String(kStrStatus)), CSkinHeaderCtrl::kLeft, 80);
    m_pList->AddColumn(col++, ToWx(String(kStrOperator)), CSkinHeaderCtrl::kLeft, 150);
    if (!company2) m_pList->AddColumn(col++, ToWx(String(kStrOperatorId)), CSkinHeaderCtrl::kLeft, 95);
    m_pList->AddColumn(col++, ToWx(String(kStrNetwork)), CSkinHeaderCtrl::kLeft, 110);
    // Full-row selection and grid lines; one operator at a time.
    m_pList->List()->SetWindowStyleFlag(m_pList->List()->GetWindowStyleFlag() | wxLC_HRULES | wxLC_VRULES |
                                        wxLC_SINGLE_SEL);
  }
  // Both services are made before the logic, which receives a raw pointer to the first one; this
  // page keeps ownership.
  m_atTimers = std::make_unique<platform::TimerService>();
  m_windowTimers = std::make_unique<platform::TimerService>();
  CRegistrationModeLogic::Deps deps;
  deps.view = this;
  deps.port = m_pPort;
  deps.dispatcher = m_pDispatcher;
  deps.atTimers = m_atTimers.get();
  deps.company = Main_nCompany;
  m_logic = std::make_unique<CRegistrationModeLogic>(deps);

  if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kRadioAutomatic))) {
    r->SetValue(true);
    r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_logic->OnAutomatic(); });
  }
  if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kRadioManual)))
    r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_logic->OnManual(); });
  if (wxWindow* b = FindWindow(kBtnSearch)) b->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic->OnSearch(); });
  if (wxWindow* b = FindWindow(kBtnApply)) b->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_logic->OnApply(); });
  m_logic->OnInitDialog();
  return true;
}

// ---- IRegistrationModeView ----

void CRegistrationModeDlg::Post(std::function<void()> fn) {
  std::weak_ptr<bool> alive = m_alive;
  // CallAfter runs fn from the event loop, never inside this call.
  wxTheApp->CallAfter([alive, fn = std::move(fn)] {
    if (!alive.expired()) fn();
  });
}

void CRegistrationModeDlg::SetTimer(int id, uint32_t ms) {
  if (!m_windowTimers) return;
  // Suppose an id is armed as generation 1, its tick is queued, and the id is then armed again as
  // generation 2. The queued tick finds 2 in the map, not 1, and returns.
  const uint64_t generation = ++m_nTimerGeneration;
  m_timers[id] = generation;
  std::weak_ptr<bool> alive = m_alive;
  m_windowTimers->SetTimer(static_cast<uint32_t>(id), ms, [this, alive, id, generation] {
    // The timer callback touches no member and only queues the work. The token is tested there
    // before the map or the logic is used.
    wxTheApp->CallAfter([this, alive, id, generation] {
      if (alive.expired()) return;
      auto it = m_timers.find(id);
      if (it == m_timers.end() || it->second != generation) return;
      m_logic->OnTimer(id);
    });
  });
}

void CRegistrationModeDlg::KillTimer(int id) {
  // Erasing the entry also cancels a tick that is already queued, which stopping the service timer
  // could not do.
  m_timers.erase(id);
  if (m_windowTimers) m_windowTimers->KillTimer(static_cast<uint32_t>(id));
}

WString CRegistrationModeDlg::String(int id) { return LangString(static_cast<uint32_t>(id)); }

void CRegistrationModeDlg::ShowMessage(int id, bool information) {
  UiEnv().MessageBox(String(id), information ? wxOK | wxICON_INFORMATION : wxOK);
}

void CRegistrationModeDlg::EnableItem(int id, bool enable) {
  if (wxWindow* w = FindWindow(id)) w->Enable(enable);
}

void CRegistrationModeDlg::SetOperatorRows(const std::vector<std::vector<WString>>& rows) {
  if (!m_pList) return;
  wxListCtrl* list = m_pList->List();
  list->DeleteAllItems();
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& cells = rows[i];
    // A row without cells is skipped, since the first cell creates the item.
    if (cells.empty()) continue;
    const long item = list->InsertItem(static_cast<long>(i), ToWx(cells[0]));
    // Cells beyond the last column are dropped: with three columns, a row of four cells shows its
    // first three.
    for (size_t col = 1; col < cells.size() && static_cast<int>(col) < list->GetColumnCount(); ++col)
      list->SetItem(item, static_cast<int>(col), ToWx(cells[col]));
  }
}

int CRegistrationModeDlg::SelectedOperator() {
  if (!m_pList) return -1;
  // Searching from -1 starts at the first row. The result is -1 when none is selected, the same as
  // for a missing list.
  return static_cast<int>(m_pList->List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CRegistrationModeDlg::RunWait(const WString& text) {
  // Cleared before the dialog exists, so a result of an earlier wait cannot end this one.
  m_bWaitEnded = false;
  CInfoTextDlg wait(this);
  wait.m_strText = text;
  if (!wait.CreateFromTemplate()) return;
  m_pWait = &wait;
  // A result that came before the loop started ends it at once.
  if (!m_bWaitEnded) {
    std::weak_ptr<bool> alive = m_alive;
    // EndWait cannot end a loop that has not begun; it only sets the flag. This queued check runs
    // once the loop handles events and closes the dialog if the flag was set in between.
    wxTheApp->CallAfter([this, alive] {
      if (!alive.expired() && m_bWaitEnded && m_pWait && m_pWait->IsModal()) m_pWait->EndModal(0);
    });
    wait.ShowModal();
  }
  // The dialog is a local object, so the pointer must not outlive this call.
  m_pWait = nullptr;
}

void CRegistrationModeDlg::EndWait() {
  // Set before the modal test, so that a result arriving early is remembered for RunWait.
  m_bWaitEnded = true;
  if (m_pWait && m_pWait->IsModal()) m_pWait->EndModal(0);
}

void CRegistrationModeDlg::SetWaitText(const WString& text) {
  if (!m_pWait) return;
  m_pWait->m_strText = text;
  m_pWait->ShowText();
}

void CRegistrationModeDlg::RefreshModePreference() {
  if (m_refreshModePreference) m_refreshModePreference();
}
