/*
 * Reads and replaces one data file, and queues its failure notices instead of sending them at
 * once. Read and Write only add to m_pending; the notifier hears of a failure when Flush is
 * called.
 */
#include "core/StoreFile.h"

CStoreFile::CStoreFile(std::string path, IStoreNotifier& notifier)
    : m_strPath(std::move(path)), m_notifier(notifier) {}

platform::ReadStatus CStoreFile::Read(std::vector<uint8_t>& bytes) {
  std::string error;
  const auto status = platform::ReadFileBytes(m_strPath, bytes, &error);
  if (status == platform::ReadStatus::Unreadable) {
    bytes.clear();
    SetAside(error);
  }
  return status;
}

void CStoreFile::SetAside(const std::string& reason) {
  const std::string keptAs = platform::KeepAside(m_strPath);
  // An empty name means the unreadable file is still in place; Write then refuses, as replacing it
  // would lose its data.
  m_bWriteBlocked = keptAs.empty();
  Post([this, keptAs, reason] { m_notifier.FileKeptAside(m_strPath, keptAs, reason); });
}

bool CStoreFile::Write(std::span<const uint8_t> bytes) {
  if (m_bWriteBlocked) {
    Post([this] {
      m_notifier.SaveFailed(m_strPath, "the unreadable file could not be moved aside; it is kept as it is");
    });
    return false;
  }
  std::string error;
  if (platform::ReplaceFileAtomically(m_strPath, bytes, &error)) return true;
  Post([this, error] { m_notifier.SaveFailed(m_strPath, error); });
  return false;
}

void CStoreFile::Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(m_pendingLock);
  m_pending.push_back(std::move(fn));
}

void CStoreFile::Flush() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(m_pendingLock);
    // Taken out under the lock but run without it, so a notice that posts again cannot deadlock;
    // its message waits for the next Flush.
    work.swap(m_pending);
  }
  for (auto& fn : work) fn();
}
