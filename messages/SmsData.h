#pragma once
// The message store: four folders of at most 500 SmsRecord, newest first,
// mirrored in one data file that is rewritten whole (atomically) after each
// change. A second instance on "SmsTemplateData.dat" keeps the quick texts in
// its fourth folder.
//
// File: four little-endian 16-bit counts (inbox, outbox, drafts, archive),
// then the used records of folders 0 to 3; 8 + 1660 x n bytes.
//
// Every operation takes the store's lock: the message page uses it on the
// user-interface thread and the AT handlers store received messages from
// their own threads.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/store/StoreFile.h"
#include "messages/SmsRecord.h"
#include "messages/SmsStoreHost.h"
#include "platform/files/OleDateTime.h"
#include "platform/win32/CriticalSection.h"

constexpr int SMS_FOLDER_INBOX = 0;
constexpr int SMS_FOLDER_OUTBOX = 1;
constexpr int SMS_FOLDER_DRAFTS = 2;
constexpr int SMS_FOLDER_ARCHIVE = 3;
constexpr int SMS_FOLDER_ALL = 4;
constexpr int SMS_FOLDER_COUNT = 4;
constexpr uint16_t SMS_FOLDER_CAPACITY = 500;

class CSmsData {
 public:
  static constexpr size_t kHeaderSize = 8;

  // `path`: the data file. `autoReplace`: the setting Messages_szAutoReplace
  // (read at each insertion; null counts as 0). `notifier` shows the texts,
  // `host` is the main window; either may be null.
  explicit CSmsData(std::string path, const int32_t* autoReplace = nullptr,
                    IStoreNotifier* notifier = nullptr, ISmsStoreHost* host = nullptr);

  // Load; when there is no file, or it could not be read (it is then kept
  // aside), all folders are cleared and an empty file is written.
  void Open();
  // Reads the file. False when it is missing or unreadable. A damaged file
  // (counts above 500, short, long) gives what it holds whole, is kept
  // aside, and the recovered content is written in its place.
  bool Load();
  // Rewrites the whole file; false (the user told) when it cannot be written.
  bool Save();

  bool AddMessage(int folder, int32_t status, const char16_t* number, const OleDateTime& time,
                  const char16_t* text, const char16_t* center, uint8_t flags, uint16_t concatRef,
                  uint8_t concatSeq, uint8_t concatTotal);
  bool InsertRecord(int folder, SmsRecord record);
  // A copy; a zero record when folder or index is out of range.
  SmsRecord GetRecord(int folder, uint16_t index);
  bool SetRecord(int folder, uint16_t index, const SmsRecord& record);
  bool DeleteRecord(int folder, uint16_t index);
  bool Clear(int folder);
  uint16_t GetCount(int folder);
  int GetUnreadCount();
  bool ClearFlags(int folder, uint8_t bits, bool all);
  bool DeleteFlagged(int folder, uint8_t bits);
  bool DropOldest(int folder);

  // The main window attaches itself once it exists (null: none).
  void SetHost(ISmsStoreHost* host);

  const std::string& GetPath() const { return m_file.Path(); }
  // The exact bytes the file holds after a save.
  std::vector<uint8_t> Serialize();

 private:
  using Folder = std::array<SmsRecord, SMS_FOLDER_CAPACITY>;

  bool AutoReplace() const { return m_pAutoReplace && *m_pAutoReplace != 0; }
  static bool ValidFolder(int folder) { return folder >= 0 && folder < SMS_FOLDER_COUNT; }
  uint16_t InsertPosition(int folder, double time) const;
  void InsertAt(int folder, uint16_t pos, const SmsRecord& record);
  // Removes a record (no save); `notifyHost` sends the host-memory change
  // when a full inbox loses one.
  void RemoveAt(int folder, uint16_t index, bool notifyHost);
  void DropOldestLocked(int folder);
  void ClearLocked(int folder);
  bool SaveLocked();
  bool LoadLocked();
  // The fast way for a whole file: its records read straight into their
  // slots, `used` raised to the slots written. NotWhole: nothing was
  // touched and the caller reads the file whole to name its damage; Failed:
  // a read failed part-way, the slots up to `used` hold anything.
  enum class WholeRead { Done, NotWhole, Failed };
  WholeRead ReadWholeFile(platform::FileReader& file, std::array<uint16_t, SMS_FOLDER_COUNT>& used);

  platform::CriticalSection m_cs;
  const int32_t* m_pAutoReplace;
  ISmsStoreHost* m_pHost;
  CStoreFile m_file;
  std::array<uint16_t, SMS_FOLDER_COUNT> m_wCount{};
  std::unique_ptr<std::array<Folder, SMS_FOLDER_COUNT>> m_Records;
};
