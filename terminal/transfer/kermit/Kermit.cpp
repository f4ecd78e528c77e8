/*
 * Moves files with the Kermit protocol as two loops over a state letter: kermitSend steps through
 * S, F, D, Z and B for one file, recsw through R, F and D for a batch. Each state function returns
 * the next letter; C ends well and A ends badly. A sending state sends its packet and judges the
 * answer, while a receiving state reads first and then answers. Both directions share the packet
 * layer and the packet number, try counter and negotiated prefixes in k_. kermitInit has to run
 * first, and the parameter exchange must finish before file data is encoded or decoded.
 */
#include "terminal/transfer/kermit/Kermit.h"

#include <algorithm>

#include "terminal/mac/TickClock.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/files/TransferFiles.h"

namespace terminal {

namespace {

constexpr uint8_t kSOH = 0x01;
// The counter is raised before the comparison, so eleven tries pass and the twelfth gives up.
constexpr int kMaxTries = 11;
// Applies to one byte, not to a whole packet, so a long packet on a slow line does not run out of
// time.
constexpr int kReadTenths = 400;

// Valid for 0 to 94, which become space to '~'; 95 would give DEL. Example: 13 becomes '-'.
uint8_t tochar(int x) { return static_cast<uint8_t>(x + 32); }
int unchar(int x) { return x - 32; }
// Its own inverse: CR (0x0D) becomes 'M' (0x4D) and back, DEL becomes '?' and back.
uint8_t ctlx(int x) { return static_cast<uint8_t>(x ^ 0x40); }
// The gap from 63 to 95 is just what ctlx makes of DEL and the control codes. A prefix from there
// could not be told from a quoted control character.
bool PrefixChar(int c) { return (c >= 33 && c <= 62) || (c >= 96 && c <= 126); }

}  // namespace

// Bit by bit, low bit first, starting from zero. Example: the single byte 0x01 gives 0x1189.
uint16_t KermitCrc(const uint8_t* data, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1);
  }
  return crc;
}

// Returns the check characters as they go on the wire: one for type 1, two for types 2 and 4,
// three for type 3. AgreeCheck must keep checkLen in step with these lengths, and an unknown type
// counts as 1.
std::string KermitCheck(const uint8_t* data, size_t n, int type) {
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) s += data[i];
  std::string out;
  switch (type) {
    case 2:
      out += static_cast<char>(tochar((s >> 6) & 63));
      out += static_cast<char>(tochar(s & 63));
      break;
    case 3: {
      const uint16_t crc = KermitCrc(data, n);
      // Sixteen bits go out as 4, 6 and 6, so that each part fits a printable character.
      out += static_cast<char>(tochar((crc >> 12) & 15));
      out += static_cast<char>(tochar((crc >> 6) & 63));
      out += static_cast<char>(tochar(crc & 63));
      break;
    }
    case 4:
      // The offset is 33 rather than 32, so this check never contains a space.
      out += static_cast<char>(((s >> 6) & 63) + 33);
      out += static_cast<char>((s & 63) + 33);
      break;
    default:
      // Folds bits 6 and 7 of the sum into the low six. Example: 197 + 3 = 200, of which the low
      // six bits are 8, sent as '('.
      out += static_cast<char>(tochar((s + ((s >> 6) & 3)) & 63));
      break;
  }
  return out;
}

// ReadPkt keeps one byte for its NUL, so an answer may carry at most 95 data bytes.
Kermit::Kermit(TransferEngine& engine) : e_(engine), st_(engine.state()), k_(engine.state().k), answer_(96) {}

