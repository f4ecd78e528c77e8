/*
 * Keeps the profiles in a fixed array guarded by m_cs and mirrors them to the file. A change edits
 * the array under the lock and then writes the whole serialized store. Passwords are plain in
 * memory: Serialize encodes them on the way out and LoadLocked decodes them on the way in. The
 * flush object is declared before the lock, so it is destroyed after it and its work at scope exit
 * runs with m_cs released.
 */
#include "connection/ConnProfile.h"

#include <algorithm>

#include "core/store/CountedRecords.h"

using platform::CsLock;

namespace {
// The file: the count block, then the records.
constexpr CountedLayout kLayout{
    .lists = 1, .capacity = PROFILE_STORE_CAPACITY, .recordSize = ConnProfileRecord::kSize,
    .recordsName = "profiles"};
// Serialize writes the count by hand as one 16-bit value, so the header the loader expects must
// have that same size.
static_assert(kLayout.HeaderSize() == CConnProfile::kHeaderSize);
}  // namespace

CConnProfile::CConnProfile(const std::string& folder, ProfileStoreKind kind, IStoreNotifier* notifier)
    : m_file(platform::JoinPath(folder, kind == ProfileStoreKind::Ndis ? "NdisConnProfile.dat"
                                                                         : "ConnProfile.dat"),
             notifier ? *notifier : NoStoreNotifier(), kFileMode),
      m_Records(std::make_unique<std::array<ConnProfileRecord, PROFILE_STORE_CAPACITY>>()) {}

// Example: "ab" (0x0061, 0x0062) is stored as 0x5A5D, 0x5A5E, 0x5A3C and then zeros. An empty
// password is stored as the key alone. Input beyond 256 units is cut so that the terminator still
// fits.
void CConnProfile::EncodePassword(const char16_t* plain, char16_t* stored) {
  constexpr size_t units = ConnProfileRecord::kPasswordUnits;
  const size_t len = platform::BoundedLength(plain, units - 1);
  for (size_t i = 0; i < units; ++i) {
    if (i < len) stored[i] = static_cast<char16_t>(plain[i] ^ kPasswordKey);
    else if (i == len) stored[i] = kPasswordKey;  // the encoded terminator
    else stored[i] = 0;
  }
}

// LoadLocked passes the same buffer for both arguments, so the end must be found before the first
// write. Example: 0x0061, 0x5A3C, 0x0062 is stored as 0x5A5D, 0, 0x5A5E, 0x5A3C; the last non-zero
// unit is index 3 and holds the key, so three units are decoded and the zero in the middle becomes
// 0x5A3C again.
void CConnProfile::DecodePassword(const char16_t* stored, char16_t* plain) {
  constexpr size_t units = ConnProfileRecord::kPasswordUnits;
  // Stays at units when the whole field is zero; the test below then avoids reading past the
  // field, and the password comes out empty.
  size_t last = units;
  for (size_t i = units; i-- > 0;) {
    if (stored[i] != 0) {
      last = i;
      break;
    }
  }
  size_t end;
  if (last < units && stored[last] == kPasswordKey) {
    // The encoded terminator: everything before it is the password, zero
    // units included (they stand for the key value itself).
    end = last;
  } else {
    // No terminator where one belongs: read up to the first zero unit.
    end = platform::BoundedLength(stored, units);
  }
  size_t n = 0;
  for (; n < end; ++n) {
    const char16_t c = static_cast<char16_t>(stored[n] ^ kPasswordKey);
    // A key value before the end decodes to zero, which would terminate the plain string anyway.
    if (c == 0) break;
    plain[n] = c;
  }
  // Without a terminator or zero unit n reaches 257; the min then gives up the last unit so that
  // the result stays terminated.
  std::fill(plain + std::min(n, units - 1), plain + units, u'\0');
}

// The result tells whether a file was loaded; false means the store started empty.
bool CConnProfile::Open() {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (LoadLocked()) return true;
  RemoveAllLocked();
  m_file.Write(Serialize());
  return false;
}

bool CConnProfile::Load() {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  return LoadLocked();
}

