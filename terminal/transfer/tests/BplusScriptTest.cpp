// CIS B-Plus against a scripted host: the host's side is written here from
// the packet layout (DLE 'B', sequence digit, DLE-quoted data, ETX, B
// checksum or CRC), apart from the program's packet code. The terminal side
// runs as the program runs it: the serial poll sees ENQ and DLE and calls
// the engine.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "terminal/mac/TickClock.h"
#include "terminal/transfer/bplus/Bplus.h"
#include "terminal/transfer/tests/XferFixture.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t ETX = 0x03, ENQ = 0x05, DLE = 0x10, NAK = 0x15;

// The B checksum: double (end-around carry), add (end-around carry).
uint8_t Checksum(const Bytes& b) {
  unsigned c = 0;
  for (uint8_t x : b) {
    c <<= 1;
    if (c > 255) c = (c & 0xFF) + 1;
    c += x;
    if (c > 255) c = (c & 0xFF) + 1;
  }
  return static_cast<uint8_t>(c);
}

uint16_t Crc(const Bytes& b) {
  uint16_t c = 0xFFFF;
  for (uint8_t x : b) {
    c ^= static_cast<uint16_t>(x << 8);
    for (int i = 0; i < 8; ++i) c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
  }
  return c;
}

// The default quote set: ETX, ENQ, DLE, XON, XOFF, NAK go as DLE, 0x40 + c.
void Quoted(Bytes& out, uint8_t c) {
  if (c == ETX || c == ENQ || c == DLE || c == 0x11 || c == 0x13 || c == NAK) {
    out.push_back(DLE);
    out.push_back(static_cast<uint8_t>(0x40 + c));
  } else {
    out.push_back(c);
  }
}

Bytes HostPacket(int seq, const Bytes& data, bool crc) {
  Bytes covered = {static_cast<uint8_t>('0' + seq)};
  covered.insert(covered.end(), data.begin(), data.end());
  covered.push_back(ETX);
  Bytes out = {DLE, 'B', static_cast<uint8_t>('0' + seq)};
  for (uint8_t x : data) Quoted(out, x);
  out.push_back(ETX);
  if (crc) {
    const uint16_t c = Crc(covered);
    Quoted(out, static_cast<uint8_t>(c >> 8));
    Quoted(out, static_cast<uint8_t>(c));
  } else {
    Quoted(out, Checksum(covered));
  }
  return out;
}

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The host's '+': WS 1, WR (window), BS, CM (1 = CRC), DQ 1, TL 0, the
// default quote set, DR 0, UR 0, FI 1.
Bytes HostPlus(int wr, int bs, int cm) {
  return {'+', 1, static_cast<uint8_t>(wr), static_cast<uint8_t>(bs), static_cast<uint8_t>(cm), 1, 0,
          0x14, 0x00, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00, 0, 0, 1};
}

struct TermPacket {
  int seq = -1;
  Bytes data;
  bool checkOk = false;
};

