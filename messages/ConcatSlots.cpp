/*
 * Gathers message parts in a shared table and gives them back joined or singly. AddConcatPart
 * picks a slot for a part and StoreConcatPart is told one; TakeCompletedConcat and TakeConcatParts
 * empty the slot they read. Helpers ending in Locked expect g_csSlots to be held. A slot's timer
 * id is 0 until ClearConcatSlot first sets it, so the slots have to be cleared once before use.
 */
#include "messages/ConcatSlots.h"

#include <algorithm>
#include <cstring>
#include "platform/win32/CriticalSection.h"

namespace {

platform::CriticalSection g_csSlots;
ConcatSlot g_ConcatSlots[kConcatSlotCount];

void ClearLocked(int i) {
  g_ConcatSlots[i] = ConcatSlot{};
  g_ConcatSlots[i].m_nTimerId = kConcatFirstTimer + static_cast<uint32_t>(i);
}

// Needs a numbering that passed ValidNumbering, since seq - 1 indexes the part arrays. Reference,
// total, sender, center and time are overwritten each time, so the slot carries those of the part
// stored last.
void StoreLocked(const SmsRecord& r, int slot) {
  ConcatSlot& s = g_ConcatSlots[slot];
  s.m_bInUse = 1;
  s.m_bPresent[r.m_byConcatSeq - 1] = 1;
  s.m_wRef = r.m_wConcatRef;
  s.m_byTotal = r.m_byConcatTotal;
  s.m_dtTime = r.m_dtTime;
  std::memset(s.m_szSender, 0, sizeof s.m_szSender);
  std::memcpy(s.m_szSender, r.m_szNumber, sizeof r.m_szNumber);
  std::memset(s.m_szCenter, 0, sizeof s.m_szCenter);
  std::memcpy(s.m_szCenter, r.m_szCenter, sizeof r.m_szCenter);
  char* part = s.m_szPart[r.m_byConcatSeq - 1];
  std::memset(part, 0, kConcatPartTextBytes);
  // At most 620 of the 624 bytes are filled, so at least four zero bytes end the part.
  std::memcpy(part, r.m_szText, strnlen(r.m_szText, kConcatPartKeepBytes));
}

// Part 5 of 5 passes and 3 of 2 does not; seq 0 would index before the part arrays and 6 past
// them.
bool ValidNumbering(const SmsRecord& r) {
  return r.m_byConcatSeq >= 1 && r.m_byConcatSeq <= r.m_byConcatTotal && r.m_byConcatSeq < 6 &&
         r.m_byConcatTotal < 6;
}

// The whole number field is compared, so bytes after the terminator count too.
bool SameSender(const ConcatSlot& s, const SmsRecord& r) {
  return std::memcmp(s.m_szSender, r.m_szNumber, sizeof r.m_szNumber) == 0;
}

SmsRecord PartRecord(const ConcatSlot& s, int seq) {
  SmsRecord r;
  r.m_byFlags = SMS_FLAG_NEWEST | SMS_FLAG_PART;
  r.m_nStatus = SMS_STATUS_REC_UNREAD;
  r.m_nKeep = 1;
  r.m_wConcatRef = s.m_wRef;
  r.m_byConcatSeq = static_cast<uint8_t>(seq);
  r.m_byConcatTotal = s.m_byTotal;
  r.m_dtTime = s.m_dtTime;
  std::memcpy(r.m_szNumber, s.m_szSender, sizeof r.m_szNumber);
  std::memcpy(r.m_szCenter, s.m_szCenter, sizeof r.m_szCenter);
  std::memcpy(r.m_szText, s.m_szPart[seq - 1], strnlen(s.m_szPart[seq - 1], kConcatJoinBytes));
  return r;
}

}  // namespace

void ClearConcatSlot(int index) {
  platform::CsLock lock(g_csSlots);
  if (index == kConcatAllSlots) {
    for (int i = 0; i < kConcatSlotCount; ++i) ClearLocked(i);
  } else if (index >= 0 && index < kConcatSlotCount) {
    ClearLocked(index);
  }
}

int AddConcatPart(const SmsRecord& r) {
  if (!ValidNumbering(r)) return -1;
  platform::CsLock lock(g_csSlots);
  for (int i = 0; i < kConcatSlotCount; ++i) {
    const ConcatSlot& s = g_ConcatSlots[i];
    // A repeat of a part the slot already has does not match it; the repeat goes to another
    // matching slot or a free one.
    if (s.m_bInUse && s.m_wRef == r.m_wConcatRef && s.m_byTotal == r.m_byConcatTotal &&
        !s.m_bPresent[r.m_byConcatSeq - 1] && SameSender(s, r)) {
      StoreLocked(r, i);
      return i;
    }
  }
  for (int i = 0; i < kConcatSlotCount; ++i) {
    if (!g_ConcatSlots[i].m_bInUse) {
      StoreLocked(r, i);
      return i;
    }
  }
  return -1;
}

void StoreConcatPart(const SmsRecord& r, int slot) {
  if (slot < 0 || slot >= kConcatSlotCount || !ValidNumbering(r)) return;
  platform::CsLock lock(g_csSlots);
  StoreLocked(r, slot);
}

int TakeCompletedConcat(SmsRecord& out) {
  out = SmsRecord{};
  platform::CsLock lock(g_csSlots);
  for (int i = 0; i < kConcatSlotCount; ++i) {
    const ConcatSlot& s = g_ConcatSlots[i];
    if (!s.m_bInUse || s.m_byTotal == 0 || s.m_byTotal > 5) continue;
    bool complete = true;
    for (int p = 0; p < s.m_byTotal; ++p) complete = complete && s.m_bPresent[p];
    if (!complete) continue;
    out.m_byFlags = SMS_FLAG_NEWEST | SMS_FLAG_JOINED;
    out.m_nStatus = SMS_STATUS_REC_UNREAD;
    out.m_wConcatRef = s.m_wRef;
    out.m_dtTime = s.m_dtTime;
    std::memcpy(out.m_szNumber, s.m_szSender, sizeof out.m_szNumber);
    out.m_nKeep = 1;
    size_t len = 0;
    // Parts are packed without gaps: lengths of 310, 310 and 40 bytes start at 0, 310 and 620 and
    // end at 660.
    for (int p = 0; p < s.m_byTotal; ++p) {
      const size_t n = strnlen(s.m_szPart[p], kConcatJoinBytes);
      std::memcpy(out.m_szText + len, s.m_szPart[p], n);
      len += n;
    }
    ClearLocked(i);
    return i;
  }
  return -1;
}

int TakeConcatParts(int index, SmsRecord (&parts)[5]) {
  if (index < 0 || index >= kConcatSlotCount) return 0;
  platform::CsLock lock(g_csSlots);
  const ConcatSlot& s = g_ConcatSlots[index];
  if (!s.m_bInUse) return 0;
  int n = 0;
  // Missing parts leave no hole in the output: with parts 1 and 3 present, parts[0] and parts[1]
  // are filled and 2 is returned, while the records keep sequence numbers 1 and 3.
  for (int p = 1; p <= 5; ++p) {
    if (s.m_bPresent[p - 1]) parts[n++] = PartRecord(s, p);
  }
  ClearLocked(index);
  return n;
}

ConcatSlot GetConcatSlot(int index) {
  platform::CsLock lock(g_csSlots);
  return index >= 0 && index < kConcatSlotCount ? g_ConcatSlots[index] : ConcatSlot{};
}
