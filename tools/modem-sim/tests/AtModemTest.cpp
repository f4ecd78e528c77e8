// The simulated modem's AT side as a peer: answers, faults, the control
// socket, and the program's registration for its lifetime.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <filesystem>
#include <thread>

#include "platform/serial/SerialPort.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/ControlServer.h"
#include "tools/modem-sim/SmsStorage.h"

// Plays the host side of the simulated AT modem. The fixture starts the modem, opens its port
// through the dashboard's SerialPort and turns echo off; tests then send commands and compare the
// exact text that comes back. State is changed behind the port by Update, by SmsStorage or by
// ControlServer commands, and the effect is read from the port as an answer or an unprompted line.
// The last test uses no fixture and runs the modem-sim program itself, watching its registration
// folder.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// Reads from the port until `until` has arrived (or a real-time bound passes).
std::string ReadUntil(platform::SerialPort& port, const std::string& until) {
  std::string got;
  char buf[256];
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Searches all the text so far, so a marker split over two reads is still found. Bytes that
  // arrive after the marker in the same read are returned too. When time runs out the partial text
  // is returned, and the caller's comparison fails showing it.
  while (got.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
    size_t n = 0;
    if (port.Read(buf, sizeof buf, n, 200) == platform::SerialStatus::Ok) got.append(buf, n);
  }
  return got;
}

// Ends the command with a carriage return and reads the reply. The marker should be the end of the
// answer: whatever is left unread turns up in front of the next one.
std::string Ask(platform::SerialPort& port, const std::string& command, const std::string& until) {
  size_t n;
  std::string c = command + "\r";
  port.Write(c.data(), c.size(), n, 1000);
  return ReadUntil(port, until);
}

class AtModemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(port.Open(sim.AtPortPath(), 19200));
    // With echo on, each answer would begin with the command itself.
    sim.Update([](modemsim::AtModemState& s) { s.echo = false; });
  }
  modemsim::AtModem sim;
  platform::SerialPort port;
};

