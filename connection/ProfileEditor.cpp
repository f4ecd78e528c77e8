/*
 * Runs the profile editing page over two stores, NDIS and dial-up, with the selector among the
 * page's values deciding which one is in use. Handlers first read the controls into the shared
 * values, then act on the store, and write back what the page must show. The list has to be filled
 * before a profile is shown, because the selected row is taken from the view. For dial-up profiles
 * the system's RAS entry is kept in step too.
 */
#include "connection/ProfileEditor.h"

#include "connection/ConnProfile.h"
#include "connection/UsageText.h"
#include "core/settings/Settings.h"

namespace {

using platform::WString;
namespace ras = platform::ras;
namespace rules = profile_rules;

WString Field(const char16_t* s, size_t cap) { return platform::FromBuffer(s, cap); }

// The size comes from the array's own type, so the limit passed to the copy cannot differ from the
// field.
template <size_t N>
void Put(char16_t (&dst)[N], const WString& text) {
  platform::CopyToBuffer(dst, N, text);
}

// Row i of the list is profile i of the store; the other methods use the selected row directly as
// a store index.
std::vector<WString> Names(CConnProfile& store) {
  std::vector<WString> names;
  const uint16_t count = store.GetCount();
  ConnProfileRecord r;
  for (uint16_t i = 0; i < count; ++i) {
    store.GetProfile(&r, i);
    names.push_back(Field(r.m_szName, std::size(r.m_szName)));
  }
  return names;
}

}  // namespace

CProfileEditor::CProfileEditor(Deps deps) : m_deps(deps), m_view(*deps.view) {}

// Depends on the last values read, so the controls must be read before this when the selector may
// have changed.
CConnProfile& CProfileEditor::Store() {
  return m_values.selector == PROFILE_CONN_NDIS ? *m_deps.ndisStore : *m_deps.dialStore;
}

void CProfileEditor::OnInitDialog() {
  m_view.WriteControls(m_values);
  ChooseStore();
}

void CProfileEditor::OnShowNdisProfiles() {
  m_view.ReadControls(m_values);
  ChooseStore();
}

void CProfileEditor::OnShowDialProfiles() {
  m_view.ReadControls(m_values);
  ChooseStore();
}

void CProfileEditor::ChooseStore() {
  CConnProfile& store = Store();
  // An empty store first gets a default profile, so the list has something to select.
  if (store.IsEmpty())
    store.AddProfile(rules::DefaultProfileRecord(
        m_values.selector, Field(Internet_szDefaultConnName, std::size(Internet_szDefaultConnName)),
        m_view.String(kStrNdisSuffix)));
  const uint16_t count = store.GetCount();
  int selected = store.GetDefaultIndex();
  // A default index outside the store falls back to the first row: with 3 profiles and index 5,
  // row 0 is selected. -1 means no row.
  if (selected >= count) selected = count > 0 ? 0 : -1;
  m_view.FillList(Names(store), selected);
  ShowSelectedProfile();
}

bool CProfileEditor::ValidSelection(int& index) {
  index = m_view.SelectedIndex();
  return index >= 0 && index < Store().GetCount();
}

void CProfileEditor::ShowSelectedProfile() {
  // Reads the selector and the other values first, since all of them are written back at the end.
  m_view.ReadControls(m_values);
  int index = -1;
  if (!ValidSelection(index)) {
    m_values.isDefault = false;
    m_values.number.clear();
    m_values.userName.clear();
    m_values.password.clear();
    m_nAuthType = 0;
  } else {
    CConnProfile& store = Store();
    ConnProfileRecord r;
    store.GetProfile(&r, static_cast<uint16_t>(index));
    // Merely showing a dial-up profile can therefore change the store: when the RAS entry is read
    // successfully (result 0), its addresses replace the stored ones.
    if (m_values.selector == PROFILE_CONN_DIALUP) {
      // The dial-up entry's addresses are the ones in force: the profile
      // takes them.
      ras::Entry entry;
      if (m_deps.ras && m_deps.ras->GetEntryProperties(Field(r.m_szName, std::size(r.m_szName)), entry) == 0) {
        rules::SetRecordAddresses(r, rules::EntryAddresses(entry));
        store.SetProfile(static_cast<uint16_t>(index), r);
      }
    }
    m_values.isDefault = r.m_nDefault != 0;
    m_nAuthType = r.m_nAuthType;
    m_values.number = Field(r.m_szNumber, std::size(r.m_szNumber));
    m_values.userName = Field(r.m_szUserName, std::size(r.m_szUserName));
    m_values.password = Field(r.m_szPassword, std::size(r.m_szPassword));
    if (r.m_nAddrMode == rules::kAddrSpecific) {
      m_values.addrMode = rules::kAddrSpecific;
      m_values.addrs = rules::RecordAddresses(r);
      m_view.EnableAddresses(true);
    } else {
      m_values.addrMode = rules::kAddrAutomatic;
      m_values.addrs = {};
      m_view.EnableAddresses(false);
    }
  }
  m_view.WriteControls(m_values);
  m_view.EnableNumber(m_values.selector == PROFILE_CONN_DIALUP);
}

