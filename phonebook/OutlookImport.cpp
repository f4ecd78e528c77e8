/*
 * Copies contacts from a folder tree into the phonebook store. `ConnectOutlook` must succeed
 * before `OnChooseFolder` can return a folder, which the caller then passes to `ImportFolder`.
 * That method walks the items and subfolders, and each contact goes through
 * `ReadContactProperties`, which fills the shared `m_values`, then `CheckContact`, and finally the
 * store. A contact that fails a check is left out and the walk goes on.
 */
#include "phonebook/OutlookImport.h"

#include "phonebook/PbText.h"
#include "ui/NumberChars.h"

using platform::WString;
using platform::WStringView;

std::unique_ptr<IContactSource> CreateContactSource() { return nullptr; }

namespace {

// Dispatch ids of the 27 slots' properties.
constexpr uint32_t kSlotDispids[COutlookImport::kSlots] = {
    0x3A06, 0x3A11, 0x3001, 0x3A4F, 0x3A08, 0x3A1B, 0x3A09, 0x3A2F, 0x3A1C, 0x3A1A, 0x3A1F, 0x3A2E, 0x3A02, 0x3A1E,
    0x3A57, 0x3A1D, 0x3A4B, 0x3A24, 0x3A25, 0x3A23, 0x3A2C, 0x8083, 0x8093, 0x80A3, 0x802B, 0x8062, 0x9100,
};
// E-mail slots 21-23 and the address type that hides each.
constexpr uint32_t kAddressTypes[3] = {0x8082, 0x8092, 0x80A2};
constexpr uint32_t kOutlookVersion = 0x8554;

bool StartsWith11(WStringView v) { return v.size() >= 2 && v[0] == u'1' && v[1] == u'1'; }

}  // namespace

COutlookImport::COutlookImport(CPbData& store, IPbUi& ui, IContactSource* source)
    : m_store(store), m_ui(ui), m_source(source) {}

COutlookImport::~COutlookImport() {
  // Logs off only after a successful connect. The source is not owned but is used here, so it must
  // outlive this object.
  if (m_source && m_bConnected) m_source->Logoff();
}

bool COutlookImport::ConnectOutlook() {
  if (!m_source || !m_source->Connect()) {
    m_ui.ShowMessage(kMsgNoSource);
    return false;
  }
  m_bConnected = true;
  return true;
}

IContactFolder* COutlookImport::OnChooseFolder(WString& folderText) {
  folderText.clear();
  m_folder = m_source && m_bConnected ? m_source->PickFolder() : nullptr;
  if (!m_folder) return nullptr;
  // A version beginning with "11" shows the full folder path, others just the folder's name.
  folderText = StartsWith11(m_source->Version()) ? m_folder->FolderPath() : m_folder->Name();
  return m_folder;
}

int COutlookImport::ImportFolder(IContactFolder* folder) {
  if (!folder) return 0;
  int count = 0;
  if (folder->HasItems() && folder->ItemCount() != 0) {
    for (size_t i = 0; i < folder->ItemCount(); ++i) {
      IContactItem* item = folder->Item(i);
      if (!item || item->Class() != IContactItem::kContactClass) continue;
      // Asked before each contact, and only after the class test, so other items in a full store
      // raise no message.
      if (m_store.IsFull()) {
        m_ui.ShowMessage(kMsgFull);
        return 0;
      }
      if (ImportContactItem(*item)) ++count;
    }
  }
  if (folder->HasFolders() && folder->FolderCount() != 0)
    for (size_t i = 0; i < folder->FolderCount(); ++i) count += ImportFolder(folder->Folder(i));
  return count;
}

void COutlookImport::ReadContactProperties(IContactItem& item) {
  // The array is reused between items; without this a skipped slot would keep the previous
  // contact's value.
  for (auto& v : m_values) v.clear();
  for (int slot = 0; slot < kSlots; ++slot) {
    // Slot 21 is tested with 0x8082, 22 with 0x8092 and 23 with 0x80A2. For type "EX" the slot
    // stays empty, so with slot 21 the contact gets no e-mail address.
    if (slot >= 21 && slot <= 23 && item.Property(kAddressTypes[slot - 21]) == u"EX") continue;
    if (slot == 25 && !StartsWith11(item.Property(kOutlookVersion))) continue;
    m_values[static_cast<size_t>(slot)] = item.Property(kSlotDispids[slot]);
  }
}

bool COutlookImport::ImportContactItem(IContactItem& item) {
  ReadContactProperties(item);
  PbContactRecord rec;
  rec.Id = 0;
  pbtext::CopyField(rec.Name, m_values[kSlotName]);
  pbtext::CopyField(rec.Mobile, m_values[kSlotMobile]);
  pbtext::CopyField(rec.Home, m_values[kSlotHome]);
  pbtext::CopyField(rec.Office, m_values[kSlotOffice]);
  pbtext::CopyField(rec.Email, m_values[kSlotEmail]);
  // An e-mail address alone is not enough for a contact; such an item is passed over without a
  // message.
  if (!rec.Name[0] && !rec.Mobile[0] && !rec.Home[0] && !rec.Office[0]) return false;
  if (!CheckContact(rec)) return false;
  if (!m_store.AddContact(rec, nullptr)) {
    m_ui.ShowMessage(kMsgNotAdded);
    return false;
  }
  return true;
}

bool COutlookImport::CheckContact(PbContactRecord& rec) {
  if (rec.Name[0]) {
    if (!CheckNameWidth(pbtext::Field(rec.Name))) return false;
    pbtext::CopyField(rec.Name, pbtext::Field(rec.Name), 32);
  }
  // The arrays become plain pointers in this list and lose their size, hence the explicit 33: 32
  // characters and the terminator.
  for (auto* field : {rec.Mobile, rec.Home, rec.Office}) {
    if (!field[0]) continue;
    const WString number = platform::FromBuffer(field, 33);
    if (!CheckNumber(number)) return false;
    pbtext::CopyField(field, 33, number, 32);
    // A negative result means no invalid character was found. The test runs on the shortened
    // number, which is what will be stored.
    if (ui::FirstInvalidNumberChar(platform::FromBuffer(field, 33)) >= 0) {
      m_ui.ShowMessage(kMsgBadNumber);
      return false;
    }
  }
  if (rec.Email[0]) pbtext::CopyField(rec.Email, pbtext::Field(rec.Email), 64);
  return true;
}

bool COutlookImport::CheckNameWidth(WStringView name) {
  bool wide = false;
  for (char16_t u : name) wide = wide || ((u & 0x8000) && (u & 0x80));
  // With a wide character present, 16 characters pass and 17 are refused. Other names pass at any
  // length and are cut to 32 by `CheckContact`.
  if (wide && name.size() >= 17) {
    m_ui.ShowMessage(kMsgNameTooWide);
    return false;
  }
  return true;
}

bool COutlookImport::CheckNumber(WStringView number) {
  // Only a plus sign on its own is refused here; other characters are judged later in
  // `CheckContact`.
  if (number.size() == 1 && number[0] == u'+') {
    m_ui.ShowMessage(kMsgLonePlus);
    return false;
  }
  return true;
}
