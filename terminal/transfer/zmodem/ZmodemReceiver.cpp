/*
 * Receives a batch of files over ZModem. Run negotiates through zmodemReceiveInit until a ZFILE
 * offer lies in the transfer buffer; zmodemReceiveFiles then alternates rzfile, which receives
 * that file, with another zmodemReceiveInit for the next offer. The steps share the engine's
 * state: filePos is the position reached in the file, and z.initType carries one file's outcome
 * into the header that opens the next negotiation. Within a file, ReadFileHeader and
 * ReadSubpackets return a final result or a step code, which rzfile's loop turns into a new ZRPOS,
 * another header or the end.
 */
#include "terminal/transfer/zmodem/ZmodemReceiver.h"

#include <algorithm>
#include <span>

#include "terminal/mac/TickClock.h"
#include "terminal/serial/SerialLine.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/files/TransferFiles.h"

namespace terminal {

using namespace zm;

namespace {
// The first size that is refused: an offer of 4294967295 bytes goes on, one of 4294967296 is
// skipped.
constexpr int64_t kFourGiB = int64_t{1} << 32;
}

ZmodemReceiver::ZmodemReceiver(TransferEngine& engine) : e_(engine), st_(engine.state()), f_(engine) {}

int ZmodemReceiver::Run() {
  // Start afresh: a ZSKIP left from an earlier file would otherwise be the first header sent.
  st_.z.initType = ZRINIT;
  int r = zmodemReceiveInit();
  int result = -1;
  if (r == 4) {
    result = zmodemReceiveFiles();
  } else if (r == 15) {
    result = 0;
  }
  // zmodemReceiveInit returns on a cancel without telling the sender, so that case ends here too;
  // cancelSent_ keeps the string from following the one CancelPath has sent.
  if (result != 0 && !cancelSent_) {
    // The sender would stream on into the terminal: stop it.
    e_.xferSendCancel();
    cancelSent_ = true;
  }
  return result;
}

// Sends text up to its first zero byte or max bytes. Two values are instructions and not sent:
// 0xDD is a one-second pause and a break, 0xDE the pause alone. An empty attention string
// therefore sends nothing.
void ZmodemReceiver::sendWithPauses(const uint8_t* text, size_t max) {
  SerialLine& line = e_.line();
  for (size_t i = 0; i < max && text[i] != 0; ++i) {
    const uint8_t c = text[i];
    if (c == 0xDD) {
      line.serialWriteWait();
      e_.xferWaitSeconds(1);
      line.sendBreak(60);
    } else if (c == 0xDE) {
      line.serialWriteWait();
      e_.xferWaitSeconds(1);
    } else {
      line.serialPutByte(c);
    }
    TickClock().Delay(2);
  }
}

int ZmodemReceiver::zmodemReceiveInit() {
  const int rounds = st_.zmodemSeen ? 15 : 5;
  std::array<uint8_t, 4> hdr{};
  uint8_t* buf = e_.xferBuf();
  // A round sends one header, then reads answers until one falls to the default case. Answers
  // handled below, such as ZSINIT, keep the inner loop reading without another ZRINIT.
  for (int round = 0; round < rounds; ++round) {
    if (st_.cancelled) return -1;
    f_.setHeaderPos(0);
    // Built anew in each round, since a ZSINIT may have changed escapeControls after the last one.
    st_.z.txHeader[ZF0] = static_cast<uint8_t>(CANFDX | CANOVIO | CANBRK | CANFC32 | (st_.escapeControls ? ESCCTL : 0));
    const int type = st_.z.initType;
    f_.sendHexHeader(type, st_.z.txHeader);
    // A refusal is sent once; if it brings no offer, the next round invites with ZRINIT.
    if (type == ZSKIP) st_.z.initType = ZRINIT;
    bool nextRound = false;
    while (!nextRound) {
      const int t = f_.zgethdr(hdr, 2);
      if (st_.cancelled) return -1;
      switch (t) {
        case ZSINIT: {
          st_.escapeControls = (hdr[ZF0] & ESCCTL) != 0;
          // 32 bytes of data and a closing zero. The string is read into a local array, so a
          // damaged subpacket leaves the former attention string in force.
          std::array<uint8_t, 33> attn{};
          const int r = f_.zrdata(attn.data(), 32);
          if (r == GOTCRCW) {
            st_.z.attn = attn;
            st_.z.attn[32] = 0;
            f_.sendHexHeader(ZACK, 1);
          } else {
            f_.sendHexHeader(ZNAK, 0);
          }
          break;
        }
        case ZFILE: {
          st_.zf0 = hdr[ZF0];
          st_.zf1 = hdr[ZF1];
          st_.z.zf2 = hdr[ZF2];
          st_.z.initType = ZRINIT;
          e_.xferStartClock();
          // Two bits come from the entry, and 2 is added when bit 8 is clear: 0x18 stays 0x18,
          // 0x10 becomes 0x12.
          uint8_t flow = e_.entry().flowControl() & 0x18;
          if (!(flow & 8)) flow |= 2;
          e_.line().setFlowControl(flow);
          const int r = f_.zrdata(buf, 1024);
          // The offer stays in buf with its length in z.rxDataCount; rzfile needs both, so nothing
          // may read into the buffer before it.
          if (r == GOTCRCW) return 4;
          f_.sendHexHeader(ZNAK, 0);
          break;
        }
        case ZFIN:
          zmodemSessionEnd();
          return 15;
        case ZCOMPL:
          break;
        case ZCAN:
          return -1;
        case ZFREECNT: {
          // The header carries 32 bits: 6 GiB free is reported as 4294967295, a negative figure as
          // 0.
          const int64_t space = std::clamp<int64_t>(e_.xferFreeSpace(), 0, 0xFFFFFFFFLL);
          f_.sendHexHeader(ZACK, space);
          break;
        }
        case ZCOMMAND: {
          const int r = f_.zrdata(buf, 1024);
          if (r == GOTCRCW) {
            // Commands from the far side are never run.
            e_.showPendingInput();
            // ZCOMPL is repeated until the sender answers ZFIN; after 20 tries the session is
            // ended all the same.
            for (int i = 0; i < 20; ++i) {
              f_.sendHexHeader(ZCOMPL, 0);
              const int a = f_.zgethdr(hdr, 2);
              if (a == ZFIN) break;
              if (a == ZCAN || st_.cancelled) return -1;
            }
            zmodemSessionEnd();
            return 15;
          }
          f_.sendHexHeader(ZNAK, 0);
          break;
        }
        default:
          nextRound = true;
          break;
      }
    }
  }
  return 0;
}

// A skipped file (5) and a finished one (11) both lead to the next negotiation. Success needs a
// proper session end: if no usable answer comes after the last file, the result is -1.
int ZmodemReceiver::zmodemReceiveFiles() {
  for (;;) {
    const int r = rzfile();
    if (r == -1) return -1;
    const int next = zmodemReceiveInit();
    if (next == 4) continue;
    return next == 15 ? 0 : -1;
  }
}

// Takes one error from the budget. From 20, nineteen errors pass and the twentieth returns false;
// a good subpacket refills it, so what counts is errors without progress.
bool ZmodemReceiver::SpendError() { return --st_.z.errorBudget > 0; }

int ZmodemReceiver::rzfile() {
  TransferFiles& files = e_.files();
  st_.filePos = 0;
  st_.complete = false;
  const std::span<const uint8_t> offer(e_.xferBuf(), static_cast<size_t>(st_.z.rxDataCount));
  const FileOffer parsed = ParseFileOffer(offer);
  if (parsed.size >= kFourGiB) {
    // Positions are 32 bits: such a file cannot be received.
    st_.rxName = files.folderName(parsed.name);
    e_.xferMessage("File too large for ZModem, Skipped");
    // Nothing is sent here: the next zmodemReceiveInit sends the ZSKIP, and the batch goes on.
    st_.z.initType = ZSKIP;
    return 5;
  }
  if (files.openReceivedFile(offer) != 0) {
    st_.z.initType = ZSKIP;
    return 5;
  }
  st_.errorCount = 0;
  e_.xferSetItem(xferitem::kErrors, "0");
  // A resumed file starts at its offset, so the first ZRPOS asks for the rest alone.
  st_.filePos = st_.resumeOffset;
  st_.z.errorBudget = 20;
  bool sendRpos = true;
  for (;;) {
    if (sendRpos) f_.sendHexHeader(ZRPOS, st_.filePos);
    int step = ReadFileHeader();
    if (step == kData) step = ReadSubpackets();
    switch (step) {
      case kAskAgain: sendRpos = true; break;
      case kNextHeader: sendRpos = false; break;
      case kBudgetSpent:
        e_.xferMessage("Too many errors.");
        return -1;
      default: return step;
    }
  }
}

size_t ZmodemReceiver::DataMax() { return std::min<size_t>(1054, e_.xferBufAlloc(0)); }

int ZmodemReceiver::ReadFileHeader() {
  std::array<uint8_t, 4> hdr{};
  uint8_t* buf = e_.xferBuf();
  if (st_.debugLevel > 2) e_.xferStatus("calling zgethdr, rxb = " + std::to_string(st_.filePos));
  const int t = f_.zgethdr(hdr, 0);
  if (st_.cancelled) return CancelPath();
  switch (t) {
    // The sender repeats its offer because it missed our ZRPOS: read the offer away and ask again,
    // at no cost to the budget.
    case ZFILE:
      f_.zrdata(buf, DataMax());
      return kAskAgain;
    case ZSKIP:
      e_.files().closeReceived();
      e_.xferMessage("Sender SKIPPED file");
      return 5;
    case ZNAK:
    case -2:
      if (!SpendError()) return kBudgetSpent;
      f_.zrdata(buf, DataMax());
      return kAskAgain;
    case ZDATA:
      // Data is accepted at exactly our position; anything else would leave a gap or write a
      // stretch twice.
      if (st_.z.rxPos == st_.filePos) return kData;
      if (st_.debugLevel > 2) e_.xferStatus("ZDATA at " + std::to_string(st_.z.rxPos));
      if (!SpendError()) return kBudgetSpent;
      SendAttn();
      // A ZDATA answering an earlier ZRPOS: its subpackets are dropped up
      // to the one the sender waits on, so that their frame ends are not
      // taken for damaged headers, each answered with one more ZRPOS.
      for (int k = 0; k < 4096; ++k) {
        const int r = f_.zrdata(buf, DataMax());
        if (r != GOTCRCG && r != GOTCRCQ) break;
      }
      return kAskAgain;
    case ZEOF:
      // An end at another position does not match what has been stored; it is passed over without
      // a ZRPOS.
      if (st_.z.rxPos != st_.filePos) return kNextHeader;
      st_.complete = true;
      // The file is closed before success is reported, so a failure to close still fails the file.
      if (e_.files().closeReceived() != 0) {
        st_.z.initType = ZFERR;
        return -1;
      }
      e_.xferShowProgress(st_.filePos, st_.fileSize);
      return 11;
    case -1:
      if (!SpendError()) return kBudgetSpent;
      SendAttn();
      e_.xferCountError();
      e_.xferStatusNum(xferitem::kMessage, "Hdr CRC error, @ ", st_.filePos);
      return kAskAgain;
    default:
      e_.xferStatusNum(xferitem::kMessage, "rzfile: zgethdr ret ", t);
      return -1;
  }
}

int ZmodemReceiver::ReadSubpackets() {
  uint8_t* buf = e_.xferBuf();
  for (;;) {
    e_.xferShowProgress(st_.filePos, st_.fileSize);
    if (st_.debugLevel > 2) e_.xferStatus("calling zrdata, rxb = " + std::to_string(st_.filePos));
    const int r = f_.zrdata(buf, DataMax());
    if (st_.cancelled) return CancelPath();
    // The four frame ends have consecutive values, so this range means a subpacket with a good
    // check.
    if (r >= GOTCRCE && r <= GOTCRCW) {
      const size_t n = static_cast<size_t>(st_.z.rxDataCount);
      // Written before the position moves and before a ZACK: an acknowledged position is one
      // already handed to the file. With filePos 2048 and 1024 bytes, the ZACK says 3072.
      if (e_.files().zWriteData(st_.filePos, buf, n) != 0) return -1;
      st_.filePos += static_cast<int64_t>(n);
      st_.z.errorBudget = 20;
      if (r == GOTCRCE) return kNextHeader;
      if (r == GOTCRCG) continue;
      f_.sendHexHeader(ZACK, st_.filePos);
      if (r == GOTCRCQ) continue;
      // XON, in case the sender is held by an XOFF while it waits for the ZACK.
      e_.line().serialPutByte(0x11);
      return kNextHeader;
    }
    if (r == -1) {
      if (!SpendError()) return kBudgetSpent;
      SendAttn();
      e_.xferCountError();
      e_.xferStatusNum(xferitem::kMessage, "Data CRC error, @ ", st_.filePos);
      return kAskAgain;
    }
    if (r == -2) {
      if (SpendError()) return kAskAgain;
      e_.xferMessage("Too many timeouts.");
      return -1;
    }
    if (r == ZCAN) {
      e_.xferMessage("Cancelled by sender.");
      return -1;
    }
    return kAskAgain;
  }
}

int ZmodemReceiver::CancelPath() {
  e_.TakeCancel();  // the peer is told, and its answer read
  SendAttn();
  e_.files().closeReceived();
  f_.sendHexHeader(ZABORT, 0);
  std::array<uint8_t, 4> hdr{};
  const int16_t saved = st_.timeoutTenths;
  // The answer to ZABORT is awaited for three seconds at most, a shorter setting being kept.
  st_.timeoutTenths = std::min<int16_t>(saved, 30);
  f_.zgethdr(hdr, 0);
  st_.timeoutTenths = saved;
  e_.xferSendCancel();
  cancelSent_ = true;
  drainAfterCancel();
  // Set once more at the end, so that callers testing the flag stop whatever the steps above left
  // in it.
  st_.cancelled = 1;
  return -1;
}

// Reads until the line has been quiet for 60 ticks, about a second, repeating the cancel string
// every 600 ticks while the sender streams on. The last bytes are shown in the terminal, as they
// may be the host's prompt.
void ZmodemReceiver::drainAfterCancel() {
  SerialLine& line = e_.line();
  std::vector<uint8_t> kept;
  uint32_t lastByte = TickCount(), lastCancel = TickCount();
  for (;;) {
    size_t n = 100;
    const uint8_t* p = line.serialRead(n);
    if (n > 0) {
      // At most 250 bytes are kept. With 240 kept, 15 more trim the old ones to the last 100,
      // giving 115; a burst of 60 drops them all.
      if (kept.size() + n > 250) {
        if (n < 20 && kept.size() > 100) kept.erase(kept.begin(), kept.end() - 100);
        else kept.clear();
      }
      kept.insert(kept.end(), p, p + n);
      lastByte = TickCount();
    } else {
      if (TickCount() - lastByte > 60) break;
      e_.host().PumpEvents();
      TickClock().Delay(1);
    }
    if (TickCount() - lastCancel > 600) {
      e_.xferSendCancel();
      lastCancel = TickCount();
    }
  }
  if (!kept.empty()) e_.host().TerminalBytes(kept.data(), kept.size());
}

// Sends ZFIN up to three times and waits for the sender's "OO". After the first O the second is
// read away, so that it does not show up in the terminal.
void ZmodemReceiver::zmodemSessionEnd() {
  f_.setHeaderPos(0);
  const int tenths = std::max<int>(e_.entry().blockTimeout(), 1);
  for (int i = 0; i < 3; ++i) {
    e_.showPendingInput();
    f_.sendHexHeader(ZFIN, st_.z.txHeader);
    const int c = e_.xferReadByte(tenths);
    if (c == 'O') {
      e_.xferReadByte(1);
      return;
    }
    if (c == -3) return;
  }
}

}  // namespace terminal
