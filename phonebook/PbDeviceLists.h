#pragma once
// Changes to the device phonebook lists (g_pSimContacts, g_pDeviceContacts,
// their counts and read flags). The device reader replaces and fills them on
// the user-interface thread while the number lookup reads them from other
// threads, so every change is made under g_csDeviceLists, which the lookup
// takes too (after the store's own lock). Readers on the user-interface
// thread, the only writer, may read without it.

#include <memory>

#include "phonebook/PbContactRecord.h"
#include "platform/text/WideText.h"
#include "platform/win32/CriticalSection.h"

extern platform::CriticalSection g_csDeviceLists;

namespace pblists {

enum Storage { kDeviceMemory = 0, kSim = 1 };

// The list of `storage` and its count (null when it was never read).
PbContactRecord* List(int storage, int& count);
// Replaces the list of `storage` with `total` empty entries.
void Replace(int storage, int total);
// Both counts become 0 (a storage that answered a total of 0).
void ZeroCounts();
// Entry `index` (1..count) gets the index as Id, the name and the number
// (each at most 32 units); false when the index is outside the list.
bool StoreEntry(int storage, int index, platform::WStringView name, platform::WStringView number);
// Empties one entry of a list (Id -1, name and number emptied).
void ClearEntry(PbContactRecord& entry);
void SetRead(int storage, bool read);
bool IsRead(int storage);
// Frees both lists and clears the flags (the page's end, tests).
void FreeAll();

}  // namespace pblists
