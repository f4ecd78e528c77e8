/*
 * Runs four small phonebook dialogs that pass their results on through members, return codes and
 * callbacks. The contact picker sends the selected rows through PickItem, which gives a contact's
 * single number straight to the callback and opens the number chooser when there are several. The
 * find window keeps the matches the page returns and moves the page's selection along them through
 * Step. The save dialog takes turns with the edit dialog in a loop until that one reports a save
 * or the user cancels.
 */
#include "phonebook/windows/PbPickDlgs.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/atchannel/AtDispatcher.h"
#include "phonebook/PbData.h"
#include "phonebook/PbDeviceLists.h"
#include "phonebook/PbPageRules.h"
#include "phonebook/PbText.h"
#include "phonebook/windows/PbEditDlg.h"
#include "phonebook/windows/PbWxUi.h"
#include "phonebook/windows/PhoneBookDlg.h"
#include "platform/win32/Event.h"
#include "ui/NumberEdit.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

using platform::WString;

namespace {
WString Str(int id) { return UiEnv().String(id); }
// Does nothing when the control is absent or is no static text, so callers need no check of their
// own.
void SetStatic(wxWindow* dlg, int id, const WString& text) {
  if (auto* t = dynamic_cast<wxStaticText*>(dlg->FindWindow(id))) t->SetLabel(ToWx(text));
}
}  // namespace

// ---- CPbNumberDlg ----

CPbNumberDlg::CPbNumberDlg(wxWindow* parent) : CBaseDialog(kTemplate, parent) { m_nBackStyle = 1; }

wxWindow* CPbNumberDlg::CreateControl(const UiControlTemplate& c) {
  // Read-only, so the combo's text can only be one of the appended labels, which Apply relies on.
  if (c.id == kCombo)
    return new wxComboBox(this, c.id, wxString(), wxPoint(c.x, c.y), wxSize(c.width, c.height), 0, nullptr,
                          wxCB_READONLY);
  return CBaseDialog::CreateControl(c);
}

bool CPbNumberDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  auto* combo = dynamic_cast<wxComboBox*>(FindWindow(kCombo));
  if (!combo) return false;
  // Empty numbers get no row, so a row index does not tell the field: for a contact without a
  // mobile number, row 0 is the home or office number. Apply therefore goes by the label.
  if (!m_strMobile.empty()) combo->Append(ToWx(Str(113)));
  if (!m_strHome.empty()) combo->Append(ToWx(Str(124)));
  if (!m_strOffice.empty()) combo->Append(ToWx(Str(125)));
  if (combo->GetCount() > 0) combo->SetSelection(0);
  combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { Apply(); });
  // Selecting a row from code raises no combo event, so the first number is applied by hand;
  // without this an immediate OK would leave m_strChosen unset.
  Apply();
  return true;
}

// Compares the combo's text with strings 113, 124 and 125, ignoring ASCII case. The first equal
// label wins, so the three strings must differ in every language. When none matches, m_strChosen
// keeps its earlier value.
void CPbNumberDlg::Apply() {
  auto* combo = dynamic_cast<wxComboBox*>(FindWindow(kCombo));
  if (!combo) return;
  const WString label = platform::ToLowerAscii(FromWx(combo->GetValue()));
  if (label == platform::ToLowerAscii(Str(113))) m_strChosen = m_strMobile;
  else if (label == platform::ToLowerAscii(Str(124))) m_strChosen = m_strHome;
  else if (label == platform::ToLowerAscii(Str(125))) m_strChosen = m_strOffice;
  SetStatic(this, kChosen, m_strChosen);
  SetStatic(this, kName, m_strName);
}

// ---- CPbProgressDlg (find) ----

CPbProgressDlg::CPbProgressDlg(wxWindow* parent, CPhoneBookDlg* page) : CBaseDialog(kTemplate, parent), m_pPage(page) {}

wxWindow* CPbProgressDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kNumber) return new CNumberEdit(this, c.id, ToWx(c.text), wxPoint(c.x, c.y), wxSize(c.width, c.height));
  return CBaseDialog::CreateControl(c);
}

bool CPbProgressDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(kName))) t->SetMaxLength(12);
  if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(kNumber))) t->SetMaxLength(32);
  // There is nothing to step through until OnFind has a match.
  for (int id : {kBtnPrevious, kBtnNext})
    if (wxWindow* w = FindWindow(id)) w->Disable();
  // Bound without an id, so it sees the dialog's other buttons too; Skip passes those on to the
  // normal handling.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kBtnFind: OnFind(); break;
      case kBtnPrevious: OnPrevious(); break;
      case kBtnNext: OnNext(); break;
      default: e.Skip();
    }
  });
  ShowCounter();
  return true;
}