void Kermit::kermitInit() {
  k_ = KermitState{};
  DialRec& entry = e_.entry();
  // 9024 is 94 * 95 + 94, the largest number two base-95 digits can hold. A setting under 10 ends
  // up as 90, not as the clamped 10.
  int wanted = std::clamp<int>(entry.kermitPacket(), 10, 9024);
  if (entry.kermitPacket() < 10) wanted = 90;
  // If less memory is granted than asked for, the packet length shrinks and the 200 spare bytes
  // stay.
  const size_t have = e_.xferBufAlloc(static_cast<size_t>(wanted) + 200);
  if (have < static_cast<size_t>(wanted) + 200) wanted = static_cast<int>(have) - 200;
  k_.myMaxLen = k_.peerMaxLen = wanted;
  // The low two bits of the entry hold the check type. Zero is no type, so it becomes 1 and is
  // written back, leaving the other bits alone.
  k_.checkWanted = entry.kermitCheck() & 3;
  if (k_.checkWanted == 0) {
    k_.checkWanted = 1;
    entry.set_kermitCheck(static_cast<uint8_t>((entry.kermitCheck() & ~3) | 1));
  }
  // The first packets use the one-character check whatever is wanted, since nothing is agreed
  // until AgreeCheck runs.
  k_.checkInUse = 1;
  k_.checkLen = 1;
  SerialLine& line = e_.line();
  // Unless the line is 8 bits without parity, the eighth bit cannot carry data and has to travel
  // as a prefix.
  k_.sevenBit = !(line.dataBits() == 8 && (line.parity() == 'N' || line.parity() == 'n' || line.parity() == 0));
  k_.qbinOffer = k_.sevenBit ? '&' : 'Y';
  if (k_.sevenBit) k_.qbinInUse = true;
  field_.clear();
  rbuf_.clear();
  ridx_ = 0;
  readOffset_ = 0;
  fileDone_ = false;
  refused_ = false;
  aborted_ = false;
  bytesMoved_ = 0;
}

void Kermit::SendPkt(char type, int seq, const uint8_t* data, size_t length) {
  SerialLine& line = e_.line();
  if (st_.debugLevel > 5) {
    e_.host().TerminalLine(std::string(" SendPkt: ") + type + "  #" + std::to_string(seq) + " " +
                           std::to_string(length) + " bctu=" + std::to_string(k_.checkInUse));
  }
  line.setOutThreshold(std::clamp<size_t>(length / 2, 128, 510));
  line.flushOutBuf();
  for (int i = 0; i < k_.padCount; ++i) line.putOutByte(k_.padChar);
  line.putOutByte(kSOH);
  std::vector<uint8_t> pkt;
  pkt.reserve(length + 10);
  // The short length counts number, type, data and check, and must fit one character. Example: 10
  // data bytes with a one-character check give 13, sent as '-'.
  const size_t n = length + static_cast<size_t>(k_.checkLen);
  if (n + 2 <= 94) {
    pkt.push_back(tochar(static_cast<int>(n + 2)));
    pkt.push_back(tochar(seq));
    pkt.push_back(static_cast<uint8_t>(type));
  } else {
    // A length of zero marks a long packet. The real length follows as two base-95 digits, then a
    // check over these five bytes. Example: 500 data and 3 check characters make 503 = 5 * 95 +
    // 28.
    pkt.push_back(tochar(0));
    pkt.push_back(tochar(seq));
    pkt.push_back(static_cast<uint8_t>(type));
    pkt.push_back(tochar(static_cast<int>(n / 95)));
    pkt.push_back(tochar(static_cast<int>(n % 95)));
    pkt.push_back(static_cast<uint8_t>(KermitCheck(pkt.data(), pkt.size(), 1)[0]));
  }
  pkt.insert(pkt.end(), data, data + length);
  // Covers the length character up to the last data byte, but not the SOH; ReadPkt collects the
  // same range in covered.
  const std::string check = KermitCheck(pkt.data(), pkt.size(), k_.checkInUse);
  pkt.insert(pkt.end(), check.begin(), check.end());
  pkt.push_back(k_.eol);
  for (uint8_t b : pkt) line.putOutByte(b);
  line.setOutThreshold(0);
  line.flushOutBuf();
  line.serialWriteWait();
}

