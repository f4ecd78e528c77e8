#pragma once
// The paced sender: each event-loop pass it takes at most one step, writing
// a chunk of up to 80 bytes or a single character of the current line, and
// waits between them as the entry's pacing asks (a delay after each
// character, a delay or a prompt after each line, or each character's echo).
// Every write is a block write whose unwritten rest the line keeps and
// offers again on later passes, so nothing is lost while flow control holds
// the line and the window stays live. The same pass drives the remote
// cursor towards an Option-clicked cell.

#include <array>
#include <cstdint>

#include "terminal/emulator/TermHost.h"
#include "terminal/sending/SendQueue.h"
#include "terminal/settings/DialRec.h"

namespace terminal {

class IPacedLine {
 public:
  virtual ~IPacedLine() = default;
  // Starts a block write of the bytes (the line keeps what it did not take).
  virtual void StartBlock(const uint8_t* bytes, size_t n) = 0;
  // Offers the pending rest again; true once nothing is pending.
  virtual bool BlockDone() = 0;
  virtual void DropPendingRest() = 0;
  // Shows sent bytes on the screen (local echo).
  virtual void Show(const uint8_t* bytes, size_t n) = 0;
  // Sending ended (the queue ran dry); an upload that ended.
  virtual void SendingEnded() {}
  virtual void UploadEnded() {}
  // For the remote cursor: the screen cursor and the cursor-key mode.
  virtual int CursorRow() { return 0; }
  virtual int CursorColumn() { return 0; }
  virtual bool CursorKeyMode() { return false; }
  virtual void Beep(int /*length*/) {}
};

class PacedSender {
 public:
  static constexpr size_t kLineSize = 256;
  static constexpr size_t kChunk = 80;
  // The awaited value that waits for no character, only for the deadline.
  static constexpr int kDeadlineOnly = 256;
  static constexpr int kControlEcho = 9;

  PacedSender(SendQueue& queue, IPacedLine& line, DialRec& entry, PacedWait& wait);

  // Whether the event loop should run a step (a line current, a block in
  // flight or data queued).
  bool busy();
  // One step; `mode` is 'D' while dialing.
  void pacedSend(int mode);
  void stopSending();
  // Queues a length-prefixed string's text with the echo flag and resets
  // the count of bytes sent of the line (the dialer's commands).
  void queuePstr(std::string_view text);
  // Queues text from Linux (LF line ends, UTF-8) for sending.
  void QueueLinuxText(std::string_view text, int16_t flags);
  // The selection sent as a line: `prefix` (the entry's download command
  // prefix), the text and a CR; refused while something is being sent.
  bool sendSelectionLine(std::string_view prefix, std::string_view text);
  // Starts uploading a text file; false (and nothing queued) when it cannot
  // be opened.
  bool uploadTextFile(const char* path, int& error);

  // The remote cursor.
  void setRemoteTarget(int row, int column);
  bool remoteTargetSet() const { return target_[0] >= 0; }
  void NoteReceived(size_t n) { receivedSinceMove_ += n; }
  void remoteCursorStep(uint32_t quietTick);

  bool blockInFlight() const { return inFlight_; }
  size_t lineRemaining() const { return lineCount_; }
  uint32_t deadline() const { return deadline_; }
  int awaited() const { return wait_.awaited; }
  bool uploadRunning() const { return uploadRunning_; }
  // The flags of the line being sent.
  int16_t lineFlags() const { return lineFlags_; }

 private:
  void Write(const uint8_t* bytes, size_t n, int mode);

  SendQueue& queue_;
  IPacedLine& line_;
  DialRec& entry_;
  PacedWait& wait_;

  std::array<uint8_t, kLineSize> lineBuf_{};
  size_t linePos_ = 0, lineCount_ = 0;
  int16_t lineFlags_ = 0;
  size_t lineSent_ = 0;
  bool inFlight_ = false;
  bool lastEndedCr_ = false;
  bool sending_ = false;
  bool uploadRunning_ = false;
  uint32_t deadline_ = 0;

  // Remote cursor: target row and column (-1: none).
  std::array<int, 2> target_{{-1, 0}};
  int lastDiff_ = -1;
  int lastAxis_ = -1;
  int noShrink_ = 0;
  bool paused_ = false;
  uint32_t pauseDeadline_ = 0;
  size_t receivedSinceMove_ = 0;
};

}  // namespace terminal
