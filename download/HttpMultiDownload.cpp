#include "download/HttpMultiDownload.h"

#include "download/DownloadManager.h"

CHttpMultiDownload::CHttpMultiDownload() = default;
CHttpMultiDownload::CHttpMultiDownload(const CHttpMultiDownload&) {}
CHttpMultiDownload& CHttpMultiDownload::operator=(const CHttpMultiDownload&) { return *this; }
CHttpMultiDownload::~CHttpMultiDownload() = default;

void CHttpMultiDownload::Setting(const std::wstring& url, const std::wstring& path, int threadCount,
                                 int rangeSize, DownloadProgressFn progress) {
  g_downloadManager.Setting(url, path, threadCount, rangeSize, progress);
}

long long CHttpMultiDownload::Start() { return g_downloadManager.Start(); }

void CHttpMultiDownload::Stop() { g_downloadManager.Stop(); }
