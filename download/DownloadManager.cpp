/*
 * Downloads one file over HTTP into a single memory buffer and then writes it to disk. Setting
 * stores the address, path and limits; Start, which blocks its caller, probes the size, runs the
 * worker threads, joins them and calls WriteFile. Each worker takes byte ranges from a shared
 * cursor through NextRange and fetches them with FetchRange, retrying after a growing pause.
 * g_downloadLock guards the shared cursor, settings and error, while m_bAbort and m_wake tell all
 * threads to end early. Fail and Stop both raise these two, but only Fail records an error.
 */
#include "download/DownloadManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>

#include "download/HttpConnection.h"
#include "platform/win32/Thread.h"

// Defined in this order so the lock exists before the manager and after it.
std::wstring g_downloadUrl;
std::wstring g_targetPath;
platform::CriticalSection g_downloadLock;
CDownloadManager g_downloadManager;

namespace {

using platform::CsLock;

// The largest file the whole-file buffer may hold: this machine's memory.
int64_t MemoryLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGE_SIZE);
  // When the system does not tell its memory, 4 GiB is the limit.
  if (pages <= 0 || page <= 0) return int64_t{1} << 32;
  return static_cast<int64_t>(pages) * page;
}

// The buffer comes from calloc, so it must go back through free and not delete.
struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};

}  // namespace

CDownloadManager::CDownloadManager() = default;

// A Start still running on another thread (the library unloaded during a
// download) is stopped and waited for, so it never uses a destroyed manager.
CDownloadManager::~CDownloadManager() {
  Stop();
  std::unique_lock<platform::CriticalSection> lock(g_downloadLock);
  // The wait gives up the lock while it sleeps, which the ending Start needs to clear m_bRunning.
  m_idle.wait(lock, [this] { return !m_bRunning; });
}

void CDownloadManager::Setting(const std::wstring& url, const std::wstring& path, int threadCount,
                               int rangeSize, DownloadProgressFn progress) {
  // The copies are made before the lock is taken, as they may throw. The swaps cannot, so address
  // and path always change together.
  std::wstring newUrl;
  std::wstring newPath;
  try {
    newUrl = url;
    newPath = path;
  } catch (const std::exception&) {
    // Without the new URL and path the next Start must not run the old ones.
    CsLock lock(g_downloadLock);
    // A thread count of 0 makes the next Start fail with BadSettings.
    m_nThreads = 0;
    return;
  }
  CsLock lock(g_downloadLock);
  g_downloadUrl.swap(newUrl);
  g_targetPath.swap(newPath);
  m_nThreads = threadCount;
  m_nRangeSize = rangeSize;
  m_pfnProgress = progress;
}

const char* DownloadErrorText(DownloadError error) {
  switch (error) {
    case DownloadError::None: return "";
    case DownloadError::BadSettings: return "the settings are out of range (threads 1 to 64, range size above 0, a path)";
    case DownloadError::BadUrl: return "the URL is not an http:// address this library can request";
    case DownloadError::Resolve: return "the server name does not resolve";
    case DownloadError::Connect: return "the server cannot be reached (connection refused or timed out)";
    case DownloadError::NoResponse: return "the server closed the connection or went silent before it answered";
    case DownloadError::BadHeader: return "the server's answer is not valid HTTP";
    case DownloadError::HttpStatus: return "the server answered with an HTTP status other than 200 or 206";
    case DownloadError::BadLength: return "the server gave no usable Content-Length, or the file's length changed";
    case DownloadError::RangeMismatch: return "the server sent another byte range than the one asked for";
    case DownloadError::TooLarge: return "the file is larger than this machine's memory";
    case DownloadError::NoMemory: return "out of memory or threads";
    case DownloadError::Transfer: return "a part of the file kept breaking off or timing out";
    case DownloadError::Write: return "the file cannot be written";
    case DownloadError::Stopped: return "the download was stopped";
  }
  return "unknown error";
}

DownloadError CDownloadManager::LastError() const {
  CsLock lock(g_downloadLock);
  return m_error;
}

// One less than the true percentage, cut to a whole number: 50 of 200 gives 24 and a finished file
// gives 99, so 100 is not reported.
int CDownloadManager::Percent(int64_t cursor, int64_t size) {
  if (size <= 0) return 0;
  return static_cast<int>(static_cast<double>(cursor) / static_cast<double>(size) * 100.0 - 1.0);
}