// Returns the packet type, or 0 for a timeout or a damaged packet, which most callers answer by
// trying again. length is set only for a good packet; seq may change even when 0 comes back. The
// data gets a NUL after it, so max must exceed its length.
int Kermit::ReadPkt(int& length, int& seq, uint8_t* buf, size_t max) {
  // Header characters are 7-bit on every line, so a parity bit is dropped here even when the data
  // is read with all eight bits.
  auto readHeader = [&]() -> int {
    const int c = e_.xferReadByte(kReadTenths);
    return c < 0 ? c : (c & 0x7F);
  };
  auto readData = [&]() -> int {
    const int c = e_.xferReadByte(kReadTenths);
    return c < 0 ? c : (k_.sevenBit ? (c & 0x7F) : c);
  };
restart:
  for (;;) {
    const int c = readHeader();
    if (c < 0) return 0;
    if (c == kSOH) break;
  }
  uint8_t hdr[6];
  for (int i = 0; i < 3; ++i) {
    const int c = readHeader();
    if (c < 0) return 0;
    // A new SOH inside the header means the earlier packet was cut short, so reading starts over
    // with this one.
    if (c == kSOH) goto restart;
    hdr[i] = static_cast<uint8_t>(c);
  }
  int len;
  size_t hdrLen = 3;
  if (hdr[0] != ' ') {
    // Takes off the number, the type and the check. Example: '-' is 13, less 1 and 2 leaves 10
    // data bytes.
    len = unchar(hdr[0]) - k_.checkLen - 2;
  } else {
    for (int i = 3; i < 6; ++i) {
      const int c = readHeader();
      if (c < 0) return 0;
      if (c == kSOH) goto restart;
      hdr[i] = static_cast<uint8_t>(c);
    }
    hdrLen = 6;
    // Checked before the long length is used, so a garbled length does not make the read wait for
    // thousands of bytes.
    const uint8_t hcheck = static_cast<uint8_t>(KermitCheck(hdr, 5, 1)[0]);
    if (hcheck != hdr[5]) {
      if (st_.debugLevel >= 1) {
        e_.host().TerminalLine("  bad hdr checksum " + std::to_string(hcheck) + " " + std::to_string(hdr[5]));
      }
      return 0;
    }
    len = unchar(hdr[3]) * 95 + unchar(hdr[4]) - k_.checkLen;
  }
  const int type = hdr[2];
  seq = unchar(hdr[1]);
  if (st_.debugLevel > 5) {
    e_.host().TerminalLine(std::string("  ReadPkt: ") + static_cast<char>(type) + "  #" + std::to_string(len) +
                           " " + std::to_string(seq));
  }
  // A length below zero, or one the buffer cannot hold with its NUL, is a
  // bad packet: nothing is stored beyond the buffer.
  if (len < 0 || static_cast<size_t>(len) + 1 > max || seq < 0 || seq > 63) return 0;
  std::vector<uint8_t> covered(hdr, hdr + hdrLen);
  int got = 0;
  while (got < len) {
    const int c = readData();
    if (c < 0) return 0;
    // Control characters travel quoted, so a bare SOH is not data; it is dropped without counting
    // towards len.
    if (c == kSOH) continue;
    buf[got++] = static_cast<uint8_t>(c);
  }
  buf[got] = 0;
  covered.insert(covered.end(), buf, buf + got);
  std::string check;
  while (static_cast<int>(check.size()) < k_.checkLen) {
    const int c = readData();
    if (c < 0) return 0;
    if (c == kSOH) continue;
    check += static_cast<char>(c);
  }
  if (check != KermitCheck(covered.data(), covered.size(), k_.checkInUse)) {
    if (st_.debugLevel >= 1) e_.host().TerminalLine("\r\nReadPkt, chk err: bctu=" + std::to_string(k_.checkInUse));
    return 0;
  }
  // Takes the line end after the check, with a short wait; the result does not matter, as the
  // packet is already verified.
  e_.xferReadByte(1);
  length = len;
  return type;
}

// Ends the transfer from this side: tells the peer, closes the file and sets aborted_, which keeps
// the main loops from sending a second error for a cancel. The caller still has to return 'A'.
void Kermit::kermitError(const std::string& text) {
  // The error packet: the peer ends and shows the text.
  SendPkt('E', k_.seq, text);
  if (st_.direction == 'S') e_.files().closeSendFile();
  else e_.files().closeReceived();
  e_.xferErrorMessage(0, text);
  aborted_ = true;
}

// Builds the fields in the order in which readPeerParams reads them.
std::string Kermit::makeInitParams(bool answer) {
  std::string p;
  const int m = k_.myMaxLen - 1;
  // One character holds at most 94, so longer packets show '~' here and give their true length in
  // the last two characters. Example: 90 gives 89, sent as 'y'.
  p += static_cast<char>(m > 94 ? '~' : tochar(m));
  // The next fields are a timeout of 10 seconds, no padding, NUL as pad character, CR as line end
  // and '#' as control prefix.
  p += '*';
  p += ' ';
  p += '@';
  p += '-';
  p += '#';
  if (k_.sevenBit && (k_.qbinState == -1 || k_.qbinState == 1)) {
    k_.qbinOffer = '&';
    k_.qbin = '&';
  }
  // An answer repeats the prefix in use when the peer named one; otherwise our own offer goes out.
  p += static_cast<char>(answer && k_.qbinState == 2 && k_.qbinInUse ? k_.qbin : k_.qbinOffer);
  const int chk = answer ? agreedCheck_ : k_.checkWanted;
  p += chk == 4 ? 'B' : static_cast<char>('0' + chk);
  p += static_cast<char>(k_.reptInUse ? k_.rept : '~');
  // The value 2 announces long packets, and its clear low bit says no further capability byte
  // follows. After the window size of 1 comes the long length. Example: 1000 gives 999 = 10 * 95 +
  // 49, sent as '*' and 'Q'.
  p += '"';
  p += '!';
  p += static_cast<char>(tochar(m / 95));
  p += static_cast<char>(tochar(m % 95));
  return p;
}

