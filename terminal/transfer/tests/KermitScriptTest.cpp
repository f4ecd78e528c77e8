// Kermit against a scripted peer on the other end of a pseudo-terminal,
// with packets built here from the published packet layout: long-packet
// lengths, a minimal send-init answer, prefixing on a 7-bit line, repeat
// counts, a repeated data packet and lengths no buffer holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "terminal/mac/TickClock.h"
#include "terminal/transfer/tests/XferFixture.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

uint8_t Tochar(int x) { return static_cast<uint8_t>(x + 32); }

// Type-1 check: the sum folded into six bits.
uint8_t Check1(const Bytes& b) {
  unsigned s = 0;
  for (uint8_t x : b) s += x;
  return Tochar((s + ((s >> 6) & 3)) & 63);
}

// One packet with a type-1 check; long form when it does not fit LEN.
Bytes Packet(char type, int seq, const std::string& data, int lenOverride = -1) {
  Bytes body;
  const int n = static_cast<int>(data.size()) + 1;
  if (n + 2 <= 94 && lenOverride < 0) {
    body = {Tochar(n + 2), Tochar(seq), static_cast<uint8_t>(type)};
  } else {
    const int total = lenOverride >= 0 ? lenOverride : n;
    body = {Tochar(0), Tochar(seq), static_cast<uint8_t>(type), Tochar(total / 95), Tochar(total % 95)};
    body.push_back(Check1(body));
  }
  body.insert(body.end(), data.begin(), data.end());
  body.push_back(Check1(body));
  Bytes out = {0x01};
  out.insert(out.end(), body.begin(), body.end());
  out.push_back('\r');
  return out;
}

struct Pkt {
  char type = 0;
  int seq = -1;
  bool longForm = false;
  std::string data;
};

