#pragma once
// The download library's only public face. Every instance forwards to the
// library's one download manager, so a process runs one download at a time:
// Setting, then the blocking Start (on a thread of the caller's own), and Stop
// from any thread to end it or to reset the settings.

#include <string>

#define FETCHWELL_API __attribute__((visibility("default")))

// Called on a worker thread of the library, never while the library holds its
// lock, with the share of the file handed out so far (0 to 99; the last range
// always gives 99).
typedef void (*DownloadProgressFn)(int percent);

class FETCHWELL_API CHttpMultiDownload {
 public:
  CHttpMultiDownload();
  CHttpMultiDownload(const CHttpMultiDownload& other);
  CHttpMultiDownload& operator=(const CHttpMultiDownload& other);
  virtual ~CHttpMultiDownload();

  // Stores the URL ("http://host[:port]/path"), the target path, the number
  // of parallel connections (1 to 64), the range size in bytes (above 0) and
  // the progress callback (may be null) for the next Start.
  virtual void Setting(const std::wstring& url, const std::wstring& path, int threadCount, int rangeSize,
                       DownloadProgressFn progress);
  // Downloads the file and writes it to the target path. Returns the file's
  // size once it is complete and written; 0 on any failure or after Stop, and
  // then no file is left under the target path.
  virtual long long Start();
  // Ends a running Start (which then returns 0); also resets the range size
  // to 204800 and clears the callback, so Setting comes before the next Start.
  virtual void Stop();

  // Why the last Start returned 0, as a short English text ("the server name
  // does not resolve"); empty after a download that succeeded. Not virtual,
  // so the class's table of functions stays as it was.
  const char* GetLastErrorText() const;
};
