/*
 * Lets the user create, rename and delete phonebook groups and choose their members. Three dialogs
 * open one from the other: the group list, a group's name with its members, and the two lists
 * between which contacts move. Each takes its store from the page, changes it through pbgroups::
 * or the store's own methods, refreshes its owner directly and posts slower page updates. The
 * page's m_nStorage is set back to m_nPageStorage before those updates, so the page redraws the
 * storage it was showing.
 */
#include "phonebook/windows/PbGroupDlgs.h"

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "phonebook/PbData.h"
#include "phonebook/PbEditRules.h"
#include "phonebook/PbText.h"
#include "phonebook/windows/PbWxUi.h"
#include "phonebook/windows/PhoneBookDlg.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

using platform::WString;

namespace {
constexpr int kMsgGroupsFull = 430, kMsgNoGroup = 151, kMsgConfirmDelete = 121, kMsgEmptyName = 3415,
              kMsgNameTaken = 3416;
constexpr int kGroupNameChars = 20;
}  // namespace

// ---- CPbGroupDlg ----

CPbGroupDlg::CPbGroupDlg(wxWindow* parent, CPhoneBookDlg* page) : CBaseDialog(kTemplate, parent), m_pPage(page) {
  m_nBackStyle = 1;
  // Without a page there is no store, and the list stays empty.
  m_pStore = page ? page->Store() : nullptr;
}

bool CPbGroupDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kBtnNew: OnNewGroup(); break;
      case kBtnEdit: OnEditGroup(); break;
      case kBtnDelete: OnDeleteGroup(); break;
      // Skip passes other buttons on, so OK and Cancel still reach the base dialog's handling.
      default: e.Skip();
    }
  });
  FillGroupList();
  return true;
}

void CPbGroupDlg::FillGroupList() {
  auto* list = dynamic_cast<wxListBox*>(FindWindow(kList));
  if (!list || !m_pStore) return;
  list->Clear();
  for (const WString& name : pbgroups::NamesReversed(*m_pStore)) list->Append(ToWx(name));
}

// The store is fetched again from the page before the list is refilled, so the dialog does not
// rely on the pointer it took at construction.
void CPbGroupDlg::OnRefreshGroups() {
  if (m_pPage) m_pStore = m_pPage->Store();
  FillGroupList();
}

void CPbGroupDlg::OnNewGroup() {
  if (!m_pStore) return;
  // The limit is checked before the edit dialog opens, so nobody types a name for a group that
  // cannot be added.
  if (m_pStore->IsGroupListFull()) return (void)CPbWxUi::Message(kMsgGroupsFull, wxOK);
  CPbGroupEditDlg edit(this, m_pPage, u"");
  edit.m_bGroupExists = 0;
  edit.m_nPageStorage = m_nPageStorage;
  edit.DoModal();
}

void CPbGroupDlg::OnEditGroup() {
  auto* list = dynamic_cast<wxListBox*>(FindWindow(kList));
  if (!list || list->GetSelection() == wxNOT_FOUND) return (void)CPbWxUi::Message(kMsgNoGroup, wxOK);
  CPbGroupEditDlg edit(this, m_pPage, FromWx(list->GetStringSelection()));
  edit.m_bGroupExists = 1;
  edit.m_nPageStorage = m_nPageStorage;
  edit.DoModal();
}

// Needs a selected group and a confirmed question. The name is read before FillGroupList clears
// the list and its selection.
void CPbGroupDlg::OnDeleteGroup() {
  auto* list = dynamic_cast<wxListBox*>(FindWindow(kList));
  if (!list || list->GetSelection() == wxNOT_FOUND) return (void)CPbWxUi::Message(kMsgNoGroup, wxOK);
  if (CPbWxUi::Message(kMsgConfirmDelete, wxYES_NO) != wxYES) return;
  const WString name = FromWx(list->GetStringSelection());
  if (m_pStore) pbgroups::Delete(*m_pStore, name);
  if (m_pPage) {
    // The name is left on the page before the update is posted, because the posted call carries
    // only a code: here 2 for a deleted group, elsewhere 1 for a renamed one and 1000 for a new
    // one.
    m_pPage->m_strGroupDeleted = name;
    m_pPage->m_nStorage = m_nPageStorage;
    CPhoneBookDlg* page = m_pPage;
    page->Post([page] { page->OnTreeUpdate(2); });
    page->Post([page] { page->FillContactList(); });
  }
  FillGroupList();
}

void CPbGroupDlg::OnCancel() {
  if (m_pPage) m_pPage->m_nStorage = m_nPageStorage;
  if (IsModal()) EndModal(2);
}

// ---- CPbGroupEditDlg ----

CPbGroupEditDlg::CPbGroupEditDlg(CPbGroupDlg* owner, CPhoneBookDlg* page, const WString& name)
    : CBaseDialog(kTemplate, owner), m_strName(name), m_strOldName(name), m_pOwner(owner), m_pPage(page) {
  m_nBackStyle = 1;
  m_pStore = page ? page->Store() : nullptr;
}

