/*
 * Turns ZModem headers and data subpackets into escaped bytes on the serial line and back.
 * Outgoing bytes pass through one put routine that remembers the last byte sent, since escaping
 * can depend on it. Incoming headers are searched for among other bytes, checked, and stored in
 * the shared ZModem state. The format of a header settles the CRC of the subpackets after it, in
 * both directions, so a header has to be sent or read before its data.
 */
#include "terminal/transfer/zmodem/ZmodemFrames.h"

#include <algorithm>

#include "terminal/mac/TickClock.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/transfer/TransferEngine.h"

namespace terminal {

using namespace zm;

namespace {

// kCAN has the same value as ZDLE, so the readers below must tell an escape from a cancel by what
// follows it.
constexpr uint8_t kXON = 0x11, kXOFF = 0x13, kCAN = 0x18;

struct Tables {
  uint16_t crc16[256];
  uint32_t crc32[256];
  // CRC-16 shifts left with the highest bit first, CRC-32 shifts right with the lowest first. So
  // crc16[1] is 0x1021 and crc32[0x80] is 0xEDB88320.
  Tables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint16_t c = static_cast<uint16_t>(i << 8);
      for (int k = 0; k < 8; ++k) c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
      crc16[i] = c;
      uint32_t d = i;
      for (int k = 0; k < 8; ++k) d = (d & 1) ? (d >> 1) ^ 0xEDB88320u : d >> 1;
      crc32[i] = d;
    }
  }
};
const Tables& T() {
  // Built on the first call, so no CRC depends on the order in which static objects are set up.
  static const Tables t;
  return t;
}

// 0x91 and 0x93 are XON and XOFF with the parity bit set.
bool IsXonXoff(int c) { return c == 0x11 || c == 0x13 || c == 0x91 || c == 0x93; }

}  // namespace

uint16_t Crc16Update(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>(T().crc16[(crc >> 8) ^ byte] ^ (crc << 8));
}

uint32_t Crc32Update(uint32_t crc, uint8_t byte) { return T().crc32[(crc ^ byte) & 0xFF] ^ (crc >> 8); }

std::string FrameName(int type) {
  static const char* const kNames[] = {"Carrier Lost", "TIMEOUT",    "ERROR",  "ZRQINIT", "ZRINIT",
                                       "ZSINIT",       "ZACK",       "ZFILE",  "ZSKIP",   "ZNAK",
                                       "ZABORT",       "ZFIN",       "ZRPOS",  "ZDATA",   "ZEOF",
                                       "ZFERR",        "ZCRC",       "ZCHALLENGE", "ZCOMPL", "ZCAN",
                                       "ZFREECNT",     "ZCOMMAND",   "ZSTDERR", "xxxxx"};
  // Names start at type -3, hence the offset of 3: -2 picks entry 1, "TIMEOUT". The bounds keep
  // the index within the 24 entries.
  if (type < -3 || type > 20) return "xxxxx";
  return kNames[type + 3];
}

ZmodemFrames::ZmodemFrames(TransferEngine& engine)
    : e_(engine), line_(engine.line()), st_(engine.state()), z_(engine.state().z) {}

// Stores the position lowest byte first: 0x12345 becomes 45 23 01 00. Just 32 bits fit, so higher
// bits of pos are lost.
void ZmodemFrames::setHeaderPos(int64_t pos) {
  const uint32_t p = static_cast<uint32_t>(pos);
  z_.txHeader = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
                 static_cast<uint8_t>(p >> 24)};
}

int64_t ZmodemFrames::readHeaderPos(const std::array<uint8_t, 4>& h) {
  return static_cast<int64_t>(h[0]) | (static_cast<int64_t>(h[1]) << 8) | (static_cast<int64_t>(h[2]) << 16) |
         (static_cast<int64_t>(h[3]) << 24);
}

void ZmodemFrames::Put(uint8_t byte) {
  line_.putOutByte(byte);
  z_.lastSent = byte;
}

// Sends one byte, with ZDLE in front and bit 6 flipped where the line could act on it: 0x11 goes
// out as 0x18 0x51. Bytes with bit 5 or 6 set are not control codes and go out as they are.
void ZmodemFrames::zsendline(uint8_t c) {
  if (c & 0x60) {
    Put(c);
    return;
  }
  bool escape;
  switch (c) {
    case ZDLE:
    case 0x10: case 0x11: case 0x13: case 0x90: case 0x91: case 0x93:
      escape = true;
      break;
    case 0x0D: case 0x8D:
      // Some networks take CR after '@' as a command, so CR is escaped there even when other
      // controls are not. lastSent must therefore be the byte really put on the line.
      escape = st_.escapeControls || (z_.lastSent & 0x7F) == '@';
      break;
    default:
      escape = st_.escapeControls;
      break;
  }
  if (escape) {
    Put(ZDLE);
    c ^= 0x40;
  }
  Put(c);
}

