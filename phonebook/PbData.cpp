/*
 * Keeps contacts and groups in fixed slot arrays and copies each array to its own file as one
 * block. Adding, replacing and deleting change the array first, then save it, and undo the change
 * in memory when the write fails; an import puts the save off until its end. The methods that load
 * or save declare their flush object before the lock on m_cs, so it is destroyed after the lock
 * has been released. Lookups reduce the wanted number and the stored numbers to keys and compare
 * those.
 */
#include "phonebook/PbData.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "phonebook/PbDeviceLists.h"
#include "phonebook/PbText.h"

using platform::CsLock;
using platform::WString;
using platform::WStringView;

std::unique_ptr<PbContactRecord[]> g_pSimContacts;
int g_nSimContacts = 0;
bool g_bSimContactsRead = false;
std::unique_ptr<PbContactRecord[]> g_pDeviceContacts;
int g_nDeviceContacts = 0;
bool g_bDeviceContactsRead = false;
platform::CriticalSection g_csDeviceLists;

namespace {

// Tried in this order; the first that starts the number is removed.
const char* const CountryPrefixTable[] = {
    "+65", "+852", "+86", "+886", "+1",  "+27",  "+30", "+31", "+351", "+359", "+385", "+39", "+40",
    "+44", "+46",  "+49", "+504", "+53", "+55", "+61", "+62", "+64",  "+90",  "+91",  "+94", "+961",
};

constexpr int kMsgContactsFull = 194;
constexpr int kMsgGroupsFull = 430;
constexpr int kMsgSaveFailed = 269;

bool KeyMatches(const char16_t* field, size_t capacity, const WString& key) {
  const WString fieldKey = CPbData::NumberKey(platform::FromBuffer(field, capacity));
  // An empty number field never matches.
  return !fieldKey.empty() && fieldKey == key;
}

bool EntryMatches(const PbContactRecord& rec, const WString& key) {
  return KeyMatches(rec.Mobile, 33, key) || KeyMatches(rec.Home, 33, key) ||
         KeyMatches(rec.Office, 33, key);
}

}  // namespace

// A null notifier is replaced by NoStoreNotifier(), so ShowLater can use the notifier without
// testing for null.
CPbData::CPbData(const std::string& folder, IStoreNotifier* notifier)
    : m_contactFile(platform::JoinPath(folder, "Pbdata.dat"), notifier ? *notifier : NoStoreNotifier()),
      m_groupFile(platform::JoinPath(folder, "PbGroup.dat"), notifier ? *notifier : NoStoreNotifier()) {
  // Both arrays start with every slot empty (Id -1), so a store whose file
  // could not be loaded holds no phantom contacts.
}

// A missing path or one that is no regular file is left alone, and the other permission bits are
// kept.
void CPbData::ClearReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
    ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

void CPbData::ResetContacts() {
  CsLock lock(m_cs);
  m_Contacts.fill(PbContactRecord{});
}

void CPbData::ResetGroups() {
  CsLock lock(m_cs);
  m_Groups.fill(PbGroupRecord{});
}

// The caller holds m_cs. Records cut off by the end of the file are dropped: a contact file of
// 4000 bytes gives two whole records of 1664 bytes, and the remaining 672 bytes are ignored.
template <typename Record, size_t N>
bool CPbData::LoadBlock(CStoreFile& file, std::array<Record, N>& slots) {
  ClearReadOnly(file.Path());
  std::vector<uint8_t> bytes;
  const auto status = file.Read(bytes);
  // Emptied before the status is looked at, so a failed read leaves nothing from an earlier load
  // in memory.
  slots.fill(Record{});
  if (status != platform::ReadStatus::Ok) {
    // Missing: create it empty. Unreadable: it was kept aside (or, when it
    // could not be moved, the write is refused).
    const bool created = SaveBlock(file, slots);
    // An unreadable file counts as a failure even when the empty replacement could be written.
    return status == platform::ReadStatus::Missing && created;
  }
  platform::LeReader r(bytes);
  size_t whole = 0;
  for (auto& slot : slots) {
    // Read into a local record, so a failed read cannot leave half a record in the slot.
    Record rec;
    if (!rec.Read(r)) break;
    ++whole;
    // A slot that was never written (all zero) is empty, not a contact with Id 0.
    slot = rec.IsAllZero() ? Record{} : rec;
  }
  const size_t expected = N * Record::kSize;
  // A file that is too long comes here as well: its first N records are used and written back.
  if (bytes.size() != expected) {
    file.SetAside("the file holds " + std::to_string(bytes.size()) + " bytes, not " +
                  std::to_string(expected));
    SaveBlock(file, slots);
  }
  // One whole record is enough for success, even when the size was wrong or the record turned out
  // to be an empty slot.
  return whole > 0;
}