class Host {
 public:
  explicit Host(int fd) : fd_(fd) {}
  int Read(int ms = 3000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    uint8_t b;
    return ::read(fd_, &b, 1) == 1 ? b : -1;
  }
  void Send(const Bytes& b) { ASSERT_EQ(::write(fd_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
  void Ack(int seq) { Send({DLE, static_cast<uint8_t>('0' + seq)}); }
  // Reads "DLE digit"; the digit, or -1.
  int ReadAck(int ms = 3000) {
    int c;
    do {
      c = Read(ms);
    } while (c >= 0 && c != DLE && c != NAK);
    if (c == NAK) return 'N';
    const int d = Read(ms);
    return d >= '0' && d <= '9' ? d - '0' : -1;
  }
  int Dequote() {
    const int c = Read();
    if (c != DLE) return c;
    const int x = Read();
    return (x & 0x1F) | (x >= 0x60 ? 0x80 : 0);
  }
  // The terminal's next packet, its check verified.
  TermPacket ReadPacket(bool crc, int ms = 3000) {
    TermPacket p;
    int c;
    do {
      c = Read(ms);
      if (c < 0) return p;
    } while (c != DLE || (c = Read(ms)) != 'B');
    const int digit = Read();
    p.seq = digit - '0';
    Bytes covered = {static_cast<uint8_t>(digit)};
    for (;;) {
      c = Read();
      if (c < 0) return p;
      if (c == ETX) break;
      if (c == DLE) {
        const int x = Read();
        c = (x & 0x1F) | (x >= 0x60 ? 0x80 : 0);
      }
      p.data.push_back(static_cast<uint8_t>(c));
      covered.push_back(static_cast<uint8_t>(c));
    }
    covered.push_back(ETX);
    if (crc) {
      const int hi = Dequote(), lo = Dequote();
      p.checkOk = ((hi << 8) | lo) == Crc(covered);
    } else {
      p.checkOk = Dequote() == Checksum(covered);
    }
    return p;
  }

 private:
  int fd_;
};

// The terminal: the serial poll calls the engine on ENQ and DLE.
class TermRig : public EngineRig {
 public:
  using EngineRig::EngineRig;
  void ToScreen(const uint8_t* b, size_t n) override { screen.append(reinterpret_cast<const char*>(b), n); }
  void BplusEnq() override { engine->bplusEnq(); }
  void BplusStart() override { results.push_back(engine->bplusStart()); }
  std::string screen;
  std::vector<int> results;
};

class BplusScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTickClock(&clock_);
    folder_ = MakeTempDir("bplus");
    rig_ = std::make_unique<TermRig>(pty_.path(), folder_);
    rig_->entry.set_xferFlags(8);
  }
  void TearDown() override {
    rig_.reset();
    SetTickClock(nullptr);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // Polls the line as the program does while the host script runs.
  void Run(const std::function<void(Host&)>& script) {
    Host h(pty_.master());
    std::atomic<bool> done{false};
    std::thread t([&] {
      script(h);
      done = true;
    });
    while (!done) {
      rig_->line.serialPoll();
      ::poll(nullptr, 0, 2);
    }
    t.join();
  }
  // ENQ and the '+' exchange; afterwards CRC when `cm`.
  void Engage(Host& h, int wr, int bs, int cm) {
    h.Send({ENQ});
    const Bytes answer = {DLE, '+', '+', DLE, '0'};
    for (uint8_t b : answer) EXPECT_EQ(h.Read(), b);
    h.Send(HostPacket(1, HostPlus(wr, bs, cm), false));
    EXPECT_EQ(h.ReadAck(), 1);
    // Ours, with the B checksum although CRC is asked for.
    const TermPacket own = h.ReadPacket(false);
    EXPECT_TRUE(own.checkOk);
    EXPECT_EQ(own.seq, 2);
    EXPECT_EQ(own.data, Bytes({'+', 1, 1, 8, 1, 1, 0, 0x14, 0x00, 0xD4, 0, 0, 0, 0, 0, 0, 0, 1}));
    h.Ack(2);
  }
  ScaledTickClock clock_{10};
  PtyPair pty_;
  std::string folder_;
  std::unique_ptr<TermRig> rig_;
};

// The check steps against bytes worked out by hand.
TEST(BplusChecks, Fixtures) {
  // Sequence '1' (0x31), type 'N' (0x4E), ETX:
  //   0x00*2 + 0x31 = 0x31; 0x31*2 = 0x62, + 0x4E = 0xB0;
  //   0xB0*2 = 0x160 -> 0x60 + 1 = 0x61, + 0x03 = 0x64.
  uint8_t c = 0;
  for (uint8_t b : {0x31, 0x4E, 0x03}) c = BplusChecksumStep(c, b);
  EXPECT_EQ(c, 0x64);
  // 0xFF*2 = 0x1FE -> 0xFE + 1 = 0xFF, + 0xFF = 0x1FE -> 0xFF.
  EXPECT_EQ(BplusChecksumStep(0xFF, 0xFF), 0xFF);
  // CRC-16 0x1021 from 0xFFFF: "123456789" gives 0x29B1; 31 4E 03 gives
  // 0x20A9, and the CRC's own two bytes bring it to 0.
  uint16_t crc = 0xFFFF;
  for (char ch : std::string("123456789")) crc = BplusCrcStep(crc, static_cast<uint8_t>(ch));
  EXPECT_EQ(crc, 0x29B1);
  crc = 0xFFFF;
  for (uint8_t b : {0x31, 0x4E, 0x03, 0x20, 0xA9}) crc = BplusCrcStep(crc, b);
  EXPECT_EQ(crc, 0);
  // The default quote set: ETX, ENQ, DLE, XON, XOFF, NAK.
  const auto t = BplusQuoteTable(kBplusDefaultQuotes);
  for (int b = 0; b < 256; ++b) {
    const bool quoted = b == 3 || b == 5 || b == 0x10 || b == 0x11 || b == 0x13 || b == 0x15;
    EXPECT_EQ(t[static_cast<size_t>(b)] != 0, quoted) << b;
  }
  EXPECT_EQ(t[0x10], 0x50);
  EXPECT_EQ(BplusQuoteTable({0, 0, 0, 0, 0x80, 0, 0, 0})[0x80], 0x60);
}

// A DLE before any ENQ was answered is text: nothing waits for a packet.
TEST_F(BplusScriptTest, DleBeforeEnqIsText) {
  Run([&](Host& h) {
    h.Send({'a', DLE, 'B', '1', 'x'});
    EXPECT_EQ(h.Read(300), -1);
  });
  EXPECT_EQ(rig_->results, std::vector<int>({-1}));
  EXPECT_FALSE(rig_->engine->windowOpen());
}

// A lone ENQ is answered; ENQ followed at once by text is text.
TEST_F(BplusScriptTest, EnqAloneAndWithText) {
  Run([&](Host& h) {
    h.Send({'h', 'i', ENQ, 'y', 'o', 'u'});
    EXPECT_EQ(h.Read(500), -1);
    h.Send({ENQ});
    const Bytes answer = {DLE, '+', '+', DLE, '0'};
    for (uint8_t b : answer) EXPECT_EQ(h.Read(), b);
  });
  EXPECT_NE(rig_->screen.find("you"), std::string::npos) << rig_->screen;
}

// A download after the '+' exchange (CRC): data packets written, a
// repeated packet acknowledged and dropped, a damaged one answered with NAK,
// the file info read, T C ends it complete.
TEST_F(BplusScriptTest, DownloadWithCrc) {
  const Bytes part1 = RandomBytes(500, 1), part2 = RandomBytes(300, 2);
  Run([&](Host& h) {
    Engage(h, 0, 4, 1);
    h.Send(HostPacket(3, Str(std::string("TDB") + "d.bin"), true));
    EXPECT_EQ(h.ReadAck(), 3);
    h.Send(HostPacket(4, Str("TI  800"), true));
    EXPECT_EQ(h.ReadAck(), 4);
    Bytes n1 = {'N'};
    n1.insert(n1.end(), part1.begin(), part1.end());
    h.Send(HostPacket(5, n1, true));
    EXPECT_EQ(h.ReadAck(), 5);
    h.Send(HostPacket(5, n1, true));  // a repeat
    EXPECT_EQ(h.ReadAck(), 5);
    Bytes n2 = {'N'};
    n2.insert(n2.end(), part2.begin(), part2.end());
    Bytes bad = HostPacket(6, n2, true);
    bad[10] ^= 0x01;
    h.Send(bad);
    EXPECT_EQ(h.ReadAck(), 'N');
    h.Send(HostPacket(6, n2, true));
    EXPECT_EQ(h.ReadAck(), 6);
    h.Send(HostPacket(7, Str("TC"), true));
    EXPECT_EQ(h.ReadAck(), 7);
  });
  EXPECT_EQ(rig_->results, std::vector<int>({0, 0}));
  Bytes whole = part1;
  whole.insert(whole.end(), part2.begin(), part2.end());
  EXPECT_EQ(ReadFile(folder_ + "/d.bin"), whole);
  EXPECT_TRUE(rig_->engine->state().bplusAgreed);
}

// An upload: the host's WR opens a window of two (an ACK of the second
// acknowledges both), BS 0 gives 512-byte data fields; a missing ACK
// brings ENQ ENQ, the host's double ACK resynchronises and the packet is
// sent again. The file sent is the one the user chose.
TEST_F(BplusScriptTest, UploadWindowOfTwoAndResync) {
  const Bytes data = RandomBytes(1500, 3);
  WriteFile(folder_ + "/u.bin", data);
  struct Chooser : RecordingHost {
    std::string path;
    std::vector<std::string> ChooseSendFiles(bool, bool) override { return {path}; }
  };
  // The engine's host chooses u.bin whatever name the host asks for.
  auto chooser = std::make_unique<Chooser>();
  chooser->path = folder_ + "/u.bin";
  rig_->engine = std::make_unique<TransferEngine>(*chooser, rig_->line, rig_->entry, rig_->prefs);
  rig_->engine->setDownloadFolder(folder_);
  Bytes got;
  Run([&](Host& h) {
    Engage(h, 1, 0, 1);
    h.Send(HostPacket(3, Str("TUB/etc/passwd"), true));
    EXPECT_EQ(h.ReadAck(), 3);
    TermPacket a = h.ReadPacket(true), b = h.ReadPacket(true);
    EXPECT_TRUE(a.checkOk && b.checkOk);
    EXPECT_EQ(a.seq, 4);
    EXPECT_EQ(b.seq, 5);
    EXPECT_EQ(a.data.size(), 513u);  // 'N' and 512 bytes
    h.Ack(5);                        // both
    TermPacket c = h.ReadPacket(true);
    EXPECT_EQ(c.seq, 6);
    // No ACK: the terminal asks with ENQ ENQ.
    EXPECT_EQ(h.Read(5000), ENQ);
    EXPECT_EQ(h.Read(), ENQ);
    h.Send({DLE, '5', DLE, '5'});
    TermPacket again = h.ReadPacket(true);
    EXPECT_EQ(again.seq, 6);
    EXPECT_EQ(again.data, c.data);
    h.Ack(6);
    TermPacket end = h.ReadPacket(true);
    EXPECT_EQ(end.data, Str("TC"));
    h.Ack(end.seq);
    for (const TermPacket* p : {&a, &b, &again}) got.insert(got.end(), p->data.begin() + 1, p->data.end());
  });
  EXPECT_EQ(got, data);
  EXPECT_EQ(rig_->results.back(), 0);
  rig_->engine.reset();  // before its host goes
}

// Failure packets: an unknown transfer function and an unknown packet type
// are refused with F and their texts; an F from the host ends a download.
TEST_F(BplusScriptTest, FailurePackets) {
  Run([&](Host& h) {
    h.Send({ENQ});
    for (int i = 0; i < 5; ++i) h.Read();
    h.Send(HostPacket(1, Str("TXBname"), false));
    TermPacket f = h.ReadPacket(false);
    EXPECT_EQ(f.data, Str("FNUnimplemented transfer function"));
    h.Ack(f.seq);
    h.Send(HostPacket((f.seq + 1) % 10, Str("Q"), false));
    TermPacket g = h.ReadPacket(false);
    EXPECT_EQ(g.data, Str("FNUnknown packet type"));
    h.Ack(g.seq);
    h.Send(HostPacket((g.seq + 1) % 10, Str("TDBf.bin"), false));
    EXPECT_EQ(h.ReadAck(), (g.seq + 1) % 10);
    h.Send(HostPacket((g.seq + 2) % 10, Str("FEHost disk full"), false));
    EXPECT_EQ(h.ReadAck(), (g.seq + 2) % 10);
  });
  EXPECT_EQ(rig_->results, std::vector<int>({-1, -1, -1}));
  EXPECT_FALSE(fs::exists(folder_ + "/f.bin"));
}

// Seeded damage: the host damages some of its packets (the terminal answers
// with NAK, the host sends again) and leaves some of the terminal's packets
// unanswered (the terminal asks with ENQ ENQ and sends again). Both ways the
// file arrives whole.
TEST_F(BplusScriptTest, SeededDamageRecoversByNakAndResync) {
  std::mt19937 rng(11);
  const Bytes down = RandomBytes(20 * 400, 12);
  const Bytes up = RandomBytes(6000, 13);
  WriteFile(folder_ + "/up.bin", up);
  struct Chooser : RecordingHost {
    std::string path;
    std::vector<std::string> ChooseSendFiles(bool, bool) override { return {path}; }
  };
  auto chooser = std::make_unique<Chooser>();
  chooser->path = folder_ + "/up.bin";
  rig_->engine = std::make_unique<TransferEngine>(*chooser, rig_->line, rig_->entry, rig_->prefs);
  rig_->engine->setDownloadFolder(folder_);
  if (getenv("XFER_LINES")) rig_->engine->state().debugLevel = 3;
  int naks = 0, resyncs = 0, enqs = 0;
  Bytes got;
  Run([&](Host& h) {
    Engage(h, 1, 4, 1);
    int seq = 3;
    h.Send(HostPacket(seq, Str("TDBdn.bin"), true));
    EXPECT_EQ(h.ReadAck(), seq);
    for (size_t at = 0; at <= down.size(); at += 400) {
      seq = (seq + 1) % 10;
      Bytes data = at < down.size() ? Bytes{'N'} : Str("TC");
      if (at < down.size()) data.insert(data.end(), down.begin() + at, down.begin() + at + 400);
      for (;;) {
        Bytes p = HostPacket(seq, data, true);
        const bool damage = rng() % 6 == 0;
        if (damage) p[5 + rng() % 100] ^= static_cast<uint8_t>(1u << (rng() % 8));
        h.Send(p);
        const int a = h.ReadAck(400);
        if (a == 'N') {
          ++naks;
          continue;
        }
        if (a == -1) {
          // One NAK per wait under B-Plus: the host asks with ENQ and hears
          // the last packet the terminal took.
          h.Send({ENQ});
          EXPECT_EQ(h.ReadAck(), (seq + 9) % 10);
          ++enqs;
          continue;
        }
        EXPECT_EQ(a, seq);
        break;
      }
    }
    // The host asks for an upload and leaves some packets unanswered.
    seq = (seq + 1) % 10;
    h.Send(HostPacket(seq, Str("TUBx"), true));
    EXPECT_EQ(h.ReadAck(), seq);
    int lastAcked = seq;
    for (;;) {
      TermPacket p = h.ReadPacket(true, 5000);
      if (p.seq < 0) break;
      if (!p.checkOk) continue;
      if (p.seq == (lastAcked + 1) % 10 && rng() % 4 == 0) {
        // Lost: wait for the terminal's ENQ ENQ, answer twice.
        int c;
        do {
          c = h.Read(5000);
        } while (c >= 0 && c != ENQ);
        EXPECT_EQ(c, ENQ);
        h.Read();
        ++resyncs;
        h.Send({DLE, static_cast<uint8_t>('0' + lastAcked), DLE, static_cast<uint8_t>('0' + lastAcked)});
        continue;
      }
      if (p.seq != (lastAcked + 1) % 10) continue;  // a packet sent again
      lastAcked = p.seq;
      h.Ack(p.seq);
      if (p.data == Str("TC")) break;
      got.insert(got.end(), p.data.begin() + 1, p.data.end());
    }
  });
  EXPECT_EQ(ReadFile(folder_ + "/dn.bin"), down);
  EXPECT_EQ(got, up);
  EXPECT_GT(naks, 0);
  EXPECT_GT(resyncs, 0);
  EXPECT_LE(rig_->engine->state().errorCount, 10) << enqs;
  rig_->engine.reset();
}

}  // namespace
}  // namespace terminal::test