void CProfileEditor::OnSave() {
  m_view.ReadControls(m_values);
  int index = -1;
  if (!ValidSelection(index)) return;
  const bool dialUp = m_values.selector == PROFILE_CONN_DIALUP;
  // A result other than 0 is the id of the message to show, and nothing is stored.
  if (const int msg = rules::SaveCheck(dialUp, m_values.number, m_values.userName, m_values.password)) {
    m_view.MessageBox(m_view.String(msg), IProfileEditorView::kBoxOk);
    return;
  }
  CConnProfile& store = Store();
  ConnProfileRecord r;
  // Starts from the stored record so that what the page does not edit, such as the name, is kept.
  store.GetProfile(&r, static_cast<uint16_t>(index));
  if (dialUp) Put(r.m_szNumber, m_values.number);
  r.m_nDefault = m_values.isDefault ? 1 : 0;
  r.m_nAuthType = m_nAuthType;
  Put(r.m_szUserName, m_values.userName);
  Put(r.m_szPassword, m_values.password);
  if (m_values.addrMode == rules::kAddrSpecific) {
    m_view.EnableAddresses(true);
    // A conflict returns before the store is touched, leaving the dialog open for correction.
    if (const char16_t* conflict = rules::AddressConflict(m_values.addrs)) {
      m_view.MessageBox(conflict, IProfileEditorView::kBoxOk);
      return;
    }
    rules::SetRecordAddresses(r, m_values.addrs);
    r.m_nAddrMode = rules::kAddrSpecific;
  } else {
    m_view.EnableAddresses(false);
    m_values.addrs = {};
    m_view.WriteControls(m_values);
    rules::SetRecordAddresses(r, {});
    r.m_nAddrMode = rules::kAddrAutomatic;
  }
  store.SetProfile(static_cast<uint16_t>(index), r);
  m_view.RefreshConnectPage();
  // The profile is already stored at this point, so a RAS failure brings up its own message but
  // does not undo the save.
  if (dialUp && r.m_nAddrMode == rules::kAddrSpecific) {
    WriteEntry(r);
    if (!m_deps.ras || m_deps.ras->SetEntryDialParams(rules::ProfileDialParams(r)) != 0)
      m_view.MessageBox(kTextSyncParamsFailed, IProfileEditorView::kBoxOk);
  }
  m_view.MessageBox(m_view.String(kMsgSaved), IProfileEditorView::kBoxInfo);
  m_view.EndDialog();
}

// Reads the existing entry first and passes it on with the profile and the modem name, so the new
// entry is built with the old one at hand.
void CProfileEditor::WriteEntry(const ConnProfileRecord& profile) {
  ras::Entry read;
  if (m_deps.ras && m_deps.ras->GetEntryProperties(Field(profile.m_szName, std::size(profile.m_szName)), read) != 0)
    read = ras::Entry{};  // a new entry starts from zeros
  const ras::Entry entry = rules::ProfileEntry(profile, read, m_view.ModemName());
  if (!m_deps.ras || m_deps.ras->SetEntryProperties(entry) != 0)
    m_view.MessageBox(kTextSyncEntryFailed, IProfileEditorView::kBoxOk);
}

void CProfileEditor::OnNewProfile() {
  m_view.ReadControls(m_values);
  CConnProfile& store = Store();
  if (store.IsFull()) {
    m_view.OwnMessageBox(FormatIntegers(m_view.String(kMsgStoreFull), {PROFILE_STORE_CAPACITY}));
    return;
  }
  rules::NewProfile p;
  if (m_view.RunNewProfile(m_values.selector, p)) {
    const ConnProfileRecord r = rules::NewProfileRecord(m_values.selector, p);
    if (m_values.selector == PROFILE_CONN_DIALUP && r.m_nAddrMode == rules::kAddrSpecific) WriteEntry(r);
    if (store.AddProfile(r)) {
      // The new profile is expected at the end: with 4 profiles after adding, row 3 is selected.
      m_view.FillList(Names(store), store.GetCount() - 1);
      ShowSelectedProfile();
    }
  }
  // Also reached when the new-profile dialog was cancelled; only a full store returns earlier.
  m_view.RefreshConnectPage();
}

void CProfileEditor::OnDeleteProfile() {
  m_view.ReadControls(m_values);
  int index = -1;
  if (!ValidSelection(index)) return;
  CConnProfile& store = Store();
  ConnProfileRecord r;
  store.GetProfile(&r, static_cast<uint16_t>(index));
  if (r.m_szName[0] == 0) {
    m_view.MessageBox(m_view.String(kMsgNoName), IProfileEditorView::kBoxOk);
    return;
  }
  // Rows 0 and 1 cannot be deleted; row 2 is the first that can.
  if (index < 2) {
    m_view.MessageBox(kTextDefaultsKept, IProfileEditorView::kBoxOk);
    return;
  }
  if (m_view.MessageBox(m_view.String(kMsgConfirmDelete), IProfileEditorView::kBoxYesNoQuestion) !=
      IProfileEditorView::kIdYes)
    return;
  store.DeleteProfile(static_cast<uint16_t>(index));
  // The old index may no longer exist after the deletion, so the selection returns to the first
  // row.
  m_view.FillList(Names(store), store.GetCount() > 0 ? 0 : -1);
  ShowSelectedProfile();
  m_view.RefreshConnectPage();
}

// Only disables the address boxes; the typed addresses stay until a save in automatic mode clears
// them.
void CProfileEditor::OnAutoAddresses() {
  m_view.ReadControls(m_values);
  if (m_values.addrMode == rules::kAddrAutomatic) m_view.EnableAddresses(false);
}

void CProfileEditor::OnSpecificAddresses() {
  m_view.ReadControls(m_values);
  if (m_values.addrMode == rules::kAddrSpecific) m_view.EnableAddresses(true);
}
