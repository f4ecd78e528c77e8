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
  // What the steps of a file return besides the receiver's answers.
  static constexpr int64_t kFailed = -1, kSkipped = -2;
  static constexpr int kStreaming = -100, kRestart = -101, kFileDone = -102, kSkippedFile = -103, kFileFailed = -104;

  // The file's steps: the ZFILE offer until the receiver's ZRPOS (its
  // position, or kFailed or kSkipped); the data's start at that position;
  // one ZDATA with its subpackets until a ZCRCW, an interruption or the
  // file's end (the receiver's answer, or kRestart, kFileDone, kSkippedFile,
  // kFileFailed); the ZEOF.
  int64_t SendOffer(std::span<const uint8_t> offer);
  // After a ZRINIT that missed the offer: true when the receiver's next
  // header begins, false after a time-out.
  bool SkipToHeader();
  void StartData(int64_t start);
  int SendFrame();
  // The subpacket's data (the held one again after a ZRPOS for it); -1
  // when the file cannot be read.
  int NextData();
  uint8_t FrameEnd(int n);
  // Input while streaming, and the window's wait for a ZACK: kStreaming
  // goes on, otherwise the answer that interrupted.
  int ReadWhileStreaming();
  int WaitForWindow();
  int SendEof();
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
  // The ZDATA under way.
  int bytesSinceQ_ = 0;
  int64_t allowance_ = 0;
  uint8_t lastEnd_ = 0;
};

}  // namespace terminal