void ZmodemFrames::PutHex(uint8_t byte) {
  // Lower case is required: readHexByte refuses 'A' to 'F'.
  static const char kDigits[] = "0123456789abcdef";
  Put(static_cast<uint8_t>(kDigits[byte >> 4]));
  Put(static_cast<uint8_t>(kDigits[byte & 15]));
}

// Type, four header bytes and CRC-16 go out as 14 hex digits, with no escaping needed. ZRPOS, type
// 9, starts with "09".
void ZmodemFrames::sendHexHeader(int type, const std::array<uint8_t, 4>& header) {
  Put(ZPAD);
  Put(ZPAD);
  Put(ZDLE);
  Put(ZHEX);
  uint16_t crc = Crc16Update(0, static_cast<uint8_t>(type));
  PutHex(static_cast<uint8_t>(type));
  for (uint8_t b : header) {
    PutHex(b);
    crc = Crc16Update(crc, b);
  }
  PutHex(static_cast<uint8_t>(crc >> 8));
  PutHex(static_cast<uint8_t>(crc));
  Put(0x0D);
  Put(0x8A);
  // XON frees a peer that a stray XOFF has stopped. It is left out after ZFIN and ZACK.
  if (type != ZFIN && type != ZACK) Put(kXON);
  // Subpackets after a hex header carry CRC-16, whatever txCrc32 says.
  z_.txDataCrc32 = false;
  line_.flushOutBuf();
  line_.serialWriteWait();
  if (st_.debugLevel > 2) e_.xferStatus("zshhdr " + FrameName(type));
}

// Sends the type, the four bytes and the CRC raw but escaped. CRC-32 goes complemented with the
// low byte first, CRC-16 with the high byte first; the readers' checks rely on these orders.
void ZmodemFrames::sendBinHeader(int type, const std::array<uint8_t, 4>& header) {
  Put(ZPAD);
  Put(ZDLE);
  if (z_.txCrc32) {
    Put(ZBIN32);
    uint32_t crc = Crc32Update(0xFFFFFFFFu, static_cast<uint8_t>(type));
    zsendline(static_cast<uint8_t>(type));
    for (uint8_t b : header) {
      zsendline(b);
      crc = Crc32Update(crc, b);
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i) {
      zsendline(static_cast<uint8_t>(crc));
      crc >>= 8;
    }
  } else {
    Put(ZBIN);
    uint16_t crc = Crc16Update(0, static_cast<uint8_t>(type));
    zsendline(static_cast<uint8_t>(type));
    for (uint8_t b : header) {
      zsendline(b);
      crc = Crc16Update(crc, b);
    }
    zsendline(static_cast<uint8_t>(crc >> 8));
    zsendline(static_cast<uint8_t>(crc));
  }
  z_.txDataCrc32 = z_.txCrc32;
  line_.flushOutBuf();
  // Data follows a ZDATA header at once, so there is no wait for the line to drain.
  if (type != ZDATA) line_.serialWriteWait();
}

void ZmodemFrames::sendData(const uint8_t* buf, size_t length, uint8_t frameEnd) {
  // Output is passed on in pieces of half the subpacket, but no less than 128 bytes: 512 for a
  // length of 1024. The threshold is back at 0 on return.
  line_.setOutThreshold(std::max<size_t>(length / 2, 128));
  line_.flushOutBuf();  // the new threshold takes effect from here
  if (z_.txDataCrc32) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
      const uint8_t c = buf[i];
      if (c & 0x60) Put(c);
      else zsendline(c);
      crc = Crc32Update(crc, c);
    }
    Put(ZDLE);
    Put(frameEnd);
    // The frame end is part of the CRC, but the ZDLE before it is not.
    crc = ~Crc32Update(crc, frameEnd);
    for (int i = 0; i < 4; ++i) {
      zsendline(static_cast<uint8_t>(crc));
      crc >>= 8;
    }
  } else {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
      zsendline(buf[i]);
      crc = Crc16Update(crc, buf[i]);
    }
    Put(ZDLE);
    Put(frameEnd);
    crc = Crc16Update(crc, frameEnd);
    zsendline(static_cast<uint8_t>(crc >> 8));
    zsendline(static_cast<uint8_t>(crc));
  }
  // After ZCRCW the receiver has to answer before more data comes, so XON is sent and the output
  // is drained. The other frame ends let the stream run on.
  if (frameEnd == ZCRCW) {
    Put(kXON);
    line_.setOutThreshold(0);
    line_.flushOutBuf();
    line_.serialWriteWait();
  } else {
    line_.setOutThreshold(0);
    line_.flushOutBuf();
  }
}

