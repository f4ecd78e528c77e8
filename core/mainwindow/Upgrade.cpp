/*
 * Compares the version on the web server with the running one, and downloads, checks and starts
 * the upgrade program. Begin runs DownloadThread, which asks for a path, downloads, and goes on to
 * start the program only if CheckSignature returns an empty text. StopDownload and the destructor
 * end that work through m_bStopped, the stop event and the download object. Progress comes back
 * through a static callback, so the percentage and the view it reports to are shared by the whole
 * process.
 */
#include "core/mainwindow/Upgrade.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "download/HttpConnection.h"
#include "download/HttpUrl.h"
#include "platform/crypto/SignatureCheck.h"
#include "platform/files/FileIo.h"

namespace upgrade {

int VersionNumber(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  const size_t at = text.find(kVersionMarker);
  if (at == std::string_view::npos) return -1;
  // At most two characters count: "12" gives 12, "7<" gives 7 and "123" gives 12. With the marker
  // at the very end, substr returns an empty view and the result is 0.
  const std::string_view digits = text.substr(at + std::strlen(kVersionMarker), 2);
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string ServerUrl(const Server& server, const char* path) {
  std::string url = "http://" + server.host;
  if (server.port != 80) url += ":" + std::to_string(server.port);
  return url + path;
}

SmallFetch FetchSmall(const Server& server, const char* path, size_t limit, uint32_t timeoutMs,
                      const std::atomic<bool>* cancel) {
  SmallFetch out;
  CHttpUrl url;
  // This and the early returns below leave status at 0, which CheckVersion and CheckSignature
  // treat like any other status than 200.
  if (server.host.empty() || !CHttpUrl::Split(ServerUrl(server, path), url)) return out;
  const auto addresses = platform::ResolveTcp(url.host, url.port);
  if (addresses.empty()) return out;
  CHttpConnection c;
  if (cancel) c.SetCancelFlag(cancel);
  if (c.BuildGetRequest(url.HostHeader(), url.object, 0, 0) < 0) return out;
  if (!c.Connect(addresses, timeoutMs)) return out;
  c.SetTimeout(timeoutMs);
  if (!c.Send()) return out;
  // The server keeps the connection open after the body: read no more than
  // it announced.
  char length[32] = {};
  if (c.GetHeaderValue("Content-Length", length, sizeof length) > 0) {
    char* end = nullptr;
    const unsigned long long announced = std::strtoull(length, &end, 10);
    // The header can only lower the limit, and only if all of it is a number. With 64 announced
    // and a limit of 1024, the loop ends at 64 bytes instead of waiting for more on an open
    // connection.
    if (end != length && *end == '\0' && announced < limit) limit = static_cast<size_t>(announced);
  }
  std::vector<char> buffer(limit + 1);
  while (out.body.size() < limit) {
    const size_t n = c.Receive(buffer.data(), limit - out.body.size());
    if (n == 0) break;
    out.body.append(buffer.data(), n);
  }
  // A body cut by a silent server still counts: only what arrived is used.
  out.status = c.Header().Status();
  return out;
}

CheckOutcome CheckVersion(const Server& server, int ownVersion, int* remoteVersion) {
  const SmallFetch fetch = FetchSmall(server, kVersionPath, kVersionReadLimit);
  if (fetch.status != 200 || fetch.body.empty()) return CheckOutcome::Failed;
  const int remote = VersionNumber(fetch.body);
  // Set before the marker test, so the caller gets -1 with NoMarker; after Failed the variable is
  // untouched.
  if (remoteVersion) *remoteVersion = remote;
  if (remote < 0) return CheckOutcome::NoMarker;
  return remote > ownVersion ? CheckOutcome::Newer : CheckOutcome::NotNewer;
}

}  // namespace upgrade

namespace {

// The progress callback is a static function without an object, so it finds its view here.
// DownloadThread clears the pointer once Start has returned.
std::atomic<IUpgradeView*> g_pProgressView{nullptr};
std::atomic<int> g_nUpgradePercent{0};
std::mutex g_progressLock;

const char16_t kDownloadFailed[] = u"Downloading failed, Please check network connection!";

// The library takes its URL and path as wide (UTF-32) text.
std::wstring ToWideString(const std::string& utf8) {
  const platform::WString units = platform::Utf8ToWide(utf8);
  std::wstring out;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // Joins a surrogate pair into one character: D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600. A surrogate without its partner is passed on unchanged.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    out += static_cast<wchar_t>(c);
  }
  return out;
}

}  // namespace

CUpgradeDownload::CUpgradeDownload(IUpgradeView& view) : m_view(view) {}

CUpgradeDownload::~CUpgradeDownload() {
  // The flag goes first, so that a thread woken by the event or by Stop already sees it. The join
  // must come last, because the thread uses this object and its view.
  m_bStopped = true;
  m_hStop->Set();
  m_download.Stop();
  Join();
}

void CUpgradeDownload::Join() {
  if (m_thread.joinable()) m_thread.join();
}

