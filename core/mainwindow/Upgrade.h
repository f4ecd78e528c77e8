#pragma once
// The options window's upgrade road without windows: the version check on
// the operator's web server, the download of the upgrade program on a thread
// of its own through the download library (ten connections, 122880-byte
// ranges), the check of its detached Ed25519 signature, and the start of a
// program that passed it. The window is reached only through IUpgradeView,
// whose calls from the download thread post to the window and never wait for
// it (the save dialog alone waits, and gives up when the road is stopped).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "download/HttpMultiDownload.h"
#include "platform/text/WideText.h"
#include "platform/win32/Event.h"

namespace upgrade {

constexpr const char* kVersionMarker = "KRTX404QZ";
constexpr const char* kVersionPath = "/UpgradeR-KT404/R-KT404.xml";
constexpr const char* kProgramPath = "/UpgradeR-KT404/rkt404-upgrade.exe";
constexpr const char* kSignaturePath = "/UpgradeR-KT404/rkt404-upgrade.exe.sig";
constexpr const char* kAccountPath = "/myaccount.aspx";
// Only this much of the version file is read and searched.
constexpr size_t kVersionReadLimit = 1023;
// A signature file is 64 bytes; more is not read.
constexpr size_t kSignatureReadLimit = 1024;
constexpr uint32_t kRequestTimeoutMs = 15000;

// The number formed by the leading digits of the two characters after the
// marker (0 when there are none); -1 when the text holds no marker. The
// text ends at its first zero byte, as the file's text does.
int VersionNumber(std::string_view text);

struct Server {
  std::string host;
  uint16_t port = 80;
  // The public key that signs the upgrade programs (PEM).
  std::string keyPath;
};
// "http://host[:port]" + path.
std::string ServerUrl(const Server& server, const char* path);

// One GET of `path`: the status (0 when the server could not be reached or
// did not answer in time) and at most `limit` bytes of the body.
struct SmallFetch {
  int status = 0;
  std::string body;
};
SmallFetch FetchSmall(const Server& server, const char* path, size_t limit, uint32_t timeoutMs = kRequestTimeoutMs,
                      const std::atomic<bool>* cancel = nullptr);

enum class CheckOutcome {
  Failed,    // another status, an empty body, no answer: nothing is shown
  NoMarker,  // "Do not find the version number!"
  Newer,     // string 35444
  NotNewer,  // string 35445
};
CheckOutcome CheckVersion(const Server& server, int ownVersion, int* remoteVersion = nullptr);

}  // namespace upgrade

// What the download road needs of the options window. Every call but
// AskSavePath only posts to the window.
class IUpgradeView {
 public:
  virtual ~IUpgradeView() = default;
  // The save dialog on the user-interface thread; waits for its answer or
  // for `stop` (the road is stopped or the window goes). Empty: cancelled.
  virtual std::string AskSavePath(platform::Event& stop) = 0;
  // Control 1289 and the progress bar shown (range 0 to 99), or hidden and
  // the bar set to 0.
  virtual void ShowDownloading(bool shown) = 0;
  virtual void SetProgressPos(int percent) = 0;
  // Command 1282 enabled.
  virtual void EnableCheckCommand() = 0;
  virtual void ShowMessage(const platform::WString& text) = 0;
  // Starts the checked program (an absolute path); false when it could not.
  virtual bool StartProgram(const std::string& path) = 0;
};

class CUpgradeDownload {
 public:
  static constexpr int kThreads = 10, kRangeSize = 122880;

  explicit CUpgradeDownload(IUpgradeView& view);
  // Stops a running download and waits for its thread.
  ~CUpgradeDownload();
  CUpgradeDownload(const CUpgradeDownload&) = delete;
  CUpgradeDownload& operator=(const CUpgradeDownload&) = delete;

  // Starts the download thread (the downloading flag := 1); an earlier,
  // finished thread is joined first. False when one still runs.
  bool Begin(upgrade::Server server);
  // StopDownload, on the user-interface thread: with a download running,
  // stops it and shows "Downloading failed, Please check network
  // connection!"; in every case the flag := 0 and command 1282 enabled.
  void StopDownload();
  bool Downloading() const { return m_bDownloading.load(); }
  // Waits until the thread has ended (tests).
  void Join();

  // The download library's progress callback: keeps the highest percentage
  // seen and posts it to the window in force; nothing else.
  static void OnDownloadProgress(int percent);
  static int LatestPercent();

 private:
  void DownloadThread(upgrade::Server server);
  // Checks the downloaded file; empty when it may be started, else why not.
  platform::WString CheckSignature(const upgrade::Server& server, const std::string& path);
  void EndDownload();

  IUpgradeView& m_view;
  CHttpMultiDownload m_download;
  std::atomic<bool> m_bDownloading{false};
  std::atomic<bool> m_bStopped{false};
  std::shared_ptr<platform::Event> m_hStop = platform::Event::Create(true, false);
  std::thread m_thread;
};
