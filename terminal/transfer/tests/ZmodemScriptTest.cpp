// ZModem against a scripted peer on the other end of a pseudo-terminal, with
// its own frame code written from the published frame formats: the cases
// lrzsz cannot be made to produce (upper-case hex, bit-7 headers, CAN runs,
// a silent sender, a wrong ZDATA position, ZCOMMAND) and the sender's
// choices of subpacket size, frame ends, window and held resend.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "terminal/mac/TickClock.h"
#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/tests/XferFixture.h"
#include "terminal/transfer/zmodem/ZmodemFrames.h"

namespace terminal::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The escape byte. CAN has the same value, so five in a row cancel a transfer, and an 0x18 inside
// data has to be escaped itself.
constexpr uint8_t kZDLE = 0x18;

// Most significant bit first, starting from 0, with no final inversion. Because of that, a body
// followed by its own CRC, high byte first, gives 0 again; NextHeader checks hex headers that way.
uint16_t Crc16(const Bytes& b) {
  uint16_t crc = 0;
  for (uint8_t x : b) {
    crc ^= static_cast<uint16_t>(x << 8);
    for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// Least significant bit first, starting from all ones and inverted at the end. Unlike the CRC-16,
// its bytes go on the line low byte first.
uint32_t Crc32(const Bytes& b) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t x : b) {
    crc ^= x;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// Low byte first: 123456 is 0x0001E240 and becomes 40 E2 01 00. Headers that carry flags instead
// of a position fill the same four bytes directly.
Bytes Pos(uint32_t p) {
  return {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
          static_cast<uint8_t>(p >> 24)};
}

// "**" ZDLE 'B', type and header as hex, CRC-16, CR LF XON.
Bytes HexHeader(int type, const Bytes& h, bool upper = false) {
  // One type byte, four header bytes and two CRC bytes make 14 hex digits. Hex headers need no
  // ZDLE escaping because digits cannot clash with control bytes.
  Bytes body = {static_cast<uint8_t>(type)};
  body.insert(body.end(), h.begin(), h.end());
  const uint16_t crc = Crc16(body);
  body.push_back(static_cast<uint8_t>(crc >> 8));
  body.push_back(static_cast<uint8_t>(crc));
  Bytes out = {'*', '*', kZDLE, 'B'};
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (uint8_t x : body) {
    out.push_back(static_cast<uint8_t>(digits[x >> 4]));
    out.push_back(static_cast<uint8_t>(digits[x & 15]));
  }
  out.insert(out.end(), {'\r', 0x8A, 0x11});
  return out;
}

// Escapes ZDLE, DLE, XON and XOFF, and the last three with bit 7 set, by sending ZDLE and the byte
// with bit 6 flipped: 0x11 goes out as 0x18 0x51. CR stays plain here.
void Escaped(Bytes& out, uint8_t c) {
  if (c == kZDLE || c == 0x10 || c == 0x11 || c == 0x13 || c == 0x90 || c == 0x91 || c == 0x93) {
    out.push_back(kZDLE);
    out.push_back(c ^ 0x40);
  } else {
    out.push_back(c);
  }
}

// The CRC is taken over the plain type and header bytes and then escaped like them, so the length
// on the line varies. The format letter tells the reader which CRC follows.
Bytes BinHeader(int type, const Bytes& h, bool crc32) {
  Bytes body = {static_cast<uint8_t>(type)};
  body.insert(body.end(), h.begin(), h.end());
  Bytes out = {'*', kZDLE, static_cast<uint8_t>(crc32 ? 'C' : 'A')};
  for (uint8_t x : body) Escaped(out, x);
  if (crc32) {
    uint32_t crc = Crc32(body);
    for (int i = 0; i < 4; ++i, crc >>= 8) Escaped(out, static_cast<uint8_t>(crc));
  } else {
    const uint16_t crc = Crc16(body);
    Escaped(out, static_cast<uint8_t>(crc >> 8));
    Escaped(out, static_cast<uint8_t>(crc));
  }
  return out;
}

// Builds data, ZDLE, frame end and CRC. The frame end goes out unescaped after its ZDLE, since an
// escape would hide its meaning.
Bytes Subpacket(const Bytes& data, uint8_t end, bool crc32) {
  Bytes out;
  for (uint8_t x : data) Escaped(out, x);
  out.push_back(kZDLE);
  out.push_back(end);
  // The CRC covers the frame end as well as the data, but not the ZDLE between them nor any
  // escapes.
  Bytes covered = data;
  covered.push_back(end);
  if (crc32) {
    uint32_t crc = Crc32(covered);
    for (int i = 0; i < 4; ++i, crc >>= 8) Escaped(out, static_cast<uint8_t>(crc));
  } else {
    const uint16_t crc = Crc16(covered);
    Escaped(out, static_cast<uint8_t>(crc >> 8));
    Escaped(out, static_cast<uint8_t>(crc));
  }
  // A 'k' subpacket closes the frame and asks for an answer, so an XON follows it.
  if (end == 'k') out.push_back(0x11);
  return out;
}

// The type stays -1 until a header has been read, so a default Header stands for silence or a
// refused CRC. `h` holds the four raw bytes and `pos` the same bytes as a little-endian number.
struct Header {
  int type = -1;
  uint32_t pos = 0;
  Bytes h;
  char format = 0;
};

// The peer's end of the line.
class ZPeer {
 public:
  explicit ZPeer(int fd) : fd_(fd) {}
  // Waits up to `ms` for one byte, so the limit applies to each byte and not to a whole header.
  // Returns -1 on timeout or a failed read.
  int Read(int ms = 3000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    uint8_t b;
    if (::read(fd_, &b, 1) != 1) return -1;
    raw.push_back(b);
    return b;
  }
  // Writes until every byte has been accepted. A short write continues at `done`, and a write that
  // takes nothing is tried again after a millisecond, which gives the engine time to empty the
  // line.
  void Send(const Bytes& b) {
    size_t done = 0;
    while (done < b.size()) {
      const ssize_t w = ::write(fd_, b.data() + done, b.size() - done);
      if (w > 0) done += static_cast<size_t>(w);
      else ::poll(nullptr, 0, 1);
    }
  }
  // Undoes the escaping of one byte. Results up to 0xFF are data, a frame end comes back as 0x100
  // plus its letter (ZDLE 'k' gives 0x16B), and a negative value means nothing arrived. Plain XON
  // and XOFF before the byte are flow control and are skipped.
  int Unescaped(int ms) {
    int c = Read(ms);
    while (c == 0x11 || c == 0x13) c = Read(ms);
    if (c != kZDLE) return c;
    c = Read(ms);
    if (c >= 'h' && c <= 'k') return 0x100 | c;
    // 0x7F and 0xFF have escape letters of their own; flipping bit 6 of 'l' would give 0x2C
    // instead.
    if (c == 'l') return 0x7F;
    if (c == 'm') return 0xFF;
    return c < 0 ? c : c ^ 0x40;
  }
  // The next header the engine sends; type -1 after `ms` of silence.
  Header NextHeader(int ms = 3000) {
    Header r;
    int prev = 0;
    for (;;) {
      const int c = Read(ms);
      if (c < 0) return r;
      // One '*' directly before ZDLE is enough, which fits both the "**" of hex headers and the
      // single '*' of binary ones. Anything earlier, such as an attention string or a leftover
      // XON, is passed over.
      if (prev == '*' && c == kZDLE) break;
      prev = c;
    }
    r.format = static_cast<char>(Read(ms));
    Bytes body;
    if (r.format == 'B') {
      for (int i = 0; i < 7; ++i) {
        // The elements of a braced list are evaluated left to right, so the high digit is read
        // first.
        char hx[3] = {static_cast<char>(Read(ms)), static_cast<char>(Read(ms)), 0};
        body.push_back(static_cast<uint8_t>(std::strtol(hx, nullptr, 16)));
      }
      if (Crc16(body) != 0) return r;
      // CR, LF | 0x80 and, but after ZFIN and ZACK, XON.
      tail = {static_cast<uint8_t>(Read(ms)), static_cast<uint8_t>(Read(ms))};
      body.resize(5);
    } else {
      // Type and four header bytes make 5, plus 4 bytes of CRC-32 or 2 of CRC-16. They are counted
      // after unescaping, so escapes do not upset the count.
      const int n = r.format == 'C' ? 9 : 7;
      for (int i = 0; i < n; ++i) body.push_back(static_cast<uint8_t>(Unescaped(ms)));
      // Remembered for Data, which must know how many CRC bytes follow a frame end. A hex header
      // leaves the value as it was.
      crc32 = r.format == 'C';
      body.resize(5);
    }
    r.type = body[0];
    r.h.assign(body.begin() + 1, body.end());
    r.pos = r.h[0] | (r.h[1] << 8) | (r.h[2] << 16) | (static_cast<uint32_t>(r.h[3]) << 24);
    return r;
  }
  // The next header of `type`, skipping others.
  Header Expect(int type, int ms = 3000) {
    // The limit of 50 headers keeps a peer that repeats the wrong header from holding the script
    // forever. Both that and silence return type -1, so callers compare the type or position.
    for (int i = 0; i < 50; ++i) {
      Header h = NextHeader(ms);
      if (h.type == type || h.type < 0) return h;
    }
    return {};
  }
  // One data subpacket: its bytes and its frame end ('h'..'k'), 0 on error.
  std::pair<Bytes, int> Data(int ms = 3000) {
    Bytes d;
    for (;;) {
      const int c = Unescaped(ms);
      if (c < 0) return {d, 0};
      if (c > 0xFF) {
        // Consumes the CRC so that the next read starts at the following subpacket or header. It
        // goes through Unescaped because CRC bytes may be escaped too.
        for (int i = 0; i < (crc32 ? 4 : 2); ++i) Unescaped(ms);
        return {d, c & 0xFF};
      }
      d.push_back(static_cast<uint8_t>(c));
    }
  }
  // `raw` gathers each byte Read returns, in order, so a test can look at what came before a
  // header. A test that wants only later bytes clears it first.
  Bytes raw, tail;
  bool crc32 = false;

 private:
  // Belongs to the fixture's pty pair; ZPeer does not close it.
  int fd_;
};

class ZmodemScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is installed before the rig is built and removed after the rig is gone, so the
    // engine does not live through a change of clock.
    SetTickClock(&clock_);
    folder_ = MakeTempDir("zscript");
    rig_ = std::make_unique<EngineRig>(pty_.path(), folder_);
  }
  void TearDown() override {
    rig_.reset();
    SetTickClock(nullptr);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // Runs `ours` while `script` plays the peer.
  int Run(const std::function<int()>& ours, const std::function<void(ZPeer&)>& script) {
    ZPeer p(pty_.master());
    // The script has a thread of its own because both sides block waiting for each other. The join
    // comes before the return, so whatever the script stored through references can be read once
    // Run is back.
    std::thread t([&] { script(p); });
    const int r = ours();
    t.join();
    return r;
  }
  ScaledTickClock clock_{10};
  PtyPair pty_;
  std::string folder_;
  std::unique_ptr<EngineRig> rig_;
};

// The header reader on byte strings: each case is written to the line and
// read by zgethdr.
TEST_F(ZmodemScriptTest, HeaderReader) {
  // Setting bit 7 on the finished header changes its '*', ZDLE and digits alike, so the reader has
  // to strip the bit before it looks for any of them.
  Bytes bit7 = HexHeader(zm::ZRINIT, Pos(0x01020304));
  for (auto& b : bit7) b |= 0x80;
  Bytes canHex = {0x18, 0x18, 0x18, 0x18, 0x18};
  struct Case {
    const char* name;
    Bytes bytes;
    int type;
    uint32_t pos;
  } cases[] = {
      {"hex", HexHeader(zm::ZRPOS, Pos(123456)), zm::ZRPOS, 123456},
      {"upper-case hex", HexHeader(zm::ZRPOS, Pos(0xABCDEF), true), -1, 0},
      {"bit 7 on every byte", bit7, zm::ZRINIT, 0x01020304},
      {"binary CRC-16", BinHeader(zm::ZDATA, Pos(0x18131110), false), zm::ZDATA, 0x18131110},
      {"binary CRC-32", BinHeader(zm::ZEOF, Pos(99), true), zm::ZEOF, 99},
      {"bad CRC", [] { Bytes b = BinHeader(zm::ZEOF, Pos(99), false); b[4] ^= 1; return b; }(), -1, 0},
      {"garbage first", [] { Bytes b = {'r', 'z', '\r'}; auto h = HexHeader(zm::ZFIN, Pos(0)); b.insert(b.end(), h.begin(), h.end()); return b; }(), zm::ZFIN, 0},
      {"five CANs", canHex, zm::ZCAN, 0},
      {"CAN k", {0x18, 'k'}, -1, 0},
  };
  ZmodemFrames f(*rig_->engine);
  // Each case drains the line until zgethdr returns -2, so this timeout also decides how long the
  // test takes.
  rig_->engine->state().timeoutTenths = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::write(pty_.master(), c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    std::array<uint8_t, 4> h{};
    EXPECT_EQ(f.zgethdr(h, 0), c.type);
    // A run of CANs carries no header bytes, so there is no position to compare.
    if (c.type >= 0 && c.type != zm::ZCAN) {
      EXPECT_EQ(ZmodemFrames::readHeaderPos(h), c.pos);
    }
    // What is left of a refused header is dropped before the next case.
    while (f.zgethdr(h, 0) != -2) {
    }
  }
}

// What goes out: '@' CR escapes the CR, other CRs go plain; with
// escapeControls every control is escaped; ZACK and ZFIN end without XON.
TEST_F(ZmodemScriptTest, SentBytes) {
  ZmodemFrames f(*rig_->engine);
  // Runs `what`, pushes the engine's buffered output onto the line and returns what the peer's end
  // received. The pause lets the bytes cross the pty, since they are collected with a single read.
  auto sent = [&](const std::function<void()>& what) {
    what();
    rig_->line.flushOutBuf();
    rig_->line.serialWriteWait();
    ::poll(nullptr, 0, 50);
    Bytes got(4096);
    const ssize_t n = ::read(pty_.master(), got.data(), got.size());
    got.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return got;
  };
  auto line = [&](const Bytes& b) {
    return sent([&] {
      for (uint8_t x : b) f.zsendline(x);
    });
  };
  // The CR after '@' becomes ZDLE 0x4D (0x0D ^ 0x40). The CR after 'a' and the 0x8D stay as they
  // are.
  EXPECT_EQ(line({'@', '\r', 'a', '\r', 0x8D}), Bytes({'@', kZDLE, 0x4D, 'a', '\r', 0x8D}));
  // ZDLE, DLE and XON with bit 7 are escaped: 0x91 ^ 0x40 is 0xD1. 0x01 and 0x7F go plain while
  // escapeControls is off.
  EXPECT_EQ(line({0x18, 0x10, 0x91, 0x01, 0x7F}), Bytes({kZDLE, 'X', kZDLE, 0x50, kZDLE, 0xD1, 0x01, 0x7F}));
  rig_->engine->state().escapeControls = true;
  // Now 0x01 and 0x9F are escaped as well, and so is a CR that follows 'a' and not '@'.
  EXPECT_EQ(line({0x01, 'a', 0x9F, '\r'}), Bytes({kZDLE, 0x41, 'a', kZDLE, 0xDF, kZDLE, 0x4D}));
  rig_->engine->state().escapeControls = false;
  for (int type : {zm::ZACK, zm::ZFIN, zm::ZRPOS}) {
    const Bytes b = sent([&] { f.sendHexHeader(type, 0); });
    ASSERT_GE(b.size(), 3u);
    if (type == zm::ZRPOS) {
      EXPECT_EQ(Bytes(b.end() - 3, b.end()), Bytes({'\r', 0x8A, 0x11}));
    } else {
      EXPECT_EQ(Bytes(b.end() - 2, b.end()), Bytes({'\r', 0x8A})) << type;
    }
    // The type is sent as two hex digits. '0' + type gives the second one because all three types
    // are below 10.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), Bytes({'*', '*', kZDLE, 'B', '0', static_cast<uint8_t>('0' + type)}));
  }
}

// A sender that never answers gets 5 ZRINIT headers, 15 after an auto-start.
TEST_F(ZmodemScriptTest, SilentSenderGetsFiveOrFifteenZrinit) {
  rig_->entry.set_receiveTimeout(1);
  for (const bool autoStart : {false, true}) {
    SCOPED_TRACE(autoStart ? "auto-start" : "menu");
    int count = 0;
    const int r = Run(
        [&] {
          if (!autoStart) return rig_->engine->xferReceive('Z');
          // The serial poll took "**" ZDLE; the rest of a ZRQINIT follows.
          Bytes h = HexHeader(zm::ZRQINIT, Pos(0));
          ::write(pty_.master(), h.data() + 3, h.size() - 3);
          return rig_->engine->xferReceive('z');
        },
        [&](ZPeer& p) {
          for (;;) {
            // The peer answers nothing, so the script ends when the engine has been quiet for four
            // seconds. That has to be longer than the gap between two ZRINIT headers, or the count
            // would stop early.
            const Header h = p.NextHeader(4000);
            if (h.type < 0) break;
            if (h.type == zm::ZRINIT) {
              ++count;
              EXPECT_EQ(h.h[zm::ZF0], 0x27);
              // The first two bytes are the receiver's buffer length, low byte first. Zero sets no
              // limit, so a sender may stream.
              EXPECT_EQ(h.h[0] | h.h[1], 0);
            }
          }
        });
    EXPECT_EQ(r, 7);
    EXPECT_EQ(count, autoStart ? 15 : 5);
  }
}

// Offers a file of `data` and plays the sender's side of `body` after the
// receiver's first ZRPOS.
void OfferFile(ZPeer& p, const std::string& name, size_t size) {
  // Returns as soon as the offer is sent. The receiver's ZRPOS is left on the line for the caller
  // to expect.
  EXPECT_EQ(p.Expect(zm::ZRINIT).type, zm::ZRINIT);
  std::string offer = name;
  offer.push_back('\0');
  // The subpacket is the name, a NUL, the size with two zero fields and another NUL; for 3000
  // bytes the second part reads "3000 0 0".
  offer += std::to_string(size) + " 0 0";
  offer.push_back('\0');
  p.Send(BinHeader(zm::ZFILE, Pos(0), false));
  p.Send(Subpacket(Bytes(offer.begin(), offer.end()), 'k', false));
}

// Closes the session from the sender's side: ZFIN, the receiver's ZFIN in return, then "OO". The
// receiver must be between files at this point.
void Finish(ZPeer& p) {
  p.Send(HexHeader(zm::ZFIN, Pos(0)));
  EXPECT_EQ(p.Expect(zm::ZFIN).type, zm::ZFIN);
  p.Send({'O', 'O'});
}

// ZSINIT's attention string comes back before each ZRPOS that follows a
// ZDATA at a wrong position; the ZRPOS asks for our own position.
TEST_F(ZmodemScriptTest, WrongPositionZdataGetsAttnAndZrpos) {
  const Bytes data = RandomBytes(3000, 4);
  const int r = Run([&] { return rig_->engine->xferReceive('Z'); },
                    [&](ZPeer& p) {
                      EXPECT_EQ(p.Expect(zm::ZRINIT).type, zm::ZRINIT);
                      p.Send(HexHeader(zm::ZSINIT, Pos(0)));
                      p.Send(Subpacket({'A', 'T', 'N', 0}, 'k', false));
                      EXPECT_EQ(p.Expect(zm::ZACK).pos, 1u);
                      // OfferFile begins by waiting for a ZRINIT, and the one from the start of
                      // the session has been used up; this asks for another.
                      p.Send(HexHeader(zm::ZRQINIT, Pos(0)));
                      OfferFile(p, "w.bin", data.size());
                      EXPECT_EQ(p.Expect(zm::ZRPOS).pos, 0u);
                      p.Send(BinHeader(zm::ZDATA, Pos(0), true));
                      // Ending with 'k' makes the receiver acknowledge, so it is known to stand at
                      // 1000 before the wrong header goes out.
                      p.Send(Subpacket(Bytes(data.begin(), data.begin() + 1000), 'k', true));
                      EXPECT_EQ(p.Expect(zm::ZACK).pos, 1000u);
                      // A ZDATA at 2000 where 1000 is wanted.
                      p.raw.clear();
                      p.Send(BinHeader(zm::ZDATA, Pos(2000), true));
                      p.Send(Subpacket(Bytes(data.begin() + 2000, data.end()), 'h', true));
                      const Header again = p.Expect(zm::ZRPOS);
                      EXPECT_EQ(again.pos, 1000u);
                      const std::string before(p.raw.begin(), p.raw.end());
                      // If the string is missing, find returns npos, which is not less than the
                      // place of the header, so the check fails then too.
                      EXPECT_LT(before.find("ATN"), before.find("**")) << before;
                      p.Send(BinHeader(zm::ZDATA, Pos(1000), true));
                      // 'i' continues the frame without asking for an answer, so both remaining
                      // pieces travel under one ZDATA; 'h' closes it and ZEOF follows.
                      p.Send(Subpacket(Bytes(data.begin() + 1000, data.begin() + 2000), 'i', true));
                      p.Send(Subpacket(Bytes(data.begin() + 2000, data.end()), 'h', true));
                      p.Send(BinHeader(zm::ZEOF, Pos(3000), true));
                      EXPECT_EQ(p.Expect(zm::ZRINIT).type, zm::ZRINIT);
                      Finish(p);
                    });
  EXPECT_EQ(r, 0) << rig_->host.AllLines();
  EXPECT_EQ(ReadFile(folder_ + "/w.bin"), data);
}

// Five CANs in the middle of a subpacket end the receive; what arrived is
// kept incomplete.
TEST_F(ZmodemScriptTest, FiveCansEndTheReceive) {
  const Bytes data = RandomBytes(3000, 6);
  const int r = Run([&] { return rig_->engine->xferReceive('Z'); },
                    [&](ZPeer& p) {
                      OfferFile(p, "c.bin", data.size());
                      EXPECT_EQ(p.Expect(zm::ZRPOS).pos, 0u);
                      p.Send(BinHeader(zm::ZDATA, Pos(0), false));
                      p.Send(Subpacket(Bytes(data.begin(), data.begin() + 1000), 'i', false));
                      Bytes half(data.begin() + 1000, data.begin() + 1500);
                      // These 500 bytes get no frame end and no CRC, so the receiver cannot accept
                      // them. The kept file therefore stops at 1000 bytes and not at 1500.
                      half.insert(half.end(), {0x18, 0x18, 0x18, 0x18, 0x18, 0x08, 0x08});
                      p.Send(half);
                    });
  EXPECT_EQ(r, 7);
  EXPECT_NE(rig_->host.AllLines().find("Cancelled by sender."), std::string::npos) << rig_->host.AllLines();
  EXPECT_FALSE(fs::exists(folder_ + "/c.bin"));
  EXPECT_EQ(ReadFile(folder_ + "/c.bin" + std::string(kIncompleteMark)), Bytes(data.begin(), data.begin() + 1000));
}

// A ZCOMMAND is answered with ZCOMPL and never run.
TEST_F(ZmodemScriptTest, ZcommandIsAnsweredNotRun) {
  // The command would create this file, so its absence afterwards shows that nothing was run.
  const std::string marker = folder_ + "/ran";
  const int r = Run([&] { return rig_->engine->xferReceive('Z'); },
                    [&](ZPeer& p) {
                      EXPECT_EQ(p.Expect(zm::ZRINIT).type, zm::ZRINIT);
                      const std::string cmd = "touch " + marker;
                      Bytes c(cmd.begin(), cmd.end());
                      c.push_back(0);
                      p.Send(BinHeader(zm::ZCOMMAND, Pos(0), false));
                      p.Send(Subpacket(c, 'k', false));
                      EXPECT_EQ(p.Expect(zm::ZCOMPL).type, zm::ZCOMPL);
                      // The session still ends in the normal way after the refused command, which
                      // is why the result is 0.
                      Finish(p);
                    });
  EXPECT_EQ(r, 0) << rig_->host.AllLines();
  EXPECT_FALSE(fs::exists(marker));
}

// The sender's subpackets against a scripted receiver: their sizes by line
// speed, a receiver buffer, a window, and the held subpacket resent.
struct SendCase {
  const char* name;
  uint32_t speed;
  int rxBufLen;
  int16_t window;
  std::vector<size_t> sizes;  // of the first subpackets
  std::string ends;           // their frame ends
};

TEST_F(ZmodemScriptTest, SenderSubpackets) {
  const SendCase cases[] = {
      {"2400 bps", 2400, 0, 0, {512, 512, 512}, "iii"},
      {"9600 bps", 9600, 0, 0, {1024, 1024, 1024}, "iii"},
      {"buffer 2048", 9600, 2048, 0, {1024, 1024, 1024, 1024}, "ikik"},
      {"window 4096", 9600, 0, 4096, {1024, 1024, 1024, 1024}, "jjjj"},
  };
  // 9000 bytes give more subpackets than any case lists, so the short last one (9000 - 8 * 1024 =
  // 808) does not enter the comparison.
  const Bytes data = RandomBytes(9000, 8);
  WriteFile(folder_ + "/s.bin", data);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig_->line.setLineSpeed(c.speed);
    rig_->entry.set_zmodemWindow(c.window);
    rig_->entry.set_zmodemBlock('A');
    std::vector<size_t> sizes;
    std::string ends;
    bool waited = false;
    const int r = Run([&] { return rig_->engine->xferSend({folder_ + "/s.bin"}, 'Z'); },
                      [&](ZPeer& p) {
                        EXPECT_EQ(p.Expect(zm::ZRQINIT).type, zm::ZRQINIT);
                        // The buffer length sits in the first two bytes, low byte first: 2048 is
                        // 0x0800 and gives 00 08. With that buffer the sender must stop after two
                        // subpackets of 1024, hence "ikik".
                        Bytes flags = {static_cast<uint8_t>(c.rxBufLen), static_cast<uint8_t>(c.rxBufLen >> 8), 0,
                                       0x23};
                        p.Send(HexHeader(zm::ZRINIT, flags));
                        EXPECT_EQ(p.Expect(zm::ZFILE).type, zm::ZFILE);
                        // Takes the file's name and size off the line, so that the search for the
                        // next header does not run through them.
                        p.Data();
                        p.Send(HexHeader(zm::ZRPOS, Pos(0)));
                        EXPECT_EQ(p.Expect(zm::ZDATA).pos, 0u);
                        uint32_t pos = 0;
                        // `inData` says whether subpackets or a header come next, as the two are
                        // read differently. `checked` makes the test of a full window happen once.
                        bool inData = true, checked = false;
                        for (;;) {
                          if (!inData) {
                            const Header h = p.NextHeader();
                            if (h.type < 0) break;
                            if (h.type == zm::ZDATA) {
                              inData = true;
                              pos = h.pos;
                            } else if (h.type == zm::ZEOF) {
                              // Being ready for another file, the receiver sends ZRINIT again;
                              // with no file left, the sender answers with ZFIN.
                              p.Send(HexHeader(zm::ZRINIT, flags));
                            } else if (h.type == zm::ZFIN) {
                              p.Send(HexHeader(zm::ZFIN, Pos(0)));
                              break;
                            }
                            continue;
                          }
                          auto [d, end] = p.Data();
                          if (end == 0) break;
                          pos += static_cast<uint32_t>(d.size());
                          if (!d.empty() && sizes.size() < c.sizes.size()) {
                            sizes.push_back(d.size());
                            ends.push_back(static_cast<char>(end));
                          }
                          // Until the window is full the 'j' subpackets go unanswered on purpose.
                          // With 1024 bytes each, the fourth brings `pos` to 4096.
                          if (c.window != 0 && !checked && pos >= static_cast<uint32_t>(c.window)) {
                            // The window is full: the sender waits for an ACK.
                            pollfd pf{pty_.master(), POLLIN, 0};
                            // Nothing may arrive for 300 ms while the ACK is held back. The ACK
                            // below then opens the window again.
                            waited = ::poll(&pf, 1, 300) == 0;
                            checked = true;
                            p.Send(HexHeader(zm::ZACK, Pos(pos)));
                          } else if (end == 'k' || (end == 'j' && (c.window == 0 || checked))) {
                            // Once the window has been tested, each 'j' is answered at once so
                            // that the rest of the file can flow. A 'k' is answered in each case,
                            // since the sender waits for it.
                            p.Send(HexHeader(zm::ZACK, Pos(pos)));
                          }
                          if (end == 'h' || end == 'k') inData = false;
                        }
                      });
    EXPECT_EQ(r, 0) << rig_->host.AllLines();
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(ends, c.ends);
    if (c.window != 0) {
      EXPECT_TRUE(waited);
    }
    ::poll(nullptr, 0, 50);
    uint8_t junk[4096];
    // Drops what the sender wrote after the script ended, so the next case starts on an empty
    // line. The loop needs a read that returns without data, not one that blocks, when the line is
    // empty.
    while (::read(pty_.master(), junk, sizeof junk) > 0) {
    }
  }
}

