/*
 * Sends files to an XModem, YModem or YModem-G receiver and goes over to ZModem when the receiver
 * opens with '*'. Each file of a batch is prepared, announced in block 0 (except in XModem), sent
 * block by block and ended with EOT. The receiver's first answer settles CRC or checksum, block
 * size and streaming. These choices live in the engine's shared transfer state, where the block
 * sender reads them, so the handshake has to come before the data.
 */
#include "terminal/transfer/xymodem/XyModemSender.h"

#include <algorithm>
#include <cctype>

#include "terminal/mac/MacDate.h"
#include "terminal/mac/TickClock.h"
#include "terminal/transfer/TransferEngine.h"
#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/files/MacBinary.h"
#include "terminal/transfer/files/TransferFiles.h"

namespace terminal {

using namespace ctl;

std::string FormatOctal(uint64_t value) {
  std::string digits;
  // Digits come out lowest first, so each goes in front of the last: 8 gives "0", then "10". The
  // loop body runs once even for 0, which therefore yields "00".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + (value & 7)));
    value >>= 3;
  } while (value != 0);
  return "0" + digits;
}

std::string Block0Text(int64_t size, int64_t unixMtime, int64_t filesLeft, int64_t bytesLeft) {
  // A negative time is raised to 0 first, as the unsigned cast would turn it into a huge number.
  // Size 100, time 8, one file and 100 bytes left give "100 010 0 0 1 100".
  return std::to_string(size) + " " + FormatOctal(static_cast<uint64_t>(std::max<int64_t>(0, unixMtime))) +
         " 0 0 " + std::to_string(filesLeft) + " " + std::to_string(bytesLeft);
}

XyModemSender::XyModemSender(TransferEngine& engine) : e_(engine), st_(engine.state()), block_(1024 + 8) {}

// Waits up to tenths * 6 ticks for the first byte, then just 1 or 3 ticks for each further one, so
// bytes sent together are judged as one answer. A "CK" can be recognised only when count is at
// least 2.
int XyModemSender::readResponse(int tenths, int count) {
  SerialLine& line = e_.line();
  if (!st_.ymodemG) line.serialWriteWait();
  uint8_t got[8];
  int n = 0;
  const uint32_t next = line.lineSpeed() >= 1200 ? 1 : 3;
  uint32_t ticks = static_cast<uint32_t>(std::max(tenths, 0)) * 6;
  while (n < count && n < 8) {
    uint8_t b = 0;
    if (!e_.xferTimedRead(&b, 1, ticks)) break;
    // Flow control bytes are not answers: they take no place in got, and the wait starts again
    // with the same limit.
    if (b == XON || b == XOFF) continue;
    got[n++] = b;
    ticks = next;
  }
  if (n == 0) return -2;
  if (n >= 2 && got[0] == 'C' && got[1] == 'K' && (n == 2 || (n == 3 && got[2] == 'L'))) return 'K';
  if (n == 1) return got[0];
  // A run of CANs counts as one CAN here, so callers that want a repeated cancel must see it in
  // two separate answers.
  if (std::all_of(got, got + n, [](uint8_t b) { return b == CAN; })) return CAN;
  return -1;
}

// Loops until an answer decides the transfer: NAK leaves crcMode as it was, 'C' turns CRC on, 'G'
// and 'K' also raise the block size to 1024, and 'G' adds streaming. A time-out gives up.
int XyModemSender::waitReceiverStart() {
  st_.lastByte = 0;
  st_.firstBlock = true;
  // With these flag bits set to 4 the letters 'C', 'G' and 'K' are passed over, so the receiver
  // has to fall back to NAK.
  const bool checksumOnly = (e_.entry().xferFlags() & 6) == 4;
  while (!st_.cancelled) {
    const int c = readResponse(st_.timeoutTenths, 1);
    if (st_.cancelled) break;
    if (c == '*') return e_.zmodem().waitReceiverInit() == 0 ? 0 : -1;
    // In ZModem mode any byte other than '*' is skipped; silence for a full time-out ends the
    // wait.
    if (st_.protocol == 'Z') {
      if (c == -2) return 1;
      continue;
    }
    const int prev = st_.lastByte;
    st_.lastByte = c;
    if (checksumOnly && (c == 'C' || c == 'G' || c == 'K')) continue;
    if (c == 'C') {
      st_.crcMode = true;
      return 0;
    }
    if (c == 'G') {
      // Bits 3 and 4 of the entry's setting are kept, bit 2 is set and the rest are dropped: 0x0B
      // becomes 0x0C.
      e_.line().setFlowControl(static_cast<uint8_t>((e_.entry().flowControl() & 0x18) | 4));
      st_.ymodemG = true;
    }
    if (c == 'G' || c == 'K') {
      st_.blockSize = 1024;
      st_.protocol = static_cast<char>(std::toupper(static_cast<unsigned char>(st_.protocol)));
      e_.Retitle();
      st_.crcMode = true;
      return 0;
    }
    if (c == NAK) return 0;
    if (c == CAN) {
      // Giving up takes two pairs of CANs in a row. The first pair leaves CAN in lastByte, the
      // second finds it there as prev; a lone CAN clears it, so line noise does not end the
      // transfer.
      const int more = readResponse(20, 1);
      if (more == CAN && prev == CAN) return 1;
      st_.lastByte = more == CAN ? CAN : 0;
      continue;
    }
    if (c == -2) return 1;
  }
  return 1;
}

