/*
 * Keeps the connection log in a fixed array and mirrors it to a store file. The public operations
 * take the lock and then work on the array; loading and saving go through one helper that picks
 * the log's own file or another one. Adding a record marks the log dirty and writes it at once,
 * while a clean log skips the write. Serializing locks again although the saving path already
 * holds the lock, so the lock must be one that its owner can re-enter.
 */
#include "connection/LogData.h"

#include <algorithm>

#include "core/store/CountedRecords.h"
#include "platform/files/OleDate.h"

using platform::CsLock;

namespace {
// The file: the count block, then the records.
constexpr CountedLayout kLayout{
    .lists = 1, .wideCount = true, .capacity = LOG_CAPACITY, .recordSize = LogRecord::kFileSize,
    .recordsName = "records"};
static_assert(kLayout.HeaderSize() == CLogData::kHeaderSize);
}  // namespace

CLogData::CLogData(const std::string& folder, IStoreNotifier* notifier)
    : m_file(platform::JoinPath(folder, "LogData.dat"), notifier ? *notifier : NoStoreNotifier()),
      m_Records(std::make_unique<std::array<LogRecord, LOG_CAPACITY>>()) {}

void CLogData::ClearLocked() {
  m_nCount = 0;
  m_Records->fill(LogRecord{});
}

bool CLogData::Open() {
  // Declared before the lock, so it is destroyed after it: the flush on exit runs with the lock
  // already released.
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (LoadFrom(m_file)) return true;
  ClearLocked();
  m_bDirty = true;
  SaveTo(m_file);
  return false;
}

bool CLogData::OnFile(const std::string& path, bool (CLogData::*op)(CStoreFile&)) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (path.empty() || path == m_file.Path()) return (this->*op)(m_file);
  CStoreFile other(path, m_file.Notifier());
  const bool ok = (this->*op)(other);
  other.Flush();
  return ok;
}

bool CLogData::Load(const std::string& path) { return OnFile(path, &CLogData::LoadFrom); }

bool CLogData::LoadFrom(CStoreFile& file) {
  std::vector<uint8_t> bytes;
  // A failed read returns before the array is cleared, so the records in memory survive it.
  if (file.Read(bytes) != platform::ReadStatus::Ok) return false;
  ClearLocked();
  const std::string damage = LoadCountedRecords(
      bytes, kLayout, [this](int, bool keep, platform::LeReader& r) {
        LogRecord rec;
        if (!rec.Read(r)) return false;
        // A record that is not to be kept is still read, which moves the reader on to the next
        // one.
        if (keep) (*m_Records)[m_nCount++] = rec;
        return true;
      });
  m_bDirty = false;
  if (!damage.empty()) {
    file.SetAside(damage);
    // Saving does nothing on a clean log, so the flag must be set for the salvaged records to be
    // written back.
    m_bDirty = true;
    SaveTo(file);
  }
  return true;
}

std::vector<uint8_t> CLogData::Serialize() {
  CsLock lock(m_cs);
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + LogRecord::kFileSize * static_cast<size_t>(m_nCount));
  platform::LeWriter w(out);
  w.I32(m_nCount);
  for (int i = 0; i < m_nCount; ++i) (*m_Records)[i].Write(w);
  return out;
}

bool CLogData::SaveTo(CStoreFile& file) {
  if (!m_bDirty) return true;
  // A failed write leaves the log dirty, so the next save tries again.
  if (!file.Write(Serialize())) return false;
  m_bDirty = false;
  return true;
}

bool CLogData::Save(const std::string& path) { return OnFile(path, &CLogData::SaveTo); }

bool CLogData::Add(const LogRecord& record) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  auto& recs = *m_Records;
  if (m_nCount >= LOG_CAPACITY) {
    // When full, records 1 to 999 move down to 0 to 998 and the new one takes slot 999, which
    // keeps the oldest first.
    std::move(recs.begin() + 1, recs.end(), recs.begin());
    recs[LOG_CAPACITY - 1] = record;
    m_nCount = LOG_CAPACITY;
  } else {
    recs[m_nCount++] = record;
  }
  m_bDirty = true;
  return SaveTo(m_file);
}

int CLogData::GetCount() {
  CsLock lock(m_cs);
  return m_nCount;
}

LogRecord CLogData::GetRecord(int index) {
  CsLock lock(m_cs);
  return index >= 0 && index < m_nCount ? (*m_Records)[index] : LogRecord{};
}

uint64_t CLogData::SumBytesSince(double start) {
  CsLock lock(m_cs);
  const double now = platform::OleDateNow();
  uint64_t total = 0;
  for (int i = 0; i < m_nCount; ++i) {
    const LogRecord& rec = (*m_Records)[i];
    // Both ends count as inside. A stretch that began before `start` is left out whole, even if it
    // ran past it.
    if (rec.m_dtStart.m_dt < start || rec.m_dtStart.m_dt > now) continue;
    // Widened before adding: 3,000,000,000 + 2,000,000,000 would wrap to 705,032,704 in 32 bits.
    total += static_cast<uint64_t>(rec.m_dwReceived) + rec.m_dwSent;
  }
  return total;
}

uint64_t CLogData::SumSecondsSince(double start) {
  CsLock lock(m_cs);
  const double now = platform::OleDateNow();
  uint64_t total = 0;
  for (int i = 0; i < m_nCount; ++i) {
    const LogRecord& rec = (*m_Records)[i];
    if (rec.m_dtStart.m_dt < start || rec.m_dtStart.m_dt > now) continue;
    total += rec.m_dwDuration;
  }
  return total;
}
