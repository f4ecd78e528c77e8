// Servers nginx cannot play: broken or lying headers, bodies longer or
// shorter than announced, connections that break off or go silent. Every
// case ends with a clear result: the file byte for byte, or 0 with the reason
// and no file left behind. Time-outs and back-offs run on a fast clock.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

#include "download/DownloadManager.h"
#include "download/HttpMultiDownload.h"
#include "tests/support/NginxServer.h"
#include "download/tests/ScriptedServer.h"
#include "download/tests/TestSupport.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Thread.h"

namespace {

constexpr int kFileSize = 3000;
constexpr int kRangeSize = 1000;  // three ranges: 0-999 (no Range line), 1000-1999, 2000-2999

const std::vector<uint8_t>& File() {
  static const auto data = TestBytes(kFileSize, 99);
  return data;
}

std::string Head(const std::string& first, const std::string& fields) { return first + "\r\n" + fields + "\r\n"; }

class BadServerTest : public ::testing::Test {
 protected:
  BadServerTest() : clock_(20.0), scoped_(clock_) {}
  void SetUp() override { ProgressLog::Reset(); }

  long long Fetch(const std::string& url, int threads = 2) {
    CHttpMultiDownload dl;
    dl.Setting(Wide(url), Wide(tmp_.File("out.bin")), threads, kRangeSize, &ProgressLog::Callback);
    const long long n = dl.Start();
    error_ = g_downloadManager.LastError();
    dl.Stop();
    return n;
  }

