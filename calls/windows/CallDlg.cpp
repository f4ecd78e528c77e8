/*
 * Runs the call page by passing events between its controls, the call logic in m_logic and the
 * history lists in m_lists. Clicks and typing go to m_logic, which answers through the
 * ICallPageView methods here, such as ShowMembers and SetVolumeActive. Tab, heading and row
 * commands change m_lists, and RefreshCallList then copies the result into the list control.
 * OnInitDialog has to find the controls before list commands can run. The dispatcher and host in
 * the context are dereferenced without a test, so they must be set.
 */
#include "calls/windows/CallDlg.h"

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/fontenum.h>
#include <wx/imaglist.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "calls/windows/CallListCtrl.h"
#include "calls/windows/CallLogDlg.h"
#include "core/settings/Settings.h"
#include "phonebook/PbData.h"
#include "platform/files/OleDate.h"
#include "platform/wx/WxUiThread.h"
#include "ui/ColorTabCtrl.h"
#include "ui/NumberEdit.h"
#include "ui/SkinButton.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

using platform::WString;

namespace {

WString Str(int id) { return UiEnv().String(id); }

// Drops carriage returns so that a "\r\n" in the logic's text breaks the label's line once, at the
// "\n".
wxString DisplayText(const WString& text) {
  WString out;
  for (char16_t c : text)
    if (c != u'\r') out += c;
  return ToWx(out);
}


}  // namespace

// The hook is one static shared by all pages. It is returned by reference, so assigning to the
// result installs it and an empty function removes it.
std::function<bool(const WString&)>& CCallDlg::MessageHook() {
  static std::function<bool(const WString&)> hook;
  return hook;
}

// The logic receives this window as its view before any control exists, which is why ShowMembers,
// SetVolumeActive and RefreshCallList first test for a null control.
CCallDlg::CCallDlg(wxWindow* parent, Context context)
    : CTabedDialog(kTemplate, parent), m_ctx(std::move(context)), m_lists(m_ctx.hist) {
  platform::IUiThread* ui = &platform::UiThread();
  // When the shared object does not take the current thread for the UI thread, the page makes its
  // own. It is kept in a member declared before m_logic, so it outlives the logic that refers to
  // it.
  if (!ui->IsUiThread()) {
    m_ownUi = std::make_unique<platform::WxUiThread>();
    ui = m_ownUi.get();
  }
  m_logic = std::make_unique<CCallPageLogic>(m_ctx.port, *m_ctx.dispatcher, m_ctx.hist, *m_ctx.host, *this, *ui,
                                             m_ctx.logPath);
  m_logic->m_formatDateTime = [this](double ole) { return FormatDate(ole); };
  m_lists.m_nameOf = [this](platform::WStringView n) { return ContactName(WString(n)); };
}

// The logic refers to this window and has a callback into it, so it goes first, while the other
// members and the view overrides still exist. Left to member order, m_lists would be destroyed
// before it.
CCallDlg::~CCallDlg() { m_logic.reset(); }

// Gives four template ids their special control classes. OnInitDialog casts to these classes and
// fails if one of them does not match.
wxWindow* CCallDlg::CreateControl(const UiControlTemplate& c) {
  const wxPoint pos(c.x, c.y);
  const wxSize size(c.width, c.height);
  if (c.id == kNumber) {
    // Without wxTE_PROCESS_ENTER the field would not send wxEVT_TEXT_ENTER, and Enter could not
    // dial.
    auto* edit = new CNumberEdit(this, c.id, wxString(), pos, size, wxTE_PROCESS_ENTER);
    edit->m_bDialMode = true;
    return edit;
  }
  if (c.id == kTabs) {
    auto* tab = new CColorTabCtrl();
    tab->Create(this, c.id, pos, size);
    return tab;
  }
  if (c.id == kList) return new CCallListCtrl(this, c.id, pos, size);
  if (c.id == kVolume) return new CVolumeSliderCtrl(this, c.id, pos, size);
  return CTabedDialog::CreateControl(c);
}

