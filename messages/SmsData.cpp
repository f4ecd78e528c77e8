/*
 * Holds messages in fixed arrays, one per folder and newest first, and saves by rewriting the
 * whole file. Public methods take m_cs and check their arguments; the private helpers expect the
 * lock to be held. Slots past a folder's count are kept blank by loading, removing and clearing
 * alike. Notices for the user and the host are posted to m_file during the work: where flush and
 * lock appear together, flush is declared first and so destroyed last, after m_cs is released.
 */
#include "messages/SmsData.h"

#include <algorithm>
#include <bit>
#include <span>

#include "core/store/CountedRecords.h"

using platform::CsLock;
using platform::W;

namespace {
// The file: the count block, then the records.
constexpr CountedLayout kLayout{
    .lists = SMS_FOLDER_COUNT, .capacity = SMS_FOLDER_CAPACITY, .recordSize = SmsRecord::kSize,
    .listName = "folder", .recordsName = "messages"};
static_assert(kLayout.HeaderSize() == CSmsData::kHeaderSize);
}  // namespace

namespace {
const char* const kDraftFullText = "Draft  memory is full, Please delete some messages!";
const char* const kInboxFullText = "Inbox is full,new SMS is waiting...";
const char* const kReplacedText = "The last one has been replaceed automatically!";
}  // namespace

// autoReplace is kept as a pointer, so its target must outlive the store. A null notifier is
// replaced by NoStoreNotifier(); a null host is allowed and tested before use.
CSmsData::CSmsData(std::string path, const int32_t* autoReplace, IStoreNotifier* notifier,
                   ISmsStoreHost* host)
    : m_pAutoReplace(autoReplace),
      m_pHost(host),
      m_file(std::move(path), notifier ? *notifier : NoStoreNotifier()),
      m_Records(std::make_unique<std::array<Folder, SMS_FOLDER_COUNT>>()) {}

void CSmsData::SetHost(ISmsStoreHost* host) {
  CsLock lock(m_cs);
  m_pHost = host;
}

void CSmsData::Open() {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (LoadLocked()) return;
  ClearLocked(SMS_FOLDER_ALL);
  SaveLocked();
}

bool CSmsData::Load() {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  return LoadLocked();
}

// Tries one direct read first and falls back to reading record by record when header and size do
// not agree or that read fails. A damaged file still returns true, with the records that could be
// recovered.
bool CSmsData::LoadLocked() {
  platform::FileReader file;
  if (m_file.Open(file) != platform::ReadStatus::Ok) return false;
  // Records are read straight into their slots; afterwards the slots that
  // held records before and now lie past their folder's count are cleared.
  std::array<uint16_t, SMS_FOLDER_COUNT> used = m_wCount;
  const auto clearPastCounts = [&] {
    for (int f = 0; f < SMS_FOLDER_COUNT; ++f) {
      auto& recs = (*m_Records)[f];
      if (m_wCount[f] < used[f]) std::fill(recs.begin() + m_wCount[f], recs.begin() + used[f], SmsRecord{});
    }
  };
  const WholeRead whole = ReadWholeFile(file, used);
  if (whole == WholeRead::Done) {
    clearPastCounts();
    return true;
  }
  std::vector<uint8_t> bytes;
  if (m_file.ReadAll(file, bytes) != platform::ReadStatus::Ok) {
    // The store keeps what it held, unless a failed read came into it.
    if (whole == WholeRead::Failed) {
      // The failed read may have overwritten some slots and not others, so everything is dropped
      // rather than served as a mixture.
      m_wCount.fill(0);
      clearPastCounts();
    }
    return false;
  }
  // The reader below uses each count as the next slot to fill, so counting starts again at zero.
  m_wCount.fill(0);
  // Records past a folder's 500 are skipped; the file kept aside holds them.
  const std::string damage = LoadCountedRecords(
      bytes, kLayout, [this, &used](int f, bool keep, platform::LeReader& r) {
        if (!keep) {
          if (r.Remaining() < SmsRecord::kSize) return false;
          r.Skip(SmsRecord::kSize);
          return true;
        }
        const uint16_t i = m_wCount[f];
        // Raised before the read, so that a record breaking off half way is cleared later: after
        // one good record and a broken second, used is at least 2 while the count is 1.
        used[f] = std::max<uint16_t>(used[f], static_cast<uint16_t>(i + 1));
        if (!(*m_Records)[f][i].Read(r)) return false;
        m_wCount[f] = static_cast<uint16_t>(i + 1);
        return true;
      });
  clearPastCounts();
  if (!damage.empty()) {
    // The order matters: the save that follows writes only the recovered records over the store's
    // file.
    m_file.SetAside(damage);
    SaveLocked();
  }
  return true;
}