// Empty slots are written too, so a record's place in the file always matches its slot and the
// size stays fixed. The caller holds m_cs.
template <typename Record, size_t N>
bool CPbData::SaveBlock(CStoreFile& file, const std::array<Record, N>& slots) {
  ClearReadOnly(file.Path());
  std::vector<uint8_t> out;
  out.reserve(N * Record::kSize);
  platform::LeWriter w(out);
  for (const auto& slot : slots) slot.Write(w);
  return file.Write(out);
}

bool CPbData::LoadContacts() {
  CStoreFile::FlushOnExit flush(m_contactFile);
  CsLock lock(m_cs);
  return LoadBlock(m_contactFile, m_Contacts);
}

bool CPbData::LoadGroups() {
  CStoreFile::FlushOnExit flush(m_groupFile);
  CsLock lock(m_cs);
  return LoadBlock(m_groupFile, m_Groups);
}

bool CPbData::SaveContacts() {
  CStoreFile::FlushOnExit flush(m_contactFile);
  CsLock lock(m_cs);
  return SaveBlock(m_contactFile, m_Contacts);
}

bool CPbData::SaveGroups() {
  CStoreFile::FlushOnExit flush(m_groupFile);
  CsLock lock(m_cs);
  return SaveBlock(m_groupFile, m_Groups);
}

// Queues the message instead of showing it while the caller holds m_cs. The queue is that of the
// contact file, also for messages about groups.
void CPbData::ShowLater(int messageId) {
  IStoreNotifier& n = m_contactFile.Notifier();
  m_contactFile.Post([&n, messageId] { n.ShowLangMessage(messageId); });
}

bool CPbData::AddContact(PbContactRecord record, PbContactRecord** stored) {
  CStoreFile::FlushOnExit flush(m_contactFile);
  CsLock lock(m_cs);
  // The first empty slot is taken, so the place of a deleted contact is used again.
  for (size_t i = 0; i < m_Contacts.size(); ++i) {
    if (!m_Contacts[i].IsEmpty()) continue;
    m_Contacts[i] = record;
    // The Id the caller passed is overwritten: slot 0 gets Id 1, slot 499 gets Id 500.
    m_Contacts[i].Id = static_cast<int32_t>(i + 1);
    if (m_nImportDepth > 0) {
      // The slot number is noted so that EndImport can take the contact out again if its single
      // save fails.
      m_imported.push_back(i);
    } else if (!SaveBlock(m_contactFile, m_Contacts)) {
      // Clearing is a full undo here, because the slot was empty before.
      ClearContactSlot(m_Contacts[i]);
      ShowLater(kMsgSaveFailed);
      return false;
    }
    // The pointer leads into m_Contacts itself, so it shows whatever the slot holds later,
    // including another contact after a delete and a new add.
    if (stored) *stored = &m_Contacts[i];
    return true;
  }
  ShowLater(kMsgContactsFull);
  return false;
}

void CPbData::BeginImport() {
  CsLock lock(m_cs);
  // Only the outermost call clears the list; an inner one must keep the slots noted so far, or a
  // failed save could not undo them.
  if (m_nImportDepth++ == 0) m_imported.clear();
}

bool CPbData::EndImport() {
  CStoreFile::FlushOnExit flush(m_contactFile);
  CsLock lock(m_cs);
  // An inner EndImport, or one without a BeginImport, reports success without saving.
  if (m_nImportDepth == 0 || --m_nImportDepth > 0) return true;
  if (m_imported.empty()) return true;
  const bool saved = SaveBlock(m_contactFile, m_Contacts);
  if (!saved) {
    // The file keeps what it held before the import, and so does memory.
    for (size_t i : m_imported) ClearContactSlot(m_Contacts[i]);
    ShowLater(kMsgSaveFailed);
  }
  m_imported.clear();
  return saved;
}

