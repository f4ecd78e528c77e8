// Downloads from an nginx started by the test on 127.0.0.1 (a high port, so
// every case also shows that the URL's port is used).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "download/DownloadManager.h"
#include "download/HttpMultiDownload.h"
#include "tests/support/NginxServer.h"
#include "download/tests/TestSupport.h"
#include "platform/win32/Event.h"

namespace {

// Gives its suite one nginx, each test a fresh temporary folder and an emptied ProgressLog.
// CHttpMultiDownload objects share the running download, which is why tests can stop it through a
// new object.
class NginxDownloadTest : public ::testing::Test {
 protected:
  // googletest runs this once per suite, so NginxSizeTest, which inherits it, starts its own nginx
  // in the same static pointer once the previous suite's teardown has cleared it.
  static void SetUpTestSuite() {
    server_ = new NginxServer;
    // max_ranges 0 makes nginx answer a Range request with 200 and the whole file; limit_rate caps
    // the bytes per second of each request.
    ASSERT_TRUE(server_->Start("    location /noranges/ { max_ranges 0; }\n"
                               "    location /slow/ { limit_rate 64k; }\n"))
        << "nginx did not start";
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ProgressLog::Reset(); }

  // Runs one whole download; the result is the byte count, or 0 on failure. Tests read LastError
  // afterwards, so the closing Stop must not replace the error that Start left.
  long long Fetch(const std::string& urlPath, const std::string& target, int threads, int rangeSize,
                  DownloadProgressFn progress = &ProgressLog::Callback) {
    CHttpMultiDownload dl;
    dl.Setting(Wide(server_->Url(urlPath)), Wide(target), threads, rangeSize, progress);
    const long long n = dl.Start();
    dl.Stop();
    return n;
  }

  static NginxServer* server_;
  TempFolder tmp_;
};
NginxServer* NginxDownloadTest::server_ = nullptr;

struct SizeCase {
  // Becomes both the served file's name and the googletest case name, so it must be unique and
  // hold only letters, digits or underscores.
  const char* name;
  size_t size;
  int rangeSize;
  int threads;
  std::vector<int> percents;  // sorted; empty: only the last must be 99
};

// googletest finds this by argument-dependent lookup and prints the name instead of raw bytes; it
// has to stay in SizeCase's namespace.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class NginxSizeTest : public NginxDownloadTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(NginxSizeTest, FileArrivesByteForByteWithItsProgressValues) {
  const SizeCase& c = GetParam();
  const auto data = TestBytes(c.size, static_cast<uint32_t>(c.size));
  const std::string name = std::string("sizes/") + c.name + ".bin";
  server_->AddFile(name, data);
  const std::string target = tmp_.File("out.bin");

  ASSERT_EQ(Fetch(name, target, c.threads, c.rangeSize), static_cast<long long>(c.size));
  EXPECT_EQ(ReadAll(target), data);
  EXPECT_EQ(tmp_.Entries(), std::vector<std::string>{"out.bin"});
  // Workers finish in no fixed order, so the values are compared sorted.
  const auto got = ProgressLog::Sorted();
  // Rounds up, as a short last range still counts: 5 * 8192 + 123 = 41083 bytes give (41083 +
  // 8191) / 8192 = 6. One callback is expected per range.
  const size_t ranges = (c.size + c.rangeSize - 1) / c.rangeSize;
  ASSERT_EQ(got.size(), std::max<size_t>(ranges, 1));
  EXPECT_EQ(got.back(), 99);
  if (!c.percents.empty()) {
    EXPECT_EQ(got, c.percents);
  }
}