// Keeps the first error, since the failures that follow in other workers are mostly its result. A
// size of 0 makes NextRange hand out nothing more, and the event wakes workers that are pausing in
// Backoff.
void CDownloadManager::Fail(DownloadError error) {
  CsLock lock(g_downloadLock);
  if (m_error == DownloadError::None) m_error = error;
  m_nSize = 0;
  m_bAbort = true;
  m_wake->Set();
}

bool CDownloadManager::Backoff(int attempt) {
  // The pause doubles with each attempt: 1, 2, 4 and 8 times kBackoffMs, then 16 times from the
  // fifth on. The attempt must be at least 1, or the shift would be negative.
  const uint32_t ms = kBackoffMs << (attempt > 4 ? 4 : attempt - 1);
  m_wake->Wait(ms);
  // False when the wait was cut short by an abort, so the caller gives up instead of trying again.
  return !Aborted();
}

// Only signals and does not wait for the running Start to return. It also drops the callback and
// resets the range size, so Setting is needed before the next Start to have them back.
void CDownloadManager::Stop() {
  CsLock lock(g_downloadLock);
  m_bStop = true;
  m_bAbort = true;
  m_wake->Set();
  m_nCursor = 0;
  m_nSize = 0;
  m_nRangeSize = kDefaultRangeSize;
  m_pfnProgress = nullptr;
}

// The caller must hold g_downloadLock, or two workers could take the same bytes. Ranges include
// their start but not their end: a size of 250 with a range size of 100 gives 0-100, 100-200 and
// 200-250.
bool CDownloadManager::NextRange(DownloadRange& range, int& percent, DownloadProgressFn& callback) {
  if (m_nCursor >= m_nSize || Aborted()) {
    range.destination = nullptr;
    return false;
  }
  range.start = m_nCursor;
  range.destination = m_pBuffer + m_nCursor;
  m_nCursor += m_nRangeSize;
  if (m_nCursor > m_nSize) m_nCursor = m_nSize;
  range.end = m_nCursor;
  // Counts the bytes handed out, not those received. For the ranges above the values are 39, 79
  // and 99.
  percent = Percent(m_nCursor, m_nSize);
  callback = m_pfnProgress;
  return true;
}