// Used by both directions. A field beyond the end reads as -1, so a short parameter string is
// valid and leaves defaults. The new check type is only noted in agreedCheck_, not yet used.
void Kermit::readPeerParams(const uint8_t* d, int n) {
  auto at = [&](int i) -> int { return i < n ? d[i] : -1; };
  int maxl = at(0) >= 0 ? unchar(at(0)) : 80;
  if (maxl <= 9) maxl = 80;
  k_.peerMaxLen = std::min(maxl, k_.myMaxLen);
  if (at(2) >= 0) k_.padCount = std::max(0, unchar(at(2)));
  if (at(3) >= 0) k_.padChar = ctlx(at(3));
  int eol = at(4) >= 0 ? unchar(at(4)) : '\r';
  if (eol < 2 || eol >= 32) eol = '\r';
  k_.eol = static_cast<uint8_t>(eol);
  k_.qctl = (at(5) >= 0 && PrefixChar(at(5))) ? static_cast<uint8_t>(at(5)) : '#';
  const int qbin = at(6);
  if (qbin == 'Y') {
    k_.qbinState = 1;
    if (k_.sevenBit) {
      k_.qbinInUse = true;
      k_.qbin = '&';
    }
  } else if (qbin >= 0 && PrefixChar(qbin)) {
    k_.qbinState = 2;
    // A named prefix is taken when we left the choice open with 'Y' or when both sides name the
    // same one.
    if (k_.qbinOffer == 'Y' || k_.qbinOffer == qbin || qbin == k_.qbin) {
      k_.qbinInUse = true;
      k_.qbin = static_cast<uint8_t>(qbin);
    }
  } else {
    k_.qbinState = 0;
    k_.qbinInUse = false;
  }
  int chk = 1;
  if (at(7) == 'B') chk = 4;
  else if (at(7) >= '1' && at(7) <= '3') chk = at(7) - '0';
  // Both sides must use one check: a peer that asks for another type than
  // ours falls back to type 1, as Kermit peers do.
  if (chk == 4) agreedCheck_ = (k_.checkWanted & 2) ? 4 : 1;
  else agreedCheck_ = chk == k_.checkWanted ? chk : 1;
  if (at(8) >= 0 && PrefixChar(at(8))) {
    k_.reptInUse = true;
    k_.rept = static_cast<uint8_t>(at(8));
  } else {
    k_.reptInUse = false;
  }
  // Each capability byte with its low bit set is followed by another. Example with our own string:
  // '"' at index 9 is 2, so long packets are on and the list ends; the window is at 10 and the
  // length at 11 and 12.
  int i = 9;
  k_.longPackets = false;
  if (at(i) >= 0) {
    k_.longPackets = (unchar(at(i)) & 2) != 0;
    while (at(i) >= 0 && (unchar(at(i)) & 1)) ++i;
    ++i;  // past the last CAPAS byte
  }
  ++i;  // WINDO
  if (k_.longPackets && at(i) >= 0 && at(i + 1) >= 0) {
    int big = unchar(at(i)) * 95 + unchar(at(i + 1));
    big = std::min(big, k_.myMaxLen);
    if (big <= 9) big = 80;
    k_.peerMaxLen = big;
  }
  st_.checkType = agreedCheck_ == 1 ? 1 : agreedCheck_ == 3 ? 2 : 3;
  e_.xferShowCheckType();
}

// Kept apart from readPeerParams because the receiver's answer to the 'S' packet must still go out
// with the old check.
void Kermit::AgreeCheck() {
  k_.checkInUse = agreedCheck_;
  k_.checkLen = agreedCheck_ == 3 ? 3 : agreedCheck_ == 1 ? 1 : 2;
}

