#pragma once
// What the terminal model needs of the rest of the program: a way to answer
// the peer, the bell, and where lines leaving the screen go. The model never
// draws and never touches the port itself.

#include <cstdint>
#include <string>
#include <string_view>

namespace terminal {

class ITermHost {
 public:
  virtual ~ITermHost() = default;
  // Answers written straight to the line (device attributes, position report,
  // answer-back, identification).
  virtual void SendToPort(std::string_view bytes) = 0;
  // Answers that go through the send queue (the status report).
  virtual void QueueSend(std::string_view bytes) = 0;
  virtual void Bell() = 0;
  // A screen line (160 characters) to keep in the scroll-back.
  virtual void KeepLine(std::string_view line) = 0;
  // The cursor's line (160 characters) at a line feed, for capture by lines.
  virtual void CaptureLine(std::string_view /*line*/) {}
};

// The paced sender's wait for an echo (the send queue sets it; the screen
// ends it when the awaited character arrives). -1: not waiting.
struct PacedWait {
  int awaited = -1;
  uint8_t prompt = 0;  // awaited after a CR; 0 = none
  int echoCount = 0;   // counted down by cursor moves
  // The awaited CR arrived: wait for the prompt character next, if any.
  void CrArrived() {
    if (awaited == 13) awaited = prompt != 0 ? prompt : -1;
  }
};

// The entry and program settings the model reads.
struct TermConfig {
  uint8_t termFlags = 0;     // the entry's termFlags
  uint8_t lineOptions = 0;   // the entry's lineOptions (bit 0: keep no lines)
  uint8_t textMode = 0;      // 0 VT100, 1 ANSI
  uint8_t xferFlags = 0;     // bit 3: CIS B-Plus allowed
  bool quiet = false;        // global options bit 2: no bell
  bool blockCursor = false;  // global options bit 6
  bool steadyCursor = false; // global options bit 7
  bool twoByte = false;      // Japanese two-byte text (Shift-JIS and JIS)
  bool captureByLines = false;
  std::string answerBack;   // entry list item 5
  std::string identText;    // the program's identification text
};

}  // namespace terminal
