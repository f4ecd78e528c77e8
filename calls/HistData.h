#pragma once
// The call history: three lists (0 missed, 1 received, 2 dialled) of at most
// 50 entries, newest first, in "HistData.dat": three 16-bit counts, then the
// entries of lists 0, 1 and 2; 6 + 88 x n bytes. Rewritten whole
// (atomically) after every change. The call page and the AT parse thread
// both use it, so every operation takes the store's lock.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "calls/HistRecord.h"
#include "core/store/StoreFile.h"
#include "platform/text/WideText.h"
#include "platform/win32/CriticalSection.h"

constexpr int HIST_MISSED = 0;
constexpr int HIST_RECEIVED = 1;
constexpr int HIST_DIALLED = 2;
constexpr int HIST_ALL = 3;
constexpr int HIST_LIST_COUNT = 3;
constexpr uint16_t HIST_LIST_CAPACITY = 50;

class CHistData {
 public:
  static constexpr size_t kHeaderSize = 6;

  struct HistList {
    uint16_t count = 0;
    std::array<HistRecord, HIST_LIST_CAPACITY> entries{};
  };

  // `folder`: the program's folder ("HistData.dat" lies there).
  explicit CHistData(const std::string& folder, IStoreNotifier* notifier = nullptr);

  // Load; when there is no file (or it was unreadable and kept aside), the
  // lists are cleared and a 6-byte file of zero counts is written.
  bool Open();
  // False when the file is missing or unreadable. A damaged one (counts
  // above 50, wrong length) gives the whole entries it holds, is kept aside
  // and the recovered lists are written back.
  bool Load();
  bool Save();

  uint16_t GetCount(int list);
  HistRecord GetRecord(int list, uint16_t index);
  bool IsEmpty(int list);
  bool IsFull(int list);
  int FindByNumber(int list, platform::WStringView number);
  bool Add(int list, const HistRecord& record);
  bool Delete(int list, uint16_t index);
  bool Clear(int list);

  // The number without a leading "+86".
  static platform::WStringView SkipPrefix(platform::WStringView number);
  const std::string& GetPath() const { return m_file.Path(); }
  std::vector<uint8_t> Serialize();

 private:
  static bool ValidList(int list) { return list >= 0 && list < HIST_LIST_COUNT; }
  int FindLocked(int list, platform::WStringView number) const;
  void RemoveAt(int list, uint16_t index);
  void ClearLocked(int list);
  bool LoadLocked();

  platform::CriticalSection m_cs;
  CStoreFile m_file;
  std::array<HistList, HIST_LIST_COUNT> m_Lists{};
};