// Returns the file's size once it is written under its final name, and 0 otherwise, with the
// reason in LastError.
long long CDownloadManager::Start() {
  std::string url;
  std::string path;
  int threads = 0;
  int rangeSize = 0;
  {
    CsLock lock(g_downloadLock);
    // One download at a time: a second Start returns 0 and leaves the running
    // one (and its LastError) alone.
    if (m_bRunning) return 0;
    // The copies come first: when they fail, nothing has changed.
    if (!WideToUtf8Text(g_downloadUrl, url)) url.clear();
    // A NUL inside the path would make the file system see another path.
    if (!WideToUtf8Text(g_targetPath, path) || path.find('\0') != std::string::npos) path.clear();
    m_bRunning = true;
    m_bStop = false;
    m_bAbort = false;
    m_wake->Reset();
    m_bRangesIgnored = false;
    m_error = DownloadError::None;
    m_nFileSize = 0;
    threads = m_nThreads;
    rangeSize = m_nRangeSize;
  }
  // Ends the run on every return path below, exceptions included. The notify happens under the
  // lock, so a waiting destructor cannot go on and destroy m_idle during the call.
  struct RunEnd {
    CDownloadManager* m;
    ~RunEnd() {
      CsLock lock(g_downloadLock);
      m->m_pBuffer = nullptr;
      m->m_bRunning = false;
      m->m_idle.notify_all();
    }
  } runEnd{this};

  if (threads < 1 || threads > kMaxThreads || rangeSize <= 0 || path.empty()) {
    Fail(DownloadError::BadSettings);
    return 0;
  }
  // m_url and m_addresses are written only here, before any worker exists, so the workers read
  // them without the lock.
  if (url.empty() || !CHttpUrl::Split(url, m_url)) {
    Fail(DownloadError::BadUrl);
    return 0;
  }
  m_addresses = platform::ResolveTcp(m_url.host, m_url.port);
  if (m_addresses.empty()) {
    Fail(DownloadError::Resolve);
    return 0;
  }

  const int64_t size = ProbeSize();
  // ProbeSize has already recorded its error. An empty file also ends here, with 0 and no error.
  if (size <= 0) return 0;
  if (size > MemoryLimit()) {
    Fail(DownloadError::TooLarge);
    return 0;
  }
  {
    // Every range request of this file must fit the request field.
    CHttpConnection probe;
    // The last byte's offsets have the most digits, so this is the longest request. FetchRange
    // relies on this check and does not look at the result when it builds its own.
    if (probe.BuildGetRequest(m_url.HostHeader(), m_url.object, size - 1, size) < 0) {
      Fail(DownloadError::BadUrl);
      return 0;
    }
  }
  std::unique_ptr<uint8_t, FreeDeleter> buffer(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1)));
  if (!buffer) {
    Fail(DownloadError::NoMemory);
    return 0;
  }
  {
    CsLock lock(g_downloadLock);
    // A Stop during the probe is caught here; setting m_nSize below would otherwise undo the 0
    // that Stop stored. Check and set share one lock, so no Stop can fall between them.
    if (m_bStop) {
      m_error = DownloadError::Stopped;
      return 0;
    }
    m_nFileSize = size;
    m_nSize = size;
    m_nCursor = 0;
    // The cast cannot overflow, because the size is smaller than an int here.
    if (m_nRangeSize > size) m_nRangeSize = static_cast<int>(size);
    m_pBuffer = buffer.get();
  }

  {
    std::vector<std::unique_ptr<platform::Thread>> workers;
    try {
      workers.reserve(static_cast<size_t>(threads));
      for (int i = 0; i < threads; ++i) {
        workers.push_back(std::make_unique<platform::Thread>([this] { WorkerThread(); }, "fetchwell"));
      }
    } catch (const std::exception&) {
      // No room for another thread: the download fails and the workers
      // already running end at their next check.
      Fail(DownloadError::NoMemory);
    }
    // Joined after a failed thread start as well, since the workers write into the buffer that
    // this function owns.
    for (auto& w : workers) w->Join();
  }

  bool wholeFile = false;
  {
    CsLock lock(g_downloadLock);
    if (m_bRangesIgnored && !m_bStop && m_error == DownloadError::None) {
      // The server sends the whole file whatever range is asked: fetch it
      // over one connection instead.
      wholeFile = true;
      // Clears the abort that the worker raised for the ignored range. The test for m_bStop is
      // under the same lock, so a real Stop is not wiped out.
      m_bAbort = false;
      m_wake->Reset();
    }
  }
  if (wholeFile) {
    int connectFailures = 0;
    DownloadRange all{0, size, buffer.get()};
    // The result can be ignored: a failure has gone through Fail and a stop shows in m_bStop, and
    // both are checked next. Bytes that workers had already fetched are simply written again.
    FetchRange(all, connectFailures, true);
  }

  bool ok = false;
  {
    CsLock lock(g_downloadLock);
    if (m_bStop && m_error == DownloadError::None) m_error = DownloadError::Stopped;
    ok = m_error == DownloadError::None && m_nSize > 0;
  }
  if (!ok || !WriteFile(path, size)) return 0;
  return size;
}

// Learns the file's size from the answer's header alone. Returns 0 after recording an error, or
// for an empty file.
int64_t CDownloadManager::ProbeSize() {
  CHttpConnection c;
  // The connection gets the address of the abort flag, so a Stop can end a wait on the network.
  c.SetCancelFlag(&m_bAbort);
  if (c.BuildGetRequest(m_url.HostHeader(), m_url.object, 0, 0) < 0) {
    Fail(DownloadError::BadUrl);
    return 0;
  }
  if (!c.Connect(m_addresses, kProbeTimeoutMs)) {
    // The abort is tested first, because a cancelled connection fails just like an unreachable
    // server.
    Fail(Aborted() ? DownloadError::Stopped : DownloadError::Connect);
    return 0;
  }
  c.SetTimeout(kProbeTimeoutMs);
  if (!c.Send()) {
    Fail(Aborted() ? DownloadError::Stopped
                   : c.HeaderInvalid() ? DownloadError::BadHeader : DownloadError::NoResponse);
    return 0;
  }
  const CHttpHeader& h = c.Header();
  // With a transfer coding the length of the body is not the length of the file, so no buffer
  // could be sized from it.
  if (const std::string* te = h.Find("Transfer-Encoding"); te && *te != "identity") {
    Fail(DownloadError::BadLength);
    return 0;
  }
  int64_t size = 0;
  if (h.Status() == 200) {
    if (h.ContentLength(size) != CHttpHeader::Field::Valid) {
      Fail(DownloadError::BadLength);
      return 0;
    }
  } else if (h.Status() == 206) {
    int64_t first = 0, last = 0, complete = -1;
    if (h.ContentRange(first, last, complete) != CHttpHeader::Field::Valid || complete < 0) {
      Fail(DownloadError::RangeMismatch);
      return 0;
    }
    size = complete;
  } else {
    Fail(DownloadError::HttpStatus);
    return 0;
  }
  // An empty file: nothing to fetch and nothing to write (0 is the failure result).
  return size;
}

