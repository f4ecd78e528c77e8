#pragma once
// The library's download manager: probes the file's size, cuts the file into
// fixed-size byte ranges, lets worker threads fetch the ranges (one
// connection per range) into one whole-file buffer, and writes the buffer to
// the target path through a temporary file that is renamed into place only
// when the download is complete, so a stopped or failed download never leaves
// a file under the target name.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "download/HttpMultiDownload.h"
#include "download/HttpUrl.h"
#include "platform/net/TcpSocket.h"
#include "platform/win32/CriticalSection.h"
#include "platform/win32/Event.h"

// Why the last Start returned 0 (the library itself shows and logs nothing).
enum class DownloadError {
  None,
  BadSettings,    // thread count outside 1..64, range size not above 0, no usable path
  BadUrl,         // not an http URL, or too long for the request field
  Resolve,        // the server name does not resolve
  Connect,        // the probe, or one worker four times, could not connect
  NoResponse,     // the probe's server closed or went silent before its header
  BadHeader,      // a header that is not valid HTTP, or too long
  HttpStatus,     // a status other than 200 (206 for a range)
  BadLength,      // Content-Length missing, malformed, or not matching the file
  RangeMismatch,  // a Content-Range other than the range asked for
  TooLarge,       // larger than this machine's memory
  NoMemory,       // the buffer, or a worker thread, could not be allocated
  Transfer,       // a range kept breaking off or timing out
  Write,          // the file could not be written
  Stopped,        // Stop came
};

// The reason as a short English text; "" for None.
const char* DownloadErrorText(DownloadError error);

// One range as handed to a worker.
struct DownloadRange {
  int64_t start = 0;
  int64_t end = 0;                // exclusive
  uint8_t* destination = nullptr; // buffer + start
};

class CDownloadManager {
 public:
  static constexpr int kDefaultRangeSize = 204800;
  static constexpr int kMaxThreads = 64;
  static constexpr uint32_t kProbeTimeoutMs = 10000;
  static constexpr uint32_t kWorkerTimeoutMs = 5000;
  static constexpr int kMaxConnectFailures = 4;  // per worker
  static constexpr int kMaxRangeAttempts = 4;    // per range
  static constexpr uint32_t kBackoffMs = 100;    // doubled on each retry
  static constexpr int64_t kWritePiece = 1024000;

  CDownloadManager();
  ~CDownloadManager();
  CDownloadManager(const CDownloadManager&) = delete;
  CDownloadManager& operator=(const CDownloadManager&) = delete;

  virtual void Setting(const std::wstring& url, const std::wstring& path, int threadCount, int rangeSize,
                       DownloadProgressFn progress);
  virtual long long Start();
  virtual void Stop();

  DownloadError LastError() const;

  // The progress value for `cursor` bytes handed out of `size`.
  static int Percent(int64_t cursor, int64_t size);

 private:
  enum class Outcome { Done, Aborted, Failed };

  // Under g_downloadLock: the next range, its progress value and callback.
  bool NextRange(DownloadRange& range, int& percent, DownloadProgressFn& callback);
  void WorkerThread();
  void FetchRanges();  // the body of WorkerThread
  int64_t ProbeSize();
  // Fetches one range over a connection of its own, retrying breaks and
  // time-outs a bounded number of times. `wholeFile`: the one-connection
  // download of a server that ignores ranges, which reports progress itself.
  Outcome FetchRange(const DownloadRange& range, int& connectFailures, bool wholeFile);
  bool WriteFile(const std::string& path, int64_t size);
  // Ends the download with `error` (the first error wins).
  void Fail(DownloadError error);
  // Waits before retry `attempt`; false when the download was ended meanwhile.
  bool Backoff(int attempt);
  bool Aborted() const { return m_bAbort.load(std::memory_order_relaxed); }

  // Settings and hand-out state (under g_downloadLock).
  std::atomic<bool> m_bStop{false};
  DownloadProgressFn m_pfnProgress = nullptr;
  int m_nThreads = 0;
  int64_t m_nSize = 0;
  int64_t m_nCursor = 0;
  uint8_t* m_pBuffer = nullptr;
  int m_nRangeSize = kDefaultRangeSize;

  // State of the running Start.
  bool m_bRunning = false;
  std::condition_variable_any m_idle;  // with g_downloadLock: m_bRunning became false
  std::atomic<bool> m_bAbort{false};  // stop, failure, or ranges ignored: workers end
  std::shared_ptr<platform::Event> m_wake = platform::Event::Create(true, false);
  bool m_bRangesIgnored = false;
  DownloadError m_error = DownloadError::None;
  int64_t m_nFileSize = 0;  // the probed size, kept when Stop clears m_nSize
  CHttpUrl m_url;
  std::vector<platform::SocketAddress> m_addresses;
};

extern std::wstring g_downloadUrl;
extern std::wstring g_targetPath;
extern platform::CriticalSection g_downloadLock;
extern CDownloadManager g_downloadManager;
