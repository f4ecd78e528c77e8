// XModem and YModem receive against a scripted sender on the other end of a
// pseudo-terminal, with time-outs on a fast clock: what lrzsz cannot be
// made to send (block 0 without NUL, a lost block header, lone CANs).

#include <gtest/gtest.h>

#include <filesystem>

#include "terminal/mac/TickClock.h"
#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/files/MacBinary.h"
#include "terminal/transfer/tests/XferFixture.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The sender's end of the line.
class Script {
 public:
  explicit Script(int fd) : fd_(fd) {}
  int Read(int ms = 3000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    uint8_t b;
    return ::read(fd_, &b, 1) == 1 ? b : -1;
  }
  // Waits for one of `wanted`; returns it, or -1.
  int Expect(std::initializer_list<int> wanted, int ms = 3000) {
    for (;;) {
      const int c = Read(ms);
      seen.push_back(c);
      if (c < 0) return -1;
      for (int w : wanted) {
        if (c == w) return c;
      }
    }
  }
  void Send(const Bytes& b) {
    size_t done = 0;
    while (done < b.size()) {
      const ssize_t w = ::write(fd_, b.data() + done, b.size() - done);
      if (w > 0) done += static_cast<size_t>(w);
      else ::poll(nullptr, 0, 1);
    }
  }
  static Bytes Block(int number, Bytes data, bool crc = true) {
    const size_t len = data.size() <= 128 ? 128 : 1024;
    data.resize(len, 0x1A);
    Bytes b = {static_cast<uint8_t>(len == 128 ? 1 : 2), static_cast<uint8_t>(number),
               static_cast<uint8_t>(255 - number)};
    b.insert(b.end(), data.begin(), data.end());
    if (crc) {
      const uint16_t c = Crc16Xmodem(data.data(), data.size());
      b.push_back(static_cast<uint8_t>(c >> 8));
      b.push_back(static_cast<uint8_t>(c));
    } else {
      uint8_t sum = 0;
      for (uint8_t x : data) sum = static_cast<uint8_t>(sum + x);
      b.push_back(sum);
    }
    return b;
  }
  static Bytes Block0(const std::string& name, const std::string& text) {
    Bytes d(name.begin(), name.end());
    d.push_back(0);
    d.insert(d.end(), text.begin(), text.end());
    d.resize(128, 0);
    return Block(0, d);
  }
  std::vector<int> seen;

 private:
  int fd_;
};

class ProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTickClock(&clock_);
    folder_ = MakeTempDir("proto");
    rig_ = std::make_unique<EngineRig>(pty_.path(), folder_);
  }
  void TearDown() override {
    rig_.reset();
    SetTickClock(nullptr);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // Runs the receive while `script` plays the sender.
  int Receive(char letter, const std::function<void(Script&)>& script) {
    Script s(pty_.master());
    std::thread t([&] { script(s); });
    const int r = rig_->engine->xferReceive(letter);
    t.join();
    seen_ = s.seen;
    return r;
  }
  // Time runs ten times faster: a 10-second wait takes one.
  ScaledTickClock clock_{10};
  PtyPair pty_;
  std::string folder_;
  std::unique_ptr<EngineRig> rig_;
  std::vector<int> seen_;
};