// The record is stored with the Id it brings; the parameter id only picks the slot. A failed save
// queues no message here, so the caller has to report it.
bool CPbData::ReplaceContact(PbContactRecord record, int id) {
  CStoreFile::FlushOnExit flush(m_contactFile);
  CsLock lock(m_cs);
  // Valid ids run from 1 to 500 and map to the indexes 0 to 499.
  if (id < 1 || id > PB_CONTACT_SLOTS) return false;
  PbContactRecord& slot = m_Contacts[static_cast<size_t>(id - 1)];
  const PbContactRecord old = slot;
  slot = record;
  if (SaveBlock(m_contactFile, m_Contacts)) return true;
  slot = old;
  return false;
}

bool CPbData::DeleteContact(PbContactRecord* slot) {
  CStoreFile::FlushOnExit flush(m_contactFile);
  CsLock lock(m_cs);
  // A pointer from elsewhere, such as an entry of a device list, is refused. The same test guards
  // SetNameInMemory.
  if (slot < m_Contacts.data() || slot >= m_Contacts.data() + m_Contacts.size()) return false;
  const PbContactRecord old = *slot;
  // The other contacts do not move up, so their Ids and pointers to them stay valid.
  ClearContactSlot(*slot);
  if (SaveBlock(m_contactFile, m_Contacts)) return true;
  *slot = old;
  return false;
}

void CPbData::SetNameInMemory(PbContactRecord* slot, WStringView name) {
  CsLock lock(m_cs);
  if (slot < m_Contacts.data() || slot >= m_Contacts.data() + m_Contacts.size()) return;
  // The next save of the contacts also puts this name in the file, since a save writes the whole
  // array.
  pbtext::CopyField(slot->Name, name);
}

bool CPbData::ClearAllContacts() {
  CStoreFile::FlushOnExit flush(m_contactFile);
  CsLock lock(m_cs);
  // The copy takes 832,000 bytes, so it is kept on the heap and not on the stack.
  const auto old = std::make_unique<std::array<PbContactRecord, PB_CONTACT_SLOTS>>(m_Contacts);
  m_Contacts.fill(PbContactRecord{});
  if (SaveBlock(m_contactFile, m_Contacts)) return true;
  // The file still holds the contacts, so memory keeps them too.
  m_Contacts = *old;
  return false;
}

bool CPbData::AddGroup(PbGroupRecord record, PbGroupRecord** stored) {
  CStoreFile::FlushOnExit flush(m_groupFile);
  // ShowLater queues on the contact file, so that queue has to be flushed here besides the group
  // file's own.
  CStoreFile::FlushOnExit flushMessages(m_contactFile);
  CsLock lock(m_cs);
  for (size_t i = 0; i < m_Groups.size(); ++i) {
    if (!m_Groups[i].IsEmpty()) continue;
    m_Groups[i] = record;
    m_Groups[i].Id = static_cast<int32_t>(i + 1);
    if (!SaveBlock(m_groupFile, m_Groups)) {
      ClearGroupSlot(m_Groups[i]);
      ShowLater(kMsgSaveFailed);
      return false;
    }
    if (stored) *stored = &m_Groups[i];
    return true;
  }
  ShowLater(kMsgGroupsFull);
  return false;
}

// Removes the first group of that name. A name that is not found counts as success; false means
// the save failed and the group is back in its slot.
bool CPbData::DeleteGroup(WStringView name) {
  CStoreFile::FlushOnExit flush(m_groupFile);
  CsLock lock(m_cs);
  for (auto& group : m_Groups) {
    if (group.IsEmpty() || platform::FromBuffer(group.Name, 34) != name) continue;
    const PbGroupRecord old = group;
    ClearGroupSlot(group);
    if (SaveBlock(m_groupFile, m_Groups)) return true;
    group = old;
    return false;
  }
  return true;
}

bool CPbData::IsFull() {
  CsLock lock(m_cs);
  for (const auto& c : m_Contacts)
    if (c.IsEmpty()) return false;
  return true;
}

bool CPbData::IsGroupListFull() {
  CsLock lock(m_cs);
  for (const auto& g : m_Groups)
    if (g.IsEmpty()) return false;
  return true;
}

