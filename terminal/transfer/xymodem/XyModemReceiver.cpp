/*
 * Receives files by XModem, YModem and YModem-G over the engine's serial line. ReceiveXModem takes
 * one file under an invented name; ReceiveBatch loops, reading block 0 for each file's details and
 * then its data. Both use receiveFileBlocks, which checks block order, writes data and handles the
 * end of file, while receiveSector below it frames and verifies single blocks and does the
 * retries. The two levels share the engine's state: firstBlock must be set before a start byte
 * goes out, and crcMode can drop to checksum on the way.
 */
#include "terminal/transfer/xymodem/XyModemReceiver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

#include "terminal/mac/TickClock.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/files/MacBinary.h"
#include "terminal/transfer/files/TextRules.h"
#include "terminal/transfer/files/TransferFiles.h"

namespace terminal {

using namespace ctl;

namespace {
// Negative so that it cannot be mistaken for a block number, 0 to 255, and different from the -1
// that means failure.
constexpr int kEot = -10;
constexpr uint8_t kFileTypeBlock = 0x81;
}  // namespace

XyModemReceiver::XyModemReceiver(TransferEngine& engine) : e_(engine), st_(engine.state()) {}

// The start byte tells the sender which check is wanted: G for CRC without acknowledgements, C for
// CRC, NAK for checksum. receiveSector calls this again when the first block fails.
void XyModemReceiver::SendStart() {
  SerialLine& line = e_.line();
  if (st_.ymodemG) {
    line.serialPutByte('G');
  } else if (st_.crcMode) {
    line.serialPutByte('C');
    if ((e_.entry().xferFlags() & 6) == 2) line.serialPutByte('K');
  } else {
    line.serialPutByte(NAK);
  }
}

void XyModemReceiver::Purge() {
  // Drop input until a tenth of a second passes without a byte.
  while (!st_.cancelled && e_.xferReadByte(1) >= 0) {
  }
}

bool XyModemReceiver::ReadRun(uint8_t* buf, size_t n) {
  // Runs from the serial input; the time-out counts from the last byte.
  const uint32_t timeout = static_cast<uint32_t>(e_.entry().byteTimeout()) * 6;
  size_t got = 0;
  uint32_t last = TickCount();
  while (got < n) {
    if (st_.cancelled) return false;
    size_t count = n - got;
    // count goes in as the room left and comes back as the number of bytes obtained, which may be
    // fewer.
    const uint8_t* p = e_.line().serialRead(count);
    if (count > 0) {
      std::copy_n(p, count, buf + got);
      got += count;
      last = TickCount();
      continue;
    }
    // Unsigned subtraction keeps the elapsed time right even when the tick counter wraps.
    if (TickCount() - last > timeout) return false;
    e_.xferEventPump(1);
  }
  return true;
}

// Returns the block number, kEot, or -1 on cancel or too many errors. The data is left in buf,
// which needs room for 1024 bytes plus two of CRC. Retries are handled inside, so a caller sees
// just the final outcome.
int XyModemReceiver::receiveSector(uint8_t* buf, int firstTimeout) {
  st_.lastByte = 0;
  st_.retryCount = 0;
  int wait = firstTimeout;
  for (;;) {
    if (st_.cancelled) return -1;
    // The same fallback stands further down, but a lone CAN raises retryCount and skips that one,
    // so it is tested here too.
    if (st_.retryCount > 1 && st_.crcMode && st_.firstBlock && !st_.ymodemG) {
      st_.crcMode = false;
      st_.checkType = 1;
      e_.xferShowCheckType();
      st_.retryCount = 1;
    }
    if (st_.retryCount > 5) {
      e_.xferSendCancel();
      e_.xferMessage("Too many errors.");
      return -1;
    }
    if (st_.retryCount > 0) e_.xferCountError();
    const int c = e_.xferReadByte(wait);
    if (st_.cancelled) return -1;
    if (c == SOH || c == STX) {
      st_.rxBlockLen = c == SOH ? 128 : 1024;
      const int tenths = e_.entry().byteTimeout();
      const int num = e_.xferReadByte(tenths);
      const int cpl = num < 0 ? -1 : e_.xferReadByte(tenths);
      if (num < 0 || cpl < 0) {
        e_.xferMessage("TIMEOUT");
      } else if (num + cpl != 255) {
        e_.xferMessage("Sector number garbled");
      } else {
        const size_t checkLen = st_.crcMode ? 2 : 1;
        const size_t total = static_cast<size_t>(st_.rxBlockLen) + checkLen;
        if (!ReadRun(buf, total)) {
          if (st_.cancelled) return -1;
          e_.xferMessage("TIMEOUT");
        } else if (st_.crcMode && Crc16Xmodem(buf, total) != 0) {
          e_.xferMessage("CRC err");
        } else if (!st_.crcMode && [&] {
                     uint8_t sum = 0;
                     // The checksum keeps the low eight bits: 128 bytes of 2 add up to 256, which
                     // is stored as 0.
                     for (int i = 0; i < st_.rxBlockLen; ++i) sum = static_cast<uint8_t>(sum + buf[i]);
                     return sum != buf[st_.rxBlockLen];
                   }()) {
          e_.xferMessage("Checksum err");
        } else {
          // A first block of 1024 bytes shows that the sender uses long blocks, so y becomes Y and
          // the title follows.
          if (st_.firstBlock && st_.rxBlockLen == 1024 && std::islower(static_cast<unsigned char>(st_.protocol))) {
            st_.protocol = static_cast<char>(std::toupper(static_cast<unsigned char>(st_.protocol)));
            e_.Retitle();
          }
          st_.firstBlock = false;
          return num;
        }
      }
    } else if (c == EOT) {
      return kEot;
    } else if (c == CAN) {
      // One CAN may be line noise, so two in a row are needed. The first skips the purge below,
      // which would swallow the second.
      if (st_.lastByte == CAN) {
        e_.xferMessage("Sender CANcelled");
        return -1;
      }
      st_.lastByte = CAN;
      ++st_.retryCount;
      continue;
    } else if (c < 0) {
      // Silence before the first block just means the sender has not started, so it is not
      // reported.
      if (!st_.firstBlock) e_.xferMessage("TIMEOUT");
    } else if (c == kFileTypeBlock) {
      const int type = e_.xferReadByte(e_.entry().byteTimeout());
      const int cpl = type < 0 ? -1 : e_.xferReadByte(e_.entry().byteTimeout());
      // The type byte is checked like a block number: 0xB3 needs 0x4C. Even a good type block goes
      // on through the failed round below, so that the start byte is sent again while the first
      // block is awaited.
      if (type >= 0 && cpl >= 0 && type + cpl == 255) {
        if (type == 4 || type == 0xB0) {
          st_.fileKind = 'T';
          st_.fileCreator = e_.prefs().textCreator();
          st_.fileType = FourCC("TEXT");
        } else if (type == 0xB3 || type == 0xFF) {
          st_.fileKind = 'B';
          st_.fileCreator = FourCC("pdos");
          st_.fileType = FourCC(type == 0xB3 ? "PS16" : "PSYS");
        }
        e_.xferShowKind();
      }
    } else {
      e_.xferMessage("Got sector header " + std::to_string(c));
    }
    // A failed round.
    st_.lastByte = 0;
    // The rest of a damaged block must be gone before the answer, or its bytes would be read as
    // new headers.
    Purge();
    if (st_.cancelled) return -1;
    ++st_.retryCount;
    if (st_.retryCount > 1 && st_.crcMode && st_.firstBlock && !st_.ymodemG) {
      // A sender that does not answer 'C' twice gets NAK: checksum.
      st_.crcMode = false;
      st_.checkType = 1;
      e_.xferShowCheckType();
      // Back to 1, not 0: the switch to checksum uses up one try, leaving the others for NAK.
      st_.retryCount = 1;
    }
    // The limit is handled at the top of the loop, which cancels the sender and reports it.
    if (st_.retryCount > 5) continue;
    if (st_.firstBlock) {
      SendStart();
      if (!st_.crcMode) wait = 100;
    } else if (st_.ymodemG) {
      e_.xferSendCancel();
      e_.xferMessage("Too many errors.");
      return -1;
    } else {
      e_.line().serialPutByte(NAK);
      wait = 40;
    }
  }
}

int XyModemReceiver::receiveBlock0(uint8_t* buf) {
  e_.showPendingInput();
  for (;;) {
    if (st_.cancelled) return -1;
    st_.complete = false;
    st_.firstBlock = true;
    SendStart();
    const int n = receiveSector(buf, 100);
    if (n == 0) {
      if (!st_.ymodemG) e_.line().serialPutByte(ACK);
      return 0;
    }
    // An EOT here is taken as left over from the file before: it is acknowledged again, one more
    // byte is drained, and block 0 is asked for anew.
    if (n == kEot) {
      e_.line().serialPutByte(ACK);
      e_.xferReadByte(1);
      continue;
    }
    if (n >= 0 || !st_.cancelled) e_.xferMessage("Error getting filename (Block 0).");
    return -1;
  }
}

int XyModemReceiver::receiveFileBlocks() {
  TransferFiles& files = e_.files();
  st_.complete = false;
  st_.firstBlock = true;
  e_.xferSetItem(xferitem::kErrors, std::to_string(st_.errorCount));
  st_.filePos = 0;
  st_.blockCount = 0;
  eotSeen_ = false;
  bool sendAck = false;
  bool startSent = false;
  uint8_t* buf = e_.xferBuf();
  const int flags = e_.entry().xferFlags() & 6;
  while (!st_.cancelled) {
    if (!startSent) {
      SendStart();
      startSent = true;
    } else if (sendAck && !st_.ymodemG) {
      e_.line().serialPutByte(ACK);
    }
    sendAck = false;
    e_.xferShowProgress(st_.filePos, st_.fileSize);
    int wait = e_.entry().blockTimeout();
    // Tenths of a second. The shorter 3.5 second wait lets two unanswered starts in CRC mode fall
    // back to checksum after about seven seconds.
    if (st_.firstBlock) wait = (!st_.crcMode || flags == 2 || flags == 4) ? 100 : 35;
    const int n = receiveSector(buf, wait);
    // Block numbers wrap at 256, so 0 follows 255; data starts at block 1 because blockCount
    // starts at 0.
    if (n >= 0 && n == ((st_.blockCount + 1) & 0xFF)) {
      int64_t len = st_.rxBlockLen;
      // Cuts the padding off the last block when the size is known: of 400000 bytes, 390 blocks of
      // 1024 leave 640 to write.
      if (st_.bytesLeft != kSizeUnknown) len = std::min<int64_t>(len, st_.bytesLeft);
      if (len > 0 && files.zWriteData(st_.filePos, buf, static_cast<size_t>(len)) != 0) return -1;
      if (st_.bytesLeft != kSizeUnknown) st_.bytesLeft = std::max<int64_t>(0, st_.bytesLeft - len);
      st_.filePos += len;
      st_.blockCount = (st_.blockCount + 1) & 0xFF;
      // Good data after a refused EOT shows that EOT was false, so the next one must be confirmed
      // again.
      eotSeen_ = false;
      sendAck = true;
    } else if (n >= 0 && n == st_.blockCount) {
      // This happens when our ACK was lost. As blockCount starts at 0, a repeated block 0 is
      // accepted here as well.
      sendAck = true;  // a repeat: acknowledged, not written again
    } else if (n == kEot) {
      // One EOT could be a damaged block header: the first is refused and
      // the sender's repeat taken. YModem-G has no way to refuse it.
      if (!st_.ymodemG && !eotSeen_) {
        eotSeen_ = true;
        e_.line().serialPutByte(NAK);
        continue;
      }
      // With no announced size the bytes received are taken as the whole file, and their count
      // becomes its size.
      const bool shortFile = st_.fileSize != kSizeUnknown && st_.filePos < st_.fileSize;
      st_.complete = !shortFile;
      if (!shortFile) st_.fileSize = st_.filePos;
      else e_.xferMessage("File ended before its size, kept as incomplete");
      e_.xferShowProgress(st_.filePos, st_.fileSize);
      // Closed before the ACK, so the sender is not released while the file is still open. The ACK
      // goes out even if closing failed.
      const int closed = files.closeReceived();
      e_.line().serialPutByte(ACK);
      if (closed != 0 || shortFile) return -1;
      if (st_.nameInvented) {
        std::string current = files.diskName();
        // Asks until a rename works or the user gives an empty name, which keeps the invented one.
        // A taken name beeps and asks again; other errors are reported and end the loop. The file
        // counts as received in either case.
        for (;;) {
          std::string wanted = e_.host().AskRename(current);
          if (wanted.empty()) break;
          const std::string safe = files.folderName(wanted);
          const int err = files.folder().renameWithCompanion(current, safe);
          if (err == 0) {
            st_.diskName = safe;
            break;
          }
          e_.host().Beep();
          if (err != EEXIST) {
            e_.xferErrorMessage(err, " in rename");
            break;
          }
        }
      }
      return 0;
    } else {
      return -1;
    }
  }
  return -1;
}

int XyModemReceiver::ReceiveXModem() {
  if (e_.files().openInventedFile() != 0) return -1;
  return receiveFileBlocks();
}

// One failed file ends the whole batch. Error counts run on across its files, since they are reset
// just once here.
int XyModemReceiver::ReceiveBatch() {
  st_.errorCount = 0;
  std::array<uint8_t, 1024 + 2> block{};
  for (;;) {
    if (st_.cancelled) return -1;
    if (receiveBlock0(block.data()) != 0) return -1;
    const auto offer = std::span<const uint8_t>(block.data(), static_cast<size_t>(st_.rxBlockLen));
    // A block 0 with an empty file name is the sender's sign that the batch is over.
    if (offer[0] == 0) return 0;
    if (e_.files().openReceivedFile(offer) != 0) return -1;
    if (receiveFileBlocks() != 0) return -1;
  }
}

}  // namespace terminal
