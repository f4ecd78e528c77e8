// fetch: runs one download with the download library and prints its progress.
//
//   fetch [-q] URL PATH [THREADS [RANGE_SIZE]]
//
// THREADS defaults to 10, RANGE_SIZE to 122880 bytes. Exit status: 0 when the
// file was downloaded and written, 1 when the download failed or was
// interrupted (SIGINT/SIGTERM stop it), 2 for a usage error.

#include <signal.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "download/HttpMultiDownload.h"
#include "platform/cli/CommandLine.h"

namespace {

std::atomic<int> g_lastPercent{-1};
bool g_quiet = false;

void OnProgress(int percent) {
  // Values arrive from several worker threads; print each new high once.
  int last = g_lastPercent.load();
  while (percent > last) {
    if (g_lastPercent.compare_exchange_weak(last, percent)) {
      if (!g_quiet) std::fprintf(stderr, "progress %d%%\n", percent);
      return;
    }
  }
}

bool ParseInt(const char* text, long min, long max, int& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}

// Locale-free widening: the URL and the path are taken as UTF-8.
std::wstring FromUtf8(const std::string& s) {
  std::wstring out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return {};
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return {};
      cp = (cp << 6) | (cc & 0x3F);
    }
    out += static_cast<wchar_t>(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

constexpr const char* kProgram = "fetch";
constexpr const char* kUsage =
    "usage: fetch [-q] URL PATH [THREADS [RANGE_SIZE]]\n"
    "Downloads URL (http://host[:port]/path) to PATH over several connections,\n"
    "printing the progress on stderr.\n"
    "  -q          no progress lines\n"
    "  THREADS     parallel connections, 1 to 64 (default 10)\n"
    "  RANGE_SIZE  bytes per range, above 0 (default 122880)\n"
    "  --help, --version  show this text or the version and end\n"
    "Exit status: 0 downloaded, 1 failed or interrupted (the reason on stderr),\n"
    "2 for a command line that cannot be used.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (platform::AnswerStandardOption(argv[i], kProgram, kUsage)) return 0;
  }
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "-q") == 0) {
    g_quiet = true;
    ++arg;
  }
  for (int i = arg; i < argc; ++i) {
    // Options are words; "-1" is a (wrong) number, said as such below.
    const bool option = argv[i][0] == '-' && (argv[i][1] == '-' || std::isalpha(static_cast<unsigned char>(argv[i][1])));
    if (option) return platform::UnknownOption(kProgram, argv[i]);
  }
  if (argc - arg < 2) return platform::UsageError(kProgram, "needs a URL and a PATH");
  if (argc - arg > 4) return platform::UnexpectedArgument(kProgram, argv[arg + 4]);
  const std::wstring url = FromUtf8(argv[arg]);
  const std::wstring path = FromUtf8(argv[arg + 1]);
  int threads = 10;
  int rangeSize = 122880;
  if (argc - arg > 2 && !ParseInt(argv[arg + 2], 1, 64, threads))
    return platform::BadValue(kProgram, "THREADS", argv[arg + 2], "1 to 64");
  if (argc - arg > 3 && !ParseInt(argv[arg + 3], 1, 0x7FFFFFFF, rangeSize))
    return platform::BadValue(kProgram, "RANGE_SIZE", argv[arg + 3], "a number of bytes above 0");
  if (url.empty() || path.empty()) return platform::UsageError(kProgram, "the URL and the PATH must be UTF-8 text");

  // SIGINT and SIGTERM stop the download from a thread of their own.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::atomic<bool> interrupted{false};
  std::thread watcher([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (sig != SIGUSR1) {
      interrupted = true;
      CHttpMultiDownload().Stop();
    }
  });

  CHttpMultiDownload download;
  download.Setting(url, path, threads, rangeSize, &OnProgress);
  const long long size = download.Start();
  const std::string why = download.GetLastErrorText();
  download.Stop();

  pthread_kill(watcher.native_handle(), SIGUSR1);
  watcher.join();

  if (size > 0 && g_lastPercent.load() >= 99) {
    std::printf("downloaded %lld bytes to %s\n", size, argv[arg + 1]);
    return 0;
  }
  if (interrupted) std::fprintf(stderr, "fetch: interrupted\n");
  else std::fprintf(stderr, "fetch: download failed: %s\n", why.empty() ? "the file was not complete" : why.c_str());
  return 1;
}