void CPbProgressDlg::ShowCounter() { SetStatic(this, kCounter, m_strCounter); }

// Each press starts a new search. With both fields empty the page is not asked, and the result is
// shown as no matches.
void CPbProgressDlg::OnFind() {
  auto value = [this](int id) {
    auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    return t ? FromWx(t->GetValue()) : WString();
  };
  m_strFindName = value(kName);
  m_strFindNumber = value(kNumber);
  m_nMatches = m_nCurrent = 0;
  if (!m_strFindName.empty() || !m_strFindNumber.empty()) {
    m_nItems = m_pPage ? m_pPage->OnGetItemCount() : 0;
    if (m_nItems > 0) m_pMatches.assign(size_t(m_nItems), 0);
    if (m_pPage) {
      const std::vector<int> found = m_pPage->OnFindItems(m_strFindName, m_strFindNumber);
      // The cap keeps the copy within m_pMatches. With 50 rows and a result of 4, 9 and 30, the
      // first three slots take those values and m_nMatches is 3; slots from m_nMatches on carry no
      // result.
      m_nMatches = int(std::min(found.size(), m_pMatches.size()));
      std::copy(found.begin(), found.begin() + m_nMatches, m_pMatches.begin());
    }
  }
  const bool any = m_nMatches > 0;
  for (int id : {kBtnPrevious, kBtnNext})
    if (wxWindow* w = FindWindow(id)) w->Enable(any);
  if (!any) {
    m_strCounter = u"0 / 0";
    ShowCounter();
    return;
  }
  Step(0);
}

// Needs `to` within 0 and m_nMatches - 1, since it indexes m_pMatches unchecked; the callers see
// to that. The counter shows one-based positions: index 0 of 3 matches reads "1 / 3".
void CPbProgressDlg::Step(int to) {
  m_nCurrent = to;
  m_strCounter = platform::Utf8ToWide(std::to_string(m_nCurrent + 1) + " / " + std::to_string(m_nMatches));
  ShowCounter();
  if (m_pPage) m_pPage->OnSelectItem(m_pMatches[size_t(m_nCurrent)]);
}

// Stops at the first match instead of wrapping to the last, as OnNext stops at the last.
void CPbProgressDlg::OnPrevious() {
  if (m_nCurrent > 0) Step(m_nCurrent - 1);
}

void CPbProgressDlg::OnNext() {
  if (m_nCurrent < m_nMatches - 1) Step(m_nCurrent + 1);
}

// ---- CPbSaveNumberDlg ----

CPbSaveNumberDlg::CPbSaveNumberDlg(wxWindow* parent, platform::WStringView number, CPhoneBookDlg* page)
    : CBaseDialog(kTemplate, parent), m_pPage(page) {
  m_nBackStyle = 1;
  pbtext::CopyField(m_szNumber, number);
}

bool CPbSaveNumberDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_pStore = m_pPage ? m_pPage->Store() : nullptr;
  // Setting the radio from code raises no event, so the field number is set alongside it.
  if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(kMobile))) r->SetValue(true);
  m_nNumberField = 1;
  // The init-capture copies the field number, since a structured binding cannot be captured
  // directly in C++17.
  for (auto [id, field] : {std::pair{kMobile, 1}, {kHome, 2}, {kOffice, 3}})
    if (wxWindow* w = FindWindow(id))
      w->Bind(wxEVT_RADIOBUTTON, [this, field = field](wxCommandEvent&) { m_nNumberField = field; });
  return true;
}

void CPbSaveNumberDlg::OnOK() {
  if (IsModal()) EndModal(1);
}

void CPbSaveNumberDlg::OnCancel() {
  if (IsModal()) EndModal(2);
}

// The window is created once and shown again on each round. A save sends the parent notice 0 and
// then 1; a cancel sends only 1. If creation fails, 2 is returned without any notice.
int CPbSaveNumberDlg::Run() {
  if (!CreateFromTemplate()) return 2;
  for (;;) {
    if (ShowModal() != 1) break;
    // Hidden while the edit dialog runs; WM_USER+27 tells how it ended.
    int notice = 1;
    // Works on the field chosen by the radios. Since `notice` starts at 1, an edit dialog that
    // closes without reporting 0 counts as cancelled, and the loop shows this dialog again.
    CPbEditDlg edit(this, -3, m_nNumberField, pbtext::Field(m_szNumber));
    edit.m_pStore = m_pStore;
    edit.m_bDeviceEntry = 0;
    edit.m_pPage = m_pPage;
    edit.m_onParentNotice = [&notice](int wParam) { notice = wParam; };
    edit.DoModal();
    if (notice == 0) {
      if (m_onParentNotice) m_onParentNotice(0);
      if (m_onParentNotice) m_onParentNotice(1);
      return 1;
    }
  }
  if (m_onParentNotice) m_onParentNotice(1);
  return 2;
}

