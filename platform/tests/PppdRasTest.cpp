// The dial-up stand-in: pppd's log lines as a table; the phone book's file
// (names of any kind, the sealed password, a damaged file); dials through a
// fake pppd that runs the real chat against the simulated modem's data port
// (states, the password only through its pipe, a number that reaches no
// shell, statistics from a tree of counters, drop and hang-up); and Debian's
// real pppd given our argument vector.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/files/FileIo.h"
#include "platform/ras/EntryStore.h"
#include "platform/ras/PppdLog.h"
#include "platform/ras/PppdRas.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/DialupSim.h"

namespace fs = std::filesystem;
using namespace platform::ras;
using platform::WString;

namespace {

const std::string kFakePppd = std::string(DASH_BINARY_DIR) + "/tests-bin/fake-pppd";

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes at the end of its statement, so the text is on file before
// the next call reads it.
void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

TEST(PppdLog, LinesAndExitStatus) {
  // An interface name is taken only if it is one plain word. It later becomes a folder name in the
  // path of the statistics, so "../../etc" must not pass as one. A carriage return at the end of a
  // line does no harm to the match.
  const struct {
    const char* line;
    PppdLogEvent::Kind kind;
    const char* iface;
  } cases[] = {
      {"Serial connection established.", PppdLogEvent::kSerialUp, ""},
      {"Using interface ppp0", PppdLogEvent::kInterface, "ppp0"},
      {"Using interface ../../etc", PppdLogEvent::kNone, ""},
      {"Using interface ppp0 x", PppdLogEvent::kNone, ""},
      {"Connect: ppp0 <--> /dev/ttyUSB1", PppdLogEvent::kAuthenticating, ""},
      {"CHAP authentication succeeded", PppdLogEvent::kAuthenticated, ""},
      {"PAP authentication succeeded\r", PppdLogEvent::kAuthenticated, ""},
      {"CHAP authentication failed", PppdLogEvent::kAuthFailed, ""},
      {"local  IP address 10.64.64.64", PppdLogEvent::kConnected, ""},
      {"Connect script failed", PppdLogEvent::kScriptFailed, ""},
      {"Modem hangup", PppdLogEvent::kHangup, ""},
      {"\x01\x02garbage", PppdLogEvent::kNone, ""},
      {"", PppdLogEvent::kNone, ""},
  };
  for (const auto& c : cases) {
    const PppdLogEvent e = ParsePppdLine(c.line);
    EXPECT_EQ(e.kind, c.kind) << c.line;
    EXPECT_EQ(e.interfaceName, c.iface) << c.line;
  }
  // Status 5 means that pppd was ended by a signal, which does not count as an error. A status
  // without a meaning of its own here, such as 2, becomes the unknown error.
  EXPECT_EQ(PppdExitError(5), kErrorNone);
  EXPECT_EQ(PppdExitError(4), kErrorPortNotAvailable);
  EXPECT_EQ(PppdExitError(8), kErrorNoCarrier);
  EXPECT_EQ(PppdExitError(19), kErrorAuthenticationFailure);
  EXPECT_EQ(PppdExitError(2), kErrorUnknown);
}

TEST(EntryStore, AnyNameRoundTripsAndThePasswordIsSealed) {
  testsupport::TempDir dir("ras-entries");
  // Set before the first store is made, so that files kept under the user's configuration folder
  // land in the temporary one.
  setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1);
  const std::string path = (dir.path / "entries").string();
  // The second name holds what could upset a file of key=value lines: a line break, an equals
  // sign, quotes, and "%41", which must come back as these three characters and not as the letter
  // A.
  const WString names[] = {u"Plain", u"line\nbreak=%41 \"quoted\"", u"Ünïcödé ☎", u"#777"};
  {
    // The inner block ends this store before the next one opens the same path, so what is read
    // back comes from the file and not from memory.
    EntryStore store(path);
    for (const WString& n : names) {
      Entry e;
      e.name = n;
      e.localPhoneNumber = u"*99#";
      e.options = kOptRequireChap | kOptSpecificIpAddr;
      e.dnsAddr = {10, 0, 0, 53};
      ASSERT_TRUE(store.Set(e));
      DialParams p;
      p.entryName = n;
      p.userName = u"user";
      p.password = u"s3cret-pass";
      p.subEntry = 1;
      ASSERT_TRUE(store.SetDialParams(p));
    }
  }
  // Only the owner may read and write the file, mode 0600.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadAll(path).find("s3cret-pass"), std::string::npos);
  EntryStore again(path);
  ASSERT_EQ(again.Names().size(), std::size(names));
  for (const WString& n : names) {
    Entry e;
    ASSERT_TRUE(again.Get(n, e));
    EXPECT_EQ(e.localPhoneNumber, u"*99#");
    EXPECT_EQ(e.dnsAddr, (Address{10, 0, 0, 53}));
    DialParams p;
    ASSERT_TRUE(again.GetDialParams(n, p));
    EXPECT_EQ(p.password, u"s3cret-pass");
    EXPECT_EQ(p.entryName, n);
  }

