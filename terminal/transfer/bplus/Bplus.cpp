/*
 * Runs the terminal's side of CIS B-Plus transfers, which the host starts. bplusEnq answers the
 * host's ENQ and resets the session; bplusStart then takes one packet and either answers
 * parameters or carries a whole download or upload to its end. Outgoing packets wait in a ring of
 * three slots until get_ACK retires them, while readPkt puts incoming ones in the engine's
 * transfer buffer. Both directions share one sequence number, b_.seqNum, which sending and
 * receiving both move. send_failure sets b_.aborting, which changes how the waits behave until
 * bplusEnq or bplusStart clears it.
 */
#include "terminal/transfer/bplus/Bplus.h"

#include <algorithm>

#include "terminal/mac/TickClock.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/files/TransferFiles.h"

namespace terminal {

namespace {

constexpr uint8_t kETX = 0x03, kENQ = 0x05, kDLE = 0x10, kNAK = 0x15;
// Equals the size of a slot's data array, so it bounds received packets and failure texts alike.
constexpr int kMaxData = 1032;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

const std::array<uint8_t, 8> kBplusDefaultQuotes = {0x14, 0x00, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x00};

// Turns a 64-bit set, highest bit first, into a lookup from byte to the character sent after DLE.
// Bits 0-31 stand for 0x00-0x1F and bits 32-63 for 0x80-0x9F. Bit 3 (0x10 of set[0]) makes byte
// 0x03 go out as DLE 0x43; bit 35 makes 0x83 go out as DLE 0x63. Zero means the byte needs no
// quoting, which is unambiguous because each quoted form is at least 0x40.
std::array<uint8_t, 256> BplusQuoteTable(const std::array<uint8_t, 8>& set) {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 64; ++i) {
    if (!(set[static_cast<size_t>(i / 8)] & (0x80 >> (i % 8)))) continue;
    if (i < 32) t[static_cast<size_t>(i)] = static_cast<uint8_t>(0x40 + i);
    else t[static_cast<size_t>(0x80 + i - 32)] = static_cast<uint8_t>(0x60 + i - 32);
  }
  return t;
}

// Doubles the sum and adds the byte, bringing each carry out of bit 7 back in at bit 0. From 0x80,
// byte 0x05 gives 0x100, then 0x01, then 0x06.
uint8_t BplusChecksumStep(uint8_t c, uint8_t byte) {
  unsigned v = static_cast<unsigned>(c) * 2;
  if (v > 255) v = (v & 0xFF) + 1;
  v += byte;
  if (v > 255) v = (v & 0xFF) + 1;
  return static_cast<uint8_t>(v);
}

// One byte of a CRC with polynomial 0x1021, highest bit first. The callers start it at 0xFFFF.
uint16_t BplusCrcStep(uint16_t crc, uint8_t byte) {
  crc ^= static_cast<uint16_t>(byte << 8);
  for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  return crc;
}

Bplus::Bplus(TransferEngine& engine) : e_(engine), st_(engine.state()), b_(engine.state().b) {}

// Pumps events only until a cancel is noted, then keeps answering true while st_.cancelled stays
// set.
bool Bplus::Cancelled() {
  if (!st_.cancelled) e_.xferEventPump(0);
  return st_.cancelled != 0;
}

// A negative result means that no byte came in time; the state machines below test for it after
// every read.
int Bplus::readByte() {
  const uint32_t start = TickCount();
  const int c = e_.xferReadByte(100);
  if (c < 0 && st_.debugLevel > 0) e_.xferStatus(" readByte.TO=" + std::to_string(TickCount() - start));
  return c;
}

// Goes back to what holds before a '+' exchange: checksum, one packet at a time, 512 byte packets
// (type byte and 511 data bytes) and the default quoting. Both sides must start from here, since
// the '+' packets themselves travel under these settings.
void Bplus::bplusReset() {
  st_.bplusAgreed = false;
  b_.useCrc = false;
  b_.seqNum = 0;
  b_.maxData = 511;
  b_.sendWindow = 1;
  b_.blockUnits = 4;
  b_.quoteSet = kBplusDefaultQuotes;
  b_.quoteTable = BplusQuoteTable(b_.quoteSet);
  b_.slotNext = b_.slotOldest = b_.outstanding = 0;
  b_.packetPending = false;
}

// Returns the byte that followed the ENQ, or -1 when the line stayed quiet and the B-Plus answer
// was sent.
int Bplus::bplusEnq() {
  uint8_t c = 0;
  if (e_.xferTimedRead(&c, 1, 12)) {
    // Text follows the ENQ: not a B-Plus host. The byte stays for the screen.
    e_.line().serialUnread(1);
    return c;
  }
  b_.aborting = false;
  st_.cancelled = 0;
  e_.line().forceEightBits(0);
  b_.engaged = true;
  bplusReset();
  // Ends with DLE '0', the ACK for the sequence number that bplusReset has just set to 0.
  const uint8_t answer[] = {kDLE, '+', '+', kDLE, '0'};
  for (uint8_t x : answer) e_.line().serialPutByte(x);
  e_.line().serialWriteWait();
  return -1;
}

void Bplus::send_nak() { e_.line().serialPutByte(kNAK); }

// The digit must be 0-9. Callers pass b_.seqNum, the last packet accepted or sent.
void Bplus::SendAck(int digit) {
  e_.line().serialPutByte(kDLE);
  e_.line().serialPutByte(static_cast<uint8_t>('0' + digit));
  e_.line().serialWriteWait();
}

// Returns 1 with the decoded packet in the transfer buffer and its length in b_.rxLength, or 0 on
// giving up. States: 0 looks for DLE, 1 for 'B', 2 reads the sequence digit, 3 the data, 4 the
// check; 5 repeats the ACK, 6 handles an error, 7 accepts. afterHeader starts at the digit because
// the caller has already consumed DLE 'B'. noNak gives up at the first error without sending a
// NAK.
int Bplus::readPkt(bool afterHeader, bool noNak) {
  // get_ACK has already read and checked this packet; it is still in the transfer buffer.
  if (b_.packetPending) {
    b_.packetPending = false;
    return 1;
  }
  uint8_t* buf = e_.xferBuf();
  const bool crc = st_.bplusAgreed && b_.useCrc;
  const int expected = (b_.seqNum + 1) % 10;
  int state = afterHeader ? 2 : 0;
  int seq = 0;
  int n = 0;
  bool nakDone = false;
  for (;;) {
    if (st_.debugLevel > 2) e_.xferStatus(" readPkt.st=" + std::to_string(state));
    switch (state) {
      case 0: {
        // Cancel is not looked at while aborting, since the failure packet has then been sent
        // already.
        if (!b_.aborting && Cancelled()) {
          e_.TakeCancel();
          send_failure("AAborted by user");
          st_.cancelled = 1;
          return 0;
        }
        const int c = readByte();
        // An ENQ asks for the last ACK again, a timeout counts as an error, and other bytes are
        // skipped as noise before a packet.
        state = c == kDLE ? 1 : c == kENQ ? 5 : c < 0 ? 6 : 0;
        break;
      }
      case 1: {
        n = 0;
        const int c = readByte();
        state = c == 'B' ? 2 : c == kENQ ? 5 : c < 0 ? 6 : 0;
        break;
      }
      case 2: {
        n = 0;
        const int c = readByte();
        if (c == kENQ) {
          state = 5;
          break;
        }
        if (c < 0 || !IsDigit(c)) {
          state = 6;
          break;
        }
        seq = c - '0';
        // The check covers the sequence digit, the decoded data and the closing ETX, but not DLE
        // 'B'.
        b_.check = crc ? 0xFFFF : 0;
        b_.check = crc ? BplusCrcStep(b_.check, static_cast<uint8_t>(c))
                       : BplusChecksumStep(static_cast<uint8_t>(b_.check), static_cast<uint8_t>(c));
        state = 3;
        break;
      }
      case 3: {
        int c = readByte();
        if (c < 0) {
          state = 6;
          break;
        }
        // Only a bare ETX ends the data; one that belongs to the data arrives quoted and is
        // decoded below.
        if (c == kETX) {
          b_.check = crc ? BplusCrcStep(b_.check, kETX) : BplusChecksumStep(static_cast<uint8_t>(b_.check), kETX);
          state = 4;
          break;
        }
        if (c == kDLE) {
          const int x = readByte();
          if (x < 0) {
            state = 6;
            break;
          }
          // Undoes the quoting: DLE 0x43 becomes 0x03 and DLE 0x63 becomes 0x83.
          c = (x & 0x1F) | (x >= 0x60 ? 0x80 : 0);
        }
        if (n >= kMaxData) {
          e_.xferStatus("Block too big");
          state = 6;
          break;
        }
        buf[n++] = static_cast<uint8_t>(c);
        b_.check = crc ? BplusCrcStep(b_.check, static_cast<uint8_t>(c))
                       : BplusChecksumStep(static_cast<uint8_t>(b_.check), static_cast<uint8_t>(c));
        break;
      }
      case 4: {
        bool good;
        // Check bytes can have control values too, so they are unquoted like data.
        auto quoted = [&]() {
          int c = readByte();
          if (c == kDLE) {
            const int x = readByte();
            if (x < 0) return -1;
            c = (x & 0x1F) | (x >= 0x60 ? 0x80 : 0);
          }
          return c;
        };
        if (crc) {
          const int hi = quoted();
          const int lo = hi < 0 ? -1 : quoted();
          if (lo < 0) {
            state = 6;
            break;
          }
          // Running the CRC on over its own two bytes, high byte first, leaves 0 when the packet
          // is intact.
          good = BplusCrcStep(BplusCrcStep(b_.check, static_cast<uint8_t>(hi)), static_cast<uint8_t>(lo)) == 0;
        } else {
          const int c = quoted();
          if (c < 0) {
            state = 6;
            break;
          }
          good = c == (b_.check & 0xFF);
        }
        // A failure packet is taken whatever its number. A repeat of the current number means that
        // the host missed our ACK, so it is acknowledged again and dropped: with seqNum 4, packet
        // 4 is a repeat and packet 5 is new. After 9 comes 0.
        if (!good) {
          if (b_.sendWindow > 1) e_.xferStatus(crc ? "CRC err" : "Checksum err");
          state = 6;
        } else if (n > 0 && buf[0] == 'F') {
          state = 7;
        } else if (seq == b_.seqNum) {
          state = 5;
        } else if (seq == expected) {
          state = 7;
        } else {
          e_.xferStatus("Bad sequence number");
          state = 0;
        }
        break;
      }
      case 5:
        if (!b_.aborting) SendAck(b_.seqNum);
        state = 0;
        break;
      case 6:
        e_.xferCountError();
        if (st_.errorCount > 10 || noNak) return 0;
        // Before parameters are agreed every error sends a NAK; afterwards only the first one in
        // this call does, and the rest is left to the host's ENQ.
        if (!st_.bplusAgreed || !nakDone) {
          send_nak();
          nakDone = true;
        }
        state = 0;
        break;
      case 7:
        if (!b_.aborting) b_.seqNum = seq;
        b_.rxLength = n;
        // The added zero is not counted in rxLength, and a packet of full length gets none.
        if (n < kMaxData) buf[n] = 0;
        return 1;
      default:
        return 0;
    }
  }
}

void Bplus::PutQuoted(uint8_t c) {
  SerialLine& line = e_.line();
  if (b_.quoteTable[c]) {
    line.putOutByte(kDLE);
    line.putOutByte(b_.quoteTable[c]);
  } else {
    line.putOutByte(c);
  }
}

// Sends one slot as DLE 'B', digit, quoted data, ETX and quoted check. Slots hold the data
// unquoted, and quoting and check are worked out on every write, so a resend uses the quote table
// in force at that time.
void Bplus::WriteSlot(const BplusState& b, int slot) {
  SerialLine& line = e_.line();
  const BplusState::Slot& s = b.slots[static_cast<size_t>(slot)];
  // A slot's length is one less than its byte count.
  const int bytes = s.length + 1;
  line.setOutThreshold(std::max<size_t>(static_cast<size_t>(bytes) / 2, 128));
  line.flushOutBuf();
  const bool crc = st_.bplusAgreed && b.useCrc;
  uint16_t check = crc ? 0xFFFF : 0;
  auto add = [&](uint8_t c) {
    check = crc ? BplusCrcStep(check, c) : BplusChecksumStep(static_cast<uint8_t>(check), c);
  };
  line.putOutByte(kDLE);
  line.putOutByte('B');
  const uint8_t digit = static_cast<uint8_t>('0' + s.seq);
  line.putOutByte(digit);
  add(digit);
  for (int i = 0; i < bytes; ++i) {
    PutQuoted(s.data[static_cast<size_t>(i)]);
    add(s.data[static_cast<size_t>(i)]);
  }
  line.putOutByte(kETX);
  add(kETX);
  if (crc) {
    PutQuoted(static_cast<uint8_t>(check >> 8));
    PutQuoted(static_cast<uint8_t>(check));
  } else {
    PutQuoted(static_cast<uint8_t>(check));
  }
  line.setOutThreshold(0);
  line.flushOutBuf();
  line.serialWriteWait();
}

// Sends the data that the caller has put in slot slotNext; length is the index of its last byte.
// Returns 1 once the packet is written, not yet acknowledged, and 0 when get_ACK gives up. The
// window is at most 2 of the 3 slots, so filling slotNext before this call cannot overwrite a
// packet that may need resending.
int Bplus::send_packet(int length) {
  while (b_.outstanding >= b_.sendWindow) {
    if (!get_ACK()) return 0;
  }
  // Must come after the wait: get_ACK may accept a packet from the host there, and that moves
  // seqNum.
  b_.seqNum = (b_.seqNum + 1) % 10;
  BplusState::Slot& s = b_.slots[static_cast<size_t>(b_.slotNext)];
  s.seq = b_.seqNum;
  s.length = length;
  WriteSlot(b_, b_.slotNext);
  b_.slotNext = (b_.slotNext + 1) % 3;
  ++b_.outstanding;
  if (st_.debugLevel > 0) e_.xferStatus(" Send-" + std::to_string(b_.seqNum));
  return 1;
}

// Can return with packets still outstanding, so a caller that needs to know must look at
// b_.outstanding. While aborting, a single get_ACK is enough.
void Bplus::finishSending() {
  while (b_.outstanding > 0) {
    if (!get_ACK() || b_.aborting) break;
  }
}

// Asks the host with two ENQs which packet it received last. The digit counts only when two
// replies in a row agree, so a late ACK is not mistaken for the answer: DLE 2, DLE 3, DLE 3 gives
// 3. Returns -1 on a timeout or after 200 rounds.
int Bplus::ReSync() {
  if (st_.debugLevel > 0) e_.xferStatus(" ReSync( ");
  e_.line().serialPutByte(kENQ);
  e_.line().serialPutByte(kENQ);
  e_.line().serialWriteWait();
  int last = -1;
  for (int guard = 0; guard < 200; ++guard) {
    const int c = readByte();
    if (c < 0) {
      if (st_.debugLevel > 0) e_.xferStatus(" TO in ReSync");
      return -1;
    }
    if (c != kDLE) continue;
    const int d = readByte();
    if (d < 0) return -1;
    if (!IsDigit(d)) continue;
    if (st_.debugLevel > 0) e_.xferStatus(" ReSync.st=" + std::to_string(d - '0'));
    if (d == last) {
      if (st_.debugLevel > 0) e_.xferStatus(" )ReSync ");
      // Tells get_ACK that the digit is a fresh answer, which permits a resend.
      b_.justResynced = true;
      return d - '0';
    }
    last = d;
  }
  return -1;
}

// Waits until at least one outstanding packet is retired and returns 1, or returns 0 on cancel,
// host failure or too many errors. States: 1 waits, 2 follows a DLE, 3 judges a digit, 4 reads a
// host packet, 5 skips one while aborting, 6 reports a timeout, 7 sends a NAK, 8 resynchronises, 9
// resends the window.
int Bplus::get_ACK() {
  int state = 1;
  int digit = 0;
  auto retireOldest = [&] {
    b_.slotOldest = (b_.slotOldest + 1) % 3;
    --b_.outstanding;
  };
  for (;;) {
    if (st_.debugLevel > 2) e_.xferStatus(" getACK.st=" + std::to_string(state));
    switch (state) {
      case 1: {
        // The aborting test keeps send_failure, which itself waits here for its ACK, from being
        // entered again by the same cancel.
        if (!b_.aborting && Cancelled()) {
          e_.TakeCancel();
          ReSync();
          send_failure("AAborted by user");
          st_.cancelled = 1;
          return 0;
        }
        const int c = readByte();
        state = c == kDLE ? 2 : c == kNAK ? 8 : c == kETX ? 7 : c < 0 ? 6 : 1;
        break;
      }
      case 2: {
        const int c = readByte();
        if (IsDigit(c)) {
          digit = c - '0';
          state = 3;
        } else if (c == 'B') {
          state = b_.aborting ? 5 : 4;
        } else {
          state = c == kNAK ? 8 : c < 0 ? 6 : 1;
        }
        break;
      }
      case 3: {
        if (st_.debugLevel > 0) e_.xferStatus(" Ack-" + std::to_string(digit));
        // Read and cleared together, so one ReSync permits at most one resend.
        const bool resynced = b_.justResynced;
        b_.justResynced = false;
        if (b_.outstanding == 0) return 1;
        const int oldest = b_.slots[static_cast<size_t>(b_.slotOldest)].seq;
        if (digit == oldest) {
          retireOldest();
          return 1;
        }
        // An ACK for the newer packet covers the older one too. With 4 and 5 outstanding, digit 4
        // retires one slot and digit 5 both.
        if (b_.outstanding == 2 && digit == b_.slots[static_cast<size_t>((b_.slotOldest + 1) % 3)].seq) {
          retireOldest();
          retireOldest();
          return 1;
        }
        // The digit before the oldest says that the host has none of the outstanding packets: 3
        // when 4 is the oldest, 9 when it is 0. Right after a ReSync that calls for a resend;
        // otherwise it is an old ACK repeated, and resending would only add duplicates.
        if (digit == (oldest + 9) % 10) {
          state = resynced ? 9 : 1;
        } else {
          state = b_.aborting ? 1 : 6;
        }
        break;
      }
      case 4:
        // A new packet from the host in place of an ACK counts as the ACK for the oldest slot. It
        // stays in the transfer buffer, and packetPending makes the next readPkt deliver it.
        if (readPkt(true, true)) {
          if (e_.xferBuf()[0] == 'F') {
            SendAck(b_.seqNum);
            return 0;
          }
          b_.packetPending = true;
          retireOldest();
          return 1;
        }
        state = 1;
        break;
      case 5: {
        // Skipped up to ETX and its check.
        int c;
        do {
          c = readByte();
          // The byte after a DLE is swallowed with it, so that it cannot be taken for the end of
          // the packet.
          if (c == kDLE) c = readByte() < 0 ? -1 : 0;
        } while (c >= 0 && c != kETX);
        if (c < 0) {
          state = 6;
          break;
        }
        const int checkBytes = st_.bplusAgreed && b_.useCrc ? 2 : 1;
        bool timedOut = false;
        for (int i = 0; i < checkBytes && !timedOut; ++i) {
          int x = readByte();
          if (x == kDLE) x = readByte();
          timedOut = x < 0;
        }
        state = timedOut ? 6 : 1;
        break;
      }
      case 6:
        e_.xferMessage("Timeout waiting for ACK");
        state = 8;
        break;
      case 7:
        e_.xferCountError();
        if (st_.errorCount > 10) return 0;
        send_nak();
        state = 1;
        break;
      case 8: {
        e_.xferCountError();
        // An abort gives up sooner, after more than 3 errors instead of 10.
        if (st_.errorCount > (b_.aborting ? 3 : 10)) return 0;
        const int d = ReSync();
        if (d >= 0) {
          digit = d;
          state = 3;
        } else {
          state = 1;
        }
        break;
      }
      case 9: {
        // Oldest first and under their old numbers, so the host can recognise any it already has.
        for (int i = 0; i < b_.outstanding; ++i) WriteSlot(b_, (b_.slotOldest + i) % 3);
        state = 1;
        break;
      }
      default:
        return 0;
    }
  }
}

// Sends an 'F' packet; the first letter of text is the failure code, so "AAbort" goes out as
// "FAAbort". Packets still outstanding are dropped first, which also means that send_packet finds
// the window open and does not wait for their ACKs.
void Bplus::send_failure(const std::string& text) {
  if (st_.debugLevel > 0) e_.xferStatus("send_failure called");
  b_.slotOldest = b_.slotNext;
  b_.outstanding = 0;
  b_.aborting = true;
  e_.line().serialWriteCancel();
  const std::string body = "F" + text;
  const size_t n = std::min<size_t>(body.size(), kMaxData);
  std::copy_n(body.begin(), n, b_.slots[static_cast<size_t>(b_.slotNext)].data.begin());
  if (send_packet(static_cast<int>(n) - 1)) finishSending();
}

// Answers the host's '+' packet and then takes up the agreed settings. The host's values are
// copied out first, because waiting for the ACK can read another packet into the same buffer.
void Bplus::TransportParams() {
  const uint8_t* buf = e_.xferBuf();
  const int n = b_.rxLength;
  // A field missing from a short packet reads as 0.
  auto at = [&](int i) -> int { return i < n ? buf[i] : 0; };
  const int wr = at(2), bs = at(3), cm = at(4);
  for (int i = 0; i < 8; ++i) b_.hostQuoteSet[static_cast<size_t>(i)] = static_cast<uint8_t>(at(7 + i));
  SendAck(b_.seqNum);
  // Every control character is quoted while our own '+' goes out.
  b_.quoteTable = BplusQuoteTable({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  const uint8_t own[18] = {'+', 1, 1, 8, 1, 1, 0, b_.quoteSet[0], b_.quoteSet[1], b_.quoteSet[2], b_.quoteSet[3],
                           b_.quoteSet[4], b_.quoteSet[5], b_.quoteSet[6], b_.quoteSet[7], 0, 0, 1};
  std::copy_n(own, 18, b_.slots[static_cast<size_t>(b_.slotNext)].data.begin());
  if (send_packet(17)) finishSending();
  // Applied only after our own '+' has gone out, so that the reply still uses the old window and
  // check.
  b_.sendWindow = wr != 0 ? 2 : 1;
  // The unit is 128 bytes: 4 gives 512, and 16 is cut to 8, which gives 1024. With the type byte,
  // the largest packet is 1025 bytes and fits a slot.
  b_.blockUnits = bs == 0 ? 4 : std::min(bs, 8);
  b_.maxData = b_.blockUnits * 128;
  b_.useCrc = cm != 0;
  st_.bplusAgreed = true;
  std::array<uint8_t, 8> set = b_.quoteSet;
  // Bytes that either side wants quoted are quoted; a shorter packet leaves only our own set.
  if (n > 13) {
    for (size_t i = 0; i < 8; ++i) set[i] |= b_.hostQuoteSet[i];
  }
  b_.quoteTable = BplusQuoteTable(set);
}

void Bplus::EndWindow() {
  e_.line().forceEightBits(1);
  if (!st_.cancelled && !e_.host().PlaySound(2)) e_.host().Beep();
  if (e_.windowOpen()) e_.xferWaitSeconds(2);
  e_.xferCloseWindow();
}

// Returns 0 only after the host's "TC" packet, otherwise -1. Once the request is acknowledged the
// host starts sending data, so the ACK waits until the file is open.
int Bplus::Download(const std::string& name) {
  TransferFiles& files = e_.files();
  st_.resumeOffset = 0;
  st_.direction = 'R';
  st_.complete = false;
  st_.filePos = 0;
  st_.protocol = 'B';
  if (!files.checkDownloadFolder()) {
    send_failure("CCannot create file");
    return -1;
  }
  st_.checkType = 2;
  e_.xferOpenWindow();
  const std::vector<uint8_t> offer(name.begin(), name.end());
  int result = -1;
  if (files.openReceivedFile(offer) != 0) {
    send_failure("CCannot create file");
  } else {
    SendAck(b_.seqNum);
    uint8_t* buf = e_.xferBuf();
    for (;;) {
      e_.xferShowProgress(st_.filePos, st_.fileSize);
      if (!readPkt(false, false)) {
        // After a cancel readPkt has already sent its own failure packet; this one is for too many
        // errors.
        if (!b_.aborting) send_failure("AAbort");
        break;
      }
      const int n = b_.rxLength;
      const uint8_t type = n > 0 ? buf[0] : 0;
      if (type == 'N') {
        // Written before the ACK, since the host need not resend data once it is acknowledged.
        // readPkt drops repeats, so each block is written once.
        if (files.zWriteData(st_.filePos, buf + 1, static_cast<size_t>(n - 1)) != 0) {
          files.closeReceived();
          send_failure("EError writing file");
          break;
        }
        SendAck(b_.seqNum);
        // The type byte is not file data.
        st_.filePos += n - 1;
      } else if (type == 'T' && n > 1 && buf[1] == 'C') {
        // The bytes received replace any size announced earlier by a "TI" packet.
        st_.fileSize = st_.filePos;
        st_.complete = true;
        e_.xferShowProgress(st_.filePos, st_.fileSize);
        SendAck(b_.seqNum);
        result = 0;
        break;
      } else if (type == 'T' && n > 1 && buf[1] == 'I') {
        SendAck(b_.seqNum);
        if (n > 11) e_.host().TerminalLine("## File Info: " + std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n)));
        // The size in decimal from byte 4; one that overflows stays unknown.
        int64_t size = 0;
        bool any = false, over = false;
        for (int i = 4; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) {
          any = true;
          // Below this limit, one more digit cannot overflow 64 bits.
          if (size > (INT64_MAX - 9) / 10) {
            over = true;
            break;
          }
          size = size * 10 + (buf[i] - '0');
        }
        if (any && !over) st_.fileSize = size;
      } else if (type == 'T') {
        send_failure("NInvalid T packet");
        break;
      } else if (type == 'F') {
        SendAck(b_.seqNum);
        e_.xferMessage("Host failure: " + std::string(reinterpret_cast<char*>(buf + 1), static_cast<size_t>(std::max(n - 1, 0))));
        break;
      } else {
        SendAck(b_.seqNum);
      }
    }
  }
  files.closeReceived();
  EndWindow();
  return result;
}

// Returns 0 only when the closing "TC" packet has been acknowledged. The host's request gets its
// ACK after a file is chosen; with none chosen it gets a failure packet instead.
int Bplus::Upload() {
  TransferFiles& files = e_.files();
  const std::vector<std::string> chosen = e_.host().ChooseSendFiles(false, false);
  if (chosen.empty()) {
    send_failure("MFile not found");
    return -1;
  }
  SendAck(b_.seqNum);
  const std::string& path = chosen.front();
  int maxData = b_.maxData;
  // Blocks of 1024 bytes are used only when the entry asks for them with 'k'.
  if (b_.blockUnits == 8 && e_.entry().zmodemBlock() != 'k') maxData = 512;
  st_.errorCount = 0;
  st_.sendPos = 0;
  st_.resumeOffset = 0;
  st_.complete = false;
  st_.direction = 'S';
  st_.checkType = 2;
  st_.protocol = 'B';
  const size_t slash = path.rfind('/');
  st_.sendPath = path;
  st_.sendName = slash == std::string::npos ? path : path.substr(slash + 1);
  e_.xferOpenWindow();
  e_.xferShowFile(st_.sendName, slash == std::string::npos ? "." : path.substr(0, slash));
  const int64_t size = files.prepareSendFile(path, false);
  e_.xferStartClock();
  bool readError = size < 0, refused = false;
  while (!readError && !refused && !st_.cancelled) {
    e_.xferShowProgress(st_.sendPos, size);
    BplusState::Slot& s = b_.slots[static_cast<size_t>(b_.slotNext)];
    s.data[0] = 'N';
    // Data starts after the type byte, so the count read is also the index of the last byte, as
    // send_packet expects. An empty file sends no 'N' packet, only "TC".
    const int n = files.readSendData(s.data.data() + 1, maxData);
    if (n < 0) {
      readError = true;
      break;
    }
    if (n == 0) break;
    if (!send_packet(n)) {
      e_.xferStatus("send_packet returns false ");
      refused = true;
      break;
    }
    st_.sendPos += n;
    // A short block is the last. With 512 byte blocks, 1100 bytes go as 512, 512 and 76; a file of
    // exactly 1024 ends at the empty read above.
    if (n < maxData) break;
  }
  files.closeSendFile();
  int result = -1;
  if (readError) {
    send_failure("EFile read failure");
  } else if (st_.cancelled || refused) {
    // A cancel noticed in get_ACK has already told the host.
    if (!b_.aborting) send_failure("AAbort");
  } else {
    finishSending();
    st_.complete = true;
    BplusState::Slot& s = b_.slots[static_cast<size_t>(b_.slotNext)];
    s.data[0] = 'T';
    s.data[1] = 'C';
    if (send_packet(1)) {
      finishSending();
      result = b_.outstanding == 0 ? 0 : -1;
    }
  }
  e_.xferLog(st_.sendName, st_.startTicks, TickCount(), st_.sendPos, 'S');
  EndWindow();
  return result;
}

// Expects the DLE of a packet to be consumed already. Returns 0 when the packet was handled, -1 on
// failure, or the byte read when it is not 'B', so that the caller can deal with it.
int Bplus::bplusStart() {
  const int c = e_.xferReadByte(90);
  if (c != 'B') return c < 0 ? -1 : c;
  st_.cancelled = 0;
  b_.packetPending = false;
  // Clears what one exchange leaves behind, but not seqNum or the agreed parameters, which last
  // until the next ENQ.
  b_.slotNext = b_.slotOldest = b_.outstanding = 0;
  b_.aborting = false;
  st_.errorCount = 0;
  if (!readPkt(true, false)) return -1;
  const uint8_t* buf = e_.xferBuf();
  const int n = b_.rxLength;
  switch (n > 0 ? buf[0] : 0) {
    case '?': {
      if (st_.debugLevel > 0) e_.xferStatus(" application parms.");
      SendAck(b_.seqNum);
      BplusState::Slot& s = b_.slots[static_cast<size_t>(b_.slotNext)];
      s.data[0] = '?';
      s.data[1] = 1;
      if (send_packet(1)) finishSending();
      return 0;
    }
    case '+':
      if (st_.debugLevel > 0) e_.xferStatus(" transport parms.");
      TransportParams();
      return 0;
    case 'T': {
      // Byte 1 is the direction as the terminal sees it, byte 2 the file type, and the name
      // follows up to a zero or the packet's end: "TDBa.txt" downloads a.txt. No ACK is sent here;
      // Download and Upload send it when they are ready.
      const int dir = n > 1 ? buf[1] : 0;
      const int kind = n > 2 ? buf[2] : 0;
      if (dir != 'D' && dir != 'U') {
        send_failure("NUnimplemented transfer function");
        return -1;
      }
      if (kind != 'A' && kind != 'B') {
        send_failure("NUnimplemented file type");
        return -1;
      }
      std::string name;
      for (int i = 3; i < n && buf[i] != 0; ++i) name += static_cast<char>(buf[i]);
      // A transfer ends here, whether it worked or not.
      return dir == 'D' ? Download(name) : Upload();
    }
    default:
      send_failure("NUnknown packet type");
      return -1;
  }
}

}  // namespace terminal
