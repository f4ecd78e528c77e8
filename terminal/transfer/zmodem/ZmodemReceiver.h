#pragma once
// The ZModem receiver: the ZRINIT handshake (with ZSINIT, ZFREECNT and a
// ZCOMMAND that is answered but never run), the file loop, one file with
// ZRPOS, data subpackets, ZACK and ZEOF, recovery with the sender's
// attention string, the user's cancel and the session end.

#include <cstdint>
#include <string>

#include "terminal/transfer/zmodem/ZmodemFrames.h"

namespace terminal {

class ZmodemReceiver {
 public:
  explicit ZmodemReceiver(TransferEngine& engine);

  // The whole receive after the line was prepared: 0 done, -1 failed.
  // A failure that the cancel path did not end sends the cancel string.
  int Run();
  // 4 (a ZFILE offer is in the transfer buffer), 15 (session ended), -1
  // (cancelled) or 0 (no usable answer).
  int zmodemReceiveInit();
  int zmodemReceiveFiles();
  // 5 skipped, 11 done, -1 failed.
  int rzfile();
  void zmodemSessionEnd();
  void sendWithPauses(const uint8_t* text, size_t max);
  void drainAfterCancel();

 private:
  // What a step of one file's receive leads to, besides its result (5, 11
  // or -1): ZRPOS and the next header, the next header without a ZRPOS,
  // the data subpackets, or no errors left.
  static constexpr int kAskAgain = -100, kNextHeader = -101, kData = -102, kBudgetSpent = -103;
  // A header while receiving a file, and the subpackets of a ZDATA at our
  // position.
  int ReadFileHeader();
  int ReadSubpackets();
  // The most a subpacket may hold.
  size_t DataMax();
  int CancelPath();
  bool SpendError();
  void SendAttn() { sendWithPauses(st_.z.attn.data(), st_.z.attn.size()); }

  TransferEngine& e_;
  XferState& st_;
  ZmodemFrames f_;
  bool cancelSent_ = false;
};

}  // namespace terminal