// ---- CPbSelectDlg ----

CPbSelectDlg::CPbSelectDlg(wxWindow* parent, int mode, CPbData* store,
                           std::function<void(const WString&, int)> onPick)
    : CBaseDialog(kTemplate, parent), m_nMode(mode), m_pStore(store), m_onPick(std::move(onPick)) {}

// Signals the shared gate event, where one exists, however the dialog ended.
CPbSelectDlg::~CPbSelectDlg() {
  if (g_hAtUiGate) g_hAtUiGate->Set();
}

wxWindow* CPbSelectDlg::CreateControl(const UiControlTemplate& c) {
  // Only mode 0 allows several rows to be selected.
  if (c.id == kList)
    return new wxListCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                          wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | (m_nMode == 0 ? 0 : wxLC_SINGLE_SEL));
  return CBaseDialog::CreateControl(c);
}

bool CPbSelectDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_list = dynamic_cast<wxListCtrl*>(FindWindow(kList));
  if (!m_list) return false;
  const int width = m_list->GetSize().GetWidth() / 6;
  int c = 0;
  for (int header : {116, 113, 124, 125, 126, 127}) m_list->InsertColumn(c++, ToWx(Str(header)), wxLIST_FORMAT_LEFT, width);
  // Each row keeps a raw pointer to its record, which PickItem reads later, so the contact store
  // and the device array must not move or free their records while the dialog is open. Device
  // entries fill only the name and mobile columns.
  auto add = [this](PbContactRecord* r, bool pc) {
    const long item = m_list->InsertItem(m_list->GetItemCount(), ToWx(pbtext::Field(r->Name)));
    m_list->SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(r));
    m_list->SetItem(item, 1, ToWx(pbtext::Field(r->Mobile)));
    if (!pc) return;
    m_list->SetItem(item, 2, ToWx(pbtext::Field(r->Home)));
    m_list->SetItem(item, 3, ToWx(pbtext::Field(r->Office)));
    m_list->SetItem(item, 4, ToWx(pbtext::Field(r->Email)));
    m_list->SetItem(item, 5, ToWx(pbtext::Field(r->Note)));
  };
  if (m_pStore)
    for (PbContactRecord& r : m_pStore->m_Contacts)
      if (!r.IsEmpty()) add(&r, true);
  for (int i = 0; g_pDeviceContacts && i < g_nDeviceContacts; ++i)
    if (!g_pDeviceContacts[i].IsEmpty()) add(&g_pDeviceContacts[i], false);
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
    const long first = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (first >= 0 && PickItem(first)) EndModal(1);
  });
  return true;
}

// Returns false, so that the caller keeps the dialog open, when the row has no record or the
// contact has no number; message 199 tells the user of the latter.
bool CPbSelectDlg::PickItem(long item) {
  const auto* r = reinterpret_cast<const PbContactRecord*>(m_list->GetItemData(item));
  if (!r) return false;
  const std::vector<WString> numbers = pbpage::ContactNumbers(*r);
  if (numbers.empty()) {
    CPbWxUi::Message(199, wxOK);
    return false;
  }
  if (numbers.size() == 1) {
    // A copy of the number goes, never a pointer into a list.
    if (m_onPick) m_onPick(numbers.front(), m_nMode);
    return true;
  }
  CPbNumberDlg dlg(this);
  dlg.m_strName = pbtext::Field(r->Name);
  dlg.m_strMobile = pbtext::Field(r->Mobile);
  dlg.m_strHome = pbtext::Field(r->Home);
  dlg.m_strOffice = pbtext::Field(r->Office);
  if (dlg.DoModal() == 1 && m_onPick) m_onPick(dlg.m_strChosen, m_nMode);
  return true;
}

// An empty selection leaves the dialog open. In mode 0 the limit is tested before the first pick,
// so 41 rows show message 267 and hand over nothing. The rows then go in list order, and one that
// PickItem refuses stops the run there.
void CPbSelectDlg::OnOK() {
  std::vector<long> sel;
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    sel.push_back(i);
  if (sel.empty()) return;
  if (m_nMode == 0) {
    if (int(sel.size()) > kMaxChosen) return (void)CPbWxUi::Message(267, wxOK);
    for (long i : sel)
      if (!PickItem(i)) return;
  } else if (!PickItem(sel.front())) {
    return;
  }
  EndModal(1);
}
