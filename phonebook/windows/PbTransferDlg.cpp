/*
 * Hosts the transfer logic in a window: it builds the controls, turns clicks into calls on
 * CPbTransfer and carries out that class's requests for buttons, progress, notes and closing. The
 * transfer's two list models hold the truth; TakeSelection copies the selection from a list
 * control into its model before a command, and ShowLists redraws both controls from the models
 * afterwards. Run creates the timers, the device exchange and the transfer in that order, as each
 * needs the one before. Questions about calls and the device go to the phonebook page.
 */
#include "phonebook/windows/PbTransferDlg.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "core/atchannel/AtDispatcher.h"
#include "phonebook/PbData.h"
#include "phonebook/windows/PbReadProgressDlg.h"
#include "phonebook/windows/PbWxUi.h"
#include "phonebook/windows/PhoneBookDlg.h"
#include "platform/win32/TimerService.h"
#include "ui/ControlFit.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

using platform::WString;

// ---- CPbTransferOptDlg ----

CPbTransferOptDlg::CPbTransferOptDlg(const WString& name, const WString& number, wxWindow* parent)
    : CBaseDialog(kTemplate, parent), m_strName(name), m_strNumber(number) {
  m_nBackStyle = 1;
}

bool CPbTransferOptDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kName))) t->SetLabel(ToWx(m_strName));
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kNumber))) t->SetLabel(ToWx(m_strNumber));
  // A choice other than 2 or 3 falls back to the mobile radio.
  const int radio = m_nChoice == 2 ? kHome : m_nChoice == 3 ? kOffice : kMobile;
  if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(radio))) r->SetValue(true);
  return true;
}

void CPbTransferOptDlg::OnOK() {
  auto on = [this](int id) {
    auto* r = dynamic_cast<wxRadioButton*>(FindWindow(id));
    return r && r->GetValue();
  };
  // Office is taken when neither of the other two radios is set or found.
  m_nChoice = on(kMobile) ? 1 : on(kHome) ? 2 : 3;
  auto* all = dynamic_cast<wxCheckBox*>(FindWindow(kApplyAll));
  m_bApplyToAll = all && all->GetValue() ? 1 : 0;
  if (IsModal()) EndModal(1);
}

// ---- CPbTransferDlg ----

CPbTransferDlg::CPbTransferDlg(CPhoneBookDlg& page) : m_page(page) {}

// Torn down from user to used: the transfer refers to the exchange, and the exchange to the
// timers. The gate is signalled only once all three are gone.
CPbTransferDlg::~CPbTransferDlg() {
  m_pTransfer.reset();
  m_pDevice.reset();
  m_timers.reset();
  if (g_hAtUiGate) g_hAtUiGate->Set();
}

// Returns 2 on every early exit, before any modal loop has started. The order matters: the
// controls must exist before the transfer is built, because its start-up calls back into this
// window.
int CPbTransferDlg::Run() {
  const UiDialogTemplate* t = UiEnv().DialogTemplate(kTemplate);
  if (!Create(wxGetTopLevelParent(&m_page), wxID_ANY, t ? ToWx(t->caption) : wxString(), wxDefaultPosition,
              wxDefaultSize, wxDEFAULT_DIALOG_STYLE))
    return 2;
  SetClientSize(t ? wxSize(t->width, t->height) : wxSize(640, 400));
  if (t)
    for (const UiControlTemplate& c : t->controls) {
      wxWindow* w = nullptr;
      // The store choosers and the lists are made here to give them their own styles; the
      // remaining controls come from the shared template code.
      if (c.id == kLeftStore || c.id == kRightStore)
        w = new wxComboBox(this, c.id, wxString(), wxPoint(c.x, c.y), wxSize(c.width, c.height), 0, nullptr,
                           wxCB_READONLY);
      else if (c.id == kLeftList || c.id == kRightList)
        w = new wxListCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                           wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
      else
        w = CreateTemplateControl(this, c);
      if (w && c.HasStyle("HIDDEN")) w->Hide();
    }
  SetEscapeId(wxID_CANCEL);
  Centre();
  auto* left = dynamic_cast<wxComboBox*>(FindWindow(kLeftStore));
  auto* right = dynamic_cast<wxComboBox*>(FindWindow(kRightStore));
  // Later code uses the lists without a null test, so a template that lacks one of these four
  // controls ends the run here.
  if (!left || !right || !ListOf(0) || !ListOf(1)) return 2;
  left->Append(ToWx(UiEnv().String(174)));
  left->Append(ToWx(UiEnv().String(134)));
  right->Append(ToWx(UiEnv().String(174)));
  right->Append(ToWx(UiEnv().String(176)));
  left->SetSelection(0);
  right->SetSelection(1);
  // Room for the texts, and the lists' columns kept to their rows.
  if (ui::FitFormToTexts(this)) Centre();
  ui::KeepListsFitted(this);

  const CPhoneBookDlg::Host& host = m_page.GetHost();
  // All three are dereferenced below.
  if (!host.port || !host.dispatcher || !m_page.Store()) return 2;
  m_timers = std::make_unique<platform::TimerService>();
  // The exchange and the transfer must share one gate event; where no global one exists, they get
  // a private one.
  auto gate = g_hAtUiGate ? g_hAtUiGate : std::make_shared<platform::Event>(true, true);
  m_pDevice = std::make_unique<CPbDeviceExchange>(*host.port, *host.dispatcher, *m_timers, m_page, *this, gate);
  m_pTransfer = std::make_unique<CPbTransfer>(*m_page.Store(), *m_pDevice, *this, gate, m_page.m_nStorage);

  // Closing the window and the cancel button both go to the transfer and are not skipped, so wx
  // does not end the dialog by itself; EndDialog does that.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_pTransfer->OnCancel(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    if (e.GetId() == wxID_CANCEL || e.GetId() == 2) return m_pTransfer->OnCancel();
    OnCommandId(e.GetId());
  });
  left->Bind(wxEVT_COMBOBOX, [this, left](wxCommandEvent&) {
    m_pTransfer->OnLeftStoreChange(left->GetSelection());
    ShowLists();
  });
  right->Bind(wxEVT_COMBOBOX, [this, right](wxCommandEvent&) {
    m_pTransfer->OnRightStoreChange(right->GetSelection());
    ShowLists();
  });
  for (int side : {0, 1}) {
    ListOf(side)->Bind(wxEVT_LIST_ITEM_SELECTED, [this, side](wxListEvent&) { OnListClick(side); });
    ListOf(side)->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this, side](wxListEvent&) {
      TakeSelection(side);
      m_pTransfer->OnListDblClk(side);
      ShowLists();
    });
  }
  if (!m_pTransfer->OnInitDialog()) return 2;
  ShowLists();
  // EndDialog may have been called during start-up, when there was no modal loop to end. The flag
  // keeps the dialog from being shown after that.
  if (m_bEnded) return 2;
  return ShowModal();
}