// Announces one file, or the end of the batch when path is null: the block then stays all zero,
// and an empty name tells the receiver that no file follows.
int XyModemSender::sendBlock0(const std::string* path, int64_t byteCount) {
  if (st_.isXModem) return 0;
  if (!st_.zmodemSeen) {
    const int r = waitReceiverStart();
    if (r != 0) return -1;
  }
  // The NULs that end the name and the text come from this fill, so it must precede both copies.
  std::fill(block_.begin(), block_.end(), 0);
  size_t used = 0;
  if (path) {
    const std::string& name = st_.sendName;
    const size_t nameLen = std::min<size_t>(name.size(), 1023);
    std::copy_n(name.begin(), nameLen, block_.begin());
    // modDate is local time counted from the Mac epoch; taking off the zone offset and the epoch
    // difference gives Unix seconds.
    const int64_t unixTime = static_cast<int64_t>(st_.modDate) - TransferEngine::gmtOffset() - kMacEpochOffset;
    const std::string text = Block0Text(byteCount, unixTime, std::max<int64_t>(st_.batchFiles, 0),
                                        std::max<int64_t>(st_.batchBytes, 0));
    const size_t textAt = nameLen + 1;
    const size_t textLen = std::min(text.size(), 1023 - textAt);
    std::copy_n(text.begin(), textLen, block_.begin() + static_cast<std::ptrdiff_t>(textAt));
    used = textAt + textLen;  // the text's NUL follows
    // Lowered only after the text is built, so the counts sent still include this file. The byte
    // total is forced to 0 with the last file.
    st_.batchFiles = std::max<int64_t>(0, st_.batchFiles - 1);
    st_.batchBytes = st_.batchFiles == 0 ? 0 : std::max<int64_t>(0, st_.batchBytes - byteCount);
    // The text's NUL sits at index used. From 126 on it would fall on the two bytes that hold the
    // record count.
    if (used >= 126) {
      st_.blockSize = 1024;
    } else {
      if (st_.zmodemSeen) st_.blockSize = 128;
      // The count of 128-byte records, rounded up and stored high byte first: 1000 bytes give 1127
      // / 128 = 8, stored as 0 and 8.
      const int64_t records = (byteCount + 127) / 128;
      block_[126] = static_cast<uint8_t>(records >> 8);
      block_[127] = static_cast<uint8_t>(records);
    }
  }
  if (st_.zmodemSeen) {
    return e_.zmodem().sendFile(std::span<const uint8_t>(block_.data(), 1024), used + 2);
  }
  // A text that does not fit 128 bytes with its NUL goes in a 1024-byte block.
  const int length = used + 1 > 128 ? 1024 : 128;
  const int r = sendBlock(block_.data(), 0, length);
  // The clock starts again here, so the wait for the receiver does not lower the measured speed.
  if (r == 0) e_.xferStartClock();
  return r;
}

