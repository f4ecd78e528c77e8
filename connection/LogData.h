#pragma once
// The connection log: up to 1000 LogRecord, oldest first, in "LogData.dat":
// a 32-bit count, then 28 bytes per record; 4 + 28 x count bytes. Adding the
// 1001st record drops the oldest. The usage alerts sum the records that
// began between a date and now; the sums are 64-bit.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "connection/LogRecord.h"
#include "core/store/StoreFile.h"
#include "platform/win32/CriticalSection.h"

constexpr int LOG_CAPACITY = 1000;

class CLogData {
 public:
  static constexpr size_t kHeaderSize = 4;

  // `folder`: the program's folder ("LogData.dat" lies there).
  explicit CLogData(const std::string& folder, IStoreNotifier* notifier = nullptr);

  // Load; when there is no file (or it was unreadable and kept aside) the
  // log is emptied and written (4 zero bytes).
  bool Open();
  // `path` empty: the log's own file. False when the file is missing or
  // unreadable; a damaged one (count negative or above 1000, wrong length)
  // gives the whole records it holds, is kept aside and written back.
  bool Load(const std::string& path = {});
  // Writes only when the log differs from its file.
  bool Save(const std::string& path = {});

  bool Add(const LogRecord& record);
  int GetCount();
  LogRecord GetRecord(int index);

  // Totals over the records whose start lies in [start, now] (now from the
  // injectable clock): received + sent bytes, and seconds.
  uint64_t SumBytesSince(double start);
  uint64_t SumSecondsSince(double start);

  const std::string& GetPath() const { return m_file.Path(); }
  std::vector<uint8_t> Serialize();

 private:
  bool LoadFrom(CStoreFile& file);
  bool SaveTo(CStoreFile& file);
  // Runs `op` on the store's own file, or on `path` when it names another.
  bool OnFile(const std::string& path, bool (CLogData::*op)(CStoreFile&));
  void ClearLocked();

  platform::CriticalSection m_cs;
  CStoreFile m_file;
  bool m_bDirty = false;
  int m_nCount = 0;
  std::unique_ptr<std::array<LogRecord, LOG_CAPACITY>> m_Records;
};
