/*
 * Sends files as ZModem data streams. zmodemSendInit comes first, because it learns the receiver's
 * buffer length and check type; zmodemSendFile then offers a file and repeats SendFrame and
 * HandleAnswer until it is done, skipped or failed, and zmodemSendEnd closes the session. While
 * data flows, the receiver's headers are taken in by zmodemGetInsync, which moves sendPos and
 * lastAckPos_; the block size, the frame ends and the window all work from these. The last block
 * read stays in held_, so that it can be sent again.
 */
#include "terminal/transfer/zmodem/ZmodemSender.h"

#include <algorithm>

#include "terminal/mac/TickClock.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/files/TransferFiles.h"

namespace terminal {

using namespace zm;

// held_ has room for 1024 bytes, the largest block InitialBlock and the growth in SendFrame allow.
ZmodemSender::ZmodemSender(TransferEngine& engine) : e_(engine), st_(engine.state()), f_(engine), held_(1024) {
  window_ = std::max<int>(engine.entry().zmodemWindow(), 0);
  if (window_ != 0) {
    windowQuarter_ = window_ / 4;
    // A small window also limits the block, so that about four fit in it: a window of 2048 gives
    // blocks of 512.
    if (window_ < 4096) blockLimit_ = window_ / 4;
  }
}

int ZmodemSender::zmodemSendInit() {
  std::array<uint8_t, 4> hdr{};
  for (int tries = 0; tries < 10; ++tries) {
    const int t = f_.zgethdr(hdr, 1);
    if (st_.cancelled) return -1;
    switch (t) {
      case ZRQINIT:
        if (hdr[ZF0] == 18) break;
        f_.sendHexHeader(ZNAK, 0);
        break;
      case ZRINIT: {
        st_.z.rxFlags = hdr[ZF0];
        st_.z.txCrc32 = (st_.z.rxFlags & CANFC32) != 0;
        if (st_.z.txCrc32) {
          st_.checkType = 4;
          e_.xferShowCheckType();
        }
        // Low byte first: bytes 0 and 4 give 1024. Zero means the receiver sets no limit.
        st_.z.rxBufLen = hdr[0] + 256 * hdr[1];
        if (st_.z.rxBufLen != 0) e_.xferStatusNum(xferitem::kMessage, "Rcvr's buflen is ", st_.z.rxBufLen);
        const bool askedEsc = (st_.z.rxFlags & ESCCTL) != 0;
        // The receiver can turn escaping on but not off: our own setting stays when it does not
        // ask.
        if (askedEsc) st_.escapeControls = true;
        // The entry's two bits are kept and 4 is added: 0x08 becomes 0x0C.
        e_.line().setFlowControl(static_cast<uint8_t>((e_.entry().flowControl() & 0x18) | 4));
        if (st_.escapeControls && !askedEsc) {
          // We escape controls on our own: tell the receiver.
          for (int i = 0; i < 20; ++i) {
            f_.setHeaderPos(0);
            st_.z.txHeader[ZF0] = ESCCTL;
            f_.sendHexHeader(ZSINIT, st_.z.txHeader);
            // A ZSINIT is followed by the attention string; ours is empty, just its closing zero.
            const uint8_t empty = 0;
            f_.sendData(&empty, 1, ZCRCW);
            const int a = f_.zgethdr(hdr, 1);
            if (a == ZACK) return 0;
            if (a == ZCAN || st_.cancelled) return -1;
          }
          return -1;
        }
        return 0;
      }
      case ZCHALLENGE:
        // The challenge is answered by sending its own four bytes back.
        f_.sendHexHeader(ZACK, hdr);
        break;
      case ZCOMMAND:
        f_.sendHexHeader(ZRQINIT, 0);
        break;
      case ZCAN:
      case -2:
        return -1;
      default:
        f_.sendHexHeader(ZNAK, 0);
        break;
    }
  }
  return -1;
}

// Picks the first block size and the limit for growth. The speed gives 256, 512 or 1024, the
// entry's letter overrides it, and a limit from a small window takes the letter's place: at 2400
// the size is 512, with 'k' 1024. A shorter receiver buffer then lowers the size.
int ZmodemSender::InitialBlock(uint32_t speed, char zmodemBlock, int blockLimit, int rxBufLen, int& growthLimit) {
  int size = speed <= 1200 ? 256 : speed <= 2400 ? 512 : 1024;
  growthLimit = 1024;
  if (blockLimit == 0) {
    switch (zmodemBlock) {
      case '2': size = growthLimit = 256; break;
      case '5': size = growthLimit = 512; break;
      case 'k': size = growthLimit = 1024; break;
      default: break;
    }
  } else if (blockLimit < size) {
    size = growthLimit = blockLimit;
  }
  if (rxBufLen != 0 && rxBufLen < size) size = rxBufLen;
  return std::max(size, 1);
}

// Reads headers until one decides how the file goes on. With anyAck a ZACK for any position will
// do; without it the ZACK must name sendPos. At sendPos 8192 a ZACK for 4096 then just moves
// lastAckPos_ and the wait continues.
int ZmodemSender::zmodemGetInsync(bool anyAck) {
  std::array<uint8_t, 4> hdr{};
  for (;;) {
    const int t = f_.zgethdr(hdr, 0);
    switch (t) {
      case ZRINIT:
      case ZSKIP:
        // Either header means the receiver is finished with this file, so it is closed here for
        // the callers.
        e_.files().closeSendFile();
        return t;
      case ZACK:
        lastAckPos_ = st_.z.rxPos;
        if (anyAck || st_.z.rxPos == st_.sendPos) return ZACK;
        break;
      case ZABORT:
      case ZFIN:
      case ZCAN:
      case -2:
        return -1;
      case ZRPOS: {
        const int64_t pos = st_.z.rxPos;
        // Output still waiting belongs to the old position and would only delay the resend.
        e_.line().serialWriteCancel();
        resendHeld_ = heldLen_ >= 0 && heldPos_ == pos;
        e_.xferCountError();
        goodBlocks_ = 0;
        e_.xferStatusNum(xferitem::kMessage, "Got ZRPOS = ", pos);
        lastAckPos_ = st_.sendPos = pos;
        // From the fifth repeated request on, the block is halved down to 256, as short blocks
        // have a better chance on a bad line: 1024, 512, 256. The count is cleared by StartData,
        // not by a new position.
        if (pos == lastZrposPos_) {
          if (++zrposRepeats_ >= 5) size_ = std::max(size_ / 2, 256);
        }
        lastZrposPos_ = pos;
        return ZRPOS;
      }
      default:
        if (st_.cancelled) return -1;
        f_.sendHexHeader(ZNAK, 0);
        break;
    }
  }
}

int ZmodemSender::HandleAnswer(int answer) {
  SerialLine& line = e_.line();
  for (;;) {
    switch (answer) {
      case ZRINIT:
        return 0;
      case ZACK:
      case ZRPOS: {
        // Whatever still waits is read before the new ZDATA.
        bool again = false;
        for (;;) {
          size_t one = 1;
          if (!line.serialRead(one) || one == 0) break;
          line.serialUnread(1);
          const int c = e_.xferReadByte(1);
          if (st_.cancelled) return -1;
          if (c < 0) break;
          // XON and XOFF, with or without the eighth bit, are no answer.
          if (c == 0x11 || c == 0x13 || c == 0x91 || c == 0x93) continue;
          // CAN or '*' may begin a header; it is put back so that zgethdr sees the header whole.
          if (c == 0x18 || c == '*') {
            line.serialUnread(1);
            // The newer answer replaces the one being handled, and may have moved sendPos again.
            answer = zmodemGetInsync(true);
            again = true;
            break;
          }
        }
        if (again) continue;
        return 1;
      }
      case ZSKIP:
        e_.xferMessage("Skipped by receiver");
        e_.files().closeSendFile();
        return 5;
      default:
        e_.xferMessage("Cancelled by receiver");
        e_.files().closeSendFile();
        return -1;
    }
  }
}

int ZmodemSender::zmodemSendFile(std::span<const uint8_t> offer) {
  const int64_t start = SendOffer(offer);
  if (start < 0) return static_cast<int>(start == kSkipped ? 5 : -1);
  StartData(start);
  for (;;) {
    int answer = SendFrame();
    if (answer == kFileDone) return 0;
    if (answer == kSkippedFile) return 5;
    if (answer == kFileFailed) return -1;
    // zmodemGetInsync has already set sendPos to the position asked for after the ZEOF.
    if (answer == kRestart) continue;  // a new ZDATA from the asked position
    const int r = HandleAnswer(answer);
    if (r != 1) return r;
  }
}

int64_t ZmodemSender::SendOffer(std::span<const uint8_t> offer) {
  TransferFiles& files = e_.files();
  std::array<uint8_t, 4> hdr{};
  bool sendOffer = true;
  for (int tries = 0;; ++tries) {
    // At most 21 answers are read for one offer.
    if (st_.cancelled || tries > 20) return kFailed;
    if (sendOffer) {
      f_.setHeaderPos(0);
      st_.z.txHeader[ZF0] = static_cast<uint8_t>(st_.sendText || files.sendConversion() == 2 ? 2 : 0);
      f_.sendBinHeader(ZFILE, st_.z.txHeader);
      f_.sendData(offer.data(), offer.size(), ZCRCW);
      e_.xferStartClock();
      sendOffer = false;
    }
    switch (f_.zgethdr(hdr, 1)) {
      case ZRINIT:
        // The receiver missed the offer: up to its next header.
        sendOffer = !SkipToHeader();
        break;
      case ZSKIP:
        files.closeSendFile();
        return kSkipped;
      case ZABORT: case ZFIN: case ZCAN: case -2:
        return kFailed;
      case ZRPOS:
        return st_.z.rxPos;
      case ZNAK:
        sendOffer = true;
        break;
      default:
        break;
    }
  }
}

bool ZmodemSender::SkipToHeader() {
  for (;;) {
    uint8_t b = 0;
    if (!e_.xferTimedRead(&b, 1, 300)) return false;
    if (b == '*') {
      e_.line().serialUnread(1);
      return true;
    }
  }
}

void ZmodemSender::StartData(int64_t start) {
  st_.sendPos = start;
  // One before the start, so that the first block is not taken for a resend and the first ZRPOS
  // not for a repeat.
  lastZrposPos_ = start - 1;
  st_.resumeOffset = start;
  resendHeld_ = false;
  // Nothing is held yet. Otherwise a ZRPOS for a position held from the previous file would send
  // that file's data.
  heldLen_ = -1;
  size_ = InitialBlock(e_.line().lineSpeed(), e_.entry().zmodemBlock(), blockLimit_, st_.z.rxBufLen, growthLimit_);
  lastAckPos_ = 0;
  zrposRepeats_ = 0;
  junk_ = 0;
  goodBlocks_ = 0;
}

int ZmodemSender::SendFrame() {
  // One ZDATA and its subpackets.
  bytesSinceQ_ = 0;
  // With a limited receiver buffer, this many bytes may go out in the frame before a ZCRCW waits
  // for it to empty.
  allowance_ = st_.z.rxBufLen;
  lastEnd_ = 0;
  f_.setHeaderPos(st_.sendPos);
  f_.sendBinHeader(ZDATA, st_.z.txHeader);
  e_.xferShowProgress(st_.sendPos, st_.fileSize);
  for (;;) {
    if (st_.cancelled) return kFileFailed;
    // After eight blocks without a ZRPOS the size doubles, up to the limit: 256, 512, 1024.
    if (goodBlocks_ > 7) {
      size_ = std::min({size_ * 2, 1024, growthLimit_});
      goodBlocks_ = 0;
    }
    const int n = NextData();
    if (n < 0) return kFileFailed;
    const uint8_t end = FrameEnd(n);
    f_.sendData(held_.data(), static_cast<size_t>(n), end);
    lastEnd_ = end;
    ++goodBlocks_;
    // Moved before any answer is read, because a ZACK names the position after the block.
    st_.sendPos += n;
    if (end == ZCRCW) return zmodemGetInsync(false);
    if (const int answer = ReadWhileStreaming(); answer != kStreaming) return answer;
    if (const int answer = WaitForWindow(); answer != kStreaming) return answer;
    // The ZEOF waits until the input was looked at, since a ZRPOS there means data is still to be
    // resent.
    if (end == ZCRCE) return SendEof();
  }
}

// Gives the block for sendPos. A held block keeps its length even if size_ was halved meanwhile.
int ZmodemSender::NextData() {
  if (resendHeld_) {
    resendHeld_ = false;
    return heldLen_;
  }
  const int n = e_.files().readSendData(held_.data(), size_);
  if (n < 0) {
    e_.files().closeSendFile();
    return -1;
  }
  // sendPos is still the start of this block; SendFrame adds its length later.
  heldPos_ = st_.sendPos;
  heldLen_ = n;
  return n;
}

uint8_t ZmodemSender::FrameEnd(int n) {
  // A file of 2048 bytes in blocks of 1024 ends with a third, empty subpacket.
  if (n < size_) return ZCRCE;  // the end of the file
  // These cases stop and wait for a ZACK: a noisy line, the block just asked for by ZRPOS, and a
  // full receiver buffer. A buffer of 2048 with blocks of 1024 lets the first go on and stops at
  // the second.
  if (junk_ > 3 || st_.sendPos == lastZrposPos_ || (st_.z.rxBufLen != 0 && (allowance_ -= n) <= 0)) return ZCRCW;
  if (window_ != 0) {
    bytesSinceQ_ += n;
    // A ZACK is asked for each quarter of the window, so that acknowledgements can arrive before
    // it is full: window 8192 and blocks of 1024 make it every second block.
    if (bytesSinceQ_ >= windowQuarter_) {
      bytesSinceQ_ = 0;
      return ZCRCQ;
    }
  }
  return ZCRCG;
}

int ZmodemSender::ReadWhileStreaming() {
  // Input while streaming: an interruption, or junk.
  SerialLine& line = e_.line();
  for (;;) {
    size_t one = 1;
    const uint8_t* p = line.serialRead(one);
    if (!p || one == 0) return kStreaming;
    const uint8_t c = *p;
    if (c == 0x11 || c == 0x13 || c == 0x91 || c == 0x93) continue;
    if (c == 0x18 || c == '*') {
      line.serialUnread(1);
      const int answer = zmodemGetInsync(true);
      if (answer == ZACK) return kStreaming;
      // An empty last subpacket ends the open ZDATA frame, so that a new header can follow.
      SendEmpty(ZCRCE);
      return answer;
    }
    ++junk_;
  }
}

int ZmodemSender::WaitForWindow() {
  if (window_ == 0) return kStreaming;
  // Waits while a whole window is unacknowledged: with window 4096, sendPos 8192 and lastAckPos_
  // 4096 it waits, and a ZACK for 5120 lets it go on.
  while (st_.sendPos - lastAckPos_ >= window_) {
    // If the last subpacket asked for no ZACK, none might come; an empty one asks, once.
    if (lastEnd_ != ZCRCQ) {
      SendEmpty(ZCRCQ);
      lastEnd_ = ZCRCQ;
    }
    const int answer = zmodemGetInsync(true);
    if (answer != ZACK) {
      SendEmpty(ZCRCE);
      return answer;
    }
  }
  return kStreaming;
}

// Sends ZEOF with the file's end position until the receiver answers ZRINIT, its sign that the
// file is complete. A ZACK for that position merely repeats the ZEOF; a ZRPOS leaves the file open
// for more data.
int ZmodemSender::SendEof() {
  TransferFiles& files = e_.files();
  for (;;) {
    f_.setHeaderPos(st_.sendPos);
    f_.sendBinHeader(ZEOF, st_.z.txHeader);
    const int a = zmodemGetInsync(false);
    if (a == ZRINIT) {
      st_.complete = true;
      e_.xferShowProgress(st_.sendPos, st_.fileSize);
      e_.xferLog(st_.sendName, st_.startTicks, TickCount(), st_.sendPos, 'S');
      return kFileDone;
    }
    if (a == ZACK) {
      e_.xferShowProgress(st_.sendPos, st_.fileSize);
      continue;
    }
    if (a == ZSKIP) {
      files.closeSendFile();
      return kSkippedFile;
    }
    if (a == ZRPOS) return kRestart;
    files.closeSendFile();
    return kFileFailed;
  }
}

// Sends ZFIN until the receiver returns it, then the closing "OO", written out before the line is
// given back.
void ZmodemSender::zmodemSendEnd() {
  std::array<uint8_t, 4> hdr{};
  for (int i = 0; i < 10; ++i) {
    f_.sendHexHeader(ZFIN, 0);
    const int t = f_.zgethdr(hdr, 0);
    if (t == ZFIN) {
      e_.line().serialPutByte('O');
      e_.line().serialPutByte('O');
      e_.line().serialWriteWait();
      return;
    }
    if (t == ZCAN || t == -2 || st_.cancelled) return;
  }
}

}  // namespace terminal
