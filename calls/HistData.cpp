/*
 * Keeps the three call lists in memory and writes them all to one file after a change. Public
 * operations on the lists take m_cs, while FindLocked, RemoveAt, ClearLocked and LoadLocked expect
 * it to be held already. Add looks for an entry with the same number, takes over its call count,
 * removes it and inserts the new one by start time. The methods that change a list return the
 * result of the file write, and the change stays in memory if that write fails.
 */
#include "calls/HistData.h"

#include <algorithm>

#include "core/store/CountedRecords.h"

using platform::CsLock;
using platform::WStringView;

namespace {
// The file: the count block, then the records.
constexpr CountedLayout kLayout{
    .lists = HIST_LIST_COUNT, .capacity = HIST_LIST_CAPACITY, .recordSize = HistRecord::kSize,
    .listName = "list", .recordsName = "entries"};
// Three 16-bit counts make 6 bytes; the layout and the class constant must agree.
static_assert(kLayout.HeaderSize() == CHistData::kHeaderSize);
}  // namespace

CHistData::CHistData(const std::string& folder, IStoreNotifier* notifier)
    : m_file(platform::JoinPath(folder, "HistData.dat"), notifier ? *notifier : NoStoreNotifier()) {}

bool CHistData::Open() {
  // Declared before the lock, so it is destroyed after it: its work on exit runs once m_cs has
  // been released. The other methods that write keep the same order.
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (LoadLocked()) return true;
  ClearLocked(HIST_ALL);
  m_file.Write(Serialize());
  return false;
}

bool CHistData::Load() {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  return LoadLocked();
}

bool CHistData::LoadLocked() {
  std::vector<uint8_t> bytes;
  if (m_file.Read(bytes) != platform::ReadStatus::Ok) return false;
  // Comes after the read has succeeded, so a failed Load leaves the lists in memory as they were.
  // The zeroed counts also serve as the append positions below.
  ClearLocked(HIST_ALL);
  const std::string damage = LoadCountedRecords(
      bytes, kLayout, [this](int l, bool keep, platform::LeReader& r) {
        // The record is read even when `keep` is false, so that the reader moves on to the next
        // one.
        HistRecord rec;
        if (!rec.Read(r)) return false;
        if (keep) m_Lists[l].entries[m_Lists[l].count++] = rec;
        return true;
      });
  if (!damage.empty()) {
    // The damaged file is put aside before the write, which goes to the same store file.
    m_file.SetAside(damage);
    m_file.Write(Serialize());
  }
  return true;
}

std::vector<uint8_t> CHistData::Serialize() {
  // Callers such as Add already hold m_cs, so the lock must allow the same thread to enter twice.
  CsLock lock(m_cs);
  std::vector<uint8_t> out;
  platform::LeWriter w(out);
  // All counts come before the first entry. Counts of 1, 0 and 2 give 6 + 3 x 88 = 270 bytes.
  for (const auto& list : m_Lists) w.U16(list.count);
  for (const auto& list : m_Lists)
    for (uint16_t i = 0; i < list.count; ++i) list.entries[i].Write(w);
  return out;
}

bool CHistData::Save() {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  return m_file.Write(Serialize());
}

uint16_t CHistData::GetCount(int list) {
  CsLock lock(m_cs);
  return ValidList(list) ? m_Lists[list].count : 0;
}

// Returns a copy, so the caller can use it after the lock is gone; a bad list or index gives a
// blank record.
HistRecord CHistData::GetRecord(int list, uint16_t index) {
  CsLock lock(m_cs);
  if (!ValidList(list) || index >= m_Lists[list].count) return HistRecord{};
  return m_Lists[list].entries[index];
}

// An invalid list is reported as neither empty nor full. HIST_ALL asks whether the condition holds
// for all three lists.
bool CHistData::IsEmpty(int list) {
  CsLock lock(m_cs);
  if (list == HIST_ALL)
    return std::all_of(m_Lists.begin(), m_Lists.end(), [](const HistList& l) { return l.count == 0; });
  return ValidList(list) && m_Lists[list].count == 0;
}

