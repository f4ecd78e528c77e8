/*
 * Keeps the phonebook lists of the two modem storages, each change made under one lock. Replace
 * sizes a list, StoreEntry then fills it by index, and SetRead marks it as read. A storage value
 * other than kSim means the device memory. StoreEntry calls List while it holds the lock, so the
 * lock must let its owner enter again, as a Win32 critical section does.
 */
#include "phonebook/PbDeviceLists.h"

#include "phonebook/PbData.h"
#include "phonebook/PbText.h"

using platform::CsLock;

namespace pblists {

// The lock covers only the lookup: a later Replace or FreeAll frees the array behind the returned
// pointer.
PbContactRecord* List(int storage, int& count) {
  CsLock lock(g_csDeviceLists);
  if (storage == kSim) {
    count = g_nSimContacts;
    return g_pSimContacts.get();
  }
  count = g_nDeviceContacts;
  return g_pDeviceContacts.get();
}

void Replace(int storage, int total) {
  // Allocated before the lock is taken, so other threads wait only for the swap, and a failed
  // allocation leaves the old list in place.
  auto list = std::make_unique<PbContactRecord[]>(static_cast<size_t>(total));
  CsLock lock(g_csDeviceLists);
  if (storage == kSim) {
    g_pSimContacts = std::move(list);
    g_nSimContacts = total;
  } else {
    g_pDeviceContacts = std::move(list);
    g_nDeviceContacts = total;
  }
}

void ZeroCounts() {
  CsLock lock(g_csDeviceLists);
  g_nDeviceContacts = 0;
  g_nSimContacts = 0;
}

bool StoreEntry(int storage, int index, platform::WStringView name, platform::WStringView number) {
  CsLock lock(g_csDeviceLists);
  int count = 0;
  PbContactRecord* list = List(storage, count);
  if (!list || index < 1 || index > count) return false;
  PbContactRecord& e = list[index - 1];
  e.Id = index;
  pbtext::CopyField(e.Name, name, 32);
  pbtext::CopyField(e.Mobile, number, 32);
  return true;
}

void ClearEntry(PbContactRecord& entry) {
  CsLock lock(g_csDeviceLists);
  entry.Id = PbContactRecord::kEmptyId;
  pbtext::CopyField(entry.Name, u"");
  pbtext::CopyField(entry.Mobile, u"");
}

void SetRead(int storage, bool read) {
  CsLock lock(g_csDeviceLists);
  (storage == kSim ? g_bSimContactsRead : g_bDeviceContactsRead) = read;
}

bool IsRead(int storage) {
  CsLock lock(g_csDeviceLists);
  return storage == kSim ? g_bSimContactsRead : g_bDeviceContactsRead;
}

void FreeAll() {
  CsLock lock(g_csDeviceLists);
  g_pSimContacts.reset();
  g_pDeviceContacts.reset();
  g_nSimContacts = g_nDeviceContacts = 0;
  g_bSimContactsRead = g_bDeviceContactsRead = false;
}

}  // namespace pblists
