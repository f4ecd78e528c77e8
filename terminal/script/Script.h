#pragma once
// The script interpreter. A script is a text of lines, each a command with
// its arguments; one line runs per step of the event loop, and commands
// that wait (for time, quiet on the line, a text on the screen, or the end
// of sending) leave a wait state that the loop's periodic check ends, so the
// terminal stays live while a script runs. What the commands do to the
// program goes through `IScriptHost`.

#include <cstdint>
#include <string>
#include <vector>

#include "terminal/script/ScriptTokenizer.h"

namespace terminal {

class IScriptHost {
 public:
  virtual ~IScriptHost() = default;
  virtual void ScriptBeep(int ticks) = 0;
  // The capture file named `name` in the Preferences folder; 0 or an error.
  virtual int OpenCapture(const std::string& name) = 0;
  virtual void CloseCapture() = 0;
  virtual void HangUp() = 0;
  virtual void Quit() = 0;
  virtual void SendBreak(int ticks) = 0;
  // Queues Mac Roman text for sending; a secret text is sent without local
  // echo and kept out of the output history.
  virtual void QueueText(const std::string& text, bool secret) = 0;
  // No line is being sent, no upload runs and no block is in flight.
  virtual bool SendingEnded() = 0;
  virtual uint32_t LastDataTick() = 0;
  // The text in the cursor's line or the line above.
  virtual bool FindOnScreen(const std::string& text) = 0;
  // Writes a Mac Roman line into the terminal.
  virtual void ShowLine(const std::string& text) = 0;
  // The status bar's script letter (' ' for none).
  virtual void ScriptLetter(char letter) = 0;
  // Alert 430: the message, the offending word and the script's line.
  virtual void ScriptAlert(const std::string& message, const std::string& word, const std::string& line) = 0;
  virtual std::string Variable(uint16_t code) = 0;
  // The text of an error number.
  virtual std::string ErrorText(int err) = 0;
};

enum class WaitState { kNone = 0, kSending = 3, kQuiet = 4, kText = 5, kTick = 128 };

class Script {
 public:
  // Run flag values besides a waiting command's code.
  static constexpr int kIdle = 0;
  static constexpr int kNext = -1;
  static constexpr int kPaused = -2;  // loaded, or stopping
  static constexpr int kMaxNumbers = 14;
  static constexpr int kMaxStrings = 12;
  static constexpr int kMaxArgWords = 12;

  Script(IScriptHost& host, const StringList& keywords, StringList messages);

  // A script's text (Mac Roman, CR line ends) replaces the one loaded; it
  // starts at the loop's next pass without an event.
  void Load(std::string text);
  int runFlag() const { return runFlag_; }
  bool running() const { return runFlag_ != kIdle; }
  WaitState waitState() const { return wait_; }
  // The loop's pass ended without an event: a loaded script continues.
  void NoEvent() {
    if (runFlag_ == kPaused) runFlag_ = kNext;
  }
  // One line.
  void scriptStep();
  // The periodic check of the wait state.
  void scriptWaitStep();
  // Ends a running script (one step runs, which ends it).
  void stopScript();
  // The alert's text (list 410 item n).
  std::string Message(int n) const;

 private:
  struct Line {
    std::vector<int32_t> numbers;
    std::vector<std::string> strings;
    std::vector<bool> secret;
    std::vector<uint16_t> words;
    int unit = 1;
    bool has(uint16_t word) const;
  };
  void End();
  void Fail(int message, const std::string& word, size_t lineStart);
  size_t LineEnd(size_t from) const;
  bool Run(uint16_t code, const Line& line, size_t lineStart);

  IScriptHost& host_;
  ScriptKeywords keywords_;
  ScriptTokenizer tokenizer_;
  StringList messages_;
  std::string text_;
  size_t offset_ = 0;
  int runFlag_ = kIdle;
  WaitState wait_ = WaitState::kNone;
  uint32_t waitTicks_ = 0;     // quiet time, or the tick to wait for
  std::string waitText_;
  uint32_t searchedAt_ = 0;    // the data tick the text was last searched after
  bool searched_ = false;
};

// Reads a script file: valid UTF-8 becomes Mac Roman, other bytes are taken
// as Mac Roman already; LF and CR LF line ends become CR. Errors: -43 not
// found, -39 not a text file (a NUL or other binary bytes), -34 larger than
// kMaxScriptBytes, or the errno of a failed read.
constexpr size_t kMaxScriptBytes = 256 * 1024;
constexpr int kScriptNotText = -39;
int ReadScriptFile(const std::string& path, std::string& text);

// Where a named script is: the Preferences folder, then each folder of
// list 420 (at most 20 items, up to the first empty one) inside it; a
// symbolic link stands for an alias to a folder. "" when none holds it. A
// '/' in a name is a Mac file name's '/', kept inside its folder as ':'.
std::string FindScript(const std::string& prefsFolder, const StringList& folders, const std::string& name);

}  // namespace terminal