bool CHistData::IsFull(int list) {
  CsLock lock(m_cs);
  if (list == HIST_ALL)
    return std::all_of(m_Lists.begin(), m_Lists.end(),
                       [](const HistList& l) { return l.count == HIST_LIST_CAPACITY; });
  return ValidList(list) && m_Lists[list].count == HIST_LIST_CAPACITY;
}

WStringView CHistData::SkipPrefix(WStringView number) {
  return number.substr(0, 3) == u"+86" ? number.substr(3) : number;
}

int CHistData::FindLocked(int list, WStringView number) const {
  const WStringView wanted = SkipPrefix(number);
  const HistList& l = m_Lists[list];
  for (uint16_t i = 0; i < l.count; ++i) {
    const auto& num = l.entries[i].m_szNumber;
    // The length is bounded because a number loaded from the file may fill its field without a
    // terminator.
    const WStringView have(num, platform::BoundedLength(num, HistRecord::kNumberUnits));
    // The prefix is skipped on both sides, so "+86123" finds "123" and the reverse.
    if (SkipPrefix(have) == wanted) return i;
  }
  return -1;
}

int CHistData::FindByNumber(int list, WStringView number) {
  CsLock lock(m_cs);
  return ValidList(list) ? FindLocked(list, number) : -1;
}

// `index` must be below the count, which the callers ensure. The freed last slot is blanked so
// that no old entry stays behind the count.
void CHistData::RemoveAt(int list, uint16_t index) {
  HistList& l = m_Lists[list];
  std::move(l.entries.begin() + index + 1, l.entries.begin() + l.count, l.entries.begin() + index);
  l.entries[l.count - 1] = HistRecord{};
  --l.count;
}

bool CHistData::Add(int list, const HistRecord& record) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidList(list)) return false;
  HistList& l = m_Lists[list];
  HistRecord rec = record;
  // The number field always ends inside its 34 units; a new entry's
  // reserved bytes are zero (the call page's slots keep their kind there).
  rec.m_szNumber[HistRecord::kNumberUnits - 1] = 0;
  rec.m_byReserved = 0;
  rec.m_wReserved = 0;
  const WStringView number(rec.m_szNumber, platform::BoundedLength(rec.m_szNumber, HistRecord::kNumberUnits));
  const int old = FindLocked(list, number);
  if (old >= 0) {
    // The old count is read before RemoveAt, which overwrites that slot.
    rec.m_byCount = static_cast<uint8_t>(l.entries[old].m_byCount + 1);  // 255 + 1 gives 0
    RemoveAt(list, static_cast<uint16_t>(old));
  } else {
    rec.m_byCount = 1;
  }
  // Runs after the old entry is gone, so a repeated number in a full list pushes nothing out. For
  // a new number the last entry goes, which frees the slot the shift below needs.
  if (l.count >= HIST_LIST_CAPACITY) RemoveAt(list, HIST_LIST_CAPACITY - 1);
  uint16_t pos = 0;
  while (pos < l.count && l.entries[pos].m_dtStart.m_dt > rec.m_dtStart.m_dt) ++pos;
  std::move_backward(l.entries.begin() + pos, l.entries.begin() + l.count, l.entries.begin() + l.count + 1);
  l.entries[pos] = rec;
  ++l.count;
  return m_file.Write(Serialize());
}

bool CHistData::Delete(int list, uint16_t index) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidList(list) || index >= m_Lists[list].count) return false;
  RemoveAt(list, index);
  return m_file.Write(Serialize());
}

void CHistData::ClearLocked(int list) {
  for (int l = 0; l < HIST_LIST_COUNT; ++l)
    if (list == HIST_ALL || list == l) m_Lists[l] = HistList{};
}

bool CHistData::Clear(int list) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidList(list) && list != HIST_ALL) return false;
  ClearLocked(list);
  return m_file.Write(Serialize());
}
