#pragma once
// `XferState`: the state of the running transfer, shared by the framework,
// the file layer and the protocols. One engine owns one instance.
// Sizes and positions are 64-bit; an unknown size is its own state
// (`kSizeUnknown`), never a number a real file could have.

#include <array>
#include <cstdint>
#include <string>

namespace terminal {

constexpr int64_t kSizeUnknown = -1;

// Control bytes of the serial protocols.
namespace ctl {
constexpr uint8_t SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, BS = 0x08, XON = 0x11,
                  XOFF = 0x13, NAK = 0x15, CAN = 0x18, SUB = 0x1A;
}

// The ZModem part of the transfer state.
struct ZmodemState {
  std::array<uint8_t, 4> txHeader{}, rxHeader{};
  int64_t rxPos = 0;
  int rxFrameType = 0;
  uint8_t rxHeaderFormat = 0;
  bool rxCrc32 = false, txCrc32 = false, txDataCrc32 = false;
  int rxDataCount = 0;
  uint8_t lastSent = 0;
  bool afterTimeout = false;
  // The sender's attention string, with room for its terminator.
  std::array<uint8_t, 33> attn{};
  // Receiving.
  int initType = 1 /* ZRINIT */;
  int errorBudget = 20;
  uint8_t zf2 = 0;
  // Sending.
  uint8_t rxFlags = 0;
  int rxBufLen = 0;
};

// The Kermit part of the transfer state.
struct KermitState {
  char state = 'S';
  int seq = 0;
  int tries = 0, oldTries = 0;
  int myMaxLen = 90, peerMaxLen = 90;
  int checkWanted = 1, checkInUse = 1, checkLen = 1;
  uint8_t eol = '\r';
  int padCount = 0;
  uint8_t padChar = 0;
  uint8_t qctl = '#', qbin = '&', rept = '~';
  bool qbinInUse = false, reptInUse = false;
  uint8_t qbinOffer = 'Y';
  int qbinState = -1;
  bool longPackets = false;
  bool sevenBit = false;
  int rawCount = 0;
};

// The CIS B-Plus part of the transfer state.
struct BplusState {
  bool useCrc = false;
  int sendWindow = 1;
  int maxData = 511;
  int blockUnits = 4;
  std::array<uint8_t, 8> quoteSet{}, hostQuoteSet{};
  std::array<uint8_t, 256> quoteTable{};
  int seqNum = 0;
  struct Slot {
    int seq = 0;
    int length = 0;  // data bytes - 1
    std::array<uint8_t, 1032> data{};
  };
  std::array<Slot, 3> slots{};
  int slotNext = 0, slotOldest = 0, outstanding = 0;
  bool aborting = false;
  bool packetPending = false;
  bool engaged = false;
  bool justResynced = false;
  int rxLength = 0;  // bytes of the packet in the transfer buffer
  uint16_t check = 0;
};

struct XferState {
  // Shared by every protocol.
  int cancelled = 0;
  char direction = 'R';
  char protocol = 'x';
  bool ymodemG = false;
  bool crcMode = true;
  int checkType = 2;
  char fileKind = 'B';
  uint32_t fileType = 0, fileCreator = 0;
  int64_t fileSize = kSizeUnknown;
  int64_t bytesLeft = kSizeUnknown;
  int64_t resumeOffset = 0;
  int64_t filePos = 0;
  int64_t sendPos = 0;
  uint32_t modDate = 0, createDate = 0;
  uint16_t finderFlags = 0;
  bool lockFile = false;
  bool complete = false;
  int errorCount = 0;
  int retryCount = 0;
  int retryLimit = 5;
  int16_t timeoutTenths = 100;
  uint32_t startTicks = 0, startDate = 0;
  bool escapeControls = false;
  std::string rxName;    // the name as offered (UTF-8)
  std::string diskName;  // the name in the download folder (UTF-8)
  bool nameInvented = false;
  std::string sendPath;  // the file being sent
  std::string sendName;  // its name as sent
  int blockSize = 1024;
  int debugLevel = 0;
  int64_t estCps = 0;
  bool bplusAgreed = false;  // B-Plus transport parameters agreed ('+')
  ZmodemState z;
  KermitState k;
  BplusState b;

  // XModem and YModem.
  bool firstBlock = true;
  int lastByte = 0;
  int rxBlockLen = 128;
  int blockCount = 0;
  int64_t blocksSent = 0;
  int filesSent = 0;
  bool zmodemSeen = false;
  bool isXModem = false, isYModem = false;

  // File layer, receiving.
  bool rxOpen = false;
  char rxFork = 'D';
  bool macBinaryII = false;
  bool fromMacBinary = false;
  std::array<uint8_t, 128> header{};
  int heldBytes = 0;
  bool firstDataDone = false;
  int64_t dataLeft = 0, rsrcLeft = 0, dataLen = 0, skipBytes = 0;
  uint8_t lastTextByte = 0;
  int clashAction = 0;
  uint8_t zf0 = 0, zf1 = 0;
  int64_t mtimeRaw = 0;
  uint32_t modeRaw = 0;

  // File layer, sending.
  bool sendText = false;
  bool sendFirstRead = true;
  int64_t sendDataLen = 0, sendRsrcLen = 0, sendDataPadded = 0, sendRsrcPadded = 0;
  int64_t batchFiles = 0, batchBytes = 0;
};

// Adds n to a count that may be unknown; unknown stays unknown.
inline int64_t KnownOr(int64_t size, int64_t otherwise) {
  return size == kSizeUnknown ? otherwise : size;
}

}  // namespace terminal
