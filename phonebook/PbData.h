#pragma once
// The contact and group store: 500 contact slots and 20 group slots, each
// file ("Pbdata.dat", "PbGroup.dat") the slot array as one block, rewritten
// whole (atomically) after every change. It also answers which contact owns
// a phone number: the PC store first, then the SIM list, then the
// device-memory list, comparing the last ten characters of each number
// after a country prefix has been removed.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/store/StoreFile.h"
#include "phonebook/PbContactRecord.h"
#include "phonebook/PbGroupRecord.h"
#include "platform/text/WideText.h"
#include "platform/win32/CriticalSection.h"

constexpr int PB_CONTACT_SLOTS = 500;
constexpr int PB_GROUP_SLOTS = 20;

// The device phonebook lists, filled by the device reader: element i is the
// storage index i + 1. Searched by the lookup only once their flag is set.
// Changed only under g_csDeviceLists (phonebook/PbDeviceLists.h).
extern std::unique_ptr<PbContactRecord[]> g_pSimContacts;
extern int g_nSimContacts;
extern bool g_bSimContactsRead;
extern std::unique_ptr<PbContactRecord[]> g_pDeviceContacts;
extern int g_nDeviceContacts;
extern bool g_bDeviceContactsRead;

class CPbData {
 public:
  static constexpr size_t kContactFileSize = PB_CONTACT_SLOTS * PbContactRecord::kSize;  // 832,000
  static constexpr size_t kGroupFileSize = PB_GROUP_SLOTS * PbGroupRecord::kSize;        // 1,440
  static constexpr size_t kKeyLength = 10;

  // `folder`: the program's folder holding both files.
  explicit CPbData(const std::string& folder, IStoreNotifier* notifier = nullptr);
  virtual ~CPbData() = default;

  // Read the file; a missing one is created with every slot empty. A file
  // that is unreadable or not exactly one block is kept aside; the whole
  // records it holds are used (all-zero slots count as empty) and written
  // back. False when nothing could be read.
  bool LoadContacts();
  bool LoadGroups();
  bool SaveContacts();
  bool SaveGroups();

  bool AddContact(PbContactRecord record, PbContactRecord** stored);
  // An import adds many contacts with one save: from BeginImport to the
  // matching EndImport, AddContact keeps what it adds in memory, and
  // EndImport writes the file once. When that write fails, the contacts
  // added since BeginImport are taken out again (message 269) and EndImport
  // returns false. Pairs may nest; the outermost EndImport saves.
  void BeginImport();
  bool EndImport();
  bool ReplaceContact(PbContactRecord record, int id);
  bool DeleteContact(PbContactRecord* slot);
  // Gives a slot of the contact array a new name in memory only (no save),
  // under the store's lock, as lookups on other threads may read it.
  void SetNameInMemory(PbContactRecord* slot, platform::WStringView name);
  bool ClearAllContacts();
  bool AddGroup(PbGroupRecord record, PbGroupRecord** stored);
  bool DeleteGroup(platform::WStringView name);

  bool IsFull();
  bool IsGroupListFull();
  bool IsEmpty();

  bool FindContactByNumber(platform::WStringView number, PbContactRecord& out);
  // Copies the owner's name (at most capacity - 1 units, terminated); the
  // buffer holds at least 33 units.
  bool GetNameByNumber(platform::WStringView number, char16_t* name, size_t capacity = 33);

  // The number without its first matching country prefix.
  static platform::WString NormalizeNumber(platform::WStringView number);
  // The last ten characters of the normalised number.
  static platform::WString NumberKey(platform::WStringView number);

  static void ClearContactSlot(PbContactRecord& slot) { slot = PbContactRecord{}; }
  static void ClearGroupSlot(PbGroupRecord& slot) { slot = PbGroupRecord{}; }
  void ResetContacts();
  void ResetGroups();
  // Gives the owner write permission back when a file has lost it.
  static void ClearReadOnly(const std::string& path);

  const std::string& GetContactPath() const { return m_contactFile.Path(); }
  const std::string& GetGroupPath() const { return m_groupFile.Path(); }

  // The pages iterate these directly and skip slots whose Id is -1.
  std::array<PbContactRecord, PB_CONTACT_SLOTS> m_Contacts;
  std::array<PbGroupRecord, PB_GROUP_SLOTS> m_Groups;

 private:
  template <typename Record, size_t N>
  bool LoadBlock(CStoreFile& file, std::array<Record, N>& slots);
  template <typename Record, size_t N>
  bool SaveBlock(CStoreFile& file, const std::array<Record, N>& slots);
  void ShowLater(int messageId);

  platform::CriticalSection m_cs;
  int m_nImportDepth = 0;
  std::vector<size_t> m_imported;  // slots AddContact filled since BeginImport
  CStoreFile m_contactFile;
  CStoreFile m_groupFile;
};