// Reads a header byte without its parity bit and skips flow control. When controls are escaped, a
// bare one can only be noise, so all but CR, LF and ZDLE are dropped. Negative read results pass
// through.
int ZmodemFrames::readByte7() {
  for (;;) {
    const int c = e_.xferReadByte(st_.timeoutTenths);
    if (c < 0) return c;
    const int d = c & 0x7F;
    if (d == kXON || d == kXOFF) continue;
    if (st_.escapeControls && !(d & 0x60) && d != '\r' && d != '\n' && d != ZDLE) continue;
    return d;
  }
}

int ZmodemFrames::readHexByte() {
  int v = 0;
  for (int i = 0; i < 2; ++i) {
    const int c = readByte7();
    if (c < 0) return c;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return -1;
    // The high digit comes first: "3f" gives 3 * 16 + 15 = 63.
    v = v * 16 + d;
  }
  return v;
}

// Undoes the escaping for one byte. Results from 0 to 255 are data, frame ends carry 0x100, five
// CANs give GOTCAN, and negative values are failures.
int ZmodemFrames::zdlread() {
  int c;
  for (;;) {
    c = e_.xferReadByte(st_.timeoutTenths);
    if (c < 0) return c;
    if (c & 0x60) return c;
    if (c == ZDLE) break;
    if (IsXonXoff(c)) continue;
    if (st_.escapeControls) continue;
    return c;
  }
  for (;;) {
    c = e_.xferReadByte(st_.timeoutTenths);
    if (c < 0) return c;
    if (c == kCAN) {
      // The ZDLE read above is the first CAN of the run, so the fifth in all makes cans exceed 4.
      int cans = 1;
      while (c == kCAN) {
        if (++cans > 4) return GOTCAN;
        c = e_.xferReadByte(st_.timeoutTenths);
        if (c < 0) return c;
      }
      // A broken run of CANs: the byte after it is read as an escape.
    }
    switch (c) {
      case ZCRCE: case ZCRCG: case ZCRCQ: case ZCRCW:
        // The added bit keeps a frame end apart from the same letter as data: ZCRCW comes back as
        // 0x16B, a plain 'k' as 0x6B.
        return c | 0x100;
      case ZRUB0:
        return 0x7F;
      case ZRUB1:
        return 0xFF;
      default:
        break;
    }
    if (IsXonXoff(c)) continue;
    // An escaped byte has bit 6 set and bit 5 clear; flipping bit 6 restores it, so 0x51 becomes
    // 0x11.
    if ((c & 0x60) == 0x40) return c ^ 0x40;
    if (st_.escapeControls && !(c & 0x60)) continue;
    return -1;
  }
}

// Shows bytes that belong to no header on the terminal. After a time-out they go through
// unchanged; otherwise echo 0 hides them, echo 1 lets printable ones through and other values also
// let controls through, both without the parity bit.
void ZmodemFrames::Garbage(int c, int echo) {
  if (st_.cancelled || c < 0) return;
  uint8_t b = static_cast<uint8_t>(c);
  if (!z_.afterTimeout) {
    if (echo == 0) return;
    b &= 0x7F;
    if (echo == 1 && !(b & 0x60)) return;
  }
  e_.host().TerminalBytes(&b, 1);
}

// Single exit of zgethdr: maps GOTCAN to ZCAN and reports the result, so callers see one code for
// a cancel.
int ZmodemFrames::Finish(int type) {
  if (type == GOTCAN) type = ZCAN;
  if (e_.host().OptionKeyDown()) {
    if (type >= -3 && type <= 20) e_.xferSetItem(xferitem::kMessage, FrameName(type) + " Frame received");
    else e_.xferSetItem(xferitem::kMessage, "GetHDR invalid hdr " + std::to_string(type));
  }
  if (st_.debugLevel > 2) e_.xferStatus("zgethdr " + FrameName(type));
  return type;
}