TEST_F(AtModemTest, AnswersInTheShapesTheParsersNeed) {
  struct Row {
    const char* command;
    const char* answer;
  } rows[] = {
      {"AT$HMIN?", "\r\n$HMIN: 0,0\r\n\r\nOK\r\n"},
      {"AT+CSQ", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n"},
      {"AT+COPS?", "\r\n+COPS: 0,0,\"Orvo Net\"\r\n\r\nOK\r\n"},
      {"AT+CAD?", "\r\n0\r\n\r\nOK\r\n"},
      {"AT$CSMSS?", "\r\n$CSMSS: 1\r\n\r\nOK\r\n"},
      {"AT^NOSUCH", "\r\nERROR\r\n"},
  };
  // The marker is the answer's last four characters: "OK\r\n" for a success, "OR\r\n" for ERROR.
  for (const Row& r : rows) EXPECT_EQ(Ask(port, r.command, std::string(r.answer).substr(std::strlen(r.answer) - 4)), r.answer);
  sim.Update([](modemsim::AtModemState& s) { s.echo = true; });
  // The echo is the command with its carriage return, "AT\r", and the normal answer follows it,
  // hence two carriage returns in a row.
  EXPECT_EQ(Ask(port, "AT", "OK\r\n"), "AT\r\r\nOK\r\n");
}

// A message stored or delivered without a time of its own carries the time
// it arrived, so the lists sort as they came.
TEST_F(AtModemTest, MessagesCarryTheTimeTheyArrived) {
  modemsim::SmsStorage sms(sim);
  sms.SetCapacity("ME", 5);
  // Taken before storing, so the message's time must fall between this and the time after the
  // read, with a second of slack at each end.
  const std::time_t before = std::time(nullptr);
  modemsim::SimMessage message;
  message.number = "5550004";
  message.text = u"hi";
  ASSERT_EQ(sms.Store("ME", message), 0);
  // Selects the ME store, so that index 0 in the next command is the message just stored.
  Ask(port, "AT+CPMS=\"ME\"", "OK");
  const std::string answer = Ask(port, "AT+CMGR=0", "OK");
  const size_t at = answer.find("\"5550004\",\"");
  ASSERT_NE(at, std::string::npos) << answer;
  std::tm stamp{};
  // The quoted number, the comma and the opening quote make 11 characters; the time stamp is the
  // next 17, as in 24/05/06,07:08:09.
  std::istringstream in(answer.substr(at + 11, 17));
  in >> std::get_time(&stamp, "%y/%m/%d,%H:%M:%S");
  ASSERT_FALSE(in.fail()) << answer;
  // -1 lets mktime work out whether daylight saving applies; the parsed text does not say.
  stamp.tm_isdst = -1;
  const std::time_t when = std::mktime(&stamp);
  EXPECT_GE(when, before - 1) << answer;
  EXPECT_LE(when, std::time(nullptr) + 1) << answer;
}

TEST_F(AtModemTest, ControlSocket) {
  // The process id keeps test runs going on at the same time from sharing a socket path.
  const std::string path = (fs::temp_directory_path() / ("modem-sim-ctl-" + std::to_string(::getpid()))).string();
  modemsim::ControlServer server(sim);
  ASSERT_TRUE(server.Start(path));
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Sends one line and takes one receive of up to 128 bytes as the reply, so each command must be
  // answered before the next is sent.
  auto control = [&](const std::string& line) {
    std::string l = line + "\n";
    EXPECT_EQ(::send(fd, l.data(), l.size(), MSG_NOSIGNAL), static_cast<ssize_t>(l.size()));
    char buf[128];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
  };
  EXPECT_EQ(control("inject +RSSI: 5"), "ok\n");
  EXPECT_EQ(ReadUntil(port, "+RSSI: 5\r\n"), "\r\n+RSSI: 5\r\n");
  EXPECT_EQ(control("fault AT+CSQ cme 30"), "ok\n");
  EXPECT_EQ(Ask(port, "AT+CSQ", "30\r\n"), "\r\n+CME ERROR: 30\r\n");
  EXPECT_EQ(control("set hmin 2 3"), "ok\n");
  // The text lands inside the answer to that command, between its information line and the final
  // OK.
  EXPECT_EQ(control("inject-into AT$HMIN? Srv status: 1"), "ok\n");
  EXPECT_EQ(Ask(port, "AT$HMIN?", "OK\r\n"), "\r\n$HMIN: 2,3\r\n\r\nSrv status: 1\r\n\r\nOK\r\n");
  // The backslashes are sent as characters, because a real newline would end the control line; the
  // server turns them into control characters.
  EXPECT_EQ(control("raw \\r\\nRING\\r\\n"), "ok\n");
  EXPECT_EQ(ReadUntil(port, "RING\r\n"), "\r\nRING\r\n");
  EXPECT_EQ(control("fault AT bogus"), "error unknown fault\n");
  EXPECT_FALSE(server.UnplugRequested());
  EXPECT_EQ(control("unplug"), "ok\n");
  EXPECT_TRUE(server.UnplugRequested());
  ::close(fd);
}

TEST_F(AtModemTest, AnnouncesTheNetworkOnceTheRadioIsOnAndOnEachChange) {
  // Execute runs a command without the socket, so the server is not started. Its replies have no
  // trailing newline.
  modemsim::ControlServer control(sim);
  // Radio off: a change says nothing.
  EXPECT_EQ(control.Execute("set roaming 1"), "ok");
  // An announcement caused by the change would be read together with this answer.
  const std::string off = Ask(port, "AT", "OK\r\n");
  EXPECT_EQ(off.find("Roaming status"), std::string::npos) << off;
  // Reads up to +QCPDSI: 0, the last line of the announcement, rather than to OK, which comes
  // before it.
  std::string on = Ask(port, "AT+RF=1", "+QCPDSI: 0\r\n");
  EXPECT_NE(on.find("OK\r\n"), std::string::npos);
  const char* announced[] = {"+RSSI: 3", "Network status: 1", "Network Service: 2", "Roaming status: 1",
                             "Current PLMN: \"Orvo Net\"", "Srv status: 2", "+QCPDSI: 0"};
  size_t at = on.find("OK\r\n");
  for (const char* line : announced) {
    // The surrounding line ends make this match a whole line, not part of a longer one.
    size_t found = on.find(std::string("\r\n") + line + "\r\n");
    ASSERT_NE(found, std::string::npos) << line << " in " << on;
    EXPECT_GT(found, at) << line;  // in this order, after the answer
    at = found;
  }
  // Each of these three changes brings an announcement ending in +QCPDSI: 0; reading up to it
  // leaves the port empty for the next change.
  EXPECT_EQ(control.Execute("set service 0"), "ok");
  EXPECT_NE(ReadUntil(port, "+QCPDSI: 0\r\n").find("Srv status: 0"), std::string::npos);
  EXPECT_EQ(control.Execute("set technology 3"), "ok");
  EXPECT_NE(ReadUntil(port, "+QCPDSI: 0\r\n").find("Network status: 3"), std::string::npos);
  EXPECT_EQ(control.Execute("set network 9"), "ok");
  EXPECT_NE(ReadUntil(port, "+QCPDSI: 0\r\n").find("Network Service: 9"), std::string::npos);
  EXPECT_EQ(control.Execute("set handset 1"), "ok");
  EXPECT_NE(ReadUntil(port, "HANDSET_NOTIFY: 1\r\n").find("HANDSET_NOTIFY: 1"), std::string::npos);
  EXPECT_EQ(control.Execute("set service x"), "error value");
}

TEST_F(AtModemTest, PinStateWithTries) {
  modemsim::ControlServer control(sim);
  struct Row {
    const char* control;  // nullptr: none
    const char* command;
    const char* answer;
  } rows[] = {
      {nullptr, "AT+CPIN?", "\r\n+CPIN: READY\r\n\r\nOK\r\n"},
      {nullptr, "AT$CPINS?", "\r\n$CPINS: 0,3,10\r\n\r\nOK\r\n"},
      {"set pin pin 3 10", "AT+CPIN?", "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"},
      {nullptr, "AT+CPIN=\"0000\"", "\r\n+CME ERROR: incorrect password\r\n"},
      {nullptr, "AT$CPINS?", "\r\n$CPINS: 0,2,10\r\n\r\nOK\r\n"},
      {nullptr, "AT+CPIN=\"1234\"", "\r\nOK\r\n"},
      {nullptr, "AT$CPINS?", "\r\n$CPINS: 0,3,10\r\n\r\nOK\r\n"},
      {"set pin pin 1 10", "AT+CPIN=\"0000\"", "\r\n+CME ERROR: SIM PUK required\r\n"},
      {nullptr, "AT+CPIN?", "\r\n+CPIN: SIM PUK\r\n\r\nOK\r\n"},
      {nullptr, "AT+CPIN=\"12345678\",\"4321\"", "\r\nOK\r\n"},
      {nullptr, "AT+CPIN?", "\r\n+CPIN: READY\r\n\r\nOK\r\n"},
  };
  // The rows build on each other and must run in order. From three tries a wrong PIN leaves two,
  // and the right one restores three. With a single try left, a wrong PIN locks the SIM until the
  // PUK is given with a new PIN.
  for (const Row& r : rows) {
    if (r.control) {
      ASSERT_EQ(control.Execute(r.control), "ok");
    }
    std::string a(r.answer);
    EXPECT_EQ(Ask(port, r.command, a.substr(a.size() - 4)), r.answer) << r.command;
  }
}

TEST_F(AtModemTest, UnplugHangsUpTheHostSide) {
  sim.Unplug();
  char buf[16];
  size_t n = 0;
  // The read must report the removal instead of running into its five-second limit.
  EXPECT_EQ(port.Read(buf, sizeof buf, n, 5000), platform::SerialStatus::Removed);
  EXPECT_EQ(n, 0u);
}

TEST(ModemSimProgram, RegistersWhileItRunsAndRemovesItselfOnSigterm) {
  const fs::path folder = fs::temp_directory_path() / ("modem-sim-devices-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string program = DASH_BINARY_DIR "/tools/modem-sim/modem-sim";
  // A writable copy, because argv takes non-const pointers.
  std::string f = folder.string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--sim-folder"), f.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  auto count = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
  // Waits up to ten seconds (1000 times 10 ms) for both registration entries to appear.
  for (int i = 0; i < 1000 && count() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(count(), 2);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A normal exit shows that the program handled SIGTERM and was not killed by it.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Counted after waitpid, when the program has ended and can no longer change the folder.
  EXPECT_EQ(count(), 0);
  fs::remove_all(folder);
}

}  // namespace