bool CPbGroupEditDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  auto* name = dynamic_cast<wxTextCtrl*>(FindWindow(kName));
  if (!name) return false;
  name->SetMaxLength(kGroupNameChars);
  // The text is set before the handler is bound, so m_bNameTyped tells only of later edits.
  name->ChangeValue(ToWx(m_strName));
  name->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_bNameTyped = true; });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kBtnSave: OnSave(); break;
      case kBtnMembers: OnMembers(); break;
      default: e.Skip();
    }
  });
  FillMemberList();
  if (m_bGroupExists) SetTitle("Edit Group");
  name->SetFocus();
  return true;
}

void CPbGroupEditDlg::FillMemberList() {
  auto* list = dynamic_cast<wxListBox*>(FindWindow(kMembers));
  // An empty name must stop here: pbgroups::Members treats it as the contacts without a group, and
  // a new group would list them as its members.
  if (m_strName.empty() || !list || !m_pStore) return;
  list->Clear();
  // Inserting at the top reverses the order: slots 2, 5, 9 are shown as 9, 5, 2.
  for (int slot : pbgroups::Members(*m_pStore, m_strName))
    list->Insert(ToWx(pbtext::Field(m_pStore->m_Contacts[size_t(slot)].Name)), 0);
}

void CPbGroupEditDlg::OnRefreshMembers() {
  if (m_pPage) m_pStore = m_pPage->Store();
  FillMemberList();
}

// Tests m_strName, so OnSave and OnMembers read the edit control first.
bool CPbGroupEditDlg::GroupNameExists() const { return m_pStore && pbgroups::NameExists(*m_pStore, m_strName); }

// Adds the group to the store, then refreshes the owner's list at once and the page's tree later.
// Callers check the name beforehand; on false nothing has been refreshed and the dialog stays
// open.
bool CPbGroupEditDlg::CreateGroup() {
  PbGroupRecord record;
  record.Id = 0;
  pbtext::CopyField(record.Name, m_strName, kGroupNameChars);
  if (!m_pStore || !m_pStore->AddGroup(record, nullptr)) return false;
  if (m_pOwner) m_pOwner->OnRefreshGroups();
  if (m_pPage) {
    // Both flags are set before posting, so they are already in place when the tree update runs.
    m_pPage->m_bSkipSimSelect = m_pPage->m_bSkipMemSelect = true;
    CPhoneBookDlg* page = m_pPage;
    page->Post([page] { page->OnTreeUpdate(1000); });
  }
  return true;
}

void CPbGroupEditDlg::OnSave() {
  auto* name = dynamic_cast<wxTextCtrl*>(FindWindow(kName));
  m_strName = name ? FromWx(name->GetValue()) : WString();
  if (m_strName.empty()) return (void)CPbWxUi::Message(kMsgEmptyName, wxOK);
  // A new group needs a free name, and a failed creation keeps the dialog open for another try.
  if (!m_bGroupExists) {
    if (GroupNameExists()) return (void)CPbWxUi::Message(kMsgNameTaken, wxOK);
    if (!CreateGroup()) return;
    if (m_pPage) m_pPage->m_nStorage = m_nPageStorage;
    EndModal(1);
    return;
  }
  // A rename needs a name that was typed, differs from the old one and is free; otherwise the
  // dialog closes with 2 and the store is untouched.
  if (!m_bNameTyped || m_strName == m_strOldName || GroupNameExists()) {
    EndModal(2);
    return;
  }
  // Contacts name their group by text, so a rename touches both contacts and groups. Memory is
  // changed first, then each list is saved; the page is told only if the contacts were saved, the
  // owner only if the groups were.
  pbgroups::RenameInMemory(*m_pStore, m_strOldName, m_strName);
  if (m_pStore->SaveContacts() && m_pPage) {
    m_pPage->m_strGroupOldName = m_strOldName;
    m_pPage->m_strGroupNewName = m_strName;
    m_pPage->m_nStorage = m_nPageStorage;
    CPhoneBookDlg* page = m_pPage;
    page->Post([page] { page->OnTreeUpdate(1); });
    page->Post([page] { page->FillContactList(); });
  }
  if (m_pStore->SaveGroups() && m_pOwner) m_pOwner->OnRefreshGroups();
  EndModal(1);
}

void CPbGroupEditDlg::OnMembers() {
  auto* name = dynamic_cast<wxTextCtrl*>(FindWindow(kName));
  m_strName = name ? FromWx(name->GetValue()) : WString();
  if (m_strName.empty()) return (void)CPbWxUi::Message(kMsgEmptyName, wxOK);
  // Membership needs a group that exists, so a new one is created before the member dialog opens.
  // Setting m_bGroupExists then keeps a later OnSave from creating it again.
  if (!m_bGroupExists) {
    if (GroupNameExists()) return (void)CPbWxUi::Message(kMsgNameTaken, wxOK);
    if (!CreateGroup()) return;
    m_bGroupExists = 1;
  }
  CPbGroupMemberDlg members(this, m_pPage, m_strName);
  members.m_nPageStorage = m_nPageStorage;
  members.DoModal();
}