// Reads all the records into their slots with one call, provided the counts and the file size
// agree exactly. NotWhole leaves memory untouched. Failed leaves m_wCount as it was, though slots
// below used may be overwritten.
CSmsData::WholeRead CSmsData::ReadWholeFile(platform::FileReader& file,
                                            std::array<uint16_t, SMS_FOLDER_COUNT>& used) {
  // The records in memory are laid out as in the file (SmsRecord pins the
  // offsets), in the byte order of a little-endian machine.
  if constexpr (std::endian::native != std::endian::little) return WholeRead::NotWhole;
  std::array<uint8_t, kHeaderSize> head{};
  const std::span<uint8_t> headPart(head);
  if (file.Size() < kHeaderSize || !file.ReadAt(0, std::span(&headPart, 1))) return WholeRead::NotWhole;
  std::array<uint16_t, SMS_FOLDER_COUNT> counts{};
  uint64_t records = 0;
  for (int f = 0; f < SMS_FOLDER_COUNT; ++f) {
    // Low byte first: F4 01 gives 0x01F4 = 500, which is still accepted, while 501 is not.
    counts[f] = static_cast<uint16_t>(head[2 * f] | (head[2 * f + 1] << 8));
    if (counts[f] > SMS_FOLDER_CAPACITY) return WholeRead::NotWhole;
    records += counts[f];
  }
  // Only a whole file: anything else is read whole and its damage named.
  if (file.Size() != kHeaderSize + records * SmsRecord::kSize) return WholeRead::NotWhole;
  std::array<std::span<uint8_t>, SMS_FOLDER_COUNT> parts;
  for (int f = 0; f < SMS_FOLDER_COUNT; ++f) {
    parts[f] = std::span(reinterpret_cast<uint8_t*>((*m_Records)[f].data()), counts[f] * SmsRecord::kSize);
    used[f] = std::max(used[f], counts[f]);
  }
  if (!file.ReadAt(kHeaderSize, parts)) return WholeRead::Failed;
  m_wCount = counts;
  return WholeRead::Done;
}

// SaveLocked calls this with m_cs already held, so the lock has to allow its own thread in again.
// The counts come first, then the used records folder by folder, the order in which loading reads
// them.
std::vector<uint8_t> CSmsData::Serialize() {
  CsLock lock(m_cs);
  std::vector<uint8_t> out;
  size_t n = 0;
  for (auto c : m_wCount) n += c;
  out.reserve(kHeaderSize + SmsRecord::kSize * n);
  platform::LeWriter w(out);
  for (auto c : m_wCount) w.U16(c);
  for (int f = 0; f < SMS_FOLDER_COUNT; ++f)
    for (uint16_t i = 0; i < m_wCount[f]; ++i) (*m_Records)[f][i].Write(w);
  return out;
}

bool CSmsData::Save() {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  return SaveLocked();
}

bool CSmsData::SaveLocked() {
  const auto bytes = Serialize();
  return m_file.Write(bytes);
}

// A record goes in front of those with an equal time: among times 30, 20, 20, 10 a new 20 gets
// position 1. Quick texts, which share one time, rely on this for their order.
uint16_t CSmsData::InsertPosition(int folder, double time) const {
  const auto& recs = (*m_Records)[folder];
  uint16_t pos = 0;
  while (pos < m_wCount[folder] && time < recs[pos].m_dtTime.m_dt) ++pos;
  return pos;
}

// Needs a count below the capacity, as the tail moves up one slot. The move runs from the end,
// because a forward one would overwrite records not yet moved.
void CSmsData::InsertAt(int folder, uint16_t pos, const SmsRecord& record) {
  auto& recs = (*m_Records)[folder];
  std::move_backward(recs.begin() + pos, recs.begin() + m_wCount[folder],
                     recs.begin() + m_wCount[folder] + 1);
  recs[pos] = record;
  ++m_wCount[folder];
}