// The listed percents fit 100 * k / ranges rounded down, minus 1: three ranges give 33 - 1, 66 - 1
// and 100 - 1. MoreThreadsThanRanges cuts 20000 bytes into 3 ranges for 10 threads.
INSTANTIATE_TEST_SUITE_P(
    Sizes, NginxSizeTest,
    ::testing::Values(SizeCase{"SmallerThanOneRange", 1000, 16384, 4, {99}},
                      SizeCase{"ExactlyTenRanges", 10 * 8192, 8192, 4, {9, 19, 29, 39, 49, 59, 69, 79, 89, 99}},
                      SizeCase{"ThreeRanges", 3 * 10000, 10000, 3, {32, 65, 99}},
                      SizeCase{"NotAMultipleOfTheRange", 5 * 8192 + 123, 8192, 3, {}},
                      SizeCase{"MoreThreadsThanRanges", 20000, 8192, 10, {}},
                      SizeCase{"DashboardSettings", 3 * 1024 * 1024 + 17, 122880, 10, {}},
                      SizeCase{"OneThreadManyRanges", 300000, 4096, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NginxDownloadTest, OneThreadReportsProgressInAscendingOrder) {
  const auto data = TestBytes(50000, 7);
  server_->AddFile("order.bin", data);
  // 50000 / 5000 gives ten ranges, and with a single worker the unsorted log is predictable.
  ASSERT_EQ(Fetch("order.bin", tmp_.File("o.bin"), 1, 5000), 50000);
  EXPECT_EQ(ProgressLog::InOrder(), (std::vector<int>{9, 19, 29, 39, 49, 59, 69, 79, 89, 99}));
}

TEST_F(NginxDownloadTest, EmptyFileIsNoDownloadAndLeavesNoFile) {
  server_->AddFile("empty.bin", {});
  EXPECT_EQ(Fetch("empty.bin", tmp_.File("e.bin"), 4, 8192), 0);
  EXPECT_TRUE(tmp_.Entries().empty());
}

// The old content must survive a 404, and the entry count shows that no temporary file stays
// beside it.
TEST_F(NginxDownloadTest, NotFoundFailsAndKeepsAnExistingFile) {
  const std::string target = tmp_.File("old.bin");
  {
    std::FILE* f = std::fopen(target.c_str(), "wb");
    std::fputs("previous", f);
    std::fclose(f);
  }
  EXPECT_EQ(Fetch("missing.bin", target, 4, 8192), 0);
  EXPECT_EQ(g_downloadManager.LastError(), DownloadError::HttpStatus);
  const auto kept = ReadAll(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");
  EXPECT_EQ(tmp_.Entries().size(), 1u);
}

TEST_F(NginxDownloadTest, ServerIgnoringRangesIsFetchedOverOneConnection) {
  const auto data = TestBytes(200000, 11);
  server_->AddFile("noranges/file.bin", data);
  const std::string target = tmp_.File("n.bin");
  ASSERT_EQ(Fetch("noranges/file.bin", target, 4, 16384), 200000);
  EXPECT_EQ(ReadAll(target), data);
  EXPECT_EQ(ProgressLog::InOrder().back(), 99);
}

TEST_F(NginxDownloadTest, StopBeforeStartIsForgottenAndDefaultsApply) {
  const auto data = TestBytes(500000, 13);
  server_->AddFile("defaults.bin", data);
  CHttpMultiDownload dl;
  dl.Setting(Wide(server_->Url("defaults.bin")), Wide(tmp_.File("d.bin")), 2, 1000, &ProgressLog::Callback);
  dl.Stop();  // resets the range size to 204800 and clears the callback
  // Address and target survive the Stop, and that Stop does not cancel this later Start.
  ASSERT_EQ(dl.Start(), 500000);
  EXPECT_EQ(ReadAll(tmp_.File("d.bin")), data);
  EXPECT_TRUE(ProgressLog::InOrder().empty());
}

// Stop from inside the progress callback must not deadlock.
void StopFromCallback(int percent) {
  ProgressLog::Callback(percent);
  CHttpMultiDownload().Stop();
}

TEST_F(NginxDownloadTest, StopFromTheProgressCallback) {
  server_->AddFile("slow/a.bin", TestBytes(400000, 17));
  // 25 ranges over 4 threads leave work outstanding at the first callback; whatever had arrived by
  // then must be thrown away.
  EXPECT_EQ(Fetch("slow/a.bin", tmp_.File("s.bin"), 4, 16384, &StopFromCallback), 0);
  EXPECT_EQ(g_downloadManager.LastError(), DownloadError::Stopped);
  EXPECT_TRUE(tmp_.Entries().empty());
}

// The first callback holds its worker until another thread has called Stop,
// so the download cannot complete first.
std::shared_ptr<platform::Event> g_firstProgress;
// Several workers may wait on this at once or arrive late, so one Set has to release them all.
std::shared_ptr<platform::Event> g_stopDone;
void WaitForStop(int percent) {
  ProgressLog::Callback(percent);
  g_firstProgress->Set();
  g_stopDone->Wait();
}

TEST_F(NginxDownloadTest, StopFromAnotherThread) {
  server_->AddFile("slow/b.bin", TestBytes(400000, 19));
  g_firstProgress = platform::Event::Create(true, false);
  g_stopDone = platform::Event::Create(true, false);
  std::thread stopper([] {
    g_firstProgress->Wait();
    // A worker held in WaitForStop is released only after this returns, so Stop must not wait for
    // running callbacks to end.
    CHttpMultiDownload().Stop();
    g_stopDone->Set();
  });
  EXPECT_EQ(Fetch("slow/b.bin", tmp_.File("t.bin"), 4, 16384, &WaitForStop), 0);
  stopper.join();
  EXPECT_EQ(g_downloadManager.LastError(), DownloadError::Stopped);
  EXPECT_TRUE(tmp_.Entries().empty());
}

// A second Start while one runs is refused and leaves the first alone.
std::atomic<long long> g_nestedResult{-1};
void StartAgain(int percent) {
  ProgressLog::Callback(percent);
  long long expected = -1;
  // Two workers can both see -1 and call Start; the exchange keeps only the first result, and
  // later callbacks skip the attempt.
  if (g_nestedResult.load() == -1) {
    const long long n = CHttpMultiDownload().Start();
    g_nestedResult.compare_exchange_strong(expected, n);
  }
}

TEST_F(NginxDownloadTest, SecondStartWhileOneRunsIsRefused) {
  const auto data = TestBytes(60000, 31);
  server_->AddFile("once.bin", data);
  g_nestedResult = -1;
  ASSERT_EQ(Fetch("once.bin", tmp_.File("once.bin"), 2, 10000, &StartAgain), 60000);
  EXPECT_EQ(g_nestedResult.load(), 0);
  EXPECT_EQ(ReadAll(tmp_.File("once.bin")), data);
  // The refused Start must not leave an error behind in the shared manager.
  EXPECT_EQ(g_downloadManager.LastError(), DownloadError::None);
}

TEST_F(NginxDownloadTest, HostNameTriesEachAddress) {
  // "localhost" may resolve to ::1 first; nginx listens on 127.0.0.1 only.
  const auto data = TestBytes(40000, 29);
  server_->AddFile("local.bin", data);
  CHttpMultiDownload dl;
  dl.Setting(Wide("http://localhost:" + std::to_string(server_->Port()) + "/local.bin"), Wide(tmp_.File("l.bin")), 2,
             10000, nullptr);
  ASSERT_EQ(dl.Start(), 40000);
  EXPECT_EQ(ReadAll(tmp_.File("l.bin")), data);
}

TEST_F(NginxDownloadTest, SecondDownloadAfterAStoppedOneSucceeds) {
  const auto data = TestBytes(100000, 23);
  server_->AddFile("again.bin", data);
  // No download is running here. Setting follows this Stop, inside Fetch, so the range size and
  // callback given there apply.
  CHttpMultiDownload().Stop();
  ASSERT_EQ(Fetch("again.bin", tmp_.File("g.bin"), 3, 10000), 100000);
  EXPECT_EQ(ReadAll(tmp_.File("g.bin")), data);
}

}  // namespace