// ---- CPbGroupMemberDlg ----

CPbGroupMemberDlg::CPbGroupMemberDlg(CPbGroupEditDlg* owner, CPhoneBookDlg* page, const WString& group)
    : CBaseDialog(kTemplate, owner), m_strGroup(group), m_pOwner(owner), m_pPage(page) {
  m_nBackStyle = 1;
  m_pStore = page ? page->Store() : nullptr;
}

// Both lists become report lists, as they need two columns and a number stored with each row.
wxWindow* CPbGroupMemberDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kOthers || c.id == kMembers)
    return new wxListCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                          wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  return CBaseDialog::CreateControl(c);
}

wxListCtrl* CPbGroupMemberDlg::Others() const { return dynamic_cast<wxListCtrl*>(FindWindow(kOthers)); }
wxListCtrl* CPbGroupMemberDlg::Members() const { return dynamic_cast<wxListCtrl*>(FindWindow(kMembers)); }

bool CPbGroupMemberDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (wxListCtrl* list : {Others(), Members()}) {
    if (!list) return false;
    // Halves the list's width less 4 pixels: a list 204 wide gets two columns of 100.
    const int width = (list->GetSize().GetWidth() - 4) / 2;
    list->InsertColumn(0, ToWx(UiEnv().String(116)), wxLIST_FORMAT_LEFT, width);
    list->InsertColumn(1, ToWx(UiEnv().String(113)), wxLIST_FORMAT_LEFT, width);
  }
  Others()->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnAddMembers(); });
  Members()->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnRemoveMembers(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kBtnAdd: OnAddMembers(); break;
      case kBtnRemove: OnRemoveMembers(); break;
      case kBtnSave: OnSave(); break;
      default: e.Skip();
    }
  });
  FillOthersList();
  FillMembersList();
  return true;
}

namespace {
// Each row carries its contact's slot as item data. Names may repeat, so the slot is what
// identifies the contact when SlotsOf reads the rows back.
void FillWith(wxListCtrl* list, const CPbData& store, const std::vector<int>& slots) {
  list->DeleteAllItems();
  for (int slot : slots) {
    const PbContactRecord& c = store.m_Contacts[size_t(slot)];
    const long item = list->InsertItem(list->GetItemCount(), ToWx(pbtext::Field(c.Name)));
    list->SetItemData(item, slot);
    list->SetItem(item, 1, ToWx(pbtext::Field(c.Mobile)));
  }
}
std::vector<int> SlotsOf(wxListCtrl* list) {
  std::vector<int> out;
  for (long i = 0; i < list->GetItemCount(); ++i) out.push_back(int(list->GetItemData(i)));
  return out;
}
}  // namespace

void CPbGroupMemberDlg::FillOthersList() {
  // The empty group name selects the contacts that belong to no group; members of other groups are
  // not offered.
  if (m_pStore) FillWith(Others(), *m_pStore, pbgroups::Members(*m_pStore, u""));
}

void CPbGroupMemberDlg::FillMembersList() {
  if (m_pStore) FillWith(Members(), *m_pStore, pbgroups::Members(*m_pStore, m_strGroup));
}

// Moves the selected rows between the lists only; the store stays as it is until OnSave. The row
// numbers are gathered first, since changing a list during the search would upset it.
void CPbGroupMemberDlg::Move(wxListCtrl* from, wxListCtrl* to) {
  std::vector<long> sel;
  for (long i = from->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = from->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    sel.push_back(i);
  for (long i : sel) {
    const long item = to->InsertItem(to->GetItemCount(), from->GetItemText(i));
    to->SetItemData(item, from->GetItemData(i));
  }
  // Deletes from the bottom up. With rows 1 and 3 selected, deleting 1 first would turn row 3 into
  // row 2 and the wrong contact would go.
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) from->DeleteItem(*it);
}

void CPbGroupMemberDlg::OnAddMembers() { Move(Others(), Members()); }
void CPbGroupMemberDlg::OnRemoveMembers() { Move(Members(), Others()); }

// Passes both lists, so contacts taken out of the group are covered as well as those put in. Owner
// and page are refreshed only when SetMembers succeeds; the dialog closes either way.
void CPbGroupMemberDlg::OnSave() {
  if (m_pStore && pbgroups::SetMembers(*m_pStore, m_strGroup, SlotsOf(Members()), SlotsOf(Others()))) {
    if (m_pOwner) m_pOwner->OnRefreshMembers();
    if (m_pPage) {
      m_pPage->m_nStorage = m_nPageStorage;
      CPhoneBookDlg* page = m_pPage;
      page->Post([page] { page->FillContactList(); });
      page->Post([page] { page->OnUpdateCounts(0); });
    }
  }
  EndModal(1);
}