int ZmodemFrames::ReadBinHeader(std::array<uint8_t, 4>& header, bool crc32) {
  uint8_t bytes[9];
  // One type byte and four header bytes, followed by four or two bytes of CRC.
  const int n = crc32 ? 9 : 7;
  for (int i = 0; i < n; ++i) {
    const int c = zdlread();
    // A frame end or GOTCAN inside a header is returned as it is. Being above 255, it keeps
    // zgethdr from storing the header.
    if (c < 0 || c > 255) return c;
    bytes[i] = static_cast<uint8_t>(c);
  }
  if (crc32) {
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < 9; ++i) crc = Crc32Update(crc, bytes[i]);
    // Running the CRC on over its own transmitted bytes leaves this fixed value when nothing was
    // damaged; for CRC-16 the remainder is 0.
    if (crc != 0xDEBB20E3u) return -1;
  } else {
    uint16_t crc = 0;
    for (int i = 0; i < 7; ++i) crc = Crc16Update(crc, bytes[i]);
    if (crc != 0) return -1;
  }
  std::copy_n(bytes + 1, 4, header.begin());
  return bytes[0];
}

int ZmodemFrames::ReadHexHeader(std::array<uint8_t, 4>& header) {
  uint8_t bytes[7];
  uint16_t crc = 0;
  for (int i = 0; i < 7; ++i) {
    const int c = readHexByte();
    if (c < 0) return c;
    bytes[i] = static_cast<uint8_t>(c);
    crc = Crc16Update(crc, bytes[i]);
  }
  if (crc != 0) return -1;
  const int c = e_.xferReadByte(1);
  // Takes the line end after the digits, if it comes promptly, so that it is not treated as
  // garbage before the next header.
  if (c >= 0 && (c & 0x7F) == '\r') e_.xferReadByte(1);
  std::copy_n(bytes + 1, 4, header.begin());
  return bytes[0];
}

// Searches the input for pad, ZDLE and format byte, then reads the header in that format. The
// caller's header is written only after its CRC has matched.
int ZmodemFrames::zgethdr(std::array<uint8_t, 4>& header, int echo) {
  // The allowance for stray bytes grows with the line speed: at 9600 it is 11000, and the search
  // fails when it is used up.
  int garbage = static_cast<int>(line_.lineSpeed()) + 1400;
  int cans = 5;
  int c = 0;
  uint8_t format = 0;
  for (;;) {
    c = e_.xferReadByte(st_.timeoutTenths);
  dispatch:
    if (c == -2) {
      z_.afterTimeout = true;
      return Finish(-2);
    }
    if (c == kCAN) {
      // CANs: five in all cancel; CAN followed by ZCRCW's 'k' is an error.
      for (;;) {
        if (--cans <= 0) return Finish(ZCAN);
        c = e_.xferReadByte(1);
        if (c == -2) {
          if (st_.cancelled) return Finish(-2);
          break;
        }
        if (c == ZCRCW) return Finish(-1);
        if (c != kCAN) {
          // Another byte breaks the run, so the count starts over and the byte, already read, is
          // judged from the top.
          cans = 5;
          goto dispatch;
        }
      }
      continue;
    }
    if (c == ZPAD || c == (ZPAD | 0x80)) {
      // After the pad: more pads, then ZDLE and the format byte.
      int d;
      do {
        d = readByte7();
      } while (d == ZPAD);
      if (d == -2) {
        z_.afterTimeout = true;
        return Finish(-2);
      }
      if (d == ZDLE) {
        z_.afterTimeout = false;
        d = readByte7();
        if (d == -2) {
          z_.afterTimeout = true;
          return Finish(-2);
        }
        if (d == ZBIN || d == ZHEX || d == ZBIN32 || d == 'D') {
          format = static_cast<uint8_t>(d == 'D' ? ZBIN32 : d);
          break;
        }
        // A second ZDLE may be a run of CANs, so it is handed to the CAN count as its first.
        if (d == ZDLE) {
          cans = 5;
          c = kCAN;
          goto dispatch;
        }
      }
      c = d;
    }
    if (--garbage <= 0) return Finish(-1);
    Garbage(c, echo);
  }
  int type;
  if (format == ZHEX) type = ReadHexHeader(header);
  else type = ReadBinHeader(header, format == ZBIN32);
  if (type >= 0 && type <= 255) {
    // Stored just for a header that passed its check. rxCrc32 tells zrdata which CRC to expect,
    // and zmodemSeen moves the sending side to ZModem.
    z_.rxHeader = header;
    st_.zmodemSeen = true;
    z_.rxFrameType = type;
    z_.rxPos = readHeaderPos(header);
    z_.rxHeaderFormat = format;
    z_.rxCrc32 = format == ZBIN32;
  }
  if (type == -2) z_.afterTimeout = true;
  return Finish(type);
}