wxListCtrl* CPbTransferDlg::ListOf(int side) const {
  return dynamic_cast<wxListCtrl*>(FindWindow(side == 0 ? kLeftList : kRightList));
}

// Rebuilds both lists from the models. Row i stands for item i, which TakeSelection depends on.
// Restoring the selection raises selection events, and m_bShowing makes OnListClick ignore them;
// otherwise a half-filled list would be read back and clear the selection of rows not yet added.
void CPbTransferDlg::ShowLists() {
  m_bShowing = true;
  for (int side : {0, 1}) {
    wxListCtrl* list = ListOf(side);
    const CPbTransferList& model = side == 0 ? m_pTransfer->m_listLeft : m_pTransfer->m_listRight;
    list->Freeze();
    list->ClearAll();
    const int columns = int(model.Columns().size());
    const int width = columns ? list->GetSize().GetWidth() / columns : 100;
    for (int c = 0; c < columns; ++c)
      list->InsertColumn(c, ToWx(UiEnv().String(model.Columns()[size_t(c)])), wxLIST_FORMAT_LEFT, width);
    for (size_t i = 0; i < model.items.size(); ++i) {
      const PbTransferItem& item = model.items[i];
      const long row = list->InsertItem(long(i), ToWx(item.text));
      // Column 0 is the item's text; columns 1 to 3 come from sub[0] to sub[2].
      for (int c = 1; c < columns && c <= 3; ++c) list->SetItem(row, c, ToWx(item.sub[c - 1]));
      if (item.selected) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    list->Thaw();
  }
  m_bShowing = false;
}

// Items without a row in the control become unselected.
void CPbTransferDlg::TakeSelection(int side) {
  wxListCtrl* list = ListOf(side);
  CPbTransferList& model = side == 0 ? m_pTransfer->m_listLeft : m_pTransfer->m_listRight;
  for (size_t i = 0; i < model.items.size(); ++i)
    model.items[i].selected = long(i) < list->GetItemCount() && list->GetItemState(long(i), wxLIST_STATE_SELECTED);
}

void CPbTransferDlg::OnListClick(int side) {
  if (m_bShowing) return;
  TakeSelection(side);
  m_pTransfer->OnListClick(side);
}

// The array holding the id gives the source side, and the place in it the action: 1122 is
// kToLeft[1], so it moves entries out of the right list. Other ids do nothing.
void CPbTransferDlg::OnCommandId(int id) {
  for (int side : {0, 1}) {
    const int* ids = side == 0 ? kToRight : kToLeft;
    for (int k = 0; k < 4; ++k) {
      if (id != ids[k]) continue;
      TakeSelection(side);
      // A batch can pump messages, so this dialog may be destroyed before the call returns. The
      // weak pointer is a local copy and can be tested without touching the object.
      std::weak_ptr<int> alive = m_alive;
      switch (k) {
        case 0: m_pTransfer->OnCopy(side); break;
        case 1: m_pTransfer->OnMove(side); break;
        case 2: m_pTransfer->OnCopyAll(side); break;
        default: m_pTransfer->OnMoveAll(side); break;
      }
      if (alive.lock()) ShowLists();
      return;
    }
  }
}

// ---- hosts ----

WString CPbTransferDlg::LangString(int id) { return UiEnv().String(id); }
void CPbTransferDlg::ShowMessage(int id) { CPbWxUi::ShowCaptioned(id); }
bool CPbTransferDlg::AskOkCancel(const WString& text) { return m_page.AskOkCancel(text); }
bool CPbTransferDlg::IsCallBusy() { return m_page.IsCallBusy(); }
bool CPbTransferDlg::IsRinging() { return m_page.IsRinging(); }
int CPbTransferDlg::DeviceState() { return m_page.DeviceState(); }
WString CPbTransferDlg::NetType() { return m_page.NetType(); }

std::unique_ptr<IPbProgress> CPbTransferDlg::CreateProgress(int upper, int step) {
  return m_page.CreateProgressFor(this, m_pReadProgress, upper, step);
}

// The exchange exists before the transfer does and outlives it in the destructor, so a call may
// come while there is no transfer.
void CPbTransferDlg::EnableCommands() {
  if (m_pTransfer) m_pTransfer->OnTimeout();
}

// `choice` goes in as the preselected field; it and `applyToAll` are written only on OK. Result 2
// becomes kCancel, and other results pass through unchanged.
int CPbTransferDlg::ChooseNumberField(const WString& name, const WString& number, int& choice, bool& applyToAll) {
  CPbTransferOptDlg dlg(name, number, this);
  dlg.m_nChoice = choice;
  const int result = dlg.DoModal();
  if (result != 1) return result == 2 ? kCancel : result;
  choice = dlg.m_nChoice;
  applyToAll = dlg.m_bApplyToAll != 0;
  return kOk;
}

void CPbTransferDlg::EnableDialog(bool enable) { Enable(enable); }

void CPbTransferDlg::ShowButtons(const PbTransferButtons& b) {
  for (int id : kToRight)
    if (wxWindow* w = FindWindow(id)) {
      w->Show(b.rightButtonsShown);
      w->Enable(b.rightButtonsEnabled);
    }
  for (int id : kToLeft)
    if (wxWindow* w = FindWindow(id)) {
      w->Show(b.leftButtonsShown);
      w->Enable(b.leftButtonsShown);
    }
  if (wxWindow* w = FindWindow(kRightMark)) w->Show(b.rightMark);
  if (wxWindow* w = FindWindow(kLeftMark)) w->Show(b.leftMark);
  if (wxWindow* w = FindWindow(kProgress)) w->Show(b.progressShown);
}

// A count of 0 still gives a range of 1. The step is not used, since SetProgress gets absolute
// positions.
void CPbTransferDlg::StartProgress(int count, int) {
  if (auto* g = dynamic_cast<wxGauge*>(FindWindow(kProgress))) {
    g->SetRange(std::max(1, count));
    g->SetValue(0);
    g->Show();
  }
}

// Limited to the gauge's range. The lists are redrawn with each position so that they follow the
// batch.
void CPbTransferDlg::SetProgress(int position) {
  if (auto* g = dynamic_cast<wxGauge*>(FindWindow(kProgress))) g->SetValue(std::min(position, g->GetRange()));
  ShowLists();
}

void CPbTransferDlg::EndProgress(int count) { SetProgress(count); }

void CPbTransferDlg::SetNote(int stringId) {
  // Id 0 leaves the present note standing.
  if (stringId == 0) return;
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kNote))) t->SetLabel(ToWx(UiEnv().String(stringId)));
}