// Sends the data of a prepared file: waits for the receiver's start answer, sends blocks from
// number 1, then repeats EOT until it is acknowledged. The send file is closed on each way out.
int XyModemSender::sendFileBlocks(int64_t byteCount) {
  TransferFiles& files = e_.files();
  SerialLine& line = e_.line();
  st_.firstBlock = true;
  st_.sendPos = 0;
  int length = st_.blockSize;
  const bool checksumOnly = (e_.entry().xferFlags() & 6) == 4;
  for (;;) {
    // Up to three bytes are read so that "CKL" arrives whole. NAK or silence starts the data with
    // the check already in force.
    const int c = readResponse(st_.timeoutTenths, 3);
    if (st_.cancelled || c == CAN) {
      files.closeSendFile();
      return -1;
    }
    if (c == NAK || c == -2) break;
    if (checksumOnly) continue;
    if (c == 'K') {
      st_.crcMode = true;
      st_.protocol = static_cast<char>(std::toupper(static_cast<unsigned char>(st_.protocol)));
      st_.blockSize = length = 1024;
      e_.Retitle();
      break;
    }
    if (c == 'C' || c == 'G') {
      st_.crcMode = true;
      break;
    }
  }
  if (st_.crcMode) {
    st_.checkType = 2;
    e_.xferShowCheckType();
  }
  int number = 1;
  int result = 0;
  for (;;) {
    if (st_.cancelled) {
      result = -1;
      break;
    }
    if (!st_.ymodemG || st_.firstBlock) e_.xferShowProgress(st_.sendPos, byteCount);
    else e_.RequestProgress();
    // With 896 bytes (7 * 128) or fewer left, small blocks waste less padding. A 1900-byte file
    // goes as one 1024-byte block, then seven of 128 for the last 876 bytes.
    if (st_.sendPos + 896 >= byteCount) length = 128;
    const int n = files.readSendBlock(block_.data(), length);
    if (n < 0) {
      result = -1;
      break;
    }
    if (n == 0) break;
    if (sendBlock(block_.data(), number & 0xFF, length) != 0) {
      result = -1;
      break;
    }
    ++number;
    st_.sendPos += length;
  }
  files.closeSendFile();
  if (result != 0) return -1;
  // sendPos grows by whole blocks and can pass the end of the file, hence the min.
  e_.xferShowProgress(std::min(st_.sendPos, byteCount), byteCount);
  bool acked = false;
  // Any answer but ACK, a NAK included, brings another EOT, up to the retry limit.
  for (int i = 0; i < st_.retryLimit && !st_.cancelled; ++i) {
    e_.showPendingInput();
    line.serialWriteWait();
    line.serialPutByte(EOT);
    if (readResponse(st_.timeoutTenths, 1) == ACK) {
      acked = true;
      break;
    }
  }
  // Complete only once the receiver acknowledged the end.
  st_.complete = acked;
  e_.xferLog(st_.sendName, st_.startTicks, TickCount(), byteCount, 'S');
  return acked ? 0 : -1;
}