  platform::ScaledClock clock_;
  platform::ScopedClock scoped_;
  TempFolder tmp_;
  DownloadError error_ = DownloadError::None;
};

struct BadCase {
  const char* name;
  // Answers one request; `serve` is the well-behaved answer.
  std::function<void(int fd, const ScriptedRequest& r)> answer;
  DownloadError expected;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

void Serve(int fd, const ScriptedRequest& r) { ScriptedServer::ServeFile(fd, r, File()); }

// Answers range requests with `head` (and the right body), the rest well.
std::function<void(int, const ScriptedRequest&)> RangeAnswer(std::function<std::string(const ScriptedRequest&)> head) {
  return [head](int fd, const ScriptedRequest& r) {
    if (r.start < 0) return Serve(fd, r);
    ScriptedServer::SendText(fd, head(r));
    ScriptedServer::SendBytes(fd, File().data() + r.start, static_cast<size_t>(r.end - r.start));
  };
}

std::function<void(int, const ScriptedRequest&)> Always(const std::string& text) {
  return [text](int fd, const ScriptedRequest&) { ScriptedServer::SendText(fd, text); };
}

class BadServerCaseTest : public BadServerTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadServerCaseTest, FailsClearlyAndLeavesNoFile) {
  const BadCase& c = GetParam();
  ScriptedServer server([&c](int fd, const ScriptedRequest& r, ScriptedServer&) { c.answer(fd, r); });
  EXPECT_EQ(Fetch(server.Url("f.bin")), 0);
  EXPECT_EQ(error_, c.expected);
  EXPECT_TRUE(tmp_.Entries().empty());
}

const std::string kLen = "Content-Length: 3000\r\n";

std::vector<BadCase> BadCases() {
  return {

        BadCase{"GarbageStatusLine", Always("FOO BAR\r\n\r\n"), DownloadError::BadHeader},
        BadCase{"BinaryGarbage", Always(std::string("\x16\x03\x01\x00\xff\n\n", 7)), DownloadError::BadHeader},
        BadCase{"LineWithoutColon", Always(Head("HTTP/1.1 200 OK", "Content-Length 3000\r\n")), DownloadError::BadHeader},
        BadCase{"FoldedLine", Always(Head("HTTP/1.1 200 OK", kLen + "X-A: 1\r\n 2\r\n")), DownloadError::BadHeader},
        BadCase{"HeaderBeyondItsField",
                Always(Head("HTTP/1.1 200 OK", "X-Pad: " + std::string(1100, 'a') + "\r\n" + kLen)),
                DownloadError::BadHeader},
        BadCase{"NegativeContentLength", Always(Head("HTTP/1.1 200 OK", "Content-Length: -3000\r\n")),
                DownloadError::BadLength},
        BadCase{"OverflowingContentLength",
                Always(Head("HTTP/1.1 200 OK", "Content-Length: 99999999999999999999999\r\n")), DownloadError::BadLength},
        BadCase{"ContentLengthBeyondFreeSpace",
                Always(Head("HTTP/1.1 200 OK", "Content-Length: 1125899906842624\r\n")), DownloadError::TooLarge},
        BadCase{"NoContentLength", Always(Head("HTTP/1.1 200 OK", "Server: x\r\n")), DownloadError::BadLength},
        BadCase{"Chunked", Always(Head("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n" + kLen)),
                DownloadError::BadLength},
        BadCase{"ServerError", Always(Head("HTTP/1.1 500 Internal Server Error", kLen)), DownloadError::HttpStatus},
        BadCase{"Redirect", Always(Head("HTTP/1.1 302 Found", "Location: http://127.0.0.1/\r\nContent-Length: 0\r\n")),
                DownloadError::HttpStatus},
        BadCase{"RangeAnsweredWithAnotherRange", RangeAnswer([](const ScriptedRequest& r) {
                  return Head("HTTP/1.1 206 Partial Content",
                              "Content-Range: bytes " + std::to_string(r.start + 1) + "-" + std::to_string(r.end) +
                                  "/3000\r\n");
                }),
                DownloadError::RangeMismatch},
        BadCase{"RangeWithoutContentRange",
                RangeAnswer([](const ScriptedRequest&) { return Head("HTTP/1.1 206 Partial Content", "X: y\r\n"); }),
                DownloadError::RangeMismatch},
        BadCase{"ContentRangeOfAnotherFileSize", RangeAnswer([](const ScriptedRequest& r) {
                  return Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes " + std::to_string(r.start) +
                                                                  "-" + std::to_string(r.end - 1) + "/4000\r\n");
                }),
                DownloadError::RangeMismatch},
        BadCase{"RangeContentLengthDisagrees", RangeAnswer([](const ScriptedRequest& r) {
                  return Head("HTTP/1.1 206 Partial Content",
                              "Content-Length: 999\r\nContent-Range: bytes " + std::to_string(r.start) + "-" +
                                  std::to_string(r.end - 1) + "/3000\r\n");
                }),
                DownloadError::BadLength},
        BadCase{"RangeAnsweredWithADifferentWholeFile",
                RangeAnswer([](const ScriptedRequest&) { return Head("HTTP/1.1 200 OK", "Content-Length: 2500\r\n"); }),
                DownloadError::BadLength},
        BadCase{"BodyLongerThanAnnounced",
                [](int fd, const ScriptedRequest& r) {
                  if (r.start != 2000) return Serve(fd, r);
                  // Header, body and surplus in one write.
                  std::string all = Head("HTTP/1.1 206 Partial Content",
                                         "Content-Length: 1000\r\nContent-Range: bytes 2000-2999/3000\r\n");
                  all.append(reinterpret_cast<const char*>(File().data()) + 2000, 1000);
                  all.append(64, 'X');
                  ScriptedServer::SendText(fd, all);
                },
                DownloadError::BadLength},
        BadCase{"BodyShorterThanAnnounced",
                [](int fd, const ScriptedRequest& r) {
                  if (r.start < 0) return Serve(fd, r);
                  ScriptedServer::SendText(fd, Head("HTTP/1.1 206 Partial Content",
                                                    "Content-Range: bytes " + std::to_string(r.start) + "-" +
                                                        std::to_string(r.end - 1) + "/3000\r\n"));
                  ScriptedServer::SendBytes(fd, File().data() + r.start, 10);
                },
                DownloadError::Transfer}};
}

