/*
 * Runs a script one line at a time without blocking the event loop. scriptStep reads a line's
 * tokens, runs the command through the host and either marks the next line as ready or leaves a
 * wait state, which scriptWaitStep later clears. The run flag, the wait state and the text offset
 * carry the progress between calls. The file helpers find a script and turn its bytes into the
 * form that Load takes.
 */
#include "terminal/script/Script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "terminal/mac/PString.h"
#include "terminal/mac/TickClock.h"

namespace terminal {

namespace {
constexpr int kUnknownWord = 1;
constexpr int kNotBuilt = 2;
constexpr int kNotCommand = 3;
constexpr int kErrorPrefix = 5;

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or values past U+10FFFF).
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = 0;
    uint32_t v = 0;
    // C0 and C1 are left out because they could only start overlong two-byte forms, so the value
    // check below needs no case for n = 1.
    if (c >= 0xC2 && c <= 0xDF) n = 1, v = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 2, v = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 3, v = c & 0x07;
    else return false;
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      v = (v << 6) | (d & 0x3F);
    }
    // F4 90 80 80, for example, has allowed lead and following bytes but decodes to 0x110000 and
    // fails here.
    if ((n == 2 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) || (n == 3 && (v < 0x10000 || v > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

char LetterOf(uint16_t code, bool quiet, bool text) {
  switch (code) {
    case kCmdBeep: return 'b';
    case kCmdSend: return 's';
    case kCmdWait: return quiet ? 'q' : text ? 'p' : 'w';
    default: return ' ';
  }
}
}  // namespace

bool Script::Line::has(uint16_t word) const { return std::find(words.begin(), words.end(), word) != words.end(); }

// The tokenizer refers to keywords_ and its callback holds this, so a copied Script would go on
// using the original's keywords and host.
Script::Script(IScriptHost& host, const StringList& keywords, StringList messages)
    : host_(host),
      keywords_(keywords),
      tokenizer_(keywords_, [this](uint16_t code) { return host_.Variable(code); }),
      messages_(std::move(messages)) {}

void Script::Load(std::string text) {
  text_ = std::move(text);
  offset_ = 0;
  wait_ = WaitState::kNone;
  runFlag_ = kPaused;
}

std::string Script::Message(int n) const { return GetItem(messages_, n); }

void Script::End() {
  runFlag_ = kIdle;
  wait_ = WaitState::kNone;
  host_.ScriptLetter(' ');
}

size_t Script::LineEnd(size_t from) const {
  size_t end = from;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != 0) ++end;
  return end;
}

// Ends the script before the alert, so it is already idle while the host shows it. The text stays
// loaded, so the line can still be quoted.
void Script::Fail(int message, const std::string& word, size_t lineStart) {
  End();
  host_.ScriptAlert(Message(message), word, text_.substr(lineStart, LineEnd(lineStart) - lineStart));
}

void Script::stopScript() {
  if (!running()) return;
  // The paused flag makes the step end the script at once, whatever wait was pending.
  runFlag_ = kPaused;
  scriptStep();
}

void Script::scriptStep() {
  if (runFlag_ == kPaused) {
    End();
    return;
  }
  const size_t lineStart = offset_;
  ScriptToken first = tokenizer_.nextToken(text_, offset_);
  if (first.kind == TokenKind::kEnd) {
    End();
    return;
  }
  if (first.kind == TokenKind::kLineEnd) {  // an empty line
    runFlag_ = kNext;
    return;
  }
  // The rest of the line.
  Line line;
  bool acntShown = false;
  bool lastWasString = false;
  // Arguments are sorted by kind and the unit applies to the whole line, so "wait 5 sec" and "wait
  // sec 5" both give 300 ticks.
  for (;;) {
    ScriptToken t = tokenizer_.nextToken(text_, offset_);
    if (t.kind == TokenKind::kEnd || t.kind == TokenKind::kLineEnd) break;
    const bool isString = t.kind == TokenKind::kString;
    if (isString) {
      // Strings that directly follow each other are joined, so a quoted text and a variable can
      // form one string; a single secret part makes the whole string secret.
      if (lastWasString && !line.strings.empty()) {
        line.strings.back() += t.text;
        if (t.secret) line.secret.back() = true;
      } else if (static_cast<int>(line.strings.size()) < kMaxStrings) {
        line.strings.push_back(t.text);
        line.secret.push_back(t.secret);
      }
    } else if (t.kind == TokenKind::kNumber) {
      if (static_cast<int>(line.numbers.size()) < kMaxNumbers) line.numbers.push_back(t.number);
    } else if (t.code == kArgSeconds) {
      line.unit = 60;
    } else if (t.code == kArgTicks) {
      line.unit = 1;
    } else if (t.code == kFiller) {
      // A filler word before an argument word is skipped.
    } else if (static_cast<int>(line.words.size()) < kMaxArgWords) {
      line.words.push_back(t.code);
    } else if (!acntShown) {
      acntShown = true;
      host_.ShowLine("acnt too big");
    }
    lastWasString = isString;
  }
  if (first.kind != TokenKind::kKeyword) {
    Fail(first.kind == TokenKind::kUnknown ? kUnknownWord : kNotCommand, first.text, lineStart);
    return;
  }
  host_.ScriptLetter(LetterOf(first.code, line.has(kArgQuiet), line.has(kArgText)));
  // While the command runs the flag holds its code: a loop it runs does
  // not start the next line.
  runFlag_ = first.code;
  if (!Run(first.code, line, lineStart)) return;
  // Without this check the lines below would set the flag again and revive a script that has quit.
  if (runFlag_ == kIdle) return;  // ended (quit)
  if (wait_ != WaitState::kNone) {
    runFlag_ = first.code;
  } else if (offset_ >= text_.size() || text_[offset_] == 0) {
    End();
  } else {
    runFlag_ = kNext;
  }
}

bool Script::Run(uint16_t code, const Line& line, size_t lineStart) {
  const bool hasNumber = !line.numbers.empty();
  // 64 bits are needed: the largest number, 999999999, taken as seconds is 59999999940 ticks.
  const int64_t amount = hasNumber ? int64_t{line.numbers[0]} * line.unit : 0;
  const auto ticks = [&](int64_t fallback) {
    // The cap keeps a target tick within half the counter's range, which the signed comparison in
    // scriptWaitStep relies on.
    return static_cast<uint32_t>(std::min<int64_t>(hasNumber ? amount : fallback, 0x7FFFFFFF));
  };
  const std::string* string = line.strings.empty() ? nullptr : &line.strings[0];
  switch (code) {
    case kCmdBeep: {
      int length = hasNumber ? static_cast<int>(std::min<int64_t>(amount, 100000)) : 30;
      // 3 sec is 180 ticks and is kept; 4 sec is 240 and becomes 60.
      if (length > 180) length = 60;
      host_.ScriptBeep(length);
      return true;
    }
    case kCmdClose:
      if (line.has(kArgCapture)) host_.CloseCapture();
      return true;
    case kCmdHangUp: host_.HangUp(); return true;
    case kCmdNothing: return true;
    case kCmdOpen:
      if (line.has(kArgCapture) && string) {
        host_.CloseCapture();
        if (const int err = host_.OpenCapture(*string); err != 0) {
          Fail(kErrorPrefix, host_.ErrorText(err), lineStart);
          return false;
        }
      }
      return true;
    case kCmdQuit:
      host_.Quit();
      End();
      return true;
    case kCmdSend:
      if (line.has(kArgBreak)) {
        host_.SendBreak(static_cast<int>(ticks(15)));
      } else if (string) {
        host_.QueueText(*string, line.secret[0]);
        wait_ = WaitState::kSending;
      }
      return true;
    case kCmdWait:
      if (line.has(kArgQuiet)) {
        wait_ = WaitState::kQuiet;
        waitTicks_ = ticks(60);
      } else if (line.has(kArgText) && string) {
        wait_ = WaitState::kText;
        waitText_ = *string;
        // Forces a first search even when no data has come since an earlier wait searched the
        // screen.
        searched_ = false;
      } else {
        wait_ = WaitState::kTick;
        waitTicks_ = TickCount() + ticks(60);
      }
      return true;
    case kCmdShow:
      host_.ShowLine(string ? *string : std::string());
      return true;
    default: {
      std::string word;
      for (size_t p = lineStart; p < text_.size() && text_[p] != '\r' && text_[p] != ' ' && text_[p] != '\t'; ++p)
        word.push_back(text_[p]);
      // Codes up to 0x31FE count as commands that have no case here; a line starting with an
      // argument word such as quiet (0x614D) gets the other message.
      Fail(code <= 0x31FE ? kNotBuilt : kNotCommand, word, lineStart);
      return false;
    }
  }
}

void Script::scriptWaitStep() {
  const uint32_t now = TickCount();
  bool over = false;
  switch (wait_) {
    case WaitState::kNone: return;
    case WaitState::kSending: over = host_.SendingEnded(); break;
    // Measured from the last data, not from the start of the command, so a line that has long been
    // quiet ends the wait at the first check.
    case WaitState::kQuiet: over = now - host_.LastDataTick() >= waitTicks_; break;
    case WaitState::kText: {
      // Searched once the data has rested 15 ticks, and again only after
      // more data came.
      const uint32_t data = host_.LastDataTick();
      if (searched_ && data == searchedAt_) break;
      if (now - data <= 15) break;
      searched_ = true;
      searchedAt_ = data;
      over = host_.FindOnScreen(waitText_);
      break;
    }
    // The signed difference still works when the tick counter wraps past zero.
    case WaitState::kTick: over = static_cast<int32_t>(now - waitTicks_) >= 0; break;
  }
  if (!over) return;
  wait_ = WaitState::kNone;
  if (running()) {
    runFlag_ = kNext;
    if (offset_ >= text_.size() || text_[offset_] == 0) End();
  }
}

// ---- files --------------------------------------------------------------------

int ReadScriptFile(const std::string& path, std::string& text) {
  // O_NONBLOCK keeps the open from hanging on a pipe with no writer; the file type check below
  // then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? -43 : errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? -43 : kScriptNotText;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxScriptBytes) {
    ::close(fd);
    return -34;
  }
  std::string raw;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    raw.append(buf, static_cast<size_t>(n));
    if (raw.size() > kMaxScriptBytes) {  // the file grew while read
      ::close(fd);
      return -34;
    }
  }
  ::close(fd);
  // Text has no NUL and few control characters besides tab and line ends.
  size_t controls = 0;
  for (unsigned char c : raw) {
    if (c == 0) return kScriptNotText;
    if (c < 32 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != 27) ++controls;
  }
  // Up to a tenth is accepted: in 100 bytes, 10 such characters pass and 11 do not. An empty file
  // passes too.
  if (controls * 10 > raw.size()) return kScriptNotText;
  // A Mac Roman curly quote, 0xD2, followed by a letter is not valid UTF-8, so such a text is kept
  // as it is.
  const std::string mac = IsValidUtf8(raw) ? Utf8ToMacRoman(raw) : raw;
  text.clear();
  text.reserve(mac.size());
  for (size_t i = 0; i < mac.size(); ++i) {
    // The CR of a pair is dropped and its LF then becomes the CR, so the pair counts as one line
    // end.
    if (mac[i] == '\r' && i + 1 < mac.size() && mac[i + 1] == '\n') continue;
    text.push_back(mac[i] == '\n' ? '\r' : mac[i]);
  }
  return 0;
}

std::string FindScript(const std::string& prefsFolder, const StringList& folders, const std::string& name) {
  namespace fs = std::filesystem;
  if (name.empty() || prefsFolder.empty()) return {};
  std::string file = MacRomanToUtf8(name);
  // With no '/' left the name cannot be an absolute path, which would replace the folder when
  // joined to it, nor reach into a subfolder.
  std::replace(file.begin(), file.end(), '/', ':');
  if (file == "." || file == "..") return {};
  const auto isFile = [](const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
  };
  const fs::path prefs(prefsFolder);
  if (isFile(prefs / file)) return (prefs / file).string();
  for (size_t i = 0; i < folders.size() && i < 20; ++i) {
    std::string folder = folders[i];
    if (folder.empty()) break;
    std::replace(folder.begin(), folder.end(), '/', ':');
    // These names are passed over and the search goes on, while an empty item ends it.
    if (folder == "." || folder == "..") continue;
    const fs::path p = prefs / MacRomanToUtf8(folder) / file;
    if (isFile(p)) return p.string();
  }
  return {};
}

}  // namespace terminal