bool CConnProfile::LoadLocked() {
  std::vector<uint8_t> bytes;
  // Returning before the clear keeps the records in memory when the file can't be read.
  if (m_file.Read(bytes) != platform::ReadStatus::Ok) return false;
  RemoveAllLocked();
  const std::string damage = LoadCountedRecords(
      bytes, kLayout, [this](int, bool keep, platform::LeReader& r) {
        ConnProfileRecord rec;
        if (!rec.Read(r)) return false;
        // A record that is not kept has still been read, which moves the reader past it.
        if (!keep) return true;
        DecodePassword(rec.m_szPassword, rec.m_szPassword);
        (*m_Records)[m_nCount++] = rec;
        return true;
      });
  if (!damage.empty()) {
    // The damaged file is put aside first, because the write replaces what is at the path.
    m_file.SetAside(damage);
    m_file.Write(Serialize());
  }
  return true;
}

std::vector<uint8_t> CConnProfile::Serialize() {
  // Callers such as Save already hold m_cs, so the lock must allow its own thread to enter again.
  CsLock lock(m_cs);
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + ConnProfileRecord::kSize * m_nCount);
  platform::LeWriter w(out);
  w.U16(m_nCount);
  char16_t stored[ConnProfileRecord::kPasswordUnits];
  for (uint16_t i = 0; i < m_nCount; ++i) {
    const ConnProfileRecord& rec = (*m_Records)[i];
    EncodePassword(rec.m_szPassword, stored);
    rec.Write(w, stored);
  }
  return out;
}

bool CConnProfile::Save() {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  return m_file.Write(Serialize());
}

uint16_t CConnProfile::GetCount() {
  CsLock lock(m_cs);
  return m_nCount;
}

bool CConnProfile::IsEmpty() { return GetCount() == 0; }
bool CConnProfile::IsFull() { return GetCount() == PROFILE_STORE_CAPACITY; }

ConnProfileRecord* CConnProfile::GetProfile(ConnProfileRecord* out, uint16_t index) {
  CsLock lock(m_cs);
  if (out) *out = index < m_nCount ? (*m_Records)[index] : ConnProfileRecord{};
  return out;
}

// Clears the flag in the slot being replaced too; the caller must store the record afterwards. A
// record without the flag leaves the present default alone.
void CConnProfile::ClearOtherDefaults(const ConnProfileRecord& record) {
  if (!record.m_nDefault) return;
  for (uint16_t i = 0; i < m_nCount; ++i) (*m_Records)[i].m_nDefault = 0;
}

bool CConnProfile::SetProfile(uint16_t index, const ConnProfileRecord& record) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (index >= m_nCount) return false;
  ClearOtherDefaults(record);
  (*m_Records)[index] = record;
  m_file.Write(Serialize());
  return true;
}

bool CConnProfile::AddProfile(const ConnProfileRecord& record) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (m_nCount >= PROFILE_STORE_CAPACITY) return false;
  ClearOtherDefaults(record);
  (*m_Records)[m_nCount++] = record;
  m_file.Write(Serialize());
  return true;
}

bool CConnProfile::DeleteProfile(uint16_t index) {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  if (index >= m_nCount) return false;
  auto& recs = *m_Records;
  // Example: deleting index 1 of 4 moves slots 2 and 3 to 1 and 2; the count becomes 3 and the
  // vacated slot 3 is blanked, its plain password with it.
  std::move(recs.begin() + index + 1, recs.begin() + m_nCount, recs.begin() + index);
  recs[--m_nCount] = ConnProfileRecord{};
  m_file.Write(Serialize());
  return true;
}

void CConnProfile::RemoveAllLocked() {
  m_nCount = 0;
  m_Records->fill(ConnProfileRecord{});
}

bool CConnProfile::RemoveAll() {
  CStoreFile::FlushOnExit flush(m_file);
  CsLock lock(m_cs);
  RemoveAllLocked();
  m_file.Write(Serialize());
  return true;
}

bool CConnProfile::HasName(platform::WStringView name) {
  CsLock lock(m_cs);
  for (uint16_t i = 0; i < m_nCount; ++i)
    if (platform::FromBuffer((*m_Records)[i].m_szName, ConnProfileRecord::kNameUnits) == name) return true;
  return false;
}

uint16_t CConnProfile::GetDefaultIndex() {
  CsLock lock(m_cs);
  for (uint16_t i = 0; i < m_nCount; ++i)
    if ((*m_Records)[i].m_nDefault) return i;
  // With no default the count is returned, which is no valid index; GetProfile gives a blank
  // record for it.
  return m_nCount;
}
