#pragma once
// The ZModem sender: the wait for the receiver's ZRINIT (with our ZSINIT
// when we escape controls on our own), the ZFILE offer, the data stream
// with ZCRCG/ZCRCQ/ZCRCW/ZCRCE subpackets, the answers to ZRPOS and ZACK,
// the optional window, ZEOF and the session end. The batch loop and the
// offer's text are the YModem sender's.

#include <cstdint>
#include <span>
#include <vector>

#include "terminal/transfer/zmodem/ZmodemFrames.h"

namespace terminal {

class ZmodemSender {
 public:
  explicit ZmodemSender(TransferEngine& engine);

  // 0 go, -1 fail.
  int zmodemSendInit();
  // 0 done, 5 skipped by the receiver, -1 failed.
  int zmodemSendFile(std::span<const uint8_t> offer);
  int zmodemGetInsync(bool anyAck);
  void zmodemSendEnd();
  // The subpacket size the line speed and the entry give (before growth).
  static int InitialBlock(uint32_t speed, char zmodemBlock, int blockLimit, int rxBufLen, int& growthLimit);

 private:
  // Step 5: the answer to a ZCRCW or an interruption. 1 goes on with a new
  // ZDATA, otherwise the file's result.
  int HandleAnswer(int answer);
  void SendEmpty(uint8_t frameEnd) { f_.sendData(nullptr, 0, frameEnd); }

  TransferEngine& e_;
  XferState& st_;
  ZmodemFrames f_;
  std::vector<uint8_t> held_;
  int window_ = 0, windowQuarter_ = 0, blockLimit_ = 0;
  int size_ = 1024, growthLimit_ = 1024;
  int64_t lastAckPos_ = 0, lastZrposPos_ = -1;
  int zrposRepeats_ = 0, goodBlocks_ = 0, junk_ = 0;
  int64_t heldPos_ = 0;
  int heldLen_ = -1;
  bool resendHeld_ = false;
};

}  // namespace terminal
