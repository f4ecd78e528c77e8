// The xfer tool against lrzsz: a send and a receive with their exit
// status, and Ctrl-C cancelling a receive.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/tests/PeerDirsTest.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;

// The tests run the built program as a separate process, so the xfer target has to be built before
// they start.
const std::string kTool = std::string(DASH_BINARY_DIR) + "/tools/xfer/xfer";

class XferToolTest : public PeerDirsTest {
 protected:
  XferToolTest() : PeerDirsTest("tool") {}
};

// The second half sends back what the first half delivered: rb leaves one.bin in theirs_, and sb
// then reads it from there. A failure in the first transfer therefore shows in the second one too.
TEST_F(XferToolTest, SendsAndReceivesWithLrzsz) {
  WriteFile(ours_ + "/one.bin", RandomBytes(5000, 1));
  WriteFile(ours_ + "/two.bin", RandomBytes(1, 2));
  {
    // The relay is declared first, so it is destroyed last and carries bytes until both processes
    // have ended. The block ends it before the next relay reads the same two masters.
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    Peer rb({"rb"}, b_.slave(), theirs_, 60, out_.write());
    // The tool opens its line by path through --line and gets -1 where rb gets an open slave.
    Peer tool({kTool, "send", "--protocol", "Y", "--line", a_.path(), "--log", root_ + "/log.txt",
               ours_ + "/one.bin", ours_ + "/two.bin"},
              -1, root_);
    EXPECT_EQ(tool.Wait(), 0) << tool.Errors();
    EXPECT_EQ(rb.Wait(), 0);
  }
  EXPECT_EQ(ReadFile(theirs_ + "/one.bin"), ReadFile(ours_ + "/one.bin"));
  EXPECT_EQ(ReadFile(theirs_ + "/two.bin"), ReadFile(ours_ + "/two.bin"));
  const auto log = ReadFile(root_ + "/log.txt");
  const std::string text(log.begin(), log.end());
  // Log fields are separated by tabs and the name ends the line. The tab right before one.bin
  // shows that the bare name is logged, although the argument was a full path.
  EXPECT_NE(text.find("\tSY\t"), std::string::npos) << text;
  EXPECT_NE(text.find("\tone.bin\n"), std::string::npos) << text;

  // Without this the last comparison would pass on the file that was sent, even if nothing came
  // back.
  fs::remove(ours_ + "/one.bin");
  {
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    Peer sb({"sb", "one.bin"}, b_.slave(), theirs_, 60, out_.write());
    Peer tool({kTool, "receive", "--protocol", "y", "--line", a_.path(), "--folder", ours_, "--on-exists", "skip"},
              -1, root_);
    EXPECT_EQ(tool.Wait(), 0) << tool.Errors();
    EXPECT_EQ(sb.Wait(), 0);
  }
  EXPECT_EQ(ReadFile(ours_ + "/one.bin"), ReadFile(theirs_ + "/one.bin"));
}

TEST_F(XferToolTest, ZModemBothWays) {
  WriteFile(ours_ + "/z.bin", RandomBytes(70000, 5));
  {
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    Peer rz({"rz"}, b_.slave(), theirs_, 60, out_.write());
    Peer tool({kTool, "send", "--protocol", "Z", "--line", a_.path(), ours_ + "/z.bin"}, -1, root_);
    EXPECT_EQ(tool.Wait(), 0) << tool.Errors();
    EXPECT_EQ(rz.Wait(), 0);
  }
  EXPECT_EQ(ReadFile(theirs_ + "/z.bin"), ReadFile(ours_ + "/z.bin"));
  // Removed so that the comparison below can only succeed on a file the tool has received.
  fs::remove(ours_ + "/z.bin");
  {
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    Peer sz({"sz", "z.bin"}, b_.slave(), theirs_, 60, out_.write());
    Peer tool({kTool, "receive", "--protocol", "Z", "--line", a_.path(), "--folder", ours_}, -1, root_);
    EXPECT_EQ(tool.Wait(), 0) << tool.Errors();
    EXPECT_EQ(sz.Wait(), 0);
  }
  EXPECT_EQ(ReadFile(ours_ + "/z.bin"), ReadFile(theirs_ + "/z.bin"));
}

TEST_F(XferToolTest, KermitBothWays) {
  WriteFile(ours_ + "/k.bin", RandomBytes(20000, 6));
  {
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    // For gkermit, -i means a binary transfer and -P turns its file name conversion off, so the
    // file arrives as k.bin and the comparison finds it.
    Peer gk({"gkermit", "-i", "-P", "-r"}, b_.slave(), theirs_, 60, out_.write());
    Peer tool({kTool, "send", "--protocol", "K", "--line", a_.path(), ours_ + "/k.bin"}, -1, root_);
    EXPECT_EQ(tool.Wait(), 0) << tool.Errors();
    EXPECT_EQ(gk.Wait(), 0);
  }
  EXPECT_EQ(ReadFile(theirs_ + "/k.bin"), ReadFile(ours_ + "/k.bin"));
  fs::remove(ours_ + "/k.bin");
  {
    Relay relay(a_.master(), b_.master(), {}, {}, out_.read());
    Peer gk({"gkermit", "-i", "-P", "-s", "k.bin"}, b_.slave(), theirs_, 60, out_.write());
    Peer tool({kTool, "receive", "--protocol", "K", "--line", a_.path(), "--folder", ours_}, -1, root_);
    EXPECT_EQ(tool.Wait(), 0) << tool.Errors();
    EXPECT_EQ(gk.Wait(), 0);
  }
  EXPECT_EQ(ReadFile(ours_ + "/k.bin"), ReadFile(theirs_ + "/k.bin"));
}