// Fills field with the next piece of the file and returns its length, -1 when nothing is left or
// -2 when reading fails. rawCount tells how many file bytes the field stands for, which differs
// from its length once prefixes are added.
int Kermit::encodeData(std::string& field) {
  field.clear();
  k_.rawCount = 0;
  const size_t limit = static_cast<size_t>(std::max(k_.peerMaxLen - 8, 1));
  char tmp[4];
  for (;;) {
    if (ridx_ >= rbuf_.size()) {
      if (fileDone_) break;
      rbuf_.assign(256, 0);
      // Reading runs ahead of what the peer has acknowledged. sendPos is therefore borrowed for
      // the read position and then put back, so progress is not overstated.
      const int64_t saved = st_.sendPos;
      st_.sendPos = readOffset_;
      const int n = e_.files().readSendData(rbuf_.data(), 256);
      st_.sendPos = saved;
      if (n < 0) return -2;
      rbuf_.resize(static_cast<size_t>(n));
      ridx_ = 0;
      readOffset_ += n;
      if (n == 0) {
        fileDone_ = true;
        break;
      }
    }
    uint8_t c = rbuf_[ridx_];
    size_t t = 0;
    // The eighth-bit prefix goes before the control prefix, the order DecodeField expects.
    // Example: 0x8D with '&' and '#' becomes "&#M".
    if (k_.qbinInUse && (c & 0x80)) {
      tmp[t++] = static_cast<char>(k_.qbin);
      c &= 0x7F;
    }
    const uint8_t low = c & 0x7F;
    if (low < 32 || low == 127) {
      tmp[t++] = static_cast<char>(k_.qctl);
      c = ctlx(c);
    } else if (low == k_.qctl || (k_.reptInUse && low == k_.rept) || (k_.qbinInUse && low == k_.qbin)) {
      tmp[t++] = static_cast<char>(k_.qctl);
    }
    tmp[t++] = static_cast<char>(c);
    // A byte that does not fit with its prefixes stays unread and opens the next field, so no
    // sequence is split between packets.
    if (field.size() + t > limit) break;
    field.append(tmp, t);
    ++ridx_;
    ++k_.rawCount;
  }
  return field.empty() && fileDone_ ? -1 : static_cast<int>(field.size());
}

// Undoes the prefixes in the order repeat, eighth bit, control. Returns false when the field ends
// inside a sequence; out may then hold the bytes decoded so far.
bool Kermit::DecodeField(const KermitState& k, const uint8_t* d, int n, std::vector<uint8_t>& out) {
  int i = 0;
  while (i < n) {
    int count = 1;
    uint8_t c = d[i++];
    if (k.reptInUse && c == k.rept) {
      if (i >= n) return false;
      // Example: in "~%A" the '%' is 37 - 32 = 5, which gives five 'A's.
      count = unchar(d[i++]);
      if (i >= n) return false;
      c = d[i++];
    }
    uint8_t high = 0;
    if (k.qbinInUse && c == k.qbin) {
      if (i >= n) return false;
      high = 0x80;
      c = d[i++];
    }
    if (c == k.qctl) {
      if (i >= n) return false;
      c = d[i++];
      const int low = c & 0x7F;
      // Only this range stands for control characters; anything else is a quoted literal. "#M"
      // gives CR, while "##" gives '#'.
      if (low >= 63 && low <= 95) c = ctlx(c);
    }
    c |= high;
    for (int r = 0; r < std::max(count, 0); ++r) out.push_back(c);
  }
  return true;
}

// False has two meanings: with aborted_ set the write failed and the transfer is over, otherwise
// the field was damaged and can be asked for again. Data for a refused file is decoded and
// dropped.
bool Kermit::decodeData(const uint8_t* data, int n) {
  std::vector<uint8_t> out;
  if (!DecodeField(k_, data, n, out)) return false;
  if (refused_) return true;
  if (!out.empty()) {
    if (e_.files().zWriteData(st_.filePos, out.data(), out.size()) != 0) {
      kermitError("Error writing file");
      return false;
    }
    st_.filePos += static_cast<int64_t>(out.size());
    bytesMoved_ += static_cast<int64_t>(out.size());
  }
  e_.xferShowProgress(st_.filePos, st_.fileSize);
  return true;
}