TEST_F(ProtocolTest, Block0WithoutNulIsReadWithinItsBytes) {
  const Bytes data = RandomBytes(100, 1);
  const int r = Receive('y', [&](Script& s) {
    ASSERT_EQ(s.Expect({'C'}), 'C');
    s.Send(Script::Block(0, Bytes(128, 'N')));  // a name filling the block, no NUL
    ASSERT_EQ(s.Expect({ctl::ACK}), ctl::ACK);
    ASSERT_EQ(s.Expect({'C'}), 'C');
    s.Send(Script::Block(1, data));
    ASSERT_EQ(s.Expect({ctl::ACK}), ctl::ACK);
    s.Send({ctl::EOT});
    ASSERT_EQ(s.Expect({ctl::NAK}), ctl::NAK);  // the first EOT is refused
    s.Send({ctl::EOT});
    ASSERT_EQ(s.Expect({ctl::ACK}), ctl::ACK);
    ASSERT_EQ(s.Expect({'C'}), 'C');
    s.Send(Script::Block0("", ""));
    s.Expect({ctl::ACK});
  });
  EXPECT_EQ(r, 0) << rig_->host.AllLines();
  // Unknown size: the whole padded block is the file; the name is cut to 30.
  auto got = ReadFile(folder_ + "/" + std::string(30, 'N'));
  ASSERT_EQ(got.size(), 128u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
}

// A lost block header makes the next block look like the end: a file
// shorter than its announced size is kept incomplete, never complete.
TEST_F(ProtocolTest, ShortFileStaysIncomplete) {
  const Bytes data = RandomBytes(256, 2);
  const int r = Receive('y', [&](Script& s) {
    ASSERT_EQ(s.Expect({'C'}), 'C');
    s.Send(Script::Block0("short.bin", "384 0"));
    s.Expect({ctl::ACK});
    s.Expect({'C'});
    s.Send(Script::Block(1, Bytes(data.begin(), data.begin() + 128)));
    s.Expect({ctl::ACK});
    s.Send(Script::Block(2, Bytes(data.begin() + 128, data.end())));
    s.Expect({ctl::ACK});
    s.Send({ctl::EOT});
    s.Expect({ctl::NAK});
    s.Send({ctl::EOT});
    s.Expect({ctl::ACK});
  });
  EXPECT_EQ(r, 7);
  EXPECT_FALSE(fs::exists(folder_ + "/short.bin"));
  EXPECT_EQ(ReadFile(folder_ + "/short.bin" + std::string(kIncompleteMark)), data);
  EXPECT_NE(rig_->host.AllLines().find("Incomplete"), std::string::npos) << rig_->host.AllLines();
}

TEST_F(ProtocolTest, RepeatedBlockIsAcknowledgedNotWrittenTwice) {
  const Bytes data = RandomBytes(256, 3);
  const int r = Receive('y', [&](Script& s) {
    s.Expect({'C'});
    s.Send(Script::Block0("dup.bin", "256"));
    s.Expect({ctl::ACK});
    s.Expect({'C'});
    s.Send(Script::Block(1, Bytes(data.begin(), data.begin() + 128)));
    s.Expect({ctl::ACK});
    s.Send(Script::Block(1, Bytes(data.begin(), data.begin() + 128)));  // our ACK was "lost"
    s.Expect({ctl::ACK});
    s.Send({ctl::CAN});  // one CAN alone is noise
    s.Send(Script::Block(2, Bytes(data.begin() + 128, data.end())));
    s.Expect({ctl::ACK});
    s.Send({ctl::EOT});
    s.Expect({ctl::NAK});
    s.Send({ctl::EOT});
    s.Expect({ctl::ACK});
    s.Expect({'C'});
    s.Send(Script::Block0("", ""));
    s.Expect({ctl::ACK});
  });
  EXPECT_EQ(r, 0) << rig_->host.AllLines();
  EXPECT_EQ(ReadFile(folder_ + "/dup.bin"), data);
}

TEST_F(ProtocolTest, TwoCansEndTheTransfer) {
  const int r = Receive('y', [&](Script& s) {
    s.Expect({'C'});
    s.Send(Script::Block0("c.bin", "256"));
    s.Expect({ctl::ACK});
    s.Expect({'C'});
    s.Send({ctl::CAN, ctl::CAN});
    s.Read(500);
  });
  EXPECT_EQ(r, 7);
  EXPECT_NE(rig_->host.AllLines().find("Sender CANcelled"), std::string::npos);
}

// EOT where block 0 was expected is acknowledged and block 0 asked again.
TEST_F(ProtocolTest, EotBeforeBlock0IsAcknowledged) {
  const int r = Receive('y', [&](Script& s) {
    s.Expect({'C'});
    s.Send({ctl::EOT});
    s.Expect({ctl::ACK});
    s.Expect({'C'});
    s.Send(Script::Block0("", ""));
    s.Expect({ctl::ACK});
  });
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(ListFolder(folder_).empty());
}

// A checksum-only sender: 'C' twice, then NAK; the header waits are 10
// seconds of the fast clock. The peer then answers in checksum blocks.
TEST_F(ProtocolTest, ChecksumFallback) {
  const Bytes data = RandomBytes(128, 4);
  const auto start = std::chrono::steady_clock::now();
  const int r = Receive('x', [&](Script& s) {
    s.Expect({ctl::NAK}, 20000);
    s.Send(Script::Block(1, data, false));
    s.Expect({ctl::ACK});
    s.Send({ctl::EOT});
    s.Expect({ctl::NAK});
    s.Send({ctl::EOT});
    s.Expect({ctl::ACK});
  });
  EXPECT_EQ(r, 0) << rig_->host.AllLines();
  ASSERT_GE(seen_.size(), 3u);
  EXPECT_EQ(seen_[0], 'C');
  EXPECT_EQ(seen_[1], 'C');
  EXPECT_EQ(seen_[2], ctl::NAK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  const auto names = ListFolder(folder_);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("QRcv ", 0), 0u);
  EXPECT_EQ(ReadFile(folder_ + "/" + names[0]), data);
}

// Nobody answers: the receive gives up with the cancel string, quickly on
// the fast clock.
TEST_F(ProtocolTest, SilentSenderTimesOut) {
  rig_->entry.set_xferFlags(4);
  const auto start = std::chrono::steady_clock::now();
  const int r = Receive('x', [&](Script& s) {
    int cans = 0;
    while (cans < 20) {
      const int c = s.Read(15000);
      if (c < 0) break;
      s.seen.push_back(c);
      cans += c == ctl::CAN;
    }
  });
  EXPECT_EQ(r, 7);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(14));
  int cans = 0;
  for (int c : seen_) cans += c == ctl::CAN;
  EXPECT_EQ(cans, 20);  // "Too many errors." sends it, and the end of the transfer again
  EXPECT_NE(rig_->host.AllLines().find("Too many errors."), std::string::npos);
}

}  // namespace
}  // namespace terminal::test