bool CUpgradeDownload::Begin(upgrade::Server server) {
  if (m_bDownloading) return false;
  // After StopDownload the flag is already false while the old thread may still be finishing, so
  // this can wait. It must come before m_bStopped is cleared, or the old thread would miss its
  // stop; assigning to a thread still joinable would also end the process.
  Join();
  m_bStopped = false;
  m_hStop->Reset();
  m_bDownloading = true;
  m_thread = std::thread([this, server = std::move(server)] { DownloadThread(server); });
  return true;
}

void CUpgradeDownload::StopDownload() {
  // The exchange lets just one call do the stopping and show the message; a repeated call only
  // enables the command again.
  if (m_bDownloading.exchange(false)) {
    m_bStopped = true;
    m_hStop->Set();
    m_download.Stop();
    g_nUpgradePercent = 0;
    m_view.ShowMessage(kDownloadFailed);
    m_view.ShowDownloading(false);
  }
  m_view.EnableCheckCommand();
}

void CUpgradeDownload::OnDownloadProgress(int percent) {
  // The download's threads report at the same time: the newest value and
  // its post to the view go together, so that the view never gets a newer
  // value before an older one (the bar would move back and stop short).
  std::lock_guard<std::mutex> lock(g_progressLock);
  // After 42, a late 41 or a second 42 returns here and the bar stays where it is.
  if (percent <= g_nUpgradePercent.load()) return;  // an older value arriving late moves nothing
  g_nUpgradePercent = percent;
  if (IUpgradeView* view = g_pProgressView.load()) view->SetProgressPos(percent);
}

int CUpgradeDownload::LatestPercent() { return g_nUpgradePercent.load(); }

void CUpgradeDownload::EndDownload() {
  g_nUpgradePercent = 0;
  m_view.ShowDownloading(false);
  m_view.EnableCheckCommand();
  // Cleared last, so Begin refuses a new download until the view calls above have been made.
  m_bDownloading = false;
}

void CUpgradeDownload::DownloadThread(upgrade::Server server) {
  g_pProgressView = &m_view;
  g_nUpgradePercent = 0;
  const std::string path = m_view.AskSavePath(*m_hStop);
  if (path.empty() || m_bStopped) {
    g_pProgressView = nullptr;
    m_bDownloading = false;
    // After a stop the view is left alone, since StopDownload has already enabled the command
    // itself.
    if (!m_bStopped) m_view.EnableCheckCommand();
    return;
  }
  const std::string url = upgrade::ServerUrl(server, upgrade::kProgramPath);
  m_view.ShowDownloading(true);
  m_download.Setting(ToWideString(url), ToWideString(path), kThreads, kRangeSize,
                     &CUpgradeDownload::OnDownloadProgress);
  const long long size = m_download.Start();
  g_pProgressView = nullptr;
  m_download.Stop();
  // Decided by what Start returned: the percentages may have arrived in any
  // order, and the last one seen says nothing about the file.
  if (size <= 0 || m_bStopped) {
    // Stopped after the file was complete: it is not kept either.
    if (size > 0) unlink(path.c_str());
    if (!m_bStopped) EndDownload();
    else m_bDownloading = false;
    return;
  }
  // m_bDownloading is still set here, so StopDownload also works during the check; the signature
  // request gets m_bStopped as its cancel flag.
  const platform::WString refusal = CheckSignature(server, path);
  // Tested before the refusal: a cancelled request also yields a refusal text, which would wrongly
  // blame the server for the user's stop.
  if (m_bStopped) {
    unlink(path.c_str());
    m_bDownloading = false;
    return;
  }
  if (!refusal.empty()) {
    unlink(path.c_str());
    EndDownload();
    m_view.ShowMessage(refusal);
    return;
  }
  EndDownload();
  m_view.ShowMessage(u"Downloaded Sucessfully!");
  // Executable for the user alone, then started as it is.
  if (chmod(path.c_str(), 0700) != 0 || !m_view.StartProgram(path))
    m_view.ShowMessage(u"The upgrade program could not be started.");
}

platform::WString CUpgradeDownload::CheckSignature(const upgrade::Server& server, const std::string& path) {
  // CheckSignature deletes nothing itself. The sentence holds because DownloadThread unlinks the
  // file on a non-empty answer, which any new caller must do too.
  const platform::WString deleted = u" The downloaded file was deleted.";
  const upgrade::SmallFetch sig = upgrade::FetchSmall(server, upgrade::kSignaturePath, upgrade::kSignatureReadLimit,
                                                      upgrade::kRequestTimeoutMs, &m_bStopped);
  if (sig.status != 200 || sig.body.empty())
    return u"The upgrade was not started: its signature could not be fetched from the server." + deleted;
  const std::vector<uint8_t> signature(sig.body.begin(), sig.body.end());
  switch (platform::VerifyDetachedSignature(path, signature, server.keyPath)) {
    case platform::SignatureCheck::Valid: return {};
    case platform::SignatureCheck::Invalid:
      return u"The upgrade was not started: its signature does not match the program." + deleted;
    case platform::SignatureCheck::KeyUnusable:
      return u"The upgrade was not started: the key that checks its signature is missing or unusable." + deleted;
    case platform::SignatureCheck::FileUnreadable:
      return u"The upgrade was not started: the downloaded file could not be read." + deleted;
  }
  // Reached only by a result without a case above. It refuses as well, so a value added to the
  // enumeration later cannot start a program by default.
  return u"The upgrade was not started." + deleted;
}