wxFont CCallDlg::DisplayFont() {
  // The display's face where it is installed. A missing face name is not
  // safe to pass on: fontconfig may match it to a symbol font, which shows
  // the digits as pictures; a bold sans face stands in.
  static const bool impact = wxFontEnumerator::IsValidFacename("Impact");
  if (impact) return wxFont(wxFontInfo(20).FaceName("Impact"));
  return wxFont(wxFontInfo(20).Family(wxFONTFAMILY_SWISS).Bold());
}

// Finds the controls, wires their events, then fills the list. If a control is missing it returns
// false before anything is bound, so the handlers below can use the pointers without testing them.
bool CCallDlg::OnInitDialog() {
  CTabedDialog::OnInitDialog();
  m_edNumber = dynamic_cast<wxTextCtrl*>(FindWindow(kNumber));
  m_stDisplay = dynamic_cast<wxStaticText*>(FindWindow(kDisplay));
  m_tabs = dynamic_cast<CColorTabCtrl*>(FindWindow(kTabs));
  m_list = dynamic_cast<CCallListCtrl*>(FindWindow(kList));
  m_slider = dynamic_cast<CVolumeSliderCtrl*>(FindWindow(kVolume));
  if (!m_edNumber || !m_stDisplay || !m_tabs || !m_list || !m_slider) return false;
  m_stDisplay->SetFont(DisplayFont());

  // The tab index is handed to SelectList as the list number, so the order of these tabs must
  // match the model's numbering.
  m_tabs->InsertItem(0, ToWx(Str(132)), 0);
  m_tabs->InsertItem(1, ToWx(Str(130)), 1);
  m_tabs->InsertItem(2, ToWx(Str(131)), 2);
  m_tabs->SetCurSel(0);
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent&) {
    m_lists.SelectList(m_tabs->GetCurSel());
    RefreshCallList();
  });
  m_list->AddColumns();
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
    m_lists.OnColumnClick(e.GetColumn());
    RefreshCallList();
  });
  m_list->m_onCommand = [this](int command) { OnListCommand(command); };
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnListCommand(kCmdCall); });

  // SetRangeAndPos leaves the thumb at the minimum, 0, so the middle position 2 has to be set
  // afterwards. The slider stays disabled until SetVolumeActive(true).
  m_slider->SetRangeAndPos(0, 4);
  m_slider->SetValue(2);
  m_slider->Enable(false);
  m_slider->m_onVolume = [this](int level) { m_logic->SetVolume(level); };

  m_edNumber->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    // Text written by ShowMembers came from the logic and must not return to it as an edit by the
    // user.
    if (m_bSettingNumber) return;
    m_logic->OnNumberEdited(FromWx(m_edNumber->GetValue()));
  });
  m_edNumber->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    if (!m_logic->m_strNumber.empty()) m_logic->Dial();
  });
  Bind(wxEVT_BUTTON, &CCallDlg::OnButton, this);
  // Showing the page again restarts the idle timer; Skip lets other handlers see the event too.
  Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
    if (e.IsShown()) m_logic->StartIdleTimer();
    e.Skip();
  });
  m_lists.Reset();
  RefreshCallList();
  m_logic->StartIdleTimer();
  return true;
}

// The logic is told that the page is being left, but it cannot hold the user here.
bool CCallDlg::CanLeavePage() {
  m_logic->CanLeavePage();
  return true;
}

void CCallDlg::OnButton(wxCommandEvent& e) {
  const int id = e.GetId();
  // A button that is not a CSkinButton has no measured press and counts as a short one.
  auto pressLength = [this, id]() -> long {
    auto* b = dynamic_cast<CSkinButton*>(FindWindow(id));
    return b ? b->LastPressLength() : 0;
  };
  // The keypad is tested first. Id 1021 is the "1" key here but "delete" in the list's context
  // menu; the two do not collide because the menu calls OnListCommand directly through
  // m_onCommand.
  for (int k : kKeys) {
    if (id == k) {
      OnKeyButton(id, pressLength());
      return;
    }
  }
  switch (id) {
    case kBtnDial: m_logic->Dial(); return;
    case kBtnHangUp: m_logic->HangUp(); return;
    case kBtnErase: OnEraseButton(pressLength()); return;
    case kBtnContacts:
      // A locked program asks for its password before it shows contacts. An empty pick leaves the
      // number as it was.
      if (m_ctx.host->AppLocked() && !m_ctx.host->AskPassword()) return;
      if (m_ctx.pickContact) {
        const WString n = m_ctx.pickContact();
        if (!n.empty()) m_logic->OnSetNumber(n);
      }
      return;
    case kCmdCall: case kCmdMessage: case kCmdSave: case kCmdDelete: case kCmdLog:
      OnListCommand(id);
      return;
    default: e.Skip();
  }
}