INSTANTIATE_TEST_SUITE_P(Cases, BadServerCaseTest, ::testing::ValuesIn(BadCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BadServerTest, HeaderNamesInAnyCaseWithBlanks) {
  ScriptedServer server([](int fd, const ScriptedRequest& r, ScriptedServer&) {
    if (r.start < 0) {
      ScriptedServer::SendText(fd, Head("HTTP/1.1 200 OK", "content-LENGTH:3000\r\n"));
      ScriptedServer::SendBytes(fd, File().data(), File().size());
      return;
    }
    ScriptedServer::SendText(fd, Head("HTTP/1.1 206 Partial Content",
                                      "CONTENT-RANGE: \t bytes " + std::to_string(r.start) + "-" +
                                          std::to_string(r.end - 1) + "/3000  \r\ncontent-length:   1000\r\n"));
    ScriptedServer::SendBytes(fd, File().data() + r.start, static_cast<size_t>(r.end - r.start));
  });
  ASSERT_EQ(Fetch(server.Url("f.bin")), kFileSize);
  EXPECT_EQ(ReadAll(tmp_.File("out.bin")), File());
}

TEST_F(BadServerTest, ConnectionClosedInTheMiddleOfARangeIsFetchedAgain) {
  std::mutex m;
  std::set<int64_t> broken;
  ScriptedServer server([&](int fd, const ScriptedRequest& r, ScriptedServer&) {
    if (r.index == 0) return Serve(fd, r);  // the size probe
    const int64_t start = r.start < 0 ? 0 : r.start;
    {
      std::lock_guard<std::mutex> lock(m);
      if (broken.insert(start).second) {
        // First try of this range: the header and half the range, then close.
        const std::string head =
            r.start < 0 ? Head("HTTP/1.1 200 OK", kLen)
                        : Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes " + std::to_string(r.start) +
                                                                   "-" + std::to_string(r.end - 1) + "/3000\r\n");
        ScriptedServer::SendText(fd, head);
        ScriptedServer::SendBytes(fd, File().data() + start, 500);
        return;
      }
    }
    Serve(fd, r);
  });
  ASSERT_EQ(Fetch(server.Url("f.bin")), kFileSize);
  EXPECT_EQ(ReadAll(tmp_.File("out.bin")), File());
  // The probe, three broken tries and three good ones (more only if a slow
  // machine let a receive time out).
  EXPECT_GE(server.Connections(), 1 + 3 + 3);
  EXPECT_EQ(ProgressLog::Sorted(), (std::vector<int>{32, 65, 99}));
}

TEST_F(BadServerTest, SilentServerEndsTheProbe) {
  ScriptedServer server([](int fd, const ScriptedRequest&, ScriptedServer& s) { s.Hang(fd); });
  EXPECT_EQ(Fetch(server.Url("f.bin")), 0);
  EXPECT_EQ(error_, DownloadError::NoResponse);
  EXPECT_TRUE(tmp_.Entries().empty());
}

TEST_F(BadServerTest, ServerSilentOnRangesFailsAfterBoundedRetries) {
  ScriptedServer server([](int fd, const ScriptedRequest& r, ScriptedServer& s) {
    if (r.start < 0 && r.index == 0) return Serve(fd, r);
    s.Hang(fd);
  });
  EXPECT_EQ(Fetch(server.Url("f.bin")), 0);
  EXPECT_EQ(error_, DownloadError::Transfer);
  EXPECT_LE(server.Connections(), 1 + 2 * CDownloadManager::kMaxRangeAttempts);
  EXPECT_TRUE(tmp_.Entries().empty());
}

// On the real clock: the probe would wait 10 s for the silent server, but
// Stop from another thread ends the wait at once.
TEST(BadServerStopTest, StopEndsTheWaitForASilentServer) {
  ScriptedServer server([](int fd, const ScriptedRequest&, ScriptedServer& s) { s.Hang(fd); });
  TempFolder tmp;
  CHttpMultiDownload dl;
  dl.Setting(Wide(server.Url("f.bin")), Wide(tmp.File("out.bin")), 2, kRangeSize, nullptr);
  platform::Thread stopper([&server] {
    for (int i = 0; i < 1000 && server.Connections() == 0; ++i) platform::Sleep(5);
    CHttpMultiDownload().Stop();
  });
  EXPECT_EQ(dl.Start(), 0);
  stopper.Join();
  EXPECT_EQ(g_downloadManager.LastError(), DownloadError::Stopped);
  EXPECT_TRUE(tmp.Entries().empty());
}