// Needs an index below the count. The host is told only when a full inbox loses a record, 500 to
// 499; a removal from 499 posts nothing.
void CSmsData::RemoveAt(int folder, uint16_t index, bool notifyHost) {
  auto& recs = (*m_Records)[folder];
  const uint16_t before = m_wCount[folder];
  std::move(recs.begin() + index + 1, recs.begin() + before, recs.begin() + index);
  recs[before - 1] = SmsRecord{};
  m_wCount[folder] = before - 1;
  if (notifyHost && folder == SMS_FOLDER_INBOX && before == SMS_FOLDER_CAPACITY && m_pHost) {
    // Copied while the lock is held, since the posted call runs later, when SetHost may have
    // changed m_pHost.
    ISmsStoreHost* host = m_pHost;
    m_file.Post([host] {
      host->SetHostMemoryFull(false);
      host->SetInboxFullWaiting(false);
    });
  }
}

// The oldest record is the last one. The inbox gives up its oldest read message instead: if
// records 1 and 3 of 0 to 5 are read, 3 goes. With none read, the last one goes whatever its
// status.
void CSmsData::DropOldestLocked(int folder) {
  const uint16_t count = m_wCount[folder];
  if (count == 0) return;
  uint16_t victim = count - 1;
  if (folder == SMS_FOLDER_INBOX) {
    for (int i = count - 1; i >= 0; --i) {
      if ((*m_Records)[folder][i].m_nStatus == SMS_STATUS_REC_READ) {
        victim = static_cast<uint16_t>(i);
        break;
      }
    }
  }
  // The folder fills again at once, so the modem's host memory stays full.
  RemoveAt(folder, victim, false);
}

bool CSmsData::DropOldest(int folder) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidFolder(folder) || m_wCount[folder] == 0) return false;
  DropOldestLocked(folder);
  SaveLocked();
  return true;
}

// A full folder either drops one record to make room or refuses, with a text shown only for drafts
// and the archive. True means the record is in memory; the result of the save is not passed on.
// Null strings are stored as empty.
bool CSmsData::AddMessage(int folder, int32_t status, const char16_t* number, const OleDateTime& time,
                          const char16_t* text, const char16_t* center, uint8_t flags,
                          uint16_t concatRef, uint8_t concatSeq, uint8_t concatTotal) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidFolder(folder)) return false;
  if (m_wCount[folder] >= SMS_FOLDER_CAPACITY) {
    if (!AutoReplace()) {
      if (folder == SMS_FOLDER_DRAFTS || folder == SMS_FOLDER_ARCHIVE) {
        IStoreNotifier& n = m_file.Notifier();
        m_file.Post([&n] { n.ShowText(W(kDraftFullText), StoreBox::SystemModal); });
      }
      return false;
    }
    DropOldestLocked(folder);
  }
  SmsRecord rec;
  rec.m_nStatus = status;
  rec.m_dtTime = time;
  rec.SetNumber(number ? platform::WStringView(number) : platform::WStringView());
  rec.SetText(text ? platform::WStringView(text) : platform::WStringView());
  rec.SetCenter(center ? platform::WStringView(center) : platform::WStringView());
  rec.m_byFlags = flags;
  rec.m_wConcatRef = concatRef;
  rec.m_byConcatSeq = concatSeq;
  rec.m_byConcatTotal = concatTotal;
  rec.m_nKeep = 1;
  InsertAt(folder, InsertPosition(folder, time.m_dt), rec);
  SaveLocked();
  return true;
}

