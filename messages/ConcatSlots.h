#pragma once
// The fifteen reassembly slots that join received parts of multipart
// messages. Each slot is guarded by the main window's timer 43 + slot index.
// The AT threads and the user-interface thread share them: every function
// takes the slots' lock, and none calls out while holding it.

#include <cstdint>

#include "platform/files/OleDateTime.h"
#include "messages/SmsRecord.h"

constexpr int kConcatSlotCount = 15;
constexpr int kConcatAllSlots = 15;     // ClearConcatSlot(15) clears every slot
constexpr uint32_t kConcatFirstTimer = 43;
constexpr int kConcatPartTextBytes = 624;
constexpr int kConcatPartKeepBytes = 620;  // 310 units of a part's text bytes
constexpr int kConcatJoinBytes = 310;      // bytes of each part in the joined text

struct ConcatSlot {
  int32_t m_bInUse = 0;
  uint32_t m_nTimerId = 0;
  uint16_t m_wRef = 0;
  int32_t m_bPresent[5] = {};
  uint8_t m_byTotal = 0;
  char16_t m_szSender[32] = {};  // the bytes of the parts' number field as they were
  OleDateTime m_dtTime;
  char m_szPart[5][kConcatPartTextBytes] = {};
  char16_t m_szCenter[32] = {};
};

// Zeroes slot `index` (0 to 14, or 15 for all) and sets its timer id.
void ClearConcatSlot(int index);
// Places a part: a slot in use with the same reference, total and sender
// that lacks this part, else the first free slot. The slot, or -1 when the
// numbering is invalid (1 <= seq <= total <= 5) or all slots are busy.
int AddConcatPart(const SmsRecord& record);
void StoreConcatPart(const SmsRecord& record, int slot);
// The first complete slot joined into `record` (flags newest and joined,
// unread, kept) and cleared; -1 (and a zero record) when none is complete.
int TakeCompletedConcat(SmsRecord& record);
// The parts a slot holds as records (newest and part, unread, kept), in
// order; the slot is then cleared. Returns the number of records (0 when the
// slot was not in use).
int TakeConcatParts(int index, SmsRecord (&parts)[5]);
// A copy of a slot (tests).
ConcatSlot GetConcatSlot(int index);