namespace terminal::test {
namespace {

class MenuHost : public RecordingHost {
 public:
  void SetFileMenuText(int item, const std::string& text) override { menu[item] = text; }
  void EntryChanged() override { ++changes; }
  std::vector<std::string> ChooseSendFiles(bool many, bool) override {
    askedMany = many;
    return {};
  }
  std::map<int, std::string> menu;
  int changes = 0;
  bool askedMany = false;
};

TEST(MenuLogicTest, ProtocolLettersAndTheirMenuTexts) {
  PtyPair pty;
  EngineRig rig(pty.path(), ".");
  MenuHost host;
  TransferEngine engine(host, rig.line, rig.entry, rig.prefs);
  struct Receive {
    char letter, stored;
    std::string text;
    int item;
  } receives[] = {{'G', 'G', "Receive YModem-G", 5}, {'k', 'k', "Receive Kermit", 2},
                  {'x', 'x', "Receive XModem", 3},   {'Y', 'Y', "Receive YModem", 4},
                  {'z', 'z', "Receive ZModem", 6},   {'q', 'X', "Receive XModem", 3}};
  for (const auto& r : receives) {
    engine.setReceiveProtocol(r.letter);
    EXPECT_EQ(rig.entry.receiveProtocol(), r.stored);
    EXPECT_EQ(host.menu[6], r.text);
    EXPECT_EQ(engine.receiveSubmenuItem(), r.item);
  }
  struct Send {
    char letter, stored;
    std::string text;
    int item;
  } sends[] = {{'K', 'K', "Send Kermit...", 2}, {'X', 'X', "Send XModem-1K...", 4},
               {'x', 'x', "Send XModem...", 3}, {'Y', 'Y', "Send YModem-1K...", 6},
               {'y', 'y', "Send YModem...", 5}, {'?', 'Z', "Send ZModem...", 7}};
  for (const auto& s : sends) {
    engine.setSendProtocol(s.letter);
    EXPECT_EQ(rig.entry.sendProtocol(), s.stored);
    EXPECT_EQ(host.menu[8], s.text);
    EXPECT_EQ(engine.sendSubmenuItem(), s.item);
  }
  const int changes = host.changes;
  engine.setSendProtocol('Z');
  EXPECT_EQ(host.changes, changes);  // the same letter changes nothing
}

// Choosing no file for an XModem or YModem send sends one CAN.
TEST(MenuLogicTest, NothingChosenSendsOneCan) {
  PtyPair pty;
  EngineRig rig(pty.path(), ".");
  MenuHost host;
  TransferEngine engine(host, rig.line, rig.entry, rig.prefs);
  EXPECT_NE(engine.sendMenuCommand(5), 0);
  EXPECT_TRUE(host.askedMany);
  uint8_t buf[8];
  ASSERT_TRUE(::poll(std::array<pollfd, 1>{pollfd{pty.master(), POLLIN, 0}}.data(), 1, 1000) > 0);
  EXPECT_EQ(::read(pty.master(), buf, sizeof buf), 1);
  EXPECT_EQ(buf[0], ctl::CAN);
}

// The log file starts with its header line; later lines are appended.
TEST(TransferLogFileTest, CreatedWithHeaderThenAppended) {
  const std::string dir = MakeTempDir("log");
  PtyPair pty;
  EngineRig rig(pty.path(), dir);
  rig.engine->setLogFolder(dir);
  rig.engine->setEntryName("Local");
  rig.engine->xferLog("a.bin", 0, 120, 1000, 'R');
  rig.engine->xferLog("b.bin", 0, 0, 5, 'S');
  const auto bytes = ReadFile(dir + "/Serivue Transfer Log");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("Date\tTime\tDir", 0), 0u) << text;
  EXPECT_NE(text.find("\t1000\t2\t500\t"), std::string::npos) << text;
  EXPECT_NE(text.find("\tLocal\ta.bin\tIncomplete\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tLocal\tb.bin\tIncomplete\n"), std::string::npos) << text;
  rig.prefs.set_options(rig.prefs.options() | 2);  // no transfer log
  rig.engine->xferLog("c.bin", 0, 60, 5, 'R');
  EXPECT_EQ(ReadFile(dir + "/Serivue Transfer Log").size(), bytes.size());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace terminal::test