// Unescapes whole chunks from the serial buffer instead of reading byte by byte, then checks the
// CRC. buf is filled before that check, so its content counts only if a frame end is returned.
int ZmodemFrames::zrdata(uint8_t* buf, size_t max) {
  size_t count = 0;
  // Kept outside the chunk loop, because a ZDLE can be the last byte of one chunk and its partner
  // the first of the next.
  bool esc = false;
  int cans = 0;
  uint32_t last = TickCount();
  const uint32_t limit = static_cast<uint32_t>(std::max<int>(st_.timeoutTenths, 1)) * 6;
  int frameEnd = 0;
  z_.rxDataCount = 0;
  while (frameEnd == 0) {
    size_t n = 400;
    const uint8_t* p = line_.serialRead(n);
    if (n == 0) {
      if (st_.cancelled || e_.xferEventPump(1)) return -1;
      // The limit applies to silence, not to the whole subpacket: last is renewed with each chunk.
      if (TickCount() - last > limit) return -2;
      continue;
    }
    last = TickCount();
    size_t i = 0;
    for (; i < n && frameEnd == 0; ++i) {
      int c = p[i];
      if (IsXonXoff(c)) continue;
      if (!esc) {
        if (c == kCAN) {
          esc = true;
          cans = 1;
          continue;
        }
        if (st_.escapeControls && !(c & 0x60)) continue;
      } else {
        if (c == kCAN) {
          if (++cans >= 5) {
            // i still points at the current byte here, so the bytes after it number n - i - 1.
            line_.serialUnread(n - i - 1);
            return ZCAN;
          }
          continue;
        }
        if (c >= ZCRCE && c <= ZCRCW) {
          frameEnd = c;
          continue;
        }
        if (c == ZRUB0) c = 0x7F;
        else if (c == ZRUB1) c = 0xFF;
        else if ((c & 0x60) == 0x40) c ^= 0x40;
        else if (st_.escapeControls && !(c & 0x60)) continue;
        else {
          line_.serialUnread(n - i - 1);
          e_.xferStatus("Bad ctl escape");
          return -1;
        }
        esc = false;
      }
      // Tested before the store, so exactly max bytes are accepted and one more fails.
      if (count >= max) {
        line_.serialUnread(n - i - 1);
        e_.xferStatus("Data subpacket too long");
        return -1;
      }
      buf[count++] = static_cast<uint8_t>(c);
    }
    // The loop has already stepped past the frame end, so the CRC and what follows go back: with n
    // 400 and the frame end at index 99, 300 bytes.
    line_.serialUnread(n - i);
  }
  z_.rxDataCount = static_cast<int>(count);
  if (z_.rxCrc32) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t k = 0; k < count; ++k) crc = Crc32Update(crc, buf[k]);
    crc = Crc32Update(crc, static_cast<uint8_t>(frameEnd));
    for (int k = 0; k < 4; ++k) {
      // The CRC bytes can be escaped too, so they are read through zdlread.
      const int c = zdlread();
      if (c == GOTCAN) return ZCAN;
      if (c < 0 || c > 255) return c;
      crc = Crc32Update(crc, static_cast<uint8_t>(c));
    }
    if (crc != 0xDEBB20E3u) {
      e_.xferStatus("CRC32 err, cnt= " + std::to_string(count));
      return -1;
    }
  } else {
    uint16_t crc = 0;
    for (size_t k = 0; k < count; ++k) crc = Crc16Update(crc, buf[k]);
    crc = Crc16Update(crc, static_cast<uint8_t>(frameEnd));
    for (int k = 0; k < 2; ++k) {
      const int c = zdlread();
      if (c == GOTCAN) return ZCAN;
      if (c < 0 || c > 255) return c;
      crc = Crc16Update(crc, static_cast<uint8_t>(c));
    }
    if (crc != 0) {
      e_.xferStatus("CRC16 err, cnt= " + std::to_string(count));
      return -1;
    }
  }
  if (st_.debugLevel > 0) e_.xferStatus("zrdata: cnt = " + std::to_string(count));
  // Gives the same values as zdlread, from GOTCRCE to GOTCRCW.
  const int r = frameEnd | 0x100;
  if (st_.debugLevel > 2) e_.xferStatus("zrdata returns " + std::to_string(r));
  return r;
}

}  // namespace terminal