bool CSmsData::InsertRecord(int folder, SmsRecord record) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidFolder(folder)) return false;
  IStoreNotifier& n = m_file.Notifier();
  ISmsStoreHost* host = m_pHost;
  if (m_wCount[folder] >= SMS_FOLDER_CAPACITY) {
    if (!AutoReplace()) {
      m_file.Post([host, &n] {
        if (host) host->SetInboxFullWaiting(true);
        n.ShowText(W(kInboxFullText), StoreBox::SystemModal);
      });
      return false;
    }
    DropOldestLocked(folder);
    m_file.Post([host, &n] {
      if (host) host->SetInboxFullWaiting(false);
      n.ShowText(W(kReplacedText), StoreBox::MessagePage);
    });
  }
  InsertAt(folder, InsertPosition(folder, record.m_dtTime.m_dt), record);
  // True when the insert takes the inbox from 499 to 500, and also after a replacement, which goes
  // from 500 to 499 and back.
  if (folder == SMS_FOLDER_INBOX && m_wCount[folder] == SMS_FOLDER_CAPACITY && host)
    m_file.Post([host] { host->SetHostMemoryFull(true); });
  // A record with another m_nKeep stays in memory only for now: the next save writes it too, as
  // Serialize does not look at that field.
  if (record.m_nKeep == 1) SaveLocked();
  return true;
}

SmsRecord CSmsData::GetRecord(int folder, uint16_t index) {
  CsLock lock(m_cs);
  if (!ValidFolder(folder) || index >= m_wCount[folder]) return SmsRecord{};
  return (*m_Records)[folder][index];
}

// Replaces in place without sorting, so a record with a different time would upset the
// newest-first order that InsertPosition depends on.
bool CSmsData::SetRecord(int folder, uint16_t index, const SmsRecord& record) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidFolder(folder) || index >= m_wCount[folder]) return false;
  (*m_Records)[folder][index] = record;
  SaveLocked();
  return true;
}

bool CSmsData::DeleteRecord(int folder, uint16_t index) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidFolder(folder) || index >= m_wCount[folder]) return false;
  RemoveAt(folder, index, true);
  SaveLocked();
  return true;
}

void CSmsData::ClearLocked(int folder) {
  // Slots past a folder's count are always empty: only the used ones need
  // clearing.
  for (int f = 0; f < SMS_FOLDER_COUNT; ++f) {
    if (folder != SMS_FOLDER_ALL && folder != f) continue;
    auto& recs = (*m_Records)[f];
    std::fill(recs.begin(), recs.begin() + m_wCount[f], SmsRecord{});
    m_wCount[f] = 0;
  }
}

bool CSmsData::Clear(int folder) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidFolder(folder) && folder != SMS_FOLDER_ALL) return false;
  ClearLocked(folder);
  SaveLocked();
  return true;
}

uint16_t CSmsData::GetCount(int folder) {
  CsLock lock(m_cs);
  // Only these three folders enter the total; at 500 each they make 1500, which fits 16 bits.
  if (folder == SMS_FOLDER_ALL)
    return static_cast<uint16_t>(m_wCount[SMS_FOLDER_INBOX] + m_wCount[SMS_FOLDER_OUTBOX] +
                                 m_wCount[SMS_FOLDER_DRAFTS]);
  return ValidFolder(folder) ? m_wCount[folder] : 0;
}

int CSmsData::GetUnreadCount() {
  CsLock lock(m_cs);
  int n = 0;
  for (uint16_t i = 0; i < m_wCount[SMS_FOLDER_INBOX]; ++i)
    if ((*m_Records)[SMS_FOLDER_INBOX][i].m_nStatus == SMS_STATUS_REC_UNREAD) ++n;
  return n;
}

bool CSmsData::ClearFlags(int folder, uint8_t bits, bool all) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidFolder(folder)) return false;
  bool changed = false;
  for (uint16_t i = 0; i < m_wCount[folder]; ++i) {
    SmsRecord& rec = (*m_Records)[folder][i];
    if (!(rec.m_byFlags & bits)) continue;
    rec.m_byFlags = static_cast<uint8_t>(rec.m_byFlags & ~bits);
    changed = true;
    // The walk starts at the newest record, so a single clear takes the newest match.
    if (!all) break;
  }
  if (changed) SaveLocked();
  return changed;
}

bool CSmsData::DeleteFlagged(int folder, uint8_t bits) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (!ValidFolder(folder)) return false;
  bool any = false;
  for (uint16_t i = 0; i < m_wCount[folder];) {
    if ((*m_Records)[folder][i].m_byFlags & bits) {
      // i stays where it is: with records 1 and 2 flagged, removing 1 moves the old 2 into its
      // place, where it is tested next. The falling count ends the loop.
      RemoveAt(folder, i, true);
      any = true;
    } else {
      ++i;
    }
  }
  if (any) SaveLocked();
  return any;
}
