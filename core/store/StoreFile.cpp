#include "core/store/StoreFile.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>

namespace {

// The process id of a temporary file of `fileName`'s saves
// ("<fileName>.tmp<pid>-<n>", as platform::ReplaceFileAtomically names
// them), or 0 when `name` is not one.
pid_t TemporaryWriter(std::string_view name, std::string_view fileName) {
  const std::string_view tag = ".tmp";
  if (name.size() <= fileName.size() + tag.size() || name.substr(0, fileName.size()) != fileName ||
      name.substr(fileName.size(), tag.size()) != tag) {
    return 0;
  }
  std::string_view rest = name.substr(fileName.size() + tag.size());
  pid_t pid = 0;
  auto [afterPid, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (ec != std::errc() || pid <= 0 || afterPid == rest.data() + rest.size() || *afterPid != '-') return 0;
  rest.remove_prefix(static_cast<size_t>(afterPid - rest.data()) + 1);
  unsigned long long n = 0;
  auto [end, ec2] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (ec2 != std::errc() || rest.empty() || end != rest.data() + rest.size()) return 0;
  return pid;
}

// A writer killed during a save leaves its temporary file beside the store
// for good. Removes those of writers that no longer run; a running writer's
// (this process's included) is left to its rename.
void RemoveOrphanedTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path file(path);
  const std::string fileName = file.filename().string();
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t writer = TemporaryWriter(it->path().filename().string(), fileName);
    if (writer == 0 || writer == ::getpid()) continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    std::error_code removeError;
    fs::remove(it->path(), removeError);
  }
}

}  // namespace

CStoreFile::CStoreFile(std::string path, IStoreNotifier& notifier, unsigned mode)
    : m_strPath(std::move(path)), m_notifier(notifier), m_mode(mode) {}

platform::ReadStatus CStoreFile::Read(std::vector<uint8_t>& bytes) {
  platform::FileReader file;
  const auto status = Open(file);
  if (status != platform::ReadStatus::Ok) {
    bytes.clear();
    return status;
  }
  return ReadAll(file, bytes);
}

platform::ReadStatus CStoreFile::Open(platform::FileReader& file) {
  RemoveOrphanedTemporaries(m_strPath);
  std::string error;
  const auto status = file.Open(m_strPath, &error);
  if (status == platform::ReadStatus::Unreadable) SetAside(error);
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

platform::ReadStatus CStoreFile::ReadAll(platform::FileReader& file, std::vector<uint8_t>& bytes) {
  std::string error;
  const auto status = file.ReadAll(bytes, &error);
  if (status == platform::ReadStatus::Unreadable) {
    bytes.clear();
    SetAside(error);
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
  platform::CsLock lock(m_csPending);
  m_pending.push_back(std::move(fn));
}

void CStoreFile::Flush() {
  std::unique_lock<platform::CriticalSection> lock(m_csPending);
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
