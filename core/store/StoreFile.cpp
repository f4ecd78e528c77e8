#include "core/store/StoreFile.h"

#include <filesystem>

CStoreFile::CStoreFile(std::string path, IStoreNotifier& notifier, unsigned mode)
    : m_strPath(std::move(path)), m_notifier(notifier), m_mode(mode) {}

platform::ReadStatus CStoreFile::Read(std::vector<uint8_t>& bytes) {
  std::string error;
  const auto status = platform::ReadFileBytes(m_strPath, bytes, &error);
  if (status == platform::ReadStatus::Unreadable) {
    bytes.clear();
    SetAside(error);
  }
  if (status == platform::ReadStatus::Ok && (m_mode & 077) == 0) {
    // A private file brought from elsewhere may let others read it: take
    // the group's and others' rights away (best effort: the read stands).
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::perms now = fs::status(m_strPath, ec).permissions();
    const fs::perms wanted = now & static_cast<fs::perms>(m_mode);
    if (!ec && now != wanted) fs::permissions(m_strPath, wanted, fs::perm_options::replace, ec);
  }
  return status;
}

void CStoreFile::SetAside(const std::string& reason) {
  const std::string keptAs = platform::KeepAside(m_strPath);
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
  if (platform::ReplaceFileAtomically(m_strPath, bytes, &error, m_mode)) return true;
  Post([this, error] { m_notifier.SaveFailed(m_strPath, error); });
  return false;
}

void CStoreFile::Post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(m_pendingLock);
  m_pending.push_back(std::move(fn));
}

void CStoreFile::Flush() {
  std::unique_lock<std::mutex> lock(m_pendingLock);
  // One thread delivers at a time, in the order the work was queued: while
  // another thread is delivering (a call to the modem may take seconds), it
  // also runs what this thread queued, after its own. Two threads running
  // their work side by side could tell the modem "full" after "not full".
  if (m_bDelivering) return;
  m_bDelivering = true;
  while (!m_pending.empty()) {
    std::vector<std::function<void()>> work;
    work.swap(m_pending);
    lock.unlock();
    for (auto& fn : work) fn();
    lock.lock();
  }
  m_bDelivering = false;
}