  // A damaged file: kept aside whole, the entries read whole kept; the
  // last entry, with a value that cannot be read, is left out rather than
  // kept with that value as zero.
  std::string text = ReadAll(path);
  // Text added at the end of the file belongs to the entry written last, so only that one is lost:
  // three of the four names remain.
  text += "options=not-a-number\nbroken line\n";
  WriteFile(path, text);
  EntryStore damaged(path);
  const std::vector<WString> kept = damaged.Names();
  EXPECT_EQ(kept.size(), std::size(names) - 1);
  for (const WString& n : kept) {
    Entry e;
    ASSERT_TRUE(damaged.Get(n, e));
    EXPECT_EQ(e.dnsAddr, (Address{10, 0, 0, 53}));
  }
  EXPECT_NE(damaged.LastError().find("damaged"), std::string::npos);
  EXPECT_TRUE(fs::exists(path + ".bad"));
  EXPECT_NE(ReadAll(path + ".bad").find("broken line"), std::string::npos);
}

// A dial through the fake pppd against the simulated modem.
class PppdDial : public ::testing::Test {
 protected:
  // The modem has to run before anything dials, and the entry "Sim" has to be stored before Dial()
  // can name it. The mode variable is cleared because a test that stopped at a failed ASSERT may
  // have left it set for the whole process.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1);
    setenv("FAKE_PPPD_RECORD", record.c_str(), 1);
    unsetenv("FAKE_PPPD_MODE");
    ASSERT_TRUE(sim.Start());
    PppdRas::Config cfg;
    cfg.pppd = kFakePppd;
    cfg.entriesPath = (dir.path / "entries").string();
    cfg.netRoot = (dir.path / "net").string();
    cfg.scriptRoot = dir.path.string();
    ras = std::make_unique<PppdRas>([this] { return sim.DataPortPath(); }, cfg);
    Entry e;
    e.name = u"Sim";
    e.localPhoneNumber = u"#777";
    e.options = kOptRequireChap;
    ASSERT_EQ(ras->SetEntryProperties(e), 0u);
  }
  void TearDown() override {
    // The dialler has to go first. Its callback uses m, cv and states, which are declared after
    // ras and would otherwise be destroyed before it, and a running dial still uses the modem's
    // port.
    ras.reset();
    sim.Unplug();
  }
  // Starts a dial and leaves its handle in the fixture. The callback can come from another thread,
  // so it records each state under the lock and wakes WaitFor.
  uint32_t Dial(const WString& number = u"#777") {
    DialParams p;
    p.entryName = u"Sim";
    p.phoneNumber = number;
    p.userName = u"user";
    p.password = u"pw-7Hq!x";
    return ras->Dial(
        p,
        [this](uint32_t state, uint32_t error) {
          std::lock_guard<std::mutex> lock(m);
          states.emplace_back(state, error);
          cv.notify_all();
        },
        handle);
  }
  // Searches the whole list, not just its newest entry, so a state that has already passed counts
  // too. A test that dials twice must therefore clear the list in between, or an old state ends
  // the wait at once.
  bool WaitFor(uint32_t state, int ms = 20000) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (auto& s : states)
        if (s.first == state) return true;
      return false;
    });
  }
  std::vector<uint32_t> StateList() {
    std::lock_guard<std::mutex> lock(m);
    std::vector<uint32_t> v;
    for (auto& s : states) v.push_back(s.first);
    return v;
  }

  testsupport::TempDir dir{"ras-dial"};
  std::string record = (dir.path / "record").string();
  modemsim::AtModem sim;
  // Built on sim, so it must be declared after it.
  modemsim::DialupSim dialup{sim};
  std::unique_ptr<PppdRas> ras;
  Handle handle = 0;
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<uint32_t, uint32_t>> states;
};

