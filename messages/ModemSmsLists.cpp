/*
 * Keeps two fixed-size arrays behind one lock; entries below a list's count are in use and the
 * rest are blank. CreateModemSmsLists sizes the arrays and leaves the capacity 0, so
 * SetModemSmsCapacity has to come before the first append. The loaded flag is set from outside,
 * not derived: searching, counting unread and clearing flags wait for it, while reading, appending
 * and deleting do not. Before creation and after freeing, calls find no list and report nothing or
 * fail.
 */
#include "messages/ModemSmsLists.h"

#include <algorithm>
#include <memory>
#include "platform/win32/CriticalSection.h"
#include <vector>

namespace {

struct ModemList {
  std::vector<ModemSmsEntry> entries;  // the list's fixed size
  uint16_t count = 0;
  uint16_t capacity = 0;
  bool full = false;
};

platform::CriticalSection g_csLists;
ModemList g_Lists[2];
bool g_bModemSmsListsLoaded = false;

// The pointer is good only while g_csLists is held. An unknown list number and a list not yet
// created give the same null.
ModemList* ListOf(int list) {
  if (list != kModemListMe && list != kModemListSm) return nullptr;
  ModemList* l = &g_Lists[list - 1];
  return l->entries.empty() ? nullptr : l;
}

uint16_t SizeOf(int list) { return list == kModemListMe ? kModemListMeSize : kModemListSmSize; }

// Visits ME before SM and skips a list that does not exist; the caller holds the lock.
template <typename Fn>
void ForWhich(int which, Fn fn) {
  if (which == kModemListMe || which == kModemListBoth)
    if (ModemList* l = ListOf(kModemListMe)) fn(*l);
  if (which == kModemListSm || which == kModemListBoth)
    if (ModemList* l = ListOf(kModemListSm)) fn(*l);
}

}  // namespace

void CreateModemSmsLists() {
  platform::CsLock lock(g_csLists);
  for (int list = 1; list <= 2; ++list) {
    g_Lists[list - 1] = ModemList{};
    g_Lists[list - 1].entries.assign(SizeOf(list), ModemSmsEntry{});
  }
  g_bModemSmsListsLoaded = false;
}

void FreeModemSmsLists() {
  platform::CsLock lock(g_csLists);
  g_Lists[0] = ModemList{};
  g_Lists[1] = ModemList{};
  g_bModemSmsListsLoaded = false;
}

bool AreModemSmsListsLoaded() {
  platform::CsLock lock(g_csLists);
  return g_bModemSmsListsLoaded;
}

void SetModemSmsListsLoaded(bool loaded) {
  platform::CsLock lock(g_csLists);
  g_bModemSmsListsLoaded = loaded;
}

uint16_t GetModemSmsCount(int list) {
  platform::CsLock lock(g_csLists);
  const ModemList* l = ListOf(list);
  return l ? l->count : 0;
}

uint16_t GetModemSmsCapacity(int list) {
  platform::CsLock lock(g_csLists);
  const ModemList* l = ListOf(list);
  return l ? l->capacity : 0;
}

// A report of 300 for SM becomes 256. A capacity set below the count removes nothing; appends just
// fail until enough entries are gone.
void SetModemSmsCapacity(int list, long total) {
  platform::CsLock lock(g_csLists);
  if (ModemList* l = ListOf(list))
    l->capacity = static_cast<uint16_t>(std::clamp<long>(total, 0, SizeOf(list)));
}

bool IsModemSmsListFull(int list) {
  platform::CsLock lock(g_csLists);
  const ModemList* l = ListOf(list);
  return l && l->full;
}

void SetModemSmsListFull(int list, bool full) {
  platform::CsLock lock(g_csLists);
  if (ModemList* l = ListOf(list)) l->full = full;
}

// The loaded flag stays as well, so an emptied list still counts as loaded.
void ClearModemSmsList(int list) {
  platform::CsLock lock(g_csLists);
  if (ModemList* l = ListOf(list)) {
    std::fill(l->entries.begin(), l->entries.end(), ModemSmsEntry{});
    l->count = 0;
  }
}

// A position found earlier may be stale: the lock is released between calls, and a delete moves
// later entries down.
bool GetModemSmsEntry(int list, int i, ModemSmsEntry& entry) {
  platform::CsLock lock(g_csLists);
  const ModemList* l = ListOf(list);
  if (!l || i < 0 || i >= l->count) return false;
  entry = l->entries[i];
  return true;
}

bool SetModemSmsRecord(int list, int i, const SmsRecord& record) {
  platform::CsLock lock(g_csLists);
  ModemList* l = ListOf(list);
  if (!l || i < 0 || i >= l->count) return false;
  l->entries[i].m_Record = record;
  return true;
}

bool AppendModemSmsEntry(int list, const ModemSmsEntry& entry) {
  platform::CsLock lock(g_csLists);
  ModemList* l = ListOf(list);
  if (!l || l->count >= l->capacity || l->count >= l->entries.size()) return false;
  l->entries[l->count++] = entry;
  return true;
}

bool AddModemSmsEntry(int list, uint16_t index, const SmsRecord& record) {
  ModemSmsEntry e;
  e.m_nIndex = index;
  e.m_Record = record;
  return AppendModemSmsEntry(list, e);
}

bool DeleteModemSmsEntry(int list, int i) {
  platform::CsLock lock(g_csLists);
  ModemList* l = ListOf(list);
  if (!l || i < 0 || i >= l->count) return false;
  // With four entries and i = 1, entries 2 and 3 move to 1 and 2; slot 3 is then blanked and the
  // count becomes 3, so no old record stays past it.
  std::move(l->entries.begin() + i + 1, l->entries.begin() + l->count, l->entries.begin() + i);
  l->entries[--l->count] = ModemSmsEntry{};
  return true;
}

int FindModemSmsEntry(int list, uint16_t index) {
  platform::CsLock lock(g_csLists);
  const ModemList* l = ListOf(list);
  if (!l || !g_bModemSmsListsLoaded) return -1;
  // Appending does not check for duplicate storage indexes, so the first match wins.
  for (int i = 0; i < l->count; ++i)
    if (l->entries[i].m_nIndex == index) return i;
  return -1;
}

int GetModemUnreadCount(int which) {
  platform::CsLock lock(g_csLists);
  if (!g_bModemSmsListsLoaded) return 0;
  int n = 0;
  ForWhich(which, [&n](ModemList& l) {
    for (int i = 0; i < l.count; ++i)
      if (l.entries[i].m_Record.m_nStatus == SMS_STATUS_REC_UNREAD) ++n;
  });
  return n;
}

bool ClearModemSmsFlags(int which, uint8_t bits, bool all) {
  platform::CsLock lock(g_csLists);
  if (!g_bModemSmsListsLoaded) return false;
  bool changed = false;
  // Shared by the passes over both lists: when only the first match is wanted, one found in ME
  // leaves SM untouched.
  bool done = false;
  ForWhich(which, [&](ModemList& l) {
    for (int i = 0; i < l.count && !done; ++i) {
      SmsRecord& r = l.entries[i].m_Record;
      // One common bit is enough to match, and then all of the given bits go: flags 0x07 with bits
      // 0x03 become 0x04.
      if (r.m_byFlags & bits) {
        r.m_byFlags = static_cast<uint8_t>(r.m_byFlags & ~bits);
        changed = true;
        if (!all) done = true;
      }
    }
  });
  return changed;
}