// A NAK for the following packet also counts, as the peer can only want that one if it has this
// one. Example: after sending 5, a NAK for 6 confirms 5.
bool Kermit::Acked(int type, int seq) const {
  return (type == 'Y' && seq == k_.seq) || (type == 'N' && seq == Next(k_.seq));
}

// Counts one try; when it returns true the error has been sent and the file closed.
bool Kermit::TooMany(const char* text) {
  if (++k_.tries > kMaxTries) {
    kermitError(text);
    return true;
  }
  return false;
}

// Sends under the current number and leaves the reply in the answer_ members, which hold good
// values only if the result is not 0.
int Kermit::Exchange(char type, std::string_view data) {
  SendPkt(type, k_.seq, data);
  const int t = ReadPkt(answerLen_, answerSeq_, answer_.data(), answer_.size());
  return t;
}

// ---- sending --------------------------------------------------------------

char Kermit::sinit() {
  for (;;) {
    if (st_.cancelled) return 'A';
    if (++k_.tries > kMaxTries) {
      if (st_.debugLevel > 0) e_.host().TerminalLine("send_failure called");
      kermitError("In init--\ttoo\tmany tries");
      return 'A';
    }
    const int t = Exchange('S', makeInitParams());
    if (t == 0 || t == 'N') continue;
    if (t == 'Y' && answerSeq_ == k_.seq) {
      // The answer itself was checked with type 1; the agreed check starts with the next packet.
      readPeerParams(answer_.data(), answerLen_);
      AgreeCheck();
      k_.seq = Next(k_.seq);
      k_.tries = 0;
      return 'F';
    }
    if (t == 'Y') continue;
    kermitError("Bad packet type--sinit");
    return 'A';
  }
}

char Kermit::sfile() {
  for (;;) {
    if (st_.cancelled) return 'A';
    if (TooMany("Too many tries-- in sfile")) return 'A';
    const int t = Exchange('F', st_.sendName);
    if (t == 0) continue;
    if (Acked(t, answerSeq_)) {
      e_.xferStartClock();
      k_.seq = Next(k_.seq);
      k_.tries = 0;
      // The first data field is prepared as soon as the name is accepted; an empty file goes
      // straight to the end packet.
      const int n = encodeData(field_);
      if (n == -2) {
        kermitError("File read failure");
        return 'A';
      }
      e_.xferShowProgress(st_.sendPos, st_.fileSize);
      return n < 0 ? 'Z' : 'D';
    }
    if (t == 'Y' || t == 'N') continue;
    kermitError("Bad packet type--in sfile");
    return 'A';
  }
}

char Kermit::sdata() {
  for (;;) {
    if (st_.cancelled) return 'A';
    if (TooMany("Too many tries--in sdata")) return 'A';
    const int t = Exchange('D', field_);
    if (t == 0) continue;
    if (Acked(t, answerSeq_)) {
      // Only acknowledged bytes are counted. This must come before encodeData, which resets
      // rawCount for the next field.
      st_.sendPos += k_.rawCount;
      if (st_.debugLevel > 5) e_.host().TerminalLine(" Txp=" + std::to_string(k_.rawCount));
      e_.xferShowProgress(st_.sendPos, st_.fileSize);
      k_.seq = Next(k_.seq);
      k_.tries = 0;
      const int n = encodeData(field_);
      if (n == -2) {
        kermitError("File read failure");
        return 'A';
      }
      return n < 0 ? 'Z' : 'D';
    }
    if (t == 'Y' || t == 'N') continue;
    kermitError("Bad packet type--sdata");
    return 'A';
  }
}

char Kermit::seof() {
  for (;;) {
    if (st_.cancelled) return 'A';
    if (TooMany("Too many tries--seof")) return 'A';
    const int t = Exchange('Z', "");
    if (t == 0) continue;
    if (Acked(t, answerSeq_)) {
      k_.seq = Next(k_.seq);
      k_.tries = 0;
      e_.files().closeSendFile();
      st_.complete = true;
      return 'B';
    }
    if (t == 'Y' || t == 'N') continue;
    kermitError("Bad packet\ttype--seof");
    return 'A';
  }
}

char Kermit::sbreak() {
  for (;;) {
    // Cancelling is not looked at here, since the file has already been delivered.
    if (TooMany("Too many tries--sbreak")) return 'A';
    const int t = Exchange('B', "");
    if (t == 0) continue;
    if (Acked(t, answerSeq_)) {
      k_.seq = Next(k_.seq);
      k_.tries = 0;
      return 'C';
    }
    if (t == 'Y' || t == 'N') continue;
    return 'A';
  }
}