void CPbTransferDlg::PostPageRefill() {
  // The posted call captures the page and not this dialog, so it does not depend on the dialog
  // still being there.
  CPhoneBookDlg* page = &m_page;
  m_page.Post([page] { page->FillContactList(); });
}

void CPbTransferDlg::PostPageCounts() {
  CPhoneBookDlg* page = &m_page;
  m_page.Post([page] { page->OnUpdateCounts(1000); });
}

void CPbTransferDlg::SetPageStorage(int storage) { m_page.m_nStorage = storage; }

// Cancels from a later turn of the event loop rather than inside the caller. The dialog may be
// gone by then, so the weak pointer is tested before any member is used.
void CPbTransferDlg::PostClose() {
  std::weak_ptr<int> alive = m_alive;
  wxTheApp->CallAfter([this, alive] {
    if (alive.lock() && m_pTransfer) m_pTransfer->OnCancel();
  });
}

// Enables the window again first, as EnableDialog may have left it disabled.
void CPbTransferDlg::EndDialog() {
  m_bEnded = true;
  Enable(true);
  if (IsModal()) EndModal(2);
}

// Runs queued calls and waiting window events in the middle of a batch. Handlers of this dialog,
// including a posted close, can therefore run before this returns.
void CPbTransferDlg::PumpMessages() {
  wxTheApp->ProcessPendingEvents();
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    while (loop->Pending()) loop->Dispatch();
}
