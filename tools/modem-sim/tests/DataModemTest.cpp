// The simulated modem's data calls as a terminal program meets them: dial
// results, an abort while dialing, the remote side's script and log, the
// "+++" escape with its guard times, ATO and ATH, carrier drop and RING.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/serial/SerialPort.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/ControlServer.h"
#include "tools/modem-sim/DataModem.h"

namespace {

using modemsim::DataModem;

// Each test runs the simulator and a real serial port on its pty in one process. The test plays
// the terminal program through Send and ReadUntil, and looks at the modem's side directly through
// data and control.
class DataModemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(port.Open(sim.AtPortPath(), 19200));
    // With echo on, the commands the test sends would come back mixed into the text that ReadUntil
    // collects.
    sim.Update([](modemsim::AtModemState& s) { s.echo = false; });
    data.SetDialDelay(20);
    // The guard time must stay below the pauses of 300 and 200 ms in the escape test, which count
    // on it having run out.
    data.SetGuardTime(150);
    data.AttachControl(control);
  }
  void TearDown() override { sim.Unplug(); }
  void Send(const std::string& text) {
    size_t n = 0;
    port.Write(text.data(), text.size(), n, 1000);
  }
  // Reads in slices of at most 50 ms until the marker has come or the time is up. It returns what
  // it has either way, so callers must search the result. Bytes read along with the marker are
  // returned too and are gone for the next call.
  std::string ReadUntil(const std::string& until, int ms = 5000) {
    std::string got;
    char buf[256];
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
      size_t n = 0;
      if (port.Read(buf, sizeof buf, n, 50) == platform::SerialStatus::Ok) got.append(buf, n);
    }
    return got;
  }

  // Members are built in this order, so sim exists when data and control are given it, and it is
  // destroyed after them.
  modemsim::AtModem sim;
  DataModem data{sim};
  modemsim::ControlServer control{sim};
  platform::SerialPort port;
};

TEST_F(DataModemTest, DialResultsComeAfterTheDelay) {
  struct Row {
    const char* result;
    DataModem::State after;
  } rows[] = {
      {"BUSY", DataModem::State::Command},          {"NO CARRIER", DataModem::State::Command},
      {"NO ANSWER", DataModem::State::Command},     {"NO DIALTONE", DataModem::State::Command},
      {"CONNECT 2400", DataModem::State::Online},
  };
  // The CONNECT row has to be last: it leaves the modem online, where a further ATDT would be sent
  // as data instead of dialing.
  for (const Row& row : rows) {
    data.QueueResult(row.result);
    Send("ATDT5551234\r");
    EXPECT_NE(ReadUntil(std::string(row.result) + "\r\n").find(row.result), std::string::npos) << row.result;
    EXPECT_TRUE(data.WaitForState(row.after, 2000)) << row.result;
  }
  EXPECT_EQ(data.Dialed().back(), "5551234");
  // On line, commands are data: the carrier goes first.
  data.DropCarrier();
  EXPECT_NE(ReadUntil("NO CARRIER").find("NO CARRIER"), std::string::npos);
  // Pulse dialing and the plain answers.
  Send("ATH\r");
  EXPECT_NE(ReadUntil("OK").find("OK"), std::string::npos);
  Send("ATI\r");
  EXPECT_NE(ReadUntil("OK").find("Simulated data modem"), std::string::npos);
  // The long delay holds the modem in Dialing while the test checks the state and sends its key.
  // With the 20 from SetUp the call could be over first.
  data.SetDialDelay(2000);
  Send("ATDP123\r");
  ASSERT_TRUE(data.WaitForState(DataModem::State::Dialing, 2000));
  EXPECT_EQ(data.Dialed().back(), "123");
  // A key while dialing abandons the call.
  Send("x");
  EXPECT_NE(ReadUntil("NO CARRIER").find("NO CARRIER"), std::string::npos);
  EXPECT_EQ(data.state(), DataModem::State::Command);
}

TEST_F(DataModemTest, RemoteSideFollowsItsScriptAndTheEscapeNeedsItsGuardTimes) {
  std::string reply;
  ASSERT_TRUE(control.Execute("data result CONNECT 14400") == "ok");
  control.Execute("data send login: ");
  // The doubled backslash puts a backslash and an r into the verb, not a carriage return. The log
  // verb below answers in the same escaped form.
  control.Execute("data await joe\\r");
  control.Execute("data send Password: ");
  control.Execute("data await secret\\r");
  control.Execute("data send \\r\\nWelcome\\r\\n$ ");
  Send("ATDT1\r");
  EXPECT_NE(ReadUntil("login: ").find("CONNECT 14400\r\nlogin: "), std::string::npos);
  Send("joe\r");
  EXPECT_NE(ReadUntil("Password: ").find("Password: "), std::string::npos);
  Send("secret\r");
  EXPECT_NE(ReadUntil("$ ").find("Welcome"), std::string::npos);
  EXPECT_EQ(control.Execute("data log"), "ok joe\\rsecret\\r");

  // "+++" inside data is data; with quiet around it, it is the escape.
  Send("a+++b");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(data.state(), DataModem::State::Online);
  EXPECT_TRUE(data.WaitForLog("a+++b", 1000));
  // The 300 ms pause above is also the quiet time before this escape. The quiet time after it
  // passes while ReadUntil waits for OK.
  Send("+++");
  EXPECT_NE(ReadUntil("OK").find("OK"), std::string::npos);
  EXPECT_EQ(data.state(), DataModem::State::OnlineCommand);
  // The three plus signs of a recognized escape do not reach the remote side's log.
  EXPECT_EQ(data.Log().find("b+++"), std::string::npos);
  Send("ATO\r");
  EXPECT_NE(ReadUntil("CONNECT").find("CONNECT 14400"), std::string::npos);
  EXPECT_EQ(data.state(), DataModem::State::Online);
  // ATO was sent just now, so a new quiet time is needed before the next escape.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Send("+++");
  // ATH must wait for this OK. Sent earlier, it would break the quiet time after the escape, and
  // the ReadUntil below could take this OK for the answer to ATH.
  ReadUntil("OK");
  Send("ATH\r");
  ReadUntil("OK");
  EXPECT_EQ(control.Execute("data state"), "ok command");

  // Carrier lost and a ring, on request.
  Send("ATD2\r");
  ASSERT_TRUE(data.WaitForState(DataModem::State::Online, 2000));
  EXPECT_EQ(control.Execute("data drop"), "ok");
  EXPECT_NE(ReadUntil("NO CARRIER").find("NO CARRIER"), std::string::npos);
  control.Execute("data ring");
  EXPECT_NE(ReadUntil("RING").find("RING"), std::string::npos);
  // Only the latest number is given, though this test dialed 1 before.
  EXPECT_EQ(control.Execute("data dialed"), "ok 2");
}

}  // namespace