// Returns 0 only when the closing packet was acknowledged as well, otherwise 1.
int Kermit::kermitSend(const std::string& path) {
  kermitInit();
  st_.sendPos = 0;
  st_.resumeOffset = 0;
  st_.checkType = 1;
  st_.complete = false;
  st_.direction = 'S';
  st_.protocol = 'K';
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  st_.sendPath = path;
  st_.sendName = NameForSending(base, e_.entry().kermitOption());
  e_.xferOpenWindow();
  e_.xferShowFile(st_.sendName, slash == std::string::npos ? "." : path.substr(0, slash));
  st_.fileKind = 'B';
  const int64_t size = e_.files().prepareSendFile(path, false);
  if (size < 0) {
    e_.files().closeSendFile();
    e_.xferCloseWindow();
    return 1;
  }
  e_.xferShowKind();
  e_.xferShowProgress(0, size);
  e_.xferStartClock();
  k_.state = 'S';
  k_.seq = 0;
  k_.tries = 0;
  for (;;) {
    if (k_.state == 'C' || k_.state == 'A') break;
    switch (k_.state) {
      case 'S': k_.state = sinit(); break;
      case 'F': k_.state = sfile(); break;
      case 'D': k_.state = sdata(); break;
      case 'Z': k_.state = seof(); break;
      case 'B': k_.state = sbreak(); break;
      default: k_.state = 'A'; break;
    }
  }
  // The states leave on a cancel without telling the peer, so the error packet is sent here. The
  // flag is set to 1 again afterwards so that it still reads as cancelled on return.
  if (k_.state == 'A' && !aborted_ && st_.cancelled) {
    e_.TakeCancel();
    kermitError("Cancelled by user");
    st_.cancelled = 1;
  }
  e_.files().closeSendFile();
  // A partly sent file is logged too, and so is an empty one that completed.
  if (st_.sendPos > 0 || st_.complete) {
    e_.xferLog(st_.sendName, st_.startTicks, TickCount(), st_.sendPos, 'S');
    if (!e_.host().PlaySound(2)) e_.host().Beep();
  }
  e_.xferWaitSeconds(1);
  e_.xferCloseWindow();
  return k_.state == 'C' ? 0 : 1;
}

// ---- receiving ------------------------------------------------------------

char Kermit::rinit() {
  uint8_t* buf = e_.xferBuf();
  int len = 0, seq = 0;
  const int t = ReadPkt(len, seq, buf, e_.xferBufAlloc(0));
  if (t == 0) {
    if (TooMany("Too many tries--rinit")) return 'A';
    SendPkt('N', k_.seq, "");
    return 'R';
  }
  if (t == 'S') {
    readPeerParams(buf, len);
    // Must go out before AgreeCheck: the sender still expects a type 1 check on this answer.
    SendPkt('Y', k_.seq, makeInitParams(true));
    AgreeCheck();
    k_.oldTries = k_.tries;
    k_.tries = 0;
    // Numbering follows the sender's packet rather than our own count.
    k_.seq = Next(seq);
    return 'F';
  }
  kermitError("Bad packet\ttype--rinit");
  return 'A';
}

char Kermit::rfile() {
  if (st_.cancelled) return 'A';
  uint8_t* buf = e_.xferBuf();
  int len = 0, seq = 0;
  const int t = ReadPkt(len, seq, buf, e_.xferBufAlloc(0));
  if (t == 0) {
    if (TooMany("Too many tries--rfile")) return 'A';
    SendPkt('N', k_.seq, "");
    return 'F';
  }
  if (t == 'B' && seq == k_.seq) {
    SendPkt('Y', k_.seq, "");
    return 'C';
  }
  if (t == 'F' && seq == k_.seq) {
    std::vector<uint8_t> name;
    if (!DecodeField(k_, buf, len, name)) {
      SendPkt('N', k_.seq, "");
      return 'F';
    }
    // The name only: its size is unknown, and it passes the folder's rule.
    name.erase(std::find(name.begin(), name.end(), 0), name.end());
    // A skipped file is acknowledged like any other, so the sender carries on and its data is
    // discarded as it comes.
    refused_ = e_.files().openReceivedFile(name) != 0;
    st_.filePos = 0;
    SendPkt('Y', k_.seq, "");
    k_.oldTries = k_.tries;
    k_.tries = 0;
    k_.seq = Next(k_.seq);
    e_.xferShowProgress(0, st_.fileSize);
    return 'D';
  }
  // The previous packet again means our answer was lost, so the answer is repeated without moving
  // on. These repeats have their own counter.
  if ((t == 'S' || t == 'Z') && seq == Prev(k_.seq)) {
    if (++k_.oldTries > kMaxTries) {
      kermitError("Too many tries--rfile");
      return 'A';
    }
    if (t == 'S') SendPkt('Y', seq, makeInitParams(true));
    else SendPkt('Y', seq, "");
    return 'F';
  }
  if (t == 'E') e_.xferMessage(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(len)));
  return 'A';
}

