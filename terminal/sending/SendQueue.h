#pragma once
// The send queue: everything the user sends as text (typed keys, pasted or
// dropped text, macros, the send-line window, uploads, the dialer's commands)
// waits here as a list of nodes until the paced sender takes it line by line.
// A file node reads its file a blockful at a time while it is consumed.
// Text from Linux (the clipboard, a drop, an uploaded file) ends lines with
// LF and is UTF-8; `LinuxTextToLine` makes it what the line expects.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// Node flags.
constexpr int16_t kSendEcho = 0x01;     // show on the screen as sent (local echo)
constexpr int16_t kSendControl = 0x04;  // a control sequence: no pacing, no echo wait
constexpr int16_t kSendSecret = 0x08;   // a password: no echo, no echo wait, not kept in the history

// LF and CR LF become CR; UTF-8 becomes Mac Roman (characters it lacks: '?').
std::string LinuxTextToLine(std::string_view text);
// The other way, for text copied out: CR becomes LF, Mac Roman becomes UTF-8.
std::string LineTextToLinux(std::string_view text);

// Converts an uploaded file's blocks as they are read: a CR LF or a UTF-8
// sequence split between two blocks is carried to the next block.
class UploadTextConverter {
 public:
  std::string Convert(std::string_view block, bool last);

 private:
  std::string carry_;
};

class SendQueue {
 public:
  static constexpr size_t kMinBlock = 100;
  static constexpr size_t kFileBlock = 4096;

  // Reports a file read error with string list 360's item.
  using Reporter = std::function<void(int err, int item)>;
  explicit SendQueue(Reporter report = {});
  ~SendQueue();
  SendQueue(const SendQueue&) = delete;
  SendQueue& operator=(const SendQueue&) = delete;

  void queueBytes(const uint8_t* bytes, size_t n, int16_t flags);
  void queueBytes(std::string_view bytes, int16_t flags) {
    queueBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), flags);
  }
  // Takes over a whole block (pasted text).
  void queueHandle(std::vector<uint8_t> block, int16_t flags);
  // A text file to upload; it is read while the node is consumed. The
  // queue closes the file.
  void queueFile(FILE* file, int16_t flags);
  // Up to `max` bytes from the first node, through the first CR.
  size_t queueTakeLine(uint8_t* buffer, size_t max, int16_t& flags);
  bool queueHasData();
  void queueFlush();
  size_t nodeCount() const { return nodes_.size(); }
  // Whether a file is still being uploaded through the queue.
  bool uploading() const;

 private:
  struct Node {
    std::vector<uint8_t> data;  // the block; its size is the block size
    size_t count = 0;
    size_t offset = 0;
    FILE* file = nullptr;
    UploadTextConverter converter;
    int16_t flags = 0;
  };
  void CloseFile(Node& node);
  void Refill(Node& node);

  std::deque<Node> nodes_;
  Reporter report_;
};

}  // namespace terminal