TEST_F(PppdDial, StatesToConnectedThePasswordOnlyThroughItsPipeAndHangUp) {
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(WaitFor(kStateConnected));
  // The full list is compared, so a state that is missing, repeated or out of order fails the
  // test.
  EXPECT_EQ(StateList(), (std::vector<uint32_t>{0, 1, 3, 5, 6, 14, 0x2000}));
  EXPECT_EQ(dialup.Dialled(), (std::vector<std::string>{"#777"}));
  EXPECT_TRUE(dialup.LineHeld());
  // The fake writes down its arguments and what came through the password pipe. The first place
  // where the password occurs must be right behind its label "password=", which is nine characters
  // long; an earlier one would mean that it also came another way.
  const std::string rec = ReadAll(record);
  EXPECT_NE(rec.find("password=pw-7Hq!x\n"), std::string::npos);
  EXPECT_NE(rec.find("environment-holds-password=0"), std::string::npos);
  EXPECT_NE(rec.find("refuse-pap\n"), std::string::npos);
  // Nowhere else: not an argument, not in the log, the entries or the script folder.
  EXPECT_EQ(rec.find("pw-7Hq!x"), rec.find("password=pw-7Hq!x") + 9);
  for (const auto& line : ras->LogLines(handle)) EXPECT_EQ(line.find("pw-7Hq!x"), std::string::npos);
  // The configuration folder, the entries and the scripts all lie under dir, so one walk covers
  // them. The record is left out because the fake puts the password there on purpose.
  for (const auto& f : fs::recursive_directory_iterator(dir.path)) {
    if (f.is_regular_file() && f.path() != record) {
      EXPECT_EQ(ReadAll(f.path()).find("pw-7Hq!x"), std::string::npos) << f.path();
    }
  }

  ConnStatus status;
  ASSERT_EQ(ras->GetConnectStatus(handle, status), 0u);
  EXPECT_EQ(status.state, kStateConnected);

  // Statistics from the interface's counters; garbage leaves them as they were.
  const fs::path stats = dir.path / "net/ppp0/statistics";
  WriteFile(stats / "tx_bytes", "1000\n");
  WriteFile(stats / "rx_bytes", "5000\n");
  WriteFile(stats / "tx_packets", "10\n");
  WriteFile(stats / "rx_packets", "20\n");
  Stats s;
  ASSERT_EQ(ras->GetConnectionStatistics(handle, s), 0u);
  EXPECT_EQ(s.bytesXmited, 1000u);
  EXPECT_EQ(s.bytesRcved, 5000u);
  // The text starts with digits, so reading just the front part would give 12. The call must fail
  // instead and leave the 5000 from before.
  WriteFile(stats / "rx_bytes", "12ab\n");
  Stats kept = s;
  EXPECT_NE(ras->GetConnectionStatistics(handle, kept), 0u);
  EXPECT_EQ(kept.bytesRcved, 5000u);

  const size_t before = StateList().size();
  ASSERT_EQ(ras->HangUp(handle), 0u);
  EXPECT_EQ(StateList().size(), before);  // nothing more after our own hang-up
  // After the hang-up the handle is no longer known.
  EXPECT_NE(ras->GetConnectStatus(handle, status), 0u);
}

TEST_F(PppdDial, ANumberWithShellCharactersReachesNoShell) {
  const fs::path marker = fs::current_path() / "x";
  // A leftover file from an earlier run would look as if a shell had run the command.
  fs::remove(marker);
  ASSERT_EQ(Dial(u"1;touch x"), 0u);
  ASSERT_TRUE(WaitFor(kStateConnected));
  // The whole text arrives at the modem as one number, semicolon and blank included. The simulated
  // modem reports it in capitals.
  EXPECT_EQ(dialup.Dialled(), (std::vector<std::string>{"1;TOUCH X"}));
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(ReadAll(record).find("touch"), std::string::npos);  // not on pppd's command line
  ras->HangUp(handle);
  // Quotes and backslashes could change the script: refused.
  EXPECT_EQ(Dial(u"1\"\nABORT"), kErrorInvalidParameter);
}