// A CIS B-Plus host (its packets built here, B checksum) asks for a
// download: the tool answers the ENQ and stores the file.
TEST_F(XferToolTest, BplusAnswersAHost) {
  // The check byte covers the sequence digit, the data and the closing 0x03, but not the leading
  // 0x10 'B'. For packet(3, "TC") the bytes 0x33 0x54 0x43 0x03 take c through 51, 186, 184 and
  // 116, so the packet ends in 0x03 0x74.
  auto packet = [](int seq, const std::string& data) {
    std::vector<uint8_t> covered = {static_cast<uint8_t>('0' + seq)};
    covered.insert(covered.end(), data.begin(), data.end());
    covered.push_back(0x03);
    unsigned c = 0;
    for (uint8_t x : covered) {
      c <<= 1;
      // A carry out of the low eight bits is added back at the bottom: 186 doubled is 372, which
      // becomes 116 + 1 = 117. This keeps c within one byte after each step.
      if (c > 255) c = (c & 0xFF) + 1;
      c += x;
      if (c > 255) c = (c & 0xFF) + 1;
    }
    std::vector<uint8_t> out = {0x10, 'B', static_cast<uint8_t>('0' + seq)};
    out.insert(out.end(), data.begin(), data.end());  // nothing to quote here
    out.push_back(0x03);
    out.push_back(static_cast<uint8_t>(c));
    return out;
  };
  // Compares only the tail of what has arrived, so bytes before the wanted answer are ignored.
  // Reading one byte at a time leaves anything after the match for the next call. The five seconds
  // apply to each byte, not to the whole wait.
  auto readUntil = [&](const std::vector<uint8_t>& want) {
    std::vector<uint8_t> seen;
    // The size test comes first because the iterator arithmetic would otherwise start before the
    // beginning of seen.
    while (seen.size() < want.size() || !std::equal(want.begin(), want.end(), seen.end() - want.size())) {
      pollfd p{a_.master(), POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
      uint8_t b;
      if (::read(a_.master(), &b, 1) == 1) seen.push_back(b);
    }
    return true;
  };
  // There is no relay here: the test plays the host itself and reads and writes the master side
  // directly.
  Peer tool({kTool, "bplus", "--line", a_.path(), "--folder", ours_, "--idle", "20"}, -1, root_);
  ::poll(nullptr, 0, 300);
  auto send = [&](const std::vector<uint8_t>& b) { ASSERT_EQ(::write(a_.master(), b.data(), b.size()), static_cast<ssize_t>(b.size())); };
  send({0x05});
  ASSERT_TRUE(readUntil({0x10, '+', '+', 0x10, '0'}));
  // Each packet waits for the answer to the one before it, 0x10 and the sequence digit. The name
  // after TDB is the one the file gets in ours_.
  send(packet(1, "TDBhost.txt"));
  ASSERT_TRUE(readUntil({0x10, '1'}));
  // The leading N marks a data packet and is not stored, as the expected text below shows.
  send(packet(2, "Nhello from the host"));
  ASSERT_TRUE(readUntil({0x10, '2'}));
  send(packet(3, "TC"));
  ASSERT_TRUE(readUntil({0x10, '3'}));
  EXPECT_EQ(tool.Wait(), 0) << tool.Errors();
  const std::string want = "hello from the host";
  EXPECT_EQ(ReadFile(ours_ + "/host.txt"), std::vector<uint8_t>(want.begin(), want.end()));
}

TEST_F(XferToolTest, InterruptCancels) {
  Peer tool({kTool, "receive", "--protocol", "y", "--line", a_.path(), "--folder", ours_}, -1, root_);
  // The tool asks for block 0; then Ctrl-C.
  ASSERT_TRUE(::poll(std::array<pollfd, 1>{pollfd{a_.master(), POLLIN, 0}}.data(), 1, 5000) > 0);
  ::poll(nullptr, 0, 200);
  // Sent only after the tool has written to the line and 200 ms more have passed, so the signal
  // meets a running receive and not a starting process.
  tool.Signal(SIGINT);
  EXPECT_EQ(tool.Wait(), 7) << tool.Errors();
  // Collected after the tool has exited, so its last bytes are already written. The cancel
  // sequence, ten 0x18 and then ten 0x08, may stand anywhere among them.
  std::string seen;
  uint8_t buf[256];
  ssize_t n;
  while ((n = ::read(a_.master(), buf, sizeof buf)) > 0) seen.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
  EXPECT_NE(seen.find(std::string(10, '\x18') + std::string(10, '\x08')), std::string::npos);
}

// Refused arguments end with status 2, apart from 0 for success and 7 for a cancelled transfer.
// The printed argument count narrows a failure down but does not name the case, since several
// lists have equal lengths.
TEST_F(XferToolTest, BadArgumentsAreRefused) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {kTool},
           {kTool, "send", "--protocol", "y", "--line", a_.path()},          // no files
           {kTool, "receive", "--protocol", "q", "--line", a_.path()},       // no such protocol
           {kTool, "send", "--protocol", "x", "--line", a_.path(), "a", "b"}, // XModem sends one
           {kTool, "send", "--protocol", "K", "--line", a_.path(), "a", "b"}, // so does Kermit
           {kTool, "receive", "--protocol", "y", "--line", a_.path(), "--on-exists", "maybe"}}) {
    Peer tool(args, -1, root_);
    EXPECT_EQ(tool.Wait(), 2) << args.size();
  }
}

}  // namespace
}  // namespace terminal::test