char Kermit::rdata() {
  if (st_.cancelled) return 'A';
  uint8_t* buf = e_.xferBuf();
  int len = 0, seq = 0;
  const int t = ReadPkt(len, seq, buf, e_.xferBufAlloc(0));
  if (t == 0) {
    if (TooMany("Too many tries--rdata")) return 'A';
    SendPkt('N', k_.seq, "");
    return 'D';
  }
  if (t == 'D' && seq == k_.seq) {
    if (!decodeData(buf, len)) {
      if (aborted_) return 'A';
      // A field that ends in a prefix is a damaged packet.
      if (TooMany("Too many tries--rdata")) return 'A';
      SendPkt('N', k_.seq, "");
      return 'D';
    }
    // Sent only after the data has been written, so the sender never moves past bytes that failed
    // to reach the file.
    SendPkt('Y', k_.seq, "");
    k_.oldTries = k_.tries;
    k_.tries = 0;
    k_.seq = Next(k_.seq);
    return 'D';
  }
  // A repeated packet is acknowledged but not decoded, otherwise its bytes would be written twice.
  if ((t == 'D' || t == 'F') && seq == Prev(k_.seq)) {
    if (++k_.oldTries > kMaxTries) {
      kermitError("Too many tries--rdata");
      return 'A';
    }
    SendPkt('Y', seq, "");
    return 'D';
  }
  if (t == 'D') {
    kermitError("Bad Packet no--rdata");
    return 'A';
  }
  if (t == 'F') {
    kermitError("Not previous packet-rdata");
    return 'A';
  }
  if (t == 'Z' && seq == k_.seq) {
    SendPkt('Y', k_.seq, "");
    // "D" in the end packet: the sender discarded the file; it stays
    // incomplete.
    st_.complete = !(len >= 1 && buf[0] == 'D');
    // A refused file was not opened, so there is nothing to close; the mark is cleared for the
    // next file.
    if (!refused_) e_.files().closeReceived();
    refused_ = false;
    k_.seq = Next(k_.seq);
    return 'F';
  }
  if (t == 'E') e_.xferMessage(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(len)));
  return 'A';
}

int Kermit::recsw() {
  // Comes before anything is set up, so without a folder the receive ends with no window opened.
  if (!e_.files().checkDownloadFolder()) return 1;
  kermitInit();
  st_.direction = 'R';
  st_.protocol = 'K';
  st_.fileSize = kSizeUnknown;
  e_.xferStartClock();
  st_.checkType = 1;
  st_.complete = false;
  st_.filePos = 0;
  e_.xferOpenWindow();
  k_.state = 'R';
  k_.seq = 0;
  k_.tries = 0;
  for (;;) {
    e_.xferEventPump(0);
    if (st_.debugLevel > 5) e_.host().TerminalLine(std::string(" recsw.st=") + k_.state);
    if (k_.state == 'C' || k_.state == 'A') break;
    switch (k_.state) {
      case 'R': k_.state = rinit(); break;
      case 'F': k_.state = rfile(); break;
      case 'D': k_.state = rdata(); break;
      default: k_.state = 'A'; break;
    }
  }
  if (k_.state == 'A' && !aborted_ && st_.cancelled) {
    e_.TakeCancel();
    kermitError("Cancelled by user");
    st_.cancelled = 1;
  }
  // Runs on every way out of the loop, so a file broken off in the middle is closed as well.
  e_.files().closeReceived();
  if (bytesMoved_ > 0 && !e_.host().PlaySound(2)) e_.host().Beep();
  e_.xferWaitSeconds(1);
  e_.xferCloseWindow();
  return k_.state == 'C' ? 0 : 1;
}

}  // namespace terminal
