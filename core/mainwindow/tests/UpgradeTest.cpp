// The upgrade road against an nginx the test starts: the version file's
// table, a missing file and a silent server, then downloads compared byte
// for byte and started only with a good signature (keys and signatures from
// the openssl command), stopped while throttled, and abandoned when the
// options window goes mid-download.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/mainwindow/Upgrade.h"
#include "platform/shell/Spawn.h"
#include "platform/win32/Clock.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using upgrade::CheckOutcome;

namespace {

// The bytes of the text without a closing zero; zero bytes inside it are kept.
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// Polls on the steady clock, so a scaled platform clock does not shorten the wait. The condition
// is tried once more after the deadline, so a change during the last sleep still counts.
bool Eventually(const std::function<bool()>& done, int ms = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// The options window as the road sees it: everything recorded.
struct RecordingView : IUpgradeView {
  // Guards the recorded lists, since the download's thread reports to the view while the test
  // reads it. The save path and the ask counter are outside it: set the path before Begin and read
  // the counter after Join.
  std::mutex m;
  std::vector<std::string> events;
  std::vector<platform::WString> messages;
  std::vector<int> positions;
  std::string savePath;
  int asked = 0;

  void Add(const std::string& e) {
    std::lock_guard<std::mutex> l(m);
    events.push_back(e);
  }
  std::string AskSavePath(platform::Event&) override {
    Add("ask");
    ++asked;
    // An empty path stands for a cancelled save dialog.
    return savePath;
  }
  void ShowDownloading(bool shown) override { Add(shown ? "shown" : "hidden"); }
  void SetProgressPos(int percent) override {
    std::lock_guard<std::mutex> l(m);
    positions.push_back(percent);
  }
  void EnableCheckCommand() override { Add("enable"); }
  void ShowMessage(const platform::WString& text) override {
    std::lock_guard<std::mutex> l(m);
    messages.push_back(text);
  }
  bool StartProgram(const std::string& path) override {
    Add("start");
    // The saved file is really started, so the marker it leaves proves that it ran.
    return platform::SpawnDetached(path, {});
  }
  std::vector<platform::WString> Messages() {
    // Hands out a copy made under the lock, so the caller can compare it without holding the lock.
    std::lock_guard<std::mutex> l(m);
    return messages;
  }
  bool Has(const std::string& e) {
    std::lock_guard<std::mutex> l(m);
    return std::find(events.begin(), events.end(), e) != events.end();
  }
};

// The command's output is discarded, so a failure shows the command line instead. The assertion
// returns only from this helper; the calling test goes on with the failure recorded.
void OpenSsl(const std::string& args) {
  const std::string command = "openssl " + args + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A missing file gives an empty vector, not an error.
std::vector<uint8_t> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Upgrade : public ::testing::Test {
 protected:
  // nginx serving the upgrade folder; throttled: the program at 40 kB/s a
  // connection.
  void StartNginx(bool throttled) {
    const std::string locations =
        throttled ? "    location = /UpgradeR-KT404/rkt404-upgrade.exe { limit_rate 40k; }\n" : "";
    ASSERT_TRUE(nginx.Start(locations));
    // The port is known only once nginx has started. The key is just a path at this point;
    // MakeProgram writes the file, which has to happen before a download begins.
    server.host = "127.0.0.1";
    server.port = nginx.Port();
    server.keyPath = P("key.pub");
  }
  std::string P(const std::string& name) const { return (dir.path / name).string(); }
  // The program: a script that leaves a marker when it runs, padded to a
  // few ranges; its signature by our key (and one by another key).
  void MakeProgram(size_t padding = 400000) {
    OpenSsl("genpkey -algorithm ed25519 -out " + P("key.pem"));
    OpenSsl("pkey -in " + P("key.pem") + " -pubout -out " + P("key.pub"));
    OpenSsl("genpkey -algorithm ed25519 -out " + P("other.pem"));
    // The script exits before its last line, and that line opens with a comment sign, so the
    // padding changes the size but is never run as commands.
    std::string script = "#!/bin/sh\ntouch '" + P("ran") + "'\nexit 0\n#";
    script.append(padding, 'x');
    script += "\n";
    program = Text(script);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // openssl signs it. The signed bytes are the same ones nginx serves.
    std::ofstream(dir.path / "program", std::ios::binary) << script;
    OpenSsl("pkeyutl -sign -rawin -inkey " + P("key.pem") + " -in " + P("program") + " -out " + P("good.sig"));
    OpenSsl("pkeyutl -sign -rawin -inkey " + P("other.pem") + " -in " + P("program") + " -out " + P("foreign.sig"));
    nginx.AddFile("UpgradeR-KT404/rkt404-upgrade.exe", program);
  }
  void Serve(const char* sigName) {
    nginx.AddFile("UpgradeR-KT404/rkt404-upgrade.exe.sig", FileBytes(dir.path / sigName));
  }

  testsupport::TempDir dir{"upgrade"};
  NginxServer nginx;
  upgrade::Server server;
  std::vector<uint8_t> program;
  RecordingView view;
};

// Up to two digits after the marker count, so 123 gives 12. A marker without digits gives 0, and
// no marker, or one in lower case, gives -1.
TEST(UpgradeVersion, MarkerTable) {
  struct Case {
    std::string text;
    int version;
  };
  const Case cases[] = {
      {"<v>KRTX404QZ04</v>", 4},
      {"KRTX404QZ03", 3},
      {"KRTX404QZ2", 2},
      {"KRTX404QZ1x", 1},
      {"KRTX404QZ", 0},
      {"KRTX404QZab", 0},
      {"KRTX404QZ123", 12},
      {"krtx404qz05", -1},
      {"nothing here", -1},
      {std::string("ab\0KRTX404QZ05", 14), -1},  // the text ends at its zero byte
  };
  for (const Case& c : cases) EXPECT_EQ(upgrade::VersionNumber(c.text), c.version) << c.text;
}

TEST_F(Upgrade, VersionFileOutcomes) {
  StartNginx(false);
  struct Case {
    const char* what;
    std::string body;
    CheckOutcome outcome;
  };
  // Only the first 1023 bytes of the version file are searched. Here the marker starts right after
  // them; in the next body 1012 spaces, 9 marker characters and 2 digits end exactly at 1023.
  std::string late(1023, ' ');
  late += "KRTX404QZ09";
  std::string edge(1012, ' ');  // the marker and its two digits end at byte 1023
  edge += "KRTX404QZ04";
  std::string garbage;
  // The values run from 1 to 251 and never reach 0, so the text is not ended early by a zero byte.
  for (uint64_t i = 0; i < 3000000; ++i) garbage += static_cast<char>((i * 7919) % 251 + 1);
  const Case cases[] = {
      {"newer", "<version>KRTX404QZ04</version>", CheckOutcome::Newer},
      {"same", "KRTX404QZ03", CheckOutcome::NotNewer},
      {"older", "KRTX404QZ02", CheckOutcome::NotNewer},
      {"no marker", "<version>4</version>", CheckOutcome::NoMarker},
      {"marker past byte 1023", late, CheckOutcome::NoMarker},
      {"marker within 1023 bytes", edge, CheckOutcome::Newer},
      {"huge garbage", garbage, CheckOutcome::NoMarker},
      {"empty", "", CheckOutcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nginx.AddFile("UpgradeR-KT404/R-KT404.xml", Text(c.body));
    // The running version is 3, so 4 in the file is newer while 3 and 2 are not. An empty file
    // counts as a failure, not as a missing marker.
    EXPECT_EQ(upgrade::CheckVersion(server, 3), c.outcome);
  }
  fs::remove(nginx.Folder() + "/www/UpgradeR-KT404/R-KT404.xml");
  EXPECT_EQ(upgrade::CheckVersion(server, 3), CheckOutcome::Failed);  // 404
  // An empty host, which is how the settings say that there is no server, fails the check too.
  upgrade::Server none = server;
  none.host.clear();
  EXPECT_EQ(upgrade::CheckVersion(none, 3), CheckOutcome::Failed);
}

TEST_F(Upgrade, SilentServerEndsWithinItsTimeOut) {
  StartNginx(false);
  // A listener that takes connections and never answers.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The system completes connections to a listening socket without an accept, so the client
  // connects and then waits for an answer that does not come.
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof a;
  // The port was left at 0 for the system to choose, so the real one has to be read back.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  upgrade::Server silent = server;
  silent.port = ntohs(a.sin_port);
  // The client's time-out runs on the scaled clock, while the limit below is in real seconds.
  platform::ScaledClock fast(100);
  platform::SetClock(&fast);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(upgrade::CheckVersion(silent, 3), CheckOutcome::Failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Must come before the function ends, since the installed clock is a local object.
  platform::SetClock(nullptr);
  close(fd);
}

TEST_F(Upgrade, GoodSignatureDownloadedComparedAndStarted) {
  StartNginx(false);
  MakeProgram();
  Serve("good.sig");
  view.savePath = P("saved/RKT404-Upgrade.exe");
  fs::create_directories(dir.path / "saved");
  CUpgradeDownload road(view);
  ASSERT_TRUE(road.Begin(server));
  EXPECT_TRUE(road.Downloading());
  // After Join the thread has finished, so the file and the recorded events no longer change.
  road.Join();
  EXPECT_FALSE(road.Downloading());
  EXPECT_EQ(FileBytes(view.savePath), program);
  // The mode must be exactly 0700: the owner needs to execute the file, and nobody else gets
  // access.
  EXPECT_EQ(fs::status(view.savePath).permissions() & fs::perms::all, fs::perms::owner_all);
  ASSERT_EQ(view.Messages(), std::vector<platform::WString>{u"Downloaded Sucessfully!"});
  // The program is started detached and Join does not wait for it, so its marker is polled for.
  EXPECT_TRUE(Eventually([&] { return fs::exists(dir.path / "ran"); }));
  EXPECT_TRUE(view.Has("shown") && view.Has("hidden") && view.Has("enable"));
  // The bar only ever moved forward, up to the last range's 99.
  std::lock_guard<std::mutex> l(view.m);
  ASSERT_FALSE(view.positions.empty());
  EXPECT_TRUE(std::is_sorted(view.positions.begin(), view.positions.end()));
  EXPECT_EQ(view.positions.back(), 99);
}

// Each refusal must give one message with its own reason and a note that the file was deleted. The
// view is shared by all cases, so the check for "start" also covers the cases before.
TEST_F(Upgrade, RefusedSignaturesDeleteTheFileAndStartNothing) {
  StartNginx(false);
  MakeProgram(1000);
  struct Case {
    const char* what;
    const char* sig;  // null: none on the server
    std::string key;
    const char16_t* why;
  };
  const Case cases[] = {
      {"foreign", "foreign.sig", "key.pub", u"does not match"},
      {"missing", nullptr, "key.pub", u"could not be fetched"},
      {"key unreadable", "good.sig", "absent.pub", u"missing or unusable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the signature left by the previous case; without this the "missing" case would find
    // one.
    fs::remove(nginx.Folder() + "/www/UpgradeR-KT404/rkt404-upgrade.exe.sig");
    if (c.sig) Serve(c.sig);
    view.messages.clear();
    view.savePath = P("RKT404-Upgrade.exe");
    upgrade::Server s = server;
    s.keyPath = P(c.key);
    CUpgradeDownload road(view);
    ASSERT_TRUE(road.Begin(s));
    road.Join();
    EXPECT_FALSE(fs::exists(view.savePath));
    const auto messages = view.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.why), platform::WString::npos);
    EXPECT_NE(messages[0].find(u"deleted"), platform::WString::npos);
    EXPECT_FALSE(view.Has("start"));
  }
  // A changed byte in the served program.
  Serve("good.sig");
  // One flipped bit in the served copy, while the signature still belongs to the original bytes.
  program[40] ^= 1;
  nginx.AddFile("UpgradeR-KT404/rkt404-upgrade.exe", program);
  view.messages.clear();
  CUpgradeDownload road(view);
  ASSERT_TRUE(road.Begin(server));
  road.Join();
  EXPECT_FALSE(fs::exists(view.savePath));
  EXPECT_FALSE(fs::exists(dir.path / "ran"));
}

// At 40 kB/s, 3000000 bytes take over a minute on one connection, so the stop arrives well before
// the end.
TEST_F(Upgrade, StopDuringAThrottledDownload) {
  StartNginx(true);
  MakeProgram(3000000);
  Serve("good.sig");
  view.savePath = P("RKT404-Upgrade.exe");
  CUpgradeDownload road(view);
  ASSERT_TRUE(road.Begin(server));
  // A first progress value shows that data is arriving, so the stop hits a running transfer and
  // not its preparation.
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard<std::mutex> l(view.m);
    return !view.positions.empty();
  }));
  road.StopDownload();  // the connection page's, on hang-up
  // The download counts as over as soon as the stop returns, before the thread is joined.
  EXPECT_FALSE(road.Downloading());
  road.Join();
  ASSERT_EQ(view.Messages(), std::vector<platform::WString>{u"Downloading failed, Please check network connection!"});
  EXPECT_TRUE(view.Has("hidden"));
  EXPECT_TRUE(view.Has("enable"));
  EXPECT_FALSE(view.Has("start"));
  EXPECT_FALSE(fs::exists(view.savePath));
  // The percentage is static and outlives a download, so a stop has to set it back to 0 for the
  // next one.
  EXPECT_EQ(CUpgradeDownload::LatestPercent(), 0);
  // A later hang-up finds nothing to stop.
  road.StopDownload();
  EXPECT_EQ(view.Messages().size(), 1u);
}

// Destroying the road must stop the transfer and wait for its thread, because the thread reports
// to a view that may go next. Unlike StopDownload, this gives no message.
TEST_F(Upgrade, WindowGoingMidDownloadStopsAndWaitsForTheThread) {
  StartNginx(true);
  MakeProgram(3000000);
  Serve("good.sig");
  view.savePath = P("RKT404-Upgrade.exe");
  auto road = std::make_unique<CUpgradeDownload>(view);
  ASSERT_TRUE(road->Begin(server));
  ASSERT_TRUE(Eventually([&] { return view.Has("shown"); }));
  const auto start = std::chrono::steady_clock::now();
  road.reset();
  // Five seconds is far less than the throttled transfer needs, so the destructor cannot have
  // waited for it to complete.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(fs::exists(view.savePath));
  EXPECT_FALSE(view.Has("start"));
  EXPECT_TRUE(view.Messages().empty());
}

// No program is put on the server, since a cancelled dialog must end the road before anything is
// fetched. The check command still has to be enabled again.
TEST_F(Upgrade, CancelledSaveDialogLeavesNoDownloadBehind) {
  StartNginx(false);
  view.savePath.clear();
  CUpgradeDownload road(view);
  ASSERT_TRUE(road.Begin(server));
  road.Join();
  EXPECT_FALSE(road.Downloading());
  EXPECT_EQ(view.asked, 1);
  EXPECT_TRUE(view.Has("enable"));
  EXPECT_FALSE(view.Has("shown"));
  road.StopDownload();
  EXPECT_TRUE(view.Messages().empty());
}

// Values can arrive out of order, so a lower one is ignored: 20 after 30 keeps 30, and even the
// final 0 keeps 99. The value is static, so the first step relies on it starting at 10 or less.
TEST(UpgradeProgress, OutOfOrderValuesKeepTheHighest) {
  const int fed[] = {10, 30, 20, 99, 50, 0};
  const int kept[] = {10, 30, 30, 99, 99, 99};
  for (size_t i = 0; i < std::size(fed); ++i) {
    CUpgradeDownload::OnDownloadProgress(fed[i]);
    EXPECT_EQ(CUpgradeDownload::LatestPercent(), kept[i]) << i;
  }
}

}  // namespace