class KPeer {
 public:
  explicit KPeer(int fd) : fd_(fd) {}
  int Read(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    uint8_t b;
    return ::read(fd_, &b, 1) == 1 ? b : -1;
  }
  void Send(const Bytes& b) { ASSERT_EQ(::write(fd_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
  // The next packet (type-1 check assumed); type 0 on silence.
  Pkt Next(int ms = 3000) {
    Pkt p;
    int c;
    do {
      c = Read(ms);
      if (c < 0) return p;
    } while ((c & 0x7F) != 0x01);
    const int len = Read(ms) & 0x7F;
    p.seq = (Read(ms) & 0x7F) - 32;
    p.type = static_cast<char>(Read(ms) & 0x7F);
    int n;
    if (len == ' ') {
      p.longForm = true;
      const int x1 = Read(ms) - 32, x2 = Read(ms) - 32;
      Read(ms);  // HCHECK
      n = x1 * 95 + x2 - 1;
    } else {
      n = len - 32 - 3;
    }
    for (int i = 0; i < n; ++i) p.data.push_back(static_cast<char>(Read(ms)));
    Read(ms);  // check
    Read(ms);  // EOL
    return p;
  }

 private:
  int fd_;
};

// Our init parameters with long packets of `maxl`.
std::string InitWithLong(int maxl) {
  std::string s = {static_cast<char>(Tochar(94)), '*', ' ', '@', '-', '#', 'Y', '1', '~', '"', '!'};
  s += static_cast<char>(Tochar(maxl / 95));
  s += static_cast<char>(Tochar(maxl % 95));
  return s;
}

class KermitScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTickClock(&clock_);
    folder_ = MakeTempDir("kscript");
    rig_ = std::make_unique<EngineRig>(pty_.path(), folder_);
    rig_->entry.set_kermitCheck(1);
  }
  void TearDown() override {
    rig_.reset();
    SetTickClock(nullptr);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  int Run(const std::function<int()>& ours, const std::function<void(KPeer&)>& script) {
    KPeer p(pty_.master());
    std::thread t([&] { script(p); });
    const int r = ours();
    t.join();
    return r;
  }
  // Receives what a scripted sender sends after our answer to its init;
  // returns the data packets' answers.
  std::string ReceiveScript(const std::string& init, const std::vector<Bytes>& packets) {
    std::string answers;
    const int r = Run([&] { return rig_->engine->KermitReceive(); },
                      [&](KPeer& p) {
                        p.Send(Packet('S', 0, init));
                        EXPECT_EQ(p.Next().type, 'Y');
                        for (const Bytes& b : packets) {
                          p.Send(b);
                          const Pkt a = p.Next();
                          answers += a.type;
                          answers += static_cast<char>('0' + a.seq % 10);
                        }
                      });
    EXPECT_EQ(r, 0) << rig_->host.AllLines();
    return answers;
  }
  ScaledTickClock clock_{10};
  PtyPair pty_;
  std::string folder_;
  std::unique_ptr<EngineRig> rig_;
};

// Our own packets of 1000 against a peer's long packets of 500: data
// fields of 492 characters in long packets (blank LEN).
TEST_F(KermitScriptTest, LongPacketsFollowThePeersLength) {
  WriteFile(folder_ + "/l.bin", Bytes(3000, 'a'));
  rig_->entry.set_kermitPacket(1000);
  std::vector<Pkt> data;
  const int r = Run([&] { return rig_->engine->kermitSend(folder_ + "/l.bin"); },
                    [&](KPeer& p) {
                      const Pkt s = p.Next();
                      EXPECT_EQ(s.type, 'S');
                      // Our init: MAXL '~', long packets, 1000 in MAXLX1/2.
                      ASSERT_GE(s.data.size(), 13u);
                      EXPECT_EQ(s.data[0], '~');
                      EXPECT_EQ(s.data[11] - 32, 999 / 95);
                      EXPECT_EQ(s.data[12] - 32, 999 % 95);
                      p.Send(Packet('Y', 0, InitWithLong(500)));
                      for (;;) {
                        const Pkt k = p.Next();
                        if (k.type == 0) break;
                        if (k.type == 'D') data.push_back(k);
                        p.Send(Packet('Y', k.seq, ""));
                        if (k.type == 'B') break;
                      }
                    });
  EXPECT_EQ(r, 0) << rig_->host.AllLines();
  ASSERT_GE(data.size(), 2u);
  EXPECT_TRUE(data[0].longForm);
  EXPECT_EQ(data[0].data.size(), 492u);
}

// An answer with MAXL and TIME only leaves the defaults; on a 7-bit line
// 0xC1 goes as "&A", '#' as "##", CR as "#M".
TEST_F(KermitScriptTest, MinimalAnswerAndSevenBitPrefixes) {
  struct Case {
    const char* name;
    bool sevenBit;
    std::string answer;
    std::string field;
  } cases[] = {
      {"8 bits, MAXL and TIME", false, std::string{static_cast<char>(Tochar(80)), '*'}, "\xC1###M"},
      {"7 bits, QBIN Y", true, std::string{static_cast<char>(Tochar(80)), '*', ' ', '@', '-', '#', 'Y'}, "&A###M"},
  };
  WriteFile(folder_ + "/p.bin", Bytes{0xC1, '#', '\r'});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig_->line.setDataBits(c.sevenBit ? '7' : '8');
    rig_->line.setParity(c.sevenBit ? 'E' : 'N');
    std::string field;
    const int r = Run([&] { return rig_->engine->kermitSend(folder_ + "/p.bin"); },
                      [&](KPeer& p) {
                        const Pkt s = p.Next();
                        EXPECT_EQ(s.data.substr(6, 1), c.sevenBit ? "&" : "Y");
                        p.Send(Packet('Y', 0, c.answer));
                        for (;;) {
                          const Pkt k = p.Next();
                          if (k.type == 0) break;
                          if (k.type == 'D') field += k.data;
                          p.Send(Packet('Y', k.seq, ""));
                          if (k.type == 'B') break;
                        }
                      });
    EXPECT_EQ(r, 0) << rig_->host.AllLines();
    EXPECT_EQ(field, c.field);
    const KermitState& k = rig_->engine->state().k;
    EXPECT_EQ(k.eol, '\r');
    EXPECT_EQ(k.qctl, '#');
    EXPECT_EQ(k.checkInUse, 1);
    EXPECT_FALSE(k.reptInUse);
    EXPECT_EQ(k.qbinInUse, c.sevenBit);
  }
}

// Receiving: "~(A" writes eight A; a repeated D is acknowledged again and
// not written twice; a packet whose length no buffer holds, and a field
// that ends in a prefix, are refused with NAK and then taken again.
TEST_F(KermitScriptTest, ReceivedDataPackets) {
  const std::string init = {static_cast<char>(Tochar(94)), '*', ' ', '@', '-', '#', 'N', '1', '~', '"', '!',
                            static_cast<char>(Tochar(9000 / 95)), static_cast<char>(Tochar(9000 % 95))};
  const std::string answers = ReceiveScript(
      init, {Packet('F', 1, "r.bin"),
             Packet('D', 2, "~(A"),
             Packet('D', 2, "~(A"),                // repeated
             Packet('D', 3, "xy", 9000),           // longer than the buffer
             Packet('D', 3, "x#"),                 // ends in a prefix
             Packet('D', 3, "x#Ay"),
             Packet('Z', 4, ""),
             Packet('B', 5, "")});
  EXPECT_EQ(answers, "Y1Y2Y2N3N3Y3Y4Y5");
  EXPECT_EQ(ReadFile(folder_ + "/r.bin"), Bytes({'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'x', 0x01, 'y'}));
}

// A file the user refuses (an existing file, skipped): its data is
// acknowledged and dropped, the batch goes on.
TEST_F(KermitScriptTest, RefusedFileIsAcknowledgedAndDropped) {
  WriteFile(folder_ + "/old.bin", Bytes{'m', 'i', 'n', 'e'});
  rig_->engine->setClashDefault(2);
  const std::string init = {static_cast<char>(Tochar(94)), '*'};
  const std::string answers = ReceiveScript(
      init, {Packet('F', 1, "old.bin"), Packet('D', 2, "theirs"), Packet('Z', 3, ""), Packet('F', 4, "new.bin"),
             Packet('D', 5, "fresh"), Packet('Z', 6, ""), Packet('B', 7, "")});
  EXPECT_EQ(answers, "Y1Y2Y3Y4Y5Y6Y7");
  EXPECT_EQ(ReadFile(folder_ + "/old.bin"), Bytes({'m', 'i', 'n', 'e'}));
  EXPECT_EQ(ReadFile(folder_ + "/new.bin"), Bytes({'f', 'r', 'e', 's', 'h'}));
  EXPECT_EQ(ListFolder(folder_), std::vector<std::string>({"new.bin", "old.bin"}));
}

// Errors reach the peer as an E packet with the text.
TEST_F(KermitScriptTest, ErrorsAreSentAsEPackets) {
  Pkt last;
  const int r = Run([&] { return rig_->engine->KermitReceive(); },
                    [&](KPeer& p) {
                      p.Send(Packet('S', 0, std::string{static_cast<char>(Tochar(94)), '*'}));
                      EXPECT_EQ(p.Next().type, 'Y');
                      p.Send(Packet('F', 1, "e.bin"));
                      EXPECT_EQ(p.Next().type, 'Y');
                      p.Send(Packet('D', 7, "out of order"));
                      last = p.Next();
                    });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(last.type, 'E');
  EXPECT_EQ(last.data, "Bad Packet no--rdata");
}

}  // namespace
}  // namespace terminal::test