// A ZRPOS for the start of the last subpacket sends it again without
// reading the file: a change to the file in between does not show.
TEST_F(ZmodemScriptTest, HeldSubpacketIsResent) {
  Bytes data = RandomBytes(1500, 9);
  WriteFile(folder_ + "/h.bin", data);
  rig_->line.setLineSpeed(9600);
  Bytes resent;
  const int r = Run([&] { return rig_->engine->xferSend({folder_ + "/h.bin"}, 'Z'); },
                    [&](ZPeer& p) {
                      EXPECT_EQ(p.Expect(zm::ZRQINIT).type, zm::ZRQINIT);
                      const Bytes flags = {0, 0, 0, 0x23};
                      p.Send(HexHeader(zm::ZRINIT, flags));
                      EXPECT_EQ(p.Expect(zm::ZFILE).type, zm::ZFILE);
                      p.Data();
                      // Starting at 1024 leaves 1500 - 1024 = 476 bytes, which fit in one
                      // subpacket. It is both the first and the last, and so the one the sender
                      // holds.
                      p.Send(HexHeader(zm::ZRPOS, Pos(1024)));
                      EXPECT_EQ(p.Expect(zm::ZDATA).pos, 1024u);
                      auto first = p.Data();
                      EXPECT_EQ(first.first.size(), 476u);
                      // The file changes on disk; then the receiver asks again.
                      Bytes changed = data;
                      // From 1024 on, the file on disk now differs from what was sent, so a second
                      // read of it would show up as 0x55 bytes.
                      std::fill(changed.begin() + 1024, changed.end(), 0x55);
                      WriteFile(folder_ + "/h.bin", changed);
                      p.Send(HexHeader(zm::ZRPOS, Pos(1024)));
                      // The sender may already have sent its ZEOF after the first copy; Expect
                      // passes over it and stops at the new ZDATA.
                      EXPECT_EQ(p.Expect(zm::ZDATA).pos, 1024u);
                      resent = p.Data().first;
                      EXPECT_EQ(p.Expect(zm::ZEOF).pos, 1500u);
                      p.Send(HexHeader(zm::ZRINIT, flags));
                      EXPECT_EQ(p.Expect(zm::ZFIN).type, zm::ZFIN);
                      p.Send(HexHeader(zm::ZFIN, Pos(0)));
                    });
  EXPECT_EQ(r, 0) << rig_->host.AllLines();
  EXPECT_EQ(resent, Bytes(data.begin() + 1024, data.end()));
}

}  // namespace
}  // namespace terminal::test
