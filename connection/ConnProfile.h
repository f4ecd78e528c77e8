#pragma once
// A connection profile store: up to 256 ConnProfileRecord in store order, in
// "ConnProfile.dat" (dial-up) or "NdisConnProfile.dat" (NDIS): a 16-bit
// count, then the records; 2 + 2040 x count bytes. Rewritten whole
// (atomically) after every change.
//
// Passwords are kept in the file XOR-encoded with one fixed 16-bit value,
// terminator included, zero units behind it. A password holding that value
// itself encodes to a zero unit, so the decoder finds the password's end at
// the encoded terminator (the last non-zero unit of the field) rather than
// at the first zero unit; every password of up to 256 units comes back whole.
// The XOR form is part of the file's fixed layout, and the
// 257-unit field has no room for a sealed form of a long password, so the
// files themselves are kept private: written, and narrowed when read, with
// rights for their owner only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "connection/ConnProfileRecord.h"
#include "core/store/StoreFile.h"
#include "platform/text/WideText.h"
#include "platform/win32/CriticalSection.h"

constexpr uint16_t PROFILE_STORE_CAPACITY = 256;

enum class ProfileStoreKind { DialUp, Ndis };

class CConnProfile {
 public:
  static constexpr size_t kHeaderSize = 2;
  static constexpr char16_t kPasswordKey = 0x5A3C;
  static constexpr unsigned kFileMode = 0600;

  // `folder`: the program's folder; the kind picks the file name.
  explicit CConnProfile(const std::string& folder, ProfileStoreKind kind = ProfileStoreKind::DialUp,
                        IStoreNotifier* notifier = nullptr);

  // Load; when there is no file (or it was unreadable and kept aside) the
  // store is emptied and an empty file written.
  bool Open();
  // False when the file is missing or unreadable. A damaged one (count above
  // 256, wrong length) gives the whole records it holds, is kept aside and
  // the recovered store written back.
  bool Load();
  bool Save();

  uint16_t GetCount();
  bool IsEmpty();
  bool IsFull();
  // Copies slot `index` (a zero record past the count) into `out`.
  ConnProfileRecord* GetProfile(ConnProfileRecord* out, uint16_t index);
  bool SetProfile(uint16_t index, const ConnProfileRecord& record);
  bool AddProfile(const ConnProfileRecord& record);
  bool DeleteProfile(uint16_t index);
  bool RemoveAll();
  bool HasName(platform::WStringView name);
  uint16_t GetDefaultIndex();

  // Plain (zero-terminated, at most 256 units) -> the stored 257-unit field.
  static void EncodePassword(const char16_t* plain, char16_t* stored);
  // Stored field -> plain, zero-terminated in 257 units.
  static void DecodePassword(const char16_t* stored, char16_t* plain);

  const std::string& GetPath() const { return m_file.Path(); }
  std::vector<uint8_t> Serialize();

 private:
  bool LoadLocked();
  void RemoveAllLocked();
  void ClearOtherDefaults(const ConnProfileRecord& record);

  platform::CriticalSection m_cs;
  CStoreFile m_file;
  uint16_t m_nCount = 0;
  std::unique_ptr<std::array<ConnProfileRecord, PROFILE_STORE_CAPACITY>> m_Records;
};