// kKeys and kKeyChars are parallel arrays and must keep the same order. Id 1042 is at index 10, so
// it sends '0', and it is the one key that reports a long press: 500 ms is still short, 501 ms is
// long.
void CCallDlg::OnKeyButton(int id, long pressMs) {
  for (int i = 0; i < 12; ++i)
    if (kKeys[i] == id) m_logic->OnKey(kKeyChars[i], id == 1042 && pressMs > kLongPressMs);
}

void CCallDlg::OnEraseButton(long pressMs) { m_logic->OnErase(pressMs > kLongPressMs); }

// Takes the page's button ids as well as the context menu's, hence the paired case labels. The
// selection is read once at the start, so the control must already exist.
void CCallDlg::OnListCommand(int command) {
  const std::vector<int> rows = m_list->SelectedRows();
  const WString noName = Str(CCallListModel::kNoName);
  // Asks for the password only while the program is locked; a refused password ends the command
  // without a message.
  auto guard = [this] { return !m_ctx.host->AppLocked() || m_ctx.host->AskPassword(); };
  switch (command) {
    case kCmdCall: case 1019: {
      if (!guard() || m_lists.RowCount() == 0) return;
      WString number;
      // CommandNumber returns 0 when it has filled in the number, otherwise the id of the message
      // to show.
      const int msg = m_lists.CommandNumber(rows, noName, number);
      if (msg) {
        MessageBoxString(msg);
        return;
      }
      m_logic->DialNumber(number);
      return;
    }
    case kCmdMessage: case 1020: {
      if (!guard() || m_lists.RowCount() == 0) return;
      if (rows.empty()) {
        MessageBoxString(266);
        return;
      }
      // Forty selected rows pass, forty-one bring message 267.
      if (rows.size() > 40) {
        MessageBoxString(267);
        return;
      }
      WString number;
      const int msg = m_lists.CommandNumber(rows, noName, number);
      if (msg) MessageBoxString(msg);
      else if (m_ctx.composeMessage) m_ctx.composeMessage(number);
      return;
    }
    case kCmdSave: case 1061: {
      if (!guard() || m_lists.RowCount() == 0) return;
      WString number;
      const int msg = m_lists.CommandNumber(rows, noName, number);
      if (msg) {
        MessageBoxString(msg);
        return;
      }
      if (m_ctx.pb && m_ctx.pb->IsFull()) {
        MessageBoxString(194);
        return;
      }
      if (m_ctx.saveNumber) m_ctx.saveNumber(number);
      // A saved number may now have a name, so the rows are filled again.
      RefreshCallList();
      return;
    }
    case kCmdDelete: case 1021: {
      if (!guard() || m_lists.RowCount() == 0) return;
      if (rows.empty()) {
        MessageBoxString(CCallListModel::kMsgNoRow);
        return;
      }
      if (!Confirm(Str(121))) return;
      // DeleteRows returns the row to select next, or a negative value for none. The selection is
      // set after the refill because Fill removes all items and their state with them.
      const int select = m_lists.DeleteRows(rows);
      RefreshCallList();
      if (select >= 0) {
        m_list->SetItemState(select, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      }
      return;
    }
    case kCmdLog: {
      // The callbacks capture this page, which is sound because the dialog is a local object and
      // is gone before this case returns.
      CCallLogDlg::Actions a;
      a.portReady = [this] { return m_ctx.port && m_ctx.port->CheckReady(); };
      a.dial = [this](const WString& n) { m_logic->DialNumber(n); };
      a.composeMessage = m_ctx.composeMessage;
      a.saveNumber = m_ctx.saveNumber;
      a.nameOf = [this](platform::WStringView n) { return ContactName(WString(n)); };
      a.confirm = [this](const WString& t) { return Confirm(t); };
      a.message = [this](int id) { MessageBoxString(id); };
      CCallLogDlg dlg(this, m_ctx.hist, std::move(a));
      dlg.DoModal();
      // The dialog works on its own CCallListModel over the same history, so this page's model has
      // to be brought up to date once it closes.
      m_lists.OnListChanged(HIST_ALL);
      RefreshCallList();
      return;
    }
    default:
      return;  // clearing the list is the call log dialog's
  }
}

// The missed-call indicator is cleared only when the missed list is the current one and really on
// screen; a refresh of a hidden page leaves it on.
void CCallDlg::RefreshCallList() {
  if (!m_list) return;
  m_list->Fill(m_lists);
  if (m_lists.m_nCurrentList == HIST_MISSED && IsShownOnScreen()) m_ctx.host->MissedCallIndicator(false);
}

void CCallDlg::ListChanged(int list) {
  // An open call log dialog follows the history too.
  if (CCallLogDlg* log = CCallLogDlg::Current()) log->OnHistoryChanged(list);
  // The model hears of every change, but the control is refilled only if the shown list is
  // affected. A new entry in another list thus leaves the selection alone.
  m_lists.OnListChanged(list);
  if (list == m_lists.m_nCurrentList || list == HIST_ALL) RefreshCallList();
}

// Anything but an explicit Yes counts as No, and No is the default button.
bool CCallDlg::Confirm(const WString& text) {
  if (MessageHook()) return MessageHook()(text);
  return UiEnv().MessageBox(text, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}

void CCallDlg::MessageBoxText(const WString& text) {
  if (MessageHook()) {
    MessageHook()(text);
    return;
  }
  UiEnv().MessageBox(text, wxOK | wxICON_INFORMATION);
}

void CCallDlg::MessageBoxString(int id) { MessageBoxText(Str(id)); }

WString CCallDlg::LoadString(int id) { return Str(id); }

void CCallDlg::Beep() {
  ++m_nBeeps;
  wxBell();
}

void CCallDlg::ShowMembers() {
  if (!m_edNumber) return;
  const wxString number = ToWx(m_logic->m_strNumber);
  // Writing only on a difference keeps the caret in place while the user types in the middle of
  // the number; otherwise each update would move it to the end.
  if (m_edNumber->GetValue() != number) {
    m_bSettingNumber = true;
    m_edNumber->ChangeValue(number);
    m_edNumber->SetInsertionPointEnd();
    m_bSettingNumber = false;
  }
  const wxString display = DisplayText(m_logic->m_strDisplay);
  if (m_stDisplay->GetLabel() != display) m_stDisplay->SetLabel(display);
  if (auto* data = FindWindow(kDisplayData)) data->SetLabel(display);
}

void CCallDlg::OpenIdentity(int mode) {
  if (m_ctx.openIdentity) m_ctx.openIdentity(mode);
}

void CCallDlg::SetVolumeActive(bool active) {
  if (!m_slider) return;
  // The flag is needed besides Enable because the slider handles a mouse release later, when the
  // call may already be over.
  m_slider->m_bActive = active ? 1 : 0;
  m_slider->Enable(active);
}

// The row buttons and tabs are hidden, while the contact button stays visible and is only greyed.
void CCallDlg::ShowCallButtons(bool show) {
  for (int id : {kCmdMessage, kCmdSave, kCmdCall, kCmdDelete, kTabs})
    if (wxWindow* w = FindWindow(id)) w->Show(show);
  if (wxWindow* w = FindWindow(kBtnContacts)) w->Enable(show);
}

// Returns an empty name when there is no phone book, no number or no match. The buffer size is
// passed in characters, not bytes.
WString CCallDlg::ContactName(const WString& number) {
  if (!m_ctx.pb || number.empty()) return {};
  char16_t name[34] = {};
  if (!m_ctx.pb->GetNameByNumber(number, name, std::size(name))) return {};
  return name;
}

WString CCallDlg::FormatDate(double ole) const { return CCallListCtrl::FormatDate(ole); }
