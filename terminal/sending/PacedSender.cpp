/*
 * Text is queued first, and repeated calls of pacedSend move it to the line: each pass checks
 * whether the last block was taken, takes a line if none is current, writes a chunk or one
 * character, and reports the end when nothing is left. wait_ and deadline_ carry the pause between
 * passes: nothing new is written until awaited is negative or the deadline has come.
 * remoteCursorStep only queues arrow keys, which then go out the same way.
 */
#include "terminal/sending/PacedSender.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "terminal/mac/TickClock.h"

namespace terminal {

PacedSender::PacedSender(SendQueue& queue, IPacedLine& line, DialRec& entry, PacedWait& wait)
    : queue_(queue), line_(line), entry_(entry), wait_(wait) {}

bool PacedSender::busy() { return lineCount_ > 0 || inFlight_ || queue_.queueHasData(); }

void PacedSender::Write(const uint8_t* bytes, size_t n, int mode) {
  line_.StartBlock(bytes, n);
  if ((lineFlags_ & kSendEcho) && mode != 'D') line_.Show(bytes, n);
  lineSent_ += n;
  inFlight_ = true;
  lastEndedCr_ = bytes[n - 1] == 13;
}

void PacedSender::pacedSend(int mode) {
  const uint32_t now = TickCount();
  const bool dialing = mode == 'D';
  sending_ = true;
  // 1. A block in flight ends when the line took all of it; a line ending
  //    in CR starts the line pause.
  if (inFlight_ && line_.BlockDone()) {
    inFlight_ = false;
    if (lastEndedCr_) {
      lastEndedCr_ = false;
      const int lineDelay = entry_.lineDelay();
      const uint8_t prompt = static_cast<uint8_t>(entry_.promptChar());
      if (prompt != 0) {
        // This replaces the wait set when the CR was written. With a prompt the delay serves only
        // as a time limit, and 59 or less becomes 400 ticks: 30 gives 400, 90 stays 90.
        wait_.awaited = 13;
        wait_.prompt = prompt;
        deadline_ = now + static_cast<uint32_t>(lineDelay <= 59 ? 400 : lineDelay);
      } else {
        wait_.awaited = kDeadlineOnly;
        wait_.prompt = 0;
        deadline_ = now + static_cast<uint32_t>(lineDelay < 0 ? 0 : lineDelay);
      }
    }
  }
  // 2. The next line.
  if (lineCount_ == 0 && !inFlight_) {
    linePos_ = 0;
    lineCount_ = queue_.queueTakeLine(lineBuf_.data(), kLineSize, lineFlags_);
    if (lineCount_ > 0 && !dialing) lineSent_ = 0;
  }
  // 3. A chunk or a character.
  if (!inFlight_ && lineCount_ > 0 && (wait_.awaited < 0 || now >= deadline_)) {
    wait_.awaited = -1;
    const int charDelay = entry_.charDelay();
    const bool control = lineFlags_ & kSendControl;
    // A secret is not echoed by the remote either.
    const bool echoWait = (entry_.pacingFlags() & 1) && !(entry_.echo() & 1) && !control && !(lineFlags_ & kSendSecret);
    // Dialing sends two characters singly, at least 5 ticks apart, while lineSent_ is 0 and then
    // 1, and the rest in chunks; queuePstr starts the count again. Otherwise a chunk needs a zero
    // character delay, and no echo pacing unless the bytes are marked as control.
    const bool chunk = (charDelay == 0 && !dialing && (!(entry_.pacingFlags() & 1) || control)) ||
                       (dialing && lineSent_ > 1);
    const uint8_t* start = &lineBuf_[linePos_];
    if (chunk) {
      size_t n = 0;
      // A CR ends the chunk so that the line pause can follow it; a 200-byte line goes as 80, 80
      // and 40.
      while (n < lineCount_ && n < kChunk) {
        if (start[n++] == 13) break;
      }
      linePos_ += n;
      lineCount_ -= n;
      Write(start, n, mode);
    } else {
      const uint8_t c = *start;
      ++linePos_;
      --lineCount_;
      if (dialing) {
        wait_.awaited = kDeadlineOnly;
        deadline_ = now + 5;
      } else if (!echoWait) {
        wait_.awaited = kDeadlineOnly;
        deadline_ = now + static_cast<uint32_t>(charDelay);
      } else {
        wait_.awaited = c < 32 ? kControlEcho : c;
        deadline_ = now + 300;
      }
      Write(&c, 1, mode);
    }
  }
  // 4. Sending ends when nothing is left.
  if (lineCount_ == 0 && !inFlight_ && !queue_.queueHasData()) {
    // A plain pause has to run out before the end is reported, while a wait for an echo or a
    // prompt is dropped.
    if (wait_.awaited == kDeadlineOnly && now < deadline_) return;
    wait_.awaited = -1;
    lineFlags_ = static_cast<int16_t>(entry_.echo() & 1 ? kSendEcho : 0);
    sending_ = false;
    if (uploadRunning_) {
      uploadRunning_ = false;
      line_.UploadEnded();
    }
    line_.SendingEnded();
  }
}

void PacedSender::stopSending() {
  if (uploadRunning_) {
    uploadRunning_ = false;
    line_.UploadEnded();
  }
  lineCount_ = 0;
  linePos_ = 0;
  queue_.queueFlush();
  // Goes together with clearing inFlight_, since BlockDone is no longer called for the old block
  // after that.
  line_.DropPendingRest();
  inFlight_ = false;
  lastEndedCr_ = false;
  wait_.awaited = -1;
  target_[0] = -1;
}

void PacedSender::queuePstr(std::string_view text) {
  queue_.queueBytes(text, kSendEcho);
  lineSent_ = 0;
}

void PacedSender::QueueLinuxText(std::string_view text, int16_t flags) {
  const std::string bytes = LinuxTextToLine(text);
  queue_.queueHandle(std::vector<uint8_t>(bytes.begin(), bytes.end()), flags);
}

bool PacedSender::sendSelectionLine(std::string_view prefix, std::string_view text) {
  // The line goes straight into lineBuf_, past the queue, and would overwrite one being sent.
  if (busy()) return false;
  std::string line(prefix);
  line.append(text);
  line.push_back('\r');
  if (line.size() > kLineSize) line.resize(kLineSize);
  std::copy(line.begin(), line.end(), lineBuf_.begin());
  linePos_ = 0;
  lineCount_ = line.size();
  lineFlags_ = static_cast<int16_t>(entry_.echo() & 1 ? kSendEcho : 0);
  return true;
}

bool PacedSender::uploadTextFile(const char* path, int& error) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    error = errno;
    return false;
  }
  uploadRunning_ = true;
  // The queue owns the file from here and closes it at its end or when flushed.
  queue_.queueFile(file, static_cast<int16_t>(entry_.echo() & 1 ? kSendEcho : 0));
  return true;
}