bool CPbData::IsEmpty() {
  CsLock lock(m_cs);
  for (const auto& c : m_Contacts)
    if (!c.IsEmpty()) return false;
  return true;
}

WString CPbData::NormalizeNumber(WStringView number) {
  // Phone numbers are ASCII: compare on the wide text directly and convert
  // through the code page only when something else is in it.
  if (std::all_of(number.begin(), number.end(), [](char16_t c) { return c < 0x80; })) {
    for (const char* prefix : CountryPrefixTable) {
      const size_t len = std::strlen(prefix);
      // The length is tested first, because std::equal would otherwise read past the end of a
      // short number.
      if (number.size() >= len && std::equal(prefix, prefix + len, number.begin()))
        return WString(number.substr(len));
    }
    // Only the form with a plus sign is shortened: "+4912345" becomes "12345", but "004912345"
    // stays as it is.
    return WString(number);
  }
  std::string ansi = platform::WideToAnsi(number);
  for (const char* prefix : CountryPrefixTable) {
    const size_t len = std::strlen(prefix);
    // For a text shorter than the prefix, compare works on what is there and finds no match.
    if (ansi.compare(0, len, prefix) == 0) {
      ansi.erase(0, len);
      break;
    }
  }
  return platform::AnsiToWide(ansi);
}

// "+4915112345678" loses "+49" and "015112345678" loses nothing, yet the last ten characters of
// both are "5112345678", so they match. A shorter number is its own key and matches only an equal
// one.
WString CPbData::NumberKey(WStringView number) {
  const WString n = NormalizeNumber(number);
  return n.size() <= kKeyLength ? n : n.substr(n.size() - kKeyLength);
}

namespace {

// Calls `visit` for every used entry in lookup order (PC store, SIM list,
// device-memory list) until it returns true.
template <typename Visit>
void ForEachLookupEntry(const std::array<PbContactRecord, PB_CONTACT_SLOTS>& pc, Visit visit) {
  // The caller holds m_cs, and g_csDeviceLists is taken inside it. Code that needs both locks must
  // take them in this order, or two threads can block each other.
  for (const auto& rec : pc)
    if (!rec.IsEmpty() && visit(rec)) return;
  // The device reader replaces and fills the lists on another thread.
  CsLock lists(g_csDeviceLists);
  if (g_bSimContactsRead && g_pSimContacts)
    for (int i = 0; i < g_nSimContacts; ++i)
      if (!g_pSimContacts[i].IsEmpty() && visit(g_pSimContacts[i])) return;
  if (g_bDeviceContactsRead && g_pDeviceContacts)
    for (int i = 0; i < g_nDeviceContacts; ++i)
      if (!g_pDeviceContacts[i].IsEmpty() && visit(g_pDeviceContacts[i])) return;
}

}  // namespace

bool CPbData::FindContactByNumber(WStringView number, PbContactRecord& out) {
  CsLock lock(m_cs);
  const WString key = NumberKey(number);
  // A bare country prefix such as "+49" leaves an empty key and finds nobody.
  if (number.empty() || key.empty()) return false;
  bool found = false;
  ForEachLookupEntry(m_Contacts, [&](const PbContactRecord& rec) {
    if (!EntryMatches(rec, key)) return false;
    // The entry is copied while the locks are held, so the caller can use it after a device list
    // has been replaced. Without a match, out is left unchanged.
    out = rec;
    found = true;
    return true;
  });
  return found;
}

bool CPbData::GetNameByNumber(WStringView number, char16_t* name, size_t capacity) {
  CsLock lock(m_cs);
  if (number.empty() || !name || capacity == 0) return false;
  const WString key = NumberKey(number);
  if (key.empty()) return false;
  bool found = false;
  ForEachLookupEntry(m_Contacts, [&](const PbContactRecord& rec) {
    if (!EntryMatches(rec, key)) return false;
    // At most 32 characters, always terminated.
    platform::CopyToBuffer(name, std::min<size_t>(capacity, 33), platform::FromBuffer(rec.Name, 33));
    // A match without a name does not end the search, so a later entry with the same number can
    // still supply one. FindContactByNumber, in contrast, stops at the first match.
    found = name[0] != 0;
    return found;
  });
  return found;
}