// A manager that goes away while its Start runs (the library unloaded under
// a running download) stops it and waits for it: the running Start never
// touches a destroyed manager.
TEST(BadServerStopTest, DestroyedManagerWaitsForItsRunningStart) {
  ScriptedServer server([](int fd, const ScriptedRequest&, ScriptedServer& s) { s.Hang(fd); });
  TempFolder tmp;
  std::optional<CDownloadManager> manager;
  manager.emplace();
  manager->Setting(Wide(server.Url("f.bin")), Wide(tmp.File("out.bin")), 2, kRangeSize, nullptr);
  std::atomic<long long> result{-1};
  platform::Thread runner([&] { result = manager->Start(); });
  for (int i = 0; i < 1000 && server.Connections() == 0; ++i) platform::Sleep(5);
  ASSERT_EQ(server.Connections(), 1);
  manager.reset();
  runner.Join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_TRUE(tmp.Entries().empty());
}

// Worker threads that cannot be started (the process may start no more
// threads) fail the download with 0; no exception leaves the library. Run in
// a child process whose user may own no further threads. The child is forked
// before the server starts its threads (a fork beside running threads can
// inherit a held lock) and learns the server's port through a pipe.
TEST(BadServerStopTest, WorkersThatCannotStartFailTheDownload) {
  TempFolder tmp;
  // The child runs as another user and must still create the file.
  std::filesystem::permissions(tmp.path, std::filesystem::perms::all);
  const std::wstring path = Wide(tmp.File("out.bin"));
  int portPipe[2];
  ASSERT_EQ(::pipe(portPipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(portPipe[1]);
    uint16_t port = 0;
    if (::read(portPipe[0], &port, sizeof port) != sizeof port) ::_exit(3);
    // Root is exempt from the thread limit: become another user first.
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(77);
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(77);
    // _exit: the leak check at exit would need a thread of its own.
    try {
      CHttpMultiDownload dl;
      dl.Setting(Wide("http://127.0.0.1:" + std::to_string(port) + "/f.bin"), path, 4, kRangeSize, nullptr);
      const long long n = dl.Start();
      ::_exit(n == 0 && g_downloadManager.LastError() == DownloadError::NoMemory ? 0 : 1);
    } catch (...) {
      ::_exit(2);  // an exception left the library
    }
  }
  ::close(portPipe[0]);
  ScriptedServer server([](int fd, const ScriptedRequest& r, ScriptedServer&) { Serve(fd, r); });
  const uint16_t port = server.Port();
  EXPECT_EQ(::write(portPipe[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  ::close(portPipe[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot limit the thread count here";
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(tmp.Entries().empty());
}

// The ranges go to the file as they arrive: while the last range is held
// back, the temporary file beside the target already holds the ones before
// it. Real clock: the held range must not time out while the test looks.
TEST(DownloadFileTest, RangesAreInTheFileBeforeTheLastArrives) {
  TempFolder tmp;
  std::atomic<bool> looked{false};
  ScriptedServer server([&looked](int fd, const ScriptedRequest& r, ScriptedServer&) {
    if (r.start == 2000) {
      for (int i = 0; i < 3000 && !looked; ++i) platform::Sleep(5);
    }
    Serve(fd, r);
  });
  CHttpMultiDownload dl;
  dl.Setting(Wide(server.Url("f.bin")), Wide(tmp.File("out.bin")), 1, kRangeSize, nullptr);
  std::atomic<long long> result{-1};
  platform::Thread runner([&] { result = dl.Start(); });
  const std::vector<uint8_t> firstTwo(File().begin(), File().begin() + 2000);
  std::vector<uint8_t> seen;
  for (int i = 0; i < 2000 && seen != firstTwo; ++i) {
    platform::Sleep(5);
    for (const std::string& name : tmp.Entries()) {
      if (name.rfind("out.bin.part-", 0) == 0) seen = ReadAll(tmp.File(name));
    }
  }
  looked = true;
  runner.Join();
  EXPECT_EQ(seen, firstTwo);
  ASSERT_EQ(result.load(), kFileSize);
  EXPECT_EQ(ReadAll(tmp.File("out.bin")), File());
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"out.bin"});
}

// A write that fails half-way (here the file-size limit of a child process;
// on a machine, a full disk) fails the download and leaves no file. Forked
// before the server starts its threads, as above.
TEST(DownloadFileTest, WriteFailingHalfWayLeavesNoFile) {
  TempFolder tmp;
  const std::wstring path = Wide(tmp.File("out.bin"));
  int portPipe[2];
  ASSERT_EQ(::pipe(portPipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(portPipe[1]);
    uint16_t port = 0;
    if (::read(portPipe[0], &port, sizeof port) != sizeof port) ::_exit(3);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1500, 1500};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(77);
    CHttpMultiDownload dl;
    dl.Setting(Wide("http://127.0.0.1:" + std::to_string(port) + "/f.bin"), path, 2, kRangeSize, nullptr);
    const long long n = dl.Start();
    ::_exit(n == 0 && g_downloadManager.LastError() == DownloadError::Write ? 0 : 1);
  }
  ::close(portPipe[0]);
  ScriptedServer server([](int fd, const ScriptedRequest& r, ScriptedServer&) { Serve(fd, r); });
  const uint16_t port = server.Port();
  EXPECT_EQ(::write(portPipe[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  ::close(portPipe[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot limit the file size here";
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(tmp.Entries().empty());
}

TEST_F(BadServerTest, NothingListening) {
  const uint16_t port = FreeLoopbackPort();
  EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(port) + "/f.bin"), 0);
  EXPECT_EQ(error_, DownloadError::Connect);
}

TEST_F(BadServerTest, WorkerThatCannotConnectFourTimesFailsTheDownload) {
  ScriptedServer server([](int fd, const ScriptedRequest& r, ScriptedServer& s) {
    s.CloseListener();  // after the probe every connection is refused
    Serve(fd, r);
  });
  EXPECT_EQ(Fetch(server.Url("f.bin"), 1), 0);
  EXPECT_EQ(error_, DownloadError::Connect);
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_TRUE(tmp_.Entries().empty());
}

TEST_F(BadServerTest, UnusableSettingsAndUrls) {
  struct Case {
    const char* url;
    int threads;
    int rangeSize;
    DownloadError expected;
  } cases[] = {
      {"http://127.0.0.1:1/f", 0, 1000, DownloadError::BadSettings},
      {"http://127.0.0.1:1/f", 65, 1000, DownloadError::BadSettings},
      {"http://127.0.0.1:1/f", 4, 0, DownloadError::BadSettings},
      {"https://127.0.0.1/f", 4, 1000, DownloadError::BadUrl},
      {"127.0.0.1/f", 4, 1000, DownloadError::BadUrl},
      {"", 4, 1000, DownloadError::BadUrl},
      {"http://no-such-host.invalid/f", 4, 1000, DownloadError::Resolve},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    CHttpMultiDownload dl;
    dl.Setting(Wide(c.url), Wide(tmp_.File("out.bin")), c.threads, c.rangeSize, nullptr);
    EXPECT_EQ(dl.Start(), 0);
    EXPECT_EQ(g_downloadManager.LastError(), c.expected);
  }
  // Target paths that name no file: empty, or cut short by a NUL.
  for (const std::wstring& path : {std::wstring(), Wide(tmp_.File("a")) + L'\0' + L".exe"}) {
    CHttpMultiDownload dl;
    dl.Setting(L"http://127.0.0.1:1/f", path, 4, 1000, nullptr);
    EXPECT_EQ(dl.Start(), 0);
    EXPECT_EQ(g_downloadManager.LastError(), DownloadError::BadSettings);
  }
  EXPECT_TRUE(tmp_.Entries().empty());
}

TEST_F(BadServerTest, UnwritableTargetFails) {
  ScriptedServer server([](int fd, const ScriptedRequest& r, ScriptedServer&) { Serve(fd, r); });
  CHttpMultiDownload dl;
  dl.Setting(Wide(server.Url("f.bin")), Wide(tmp_.File("no-such-folder/out.bin")), 2, kRangeSize, nullptr);
  EXPECT_EQ(dl.Start(), 0);
  EXPECT_EQ(g_downloadManager.LastError(), DownloadError::Write);
  EXPECT_TRUE(tmp_.Entries().empty());
}

}  // namespace
