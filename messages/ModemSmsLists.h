#pragma once
// The PC's mirror of the modem's two message storages: list 1 "ME" (512
// entries) and list 2 "SM" (256). A list's count is the number of entries it
// holds; its capacity is the storage's total as the modem reports it (never
// more than the list's size); "full" is what the modem said about the
// storage and is kept apart from the count. The AT threads and the
// user-interface thread share the lists: every function takes the lists'
// lock, and none calls out while holding it.

#include <cstdint>

#include "messages/SmsRecord.h"

constexpr int kModemListMe = 1;
constexpr int kModemListSm = 2;
constexpr int kModemListBoth = 3;
constexpr uint16_t kModemListMeSize = 512;
constexpr uint16_t kModemListSmSize = 256;

#pragma pack(push, 4)
struct ModemSmsEntry {
  uint32_t m_nIndex = 0;  // the modem's storage index (16-bit value)
  SmsRecord m_Record;
};
#pragma pack(pop)
static_assert(sizeof(ModemSmsEntry) == 1664);

void CreateModemSmsLists();
void FreeModemSmsLists();

bool AreModemSmsListsLoaded();
void SetModemSmsListsLoaded(bool loaded);

uint16_t GetModemSmsCount(int list);
uint16_t GetModemSmsCapacity(int list);
// The storage's total as reported, cut to the list's size (negative: 0).
void SetModemSmsCapacity(int list, long total);
bool IsModemSmsListFull(int list);
void SetModemSmsListFull(int list, bool full);
// Empties a list (count 0); capacity and "full" stay.
void ClearModemSmsList(int list);

// Copies entry i; false when i is not below the count.
bool GetModemSmsEntry(int list, int i, ModemSmsEntry& entry);
bool SetModemSmsRecord(int list, int i, const SmsRecord& record);
// Appends when the count is below the capacity.
bool AppendModemSmsEntry(int list, const ModemSmsEntry& entry);
bool AddModemSmsEntry(int list, uint16_t index, const SmsRecord& record);
// Removes entry i, closing the gap; false when i is not below the count.
bool DeleteModemSmsEntry(int list, int i);
// The position of the entry with storage index `index`, or -1 (also while
// the lists are not loaded).
int FindModemSmsEntry(int list, uint16_t index);
// Entries whose status is unread in list 1, 2 or both (3); 0 while not loaded.
int GetModemUnreadCount(int which);
// Clears `bits` in the records of list 1, 2 or both, every matching record
// or only the first; false while not loaded; true when anything changed.
bool ClearModemSmsFlags(int which, uint8_t bits, bool all);
