/*
 * Forwards the calls to the single g_downloadManager, so settings made through one object apply to
 * a Start on another, and Stop through either reaches the same download.
 */
#include "download/HttpMultiDownload.h"

#include "download/DownloadManager.h"

CHttpMultiDownload::CHttpMultiDownload() = default;
// Copying and assigning take nothing from the source, as the download state lives in
// g_downloadManager.
CHttpMultiDownload::CHttpMultiDownload(const CHttpMultiDownload&) {}
CHttpMultiDownload& CHttpMultiDownload::operator=(const CHttpMultiDownload&) { return *this; }
CHttpMultiDownload::~CHttpMultiDownload() = default;

void CHttpMultiDownload::Setting(const std::wstring& url, const std::wstring& path, int threadCount,
                                 int rangeSize, DownloadProgressFn progress) {
  g_downloadManager.Setting(url, path, threadCount, rangeSize, progress);
}

// No exception leaves the library: a failure (such as no memory) shows only as
// Start's result 0.
long long CHttpMultiDownload::Start() {
  try {
    return g_downloadManager.Start();
  } catch (const std::exception&) {
    return 0;
  }
}

void CHttpMultiDownload::Stop() { g_downloadManager.Stop(); }

const char* CHttpMultiDownload::GetLastErrorText() const { return DownloadErrorText(g_downloadManager.LastError()); }