TEST_F(PppdDial, DropAuthFailureAndNoCarrier) {
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(WaitFor(kStateConnected));
  dialup.DropLine();  // the network ends the call
  ASSERT_TRUE(WaitFor(kStateDisconnected));
  // A dial that has ended by itself can still be asked for its exit status; its handle lasts until
  // HangUp().
  EXPECT_EQ(ras->ExitStatus(handle), 16);
  ras->HangUp(handle);

  // Cleared only after the hang-up, when no callback adds to the list any more. Without this
  // WaitFor would find the states of the first dial.
  states.clear();
  setenv("FAKE_PPPD_MODE", "auth-fail", 1);
  ASSERT_EQ(Dial(), 0u);
  ASSERT_TRUE(WaitFor(kStateAuthenticate));
  {
    std::unique_lock<std::mutex> lock(m);
    // The state alone does not show the failure, so this waits until the newest entry carries an
    // error. The list cannot be empty here, since WaitFor has just found an entry in it.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return states.back().second != 0; }));
    EXPECT_EQ(states.back(), std::make_pair(uint32_t{kStateAuthenticate}, uint32_t{kErrorAuthenticationFailure}));
  }
  ConnStatus status;
  ASSERT_EQ(ras->GetConnectStatus(handle, status), 0u);
  EXPECT_EQ(status.error, kErrorAuthenticationFailure);
  ras->HangUp(handle);

  unsetenv("FAKE_PPPD_MODE");
  dialup.ReleaseLine();
  dialup.SetDialAnswer(modemsim::DialupSim::DialAnswer::Busy);
  states.clear();
  ASSERT_EQ(Dial(), 0u);
  // A busy number makes the chat script fail, and pppd then ends with status 8, which is reported
  // as no carrier. The error comes with the same state as a refused password, so only the error
  // code tells the two apart.
  ASSERT_TRUE(WaitFor(kStateAuthenticate));
  EXPECT_EQ(ras->ExitStatus(handle), 8);
  ASSERT_EQ(ras->GetConnectStatus(handle, status), 0u);
  EXPECT_EQ(status.error, kErrorNoCarrier);
}

// Debian's pppd takes our options: without kernel PPP it ends with 4 (no
// kernel support), never 2 (an option it refused).
TEST_F(PppdDial, TheRealPppdAcceptsTheOptions) {
  if (!fs::exists("/usr/sbin/pppd")) GTEST_SKIP() << "pppd is not installed";
  // The pppd path is left at its default here, so this dialler starts the installed program and
  // not the fake. It finds "Sim" because it reads the entries file that SetUp filled.
  PppdRas::Config cfg;
  cfg.entriesPath = (dir.path / "entries").string();
  cfg.scriptRoot = dir.path.string();
  PppdRas real([this] { return sim.DataPortPath(); }, cfg);
  ASSERT_EQ(Dial(), 0u);  // the fake's entry store is the same file
  ras->HangUp(handle);
  Handle h = 0;
  DialParams p;
  p.entryName = u"Sim";
  p.userName = u"user";
  p.password = u"pw";
  std::mutex rm;
  std::condition_variable rcv;
  bool ended = false;
  ASSERT_EQ(real.Dial(
                p,
                [&](uint32_t state, uint32_t error) {
                  std::lock_guard<std::mutex> lock(rm);
                  // Only an error ends the wait; the states before it are passed over.
                  if (state == kStateAuthenticate && error) ended = true;
                  rcv.notify_all();
                },
                h),
            0u);
  std::unique_lock<std::mutex> lock(rm);
  ASSERT_TRUE(rcv.wait_for(lock, std::chrono::seconds(30), [&] { return ended; }));
  // Released before calling into real again, because its callback takes the same lock.
  lock.unlock();
  const int status = real.ExitStatus(h);
  // The log goes into the failure message, since the exit status alone does not say which option
  // pppd disliked.
  std::string log;
  for (const auto& l : real.LogLines(h)) log += l + "\n";
  // With kernel PPP the result depends on the machine, so only a refused option is ruled out.
  // Without it the status must be exactly 4.
  if (fs::exists("/dev/ppp")) {
    EXPECT_NE(status, 2) << log;
  } else {
    EXPECT_EQ(status, 4) << log;
  }
  // The callback refers to rm, rcv and ended, which are declared after real and so go away before
  // it. Hanging up ends the callbacks while they still exist.
  real.HangUp(h);
}

}  // namespace