void CDownloadManager::WorkerThread() {
  // Nothing may escape a worker: an exception there would end the process.
  try {
    FetchRanges();
  } catch (const std::exception&) {
    Fail(DownloadError::NoMemory);
  }
}

void CDownloadManager::FetchRanges() {
  // Counts failed connections over all ranges of this worker and is not reset by a success.
  int connectFailures = 0;
  DownloadRange range;
  int percent = 0;
  DownloadProgressFn callback = nullptr;
  bool got;
  {
    CsLock lock(g_downloadLock);
    got = NextRange(range, percent, callback);
  }
  // Called outside the lock, so a slow callback does not hold up the other workers. It runs on the
  // worker threads, so calls may overlap.
  if (got && callback) callback(percent);
  while (got) {
    if (Aborted()) return;
    if (FetchRange(range, connectFailures, false) != Outcome::Done) return;
    {
      CsLock lock(g_downloadLock);
      got = NextRange(range, percent, callback);
    }
    if (got && callback) callback(percent);
  }
}

// Fetches one range into its place in the buffer. Each attempt opens a new connection and starts
// again at the range's first byte. Failed means that Fail was called; Aborted means that something
// else ended the download.
CDownloadManager::Outcome CDownloadManager::FetchRange(const DownloadRange& range, int& connectFailures,
                                                       bool wholeFile) {
  const int64_t want = range.end - range.start;
  // m_nFileSize is used because Fail and Stop set m_nSize to 0 while workers still run.
  const int64_t fileSize = m_nFileSize;
  int attempts = 0;
  for (;;) {
    if (Aborted()) return Outcome::Aborted;
    CHttpConnection c;
    c.SetCancelFlag(&m_bAbort);
    c.BuildGetRequest(m_url.HostHeader(), m_url.object, range.start, range.end);
    if (!c.Connect(m_addresses, kWorkerTimeoutMs)) {
      if (Aborted()) return Outcome::Aborted;
      if (++connectFailures >= kMaxConnectFailures) {
        Fail(DownloadError::Connect);
        return Outcome::Failed;
      }
      if (!Backoff(connectFailures)) return Outcome::Aborted;
      continue;
    }
    c.SetTimeout(kWorkerTimeoutMs);
    bool transferBroke = false;
    if (!c.Send()) {
      if (Aborted()) return Outcome::Aborted;
      if (c.HeaderInvalid()) {
        Fail(DownloadError::BadHeader);
        return Outcome::Failed;
      }
      // A lost or silent server is worth another attempt, unlike an invalid header, which fails at
      // once.
      transferBroke = true;
    }

    bool bodyEndsWithRange = false;
    if (!transferBroke) {
      const CHttpHeader& h = c.Header();
      if (const std::string* te = h.Find("Transfer-Encoding"); te && *te != "identity") {
        Fail(DownloadError::BadLength);
        return Outcome::Failed;
      }
      int64_t length = -1;
      const auto lengthField = h.ContentLength(length);
      if (lengthField == CHttpHeader::Field::Invalid) {
        Fail(DownloadError::BadLength);
        return Outcome::Failed;
      }
      // A range that starts later needs a 206 that matches it exactly. The last byte in the header
      // is inclusive, so the range 100-200 must come back as 100 to 199.
      if (h.Status() == 206 && range.start > 0) {
        int64_t first = 0, last = 0, complete = -1;
        if (h.ContentRange(first, last, complete) != CHttpHeader::Field::Valid || first != range.start ||
            last != range.end - 1 || (complete >= 0 && complete != fileSize)) {
          Fail(DownloadError::RangeMismatch);
          return Outcome::Failed;
        }
        if (lengthField == CHttpHeader::Field::Valid && length != want) {
          Fail(DownloadError::BadLength);
          return Outcome::Failed;
        }
        bodyEndsWithRange = true;
      } else if (h.Status() == 200) {
        // The full length must equal the probed one; a different length means the file changed,
        // and parts of two versions would be mixed.
        if (lengthField != CHttpHeader::Field::Valid || length != fileSize) {
          Fail(DownloadError::BadLength);
          return Outcome::Failed;
        }
        if (range.start > 0) {
          // The range was ignored: the whole file follows. Leave it to one
          // connection once the workers have ended.
          CsLock lock(g_downloadLock);
          // Aborts the other workers without recording an error, which is how Start tells this
          // case from a failure.
          m_bRangesIgnored = true;
          m_bAbort = true;
          m_wake->Set();
          return Outcome::Aborted;
        }
        // For the first range only its own bytes are read from the full body, so the check for
        // extra data makes sense only when that range is the whole file.
        bodyEndsWithRange = range.end == fileSize;
      } else {
        Fail(h.Status() == 206 ? DownloadError::RangeMismatch : DownloadError::HttpStatus);
        return Outcome::Failed;
      }
    }

    int64_t received = 0;
    int64_t nextStep = 0;  // next progress point of the one-connection download
    int64_t stepSize = 0;
    if (wholeFile) {
      CsLock lock(g_downloadLock);
      stepSize = m_nRangeSize > 0 ? m_nRangeSize : kDefaultRangeSize;
      // Stays 0 for a worker's range, which switches off the progress loop below; FetchRanges
      // reports for those.
      nextStep = stepSize;
    }
    while (!transferBroke && received < want) {
      if (Aborted()) return Outcome::Aborted;
      const size_t n = c.Receive(range.destination + received, static_cast<size_t>(want - received));
      if (n == 0) {
        if (c.LastStatus() == CHttpConnection::RecvStatus::Cancelled || Aborted()) return Outcome::Aborted;
        transferBroke = true;
        break;
      }
      received += static_cast<int64_t>(n);
      // One read may pass several points. With 250 bytes and a step of 100, a read that brings the
      // total to 210 reports 100 and 200; the end reports 250 and sets nextStep to 0.
      while (nextStep > 0) {
        const int64_t cursor = std::min(nextStep, want);
        if (received < cursor) break;
        DownloadProgressFn cb;
        {
          CsLock lock(g_downloadLock);
          cb = m_pfnProgress;
        }
        if (cb) cb(Percent(cursor, want));
        nextStep = cursor == want ? 0 : nextStep + stepSize;
      }
    }
    if (!transferBroke) {
      // The whole announced body has been read: anything further is a
      // server sending more than it said.
      if (bodyEndsWithRange && c.HasPendingData()) {
        Fail(DownloadError::BadLength);
        return Outcome::Failed;
      }
      return Outcome::Done;
    }
    // Counts broken transfers of this range only, so a new range starts with all its attempts.
    if (++attempts >= kMaxRangeAttempts) {
      Fail(DownloadError::Transfer);
      return Outcome::Failed;
    }
    if (!Backoff(attempts)) return Outcome::Aborted;
  }
}