void PacedSender::setRemoteTarget(int row, int column) {
  target_ = {row, column};
  lastDiff_ = -1;
  lastAxis_ = -1;
  noShrink_ = 0;
  paused_ = false;
  receivedSinceMove_ = 1;  // the first move needs no answer before it
  wait_.echoCount = 0;
}

void PacedSender::remoteCursorStep(uint32_t quietTick) {
  if (target_[0] < 0) return;
  const uint32_t now = TickCount();
  const bool received = receivedSinceMove_ > 0 || (entry_.echo() & 1);
  if (!received) {
    if (now > quietTick + 480) {
      line_.Beep(3);
      target_[0] = -1;
    }
    return;
  }
  const bool due = now > quietTick || (paused_ && wait_.echoCount <= 1 && now >= pauseDeadline_);
  if (!due) return;
  paused_ = false;
  const int dRow = target_[0] - line_.CursorRow();
  const int dColumn = target_[1] - line_.CursorColumn();
  if (dRow == 0 && dColumn == 0) {
    target_[0] = -1;
    return;
  }
  // Rows come first: from row 10, column 5 to row 8, column 9 the keys are two A, then four C, if
  // each moves one cell.
  const int axis = dRow != 0 ? 0 : 1;
  const int diff = std::abs(axis == 0 ? dRow : dColumn);
  const char letter = axis == 0 ? (dRow < 0 ? 'A' : 'B') : (dColumn < 0 ? 'D' : 'C');
  // Counts steps that brought the cursor no nearer on the same axis. Progress does not reset the
  // count; the fifth such step gives up the target.
  if (axis == lastAxis_ && diff >= lastDiff_) {
    if (++noShrink_ >= 5) {
      line_.Beep(3);
      target_[0] = -1;
      return;
    }
  }
  lastAxis_ = axis;
  lastDiff_ = diff;
  const char key[3] = {27, line_.CursorKeyMode() ? 'O' : '[', letter};
  queue_.queueBytes(reinterpret_cast<const uint8_t*>(key), 3, kSendControl);
  ++wait_.echoCount;
  receivedSinceMove_ = 0;
  // Far from the target the next key need not wait for quietTick, only 2 ticks, once something was
  // received and echoCount is at most 1. With one key counted, a distance of 10 qualifies and 4
  // does not.
  if (diff - wait_.echoCount > 3) {
    paused_ = true;
    pauseDeadline_ = now + 2;
  }
}

}  // namespace terminal
