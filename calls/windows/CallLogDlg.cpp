/*
 * Runs the call log dialog over its own CCallListModel, separate from the call page's model. Tabs,
 * headings and commands change the model first, and RefreshList then copies it into the list
 * control. What lies outside the history, such as dialling, composing or confirming, goes through
 * the callbacks in m_actions. While the dialog exists, Current lets the call page forward history
 * changes to OnHistoryChanged.
 */
#include "calls/windows/CallLogDlg.h"

#include <wx/notebook.h>

#include "calls/windows/CallListCtrl.h"
#include "ui/ColorTabCtrl.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

using platform::WString;

namespace {
// Set once OnInitDialog succeeds and cleared by the destructor. It does not own the dialog.
CCallLogDlg* g_pCurrent = nullptr;
}

CCallLogDlg* CCallLogDlg::Current() { return g_pCurrent; }

CCallLogDlg::CCallLogDlg(wxWindow* parent, CHistData* hist, Actions actions)
    : CBaseDialog(kTemplate, parent), m_lists(hist), m_actions(std::move(actions)) {
  m_nBackStyle = 1;
  // Copied from m_actions because the parameter has already been moved from.
  m_lists.m_nameOf = m_actions.nameOf;
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kCmdCall: case kCmdMessage: case kCmdSave: case kCmdDelete: case kCmdClear:
        OnListCommand(e.GetId());
        return;
      default:
        e.Skip();
    }
  });
}

CCallLogDlg::~CCallLogDlg() {
  // The test keeps one dialog's end from clearing the pointer to another.
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

wxWindow* CCallLogDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kTabs) {
    auto* tab = new CColorTabCtrl();
    tab->Create(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height));
    return tab;
  }
  if (c.id == kList) return new CCallListCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height));
  return CBaseDialog::CreateControl(c);
}

bool CCallLogDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_tabs = dynamic_cast<CColorTabCtrl*>(FindWindow(kTabs));
  m_list = dynamic_cast<CCallListCtrl*>(FindWindow(kList));
  // The dialog becomes current only after both controls are found, so a forwarded history change
  // meets a complete window.
  if (!m_tabs || !m_list) return false;
  g_pCurrent = this;
  m_tabs->InsertItem(0, ToWx(UiEnv().String(132)), 0);
  m_tabs->InsertItem(1, ToWx(UiEnv().String(130)), 1);
  m_tabs->InsertItem(2, ToWx(UiEnv().String(131)), 2);
  m_tabs->SetCurSel(0);
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent&) {
    m_lists.SelectList(m_tabs->GetCurSel());
    RefreshList();
  });
  m_list->AddColumns();
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
    m_lists.OnColumnClick(e.GetColumn());
    RefreshList();
  });
  m_list->m_onCommand = [this](int command) { OnListCommand(command); };
  m_lists.Reset();
  RefreshList();
  return true;
}

void CCallLogDlg::RefreshList() {
  if (m_list) m_list->Fill(m_lists);
}

// The model is updated before the refill, because the control's rows must match the model's row
// map when a command uses their indexes.
void CCallLogDlg::OnHistoryChanged(int list) {
  m_lists.OnListChanged(list);
  RefreshList();
}

// An empty list ends every command at once, including clear, with no message or question.
void CCallLogDlg::OnListCommand(int command) {
  if (m_lists.RowCount() == 0) return;
  const std::vector<int> rows = m_list->SelectedRows();
  const WString noName = UiEnv().String(CCallListModel::kNoName);
  auto message = [this](int id) {
    if (m_actions.message) m_actions.message(id);
  };
  WString number;
  switch (command) {
    case kCmdCall: {
      if (rows.empty()) {
        message(CCallListModel::kMsgNoRow);
        return;
      }
      // The selection is checked before the port, so the user is not told about the port when no
      // row is chosen. A missing callback counts as ready.
      if (m_actions.portReady && !m_actions.portReady()) return;
      if (const int msg = m_lists.CommandNumber(rows, noName, number)) {
        message(msg);
        return;
      }
      // Calling closes the dialog with result 1, whereas message, save, delete and clear leave it
      // open.
      if (m_actions.dial) m_actions.dial(number);
      EndModal(1);
      return;
    }
    case kCmdMessage:
    case kCmdSave:
      // There is no separate test for an empty selection here; CommandNumber judges the rows and
      // returns the message to show, or 0.
      if (const int msg = m_lists.CommandNumber(rows, noName, number)) {
        message(msg);
        return;
      }
      if (command == kCmdMessage && m_actions.composeMessage) m_actions.composeMessage(number);
      if (command == kCmdSave && m_actions.saveNumber) m_actions.saveNumber(number);
      RefreshList();
      return;
    case kCmdDelete: {
      if (rows.empty()) {
        message(CCallListModel::kMsgNoRow);
        return;
      }
      // Without a confirm callback the deletion goes ahead unasked.
      if (m_actions.confirm && !m_actions.confirm(UiEnv().String(121))) return;
      const int select = m_lists.DeleteRows(rows);
      RefreshList();
      // A negative row means there is nothing to select. This must follow RefreshList, which would
      // wipe the selection.
      if (select >= 0)
        m_list->SetItemState(select, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      return;
    }
    // Unlike delete, clearing needs no selected row.
    case kCmdClear:
      if (m_actions.confirm && !m_actions.confirm(UiEnv().String(122))) return;
      m_lists.ClearList();
      RefreshList();
      return;
    default:
      return;
  }
}