// Writes to a temporary name beside the target and renames it at the end, so the target never
// holds half a file and an existing one stays until the new one is complete.
bool CDownloadManager::WriteFile(const std::string& path, int64_t size) {
  std::random_device rd;
  std::string tmp;
  int fd = -1;
  for (int i = 0; i < 16 && fd < 0; ++i) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".part-%08x", static_cast<unsigned>(rd()));
    tmp = path + suffix;
    // O_EXCL refuses a name that exists, so no other file is overwritten. Only that case tries
    // another random name, up to 16 in all; any other error ends the loop.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Fail(DownloadError::Write);
    return false;
  }
  bool ok = true;
  const uint8_t* data = nullptr;
  {
    CsLock lock(g_downloadLock);
    data = m_pBuffer;
  }
  for (int64_t offset = 0; ok && offset < size; offset += kWritePiece) {
    if (m_bStop) {
      ok = false;
      break;
    }
    int64_t left = std::min<int64_t>(kWritePiece, size - offset);
    const uint8_t* p = data + offset;
    while (left > 0) {
      const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again. A short write just moves on by n.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      p += n;
      left -= n;
    }
  }
  // Some file systems report a failed write only on close, so its result counts as well.
  if (::close(fd) != 0) ok = false;
  if (ok) {
    // Decided under the lock: a Stop either comes before the rename (no
    // file) or after it (the download had completed).
    CsLock lock(g_downloadLock);
    if (m_bStop) {
      ok = false;
    } else if (::rename(tmp.c_str(), path.c_str()) != 0) {
      ok = false;
    }
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    CsLock lock(g_downloadLock);
    // An error recorded earlier is kept; otherwise m_bStop decides between a stop and a failed
    // write.
    if (m_error == DownloadError::None) m_error = m_bStop ? DownloadError::Stopped : DownloadError::Write;
    return false;
  }
  return true;
}