// Sends one block and repeats it until the receiver takes it. number must already be within 0 to
// 255, since the third header byte is its complement: 1 goes with 254.
int XyModemSender::sendBlock(const uint8_t* data, int number, int length) {
  SerialLine& line = e_.line();
  uint8_t head[3] = {static_cast<uint8_t>(length == 1024 ? STX : SOH), static_cast<uint8_t>(number),
                     static_cast<uint8_t>(255 - number)};
  uint8_t check[2];
  size_t checkLen;
  if (st_.crcMode) {
    const uint16_t crc = Crc16Xmodem(data, static_cast<size_t>(length));
    check[0] = static_cast<uint8_t>(crc >> 8);
    check[1] = static_cast<uint8_t>(crc);
    checkLen = 2;
  } else {
    uint8_t sum = 0;
    for (int i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    check[0] = sum;
    checkLen = 1;
  }
  // The serial writer holds 520 bytes: a 1024-byte block goes as header and
  // first half, then second half and check.
  std::vector<uint8_t> part;
  part.reserve(520);
  for (int round = 0; round < st_.retryLimit; ++round) {
    if (st_.cancelled) return -1;
    // The larger first part is 3 + 512 = 515 bytes and the second at most 512 + 2 = 514, so both
    // fit the writer.
    const int half = length == 1024 ? 512 : length;
    part.assign(head, head + 3);
    part.insert(part.end(), data, data + half);
    if (length != 1024) {
      if (line.serialWriteBlock(part.data(), part.size()) != 0) return -1;
      part.assign(check, check + checkLen);
    } else {
      if (line.serialWriteBlock(part.data(), part.size()) != 0) return -1;
      part.assign(data + 512, data + 1024);
      part.insert(part.end(), check, check + checkLen);
    }
    if (line.serialWriteBlock(part.data(), part.size()) != 0) return -1;
    // Streaming waits for no ACK. It just looks at what has come in, and two CANs stop the
    // transfer.
    if (st_.ymodemG) {
      st_.firstBlock = false;
      size_t count = 2;
      const uint8_t* waiting = line.serialRead(count);
      if (count == 2 && waiting[0] == CAN && waiting[1] == CAN) {
        e_.xferMessage("Cancelled");
        return -1;
      }
      return 0;
    }
    // After block 0 a YModem receiver sends ACK and then 'C'. Reading one byte leaves that 'C' for
    // sendFileBlocks; reading both would look like a burst and send the block again.
    const int count = (st_.filesSent > 0 && number != 0) ? 2 : 1;
    int c = readResponse(st_.timeoutTenths, count);
    bool waiting = false;
    int prev = 0;
    // Judges answers until one settles the block. After an odd byte, waiting is set and further
    // odd ones pass silently until ACK, NAK, 'C' or a time-out, so noise is not counted as several
    // errors.
    for (;;) {
      if (st_.cancelled) return -1;
      if (c == ACK) {
        st_.firstBlock = false;
        st_.blocksSent += length / 128;
        return 0;
      }
      if (c == NAK || c == 'C') {
        if (c == 'C' && st_.firstBlock) st_.crcMode = true;
        e_.xferCountError();
        e_.xferMessage("NAK on sector");
        break;
      }
      if (c == -2) {
        if (!waiting) {
          e_.xferCountError();
          e_.xferMessage("Timeout on sector ACK");
        }
        break;
      }
      if (c == CAN) {
        // Cancelling needs CAN in two successive answers; the first is kept in prev.
        if (prev == CAN) {
          e_.xferMessage("Cancelled");
          return -1;
        }
      } else if (c == -1 && !waiting) {
        e_.xferCountError();
        e_.xferMessage("Got burst for sector ACK");
        break;
      } else if (!waiting && c >= 0) {
        e_.xferMessage("No ACK, got a " + std::to_string(c));
      }
      prev = c;
      waiting = true;
      c = readResponse(st_.timeoutTenths, 2);
    }
    // The check may change from checksum to CRC on the receiver's 'C'.
    if (st_.crcMode && checkLen == 1) {
      const uint16_t crc = Crc16Xmodem(data, static_cast<size_t>(length));
      check[0] = static_cast<uint8_t>(crc >> 8);
      check[1] = static_cast<uint8_t>(crc);
      checkLen = 2;
    }
  }
  e_.xferMessage("Retry Count Exceeded");
  return -1;
}

int XyModemSender::sendOneFile(const std::string& path) {
  TransferFiles& files = e_.files();
  st_.sendText = false;
  st_.fileKind = 'B';
  const int64_t count = files.prepareSendFile(path, false);
  if (count < 0) return -1;
  const size_t slash = path.rfind('/');
  e_.xferShowFile(st_.sendName, slash == std::string::npos ? "." : path.substr(0, slash));
  e_.xferShowKind();
  e_.xferShowProgress(0, count);
  e_.xferStartClock();
  // Raised before the first block goes out, because sendBlock reads it to choose how many answer
  // bytes to take.
  ++st_.filesSent;
  const int r = sendBlock0(&path, count);
  if (r == -1) {
    files.closeSendFile();
    return -1;
  }
  // sendBlock returns just 0 or -1, so a 5, the value of ZSKIP, comes from the ZModem side. It
  // becomes 0 and the batch goes on with the next file.
  if (r == 5 || st_.zmodemSeen) return r == 5 ? 0 : r;
  return sendFileBlocks(count);
}

int XyModemSender::sendBatch(const std::vector<std::string>& files) {
  // Reset once for the batch, not for each file, so a CRC choice carries over to later files.
  st_.crcMode = false;
  st_.firstBlock = true;
  for (const std::string& path : files) {
    if (st_.cancelled) return -1;
    st_.resumeOffset = 0;
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    st_.sendPath = path;
    st_.sendName = NameForSending(base, e_.entry().kermitOption());
    st_.errorCount = 0;
    if (sendOneFile(path) == -1) return -1;
  }
  // The end of a batch differs by protocol: ZModem has its own closing, YModem sends a block 0
  // without a name, and XModem needs nothing after the EOT.
  if (st_.zmodemSeen) {
    e_.zmodem().finish();
  } else if (!st_.isXModem) {
    if (sendBlock0(nullptr, 0) != 0) return -1;
  }
  return 0;
}

}  // namespace terminal
