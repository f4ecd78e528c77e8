/*
 * Adds data calls to the modem: dialing, going online, escaping to command mode, resuming and
 * hanging up. A command handler and a byte filter react to the host, while a timer thread
 * completes the dialing and detects the "+++" escape. They share the state, the log and the remote
 * script under m_, and cv_ wakes those waiting for a change. While online, host bytes go to the
 * log, and a list of send and await steps plays the remote end against it. Text for the host is
 * gathered under the lock and written after its release.
 */
#include "tools/modem-sim/DataModem.h"

#include <pthread.h>
#include <signal.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace modemsim {
namespace {

// Bytes past 1 MiB are not logged, so neither an await step nor WaitForLog can find them.
constexpr size_t kLogMax = 1 << 20;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Here \x needs two characters after it: \x41 gives "A", while \x4 at the end of the text gives
// the plain characters "x4".
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    if (c == 'r') out += '\r';
    else if (c == 'n') out += '\n';
    else if (c == 'x' && i + 2 < s.size()) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

// Keeps a log with line breaks on one answer line. The loop variable is unsigned so that byte 0x80
// prints as \x80 and not as a sign-extended number.
std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

DataModem::DataModem(AtModem& modem) : modem_(modem) {
  modem_.AddCommandHandler([this](const std::string& command, AtReply& reply) { return Command(command, reply); });
  modem_.SetByteFilter([this](char c) { return Byte(c); });
  // The timer thread takes no signals: the program waits for its own.
  sigset_t all, old;
  sigfillset(&all);
  // A new thread inherits its creator's signal mask, so everything is blocked just while the
  // thread is created and the caller's own mask is put back afterwards.
  pthread_sigmask(SIG_SETMASK, &all, &old);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

DataModem::~DataModem() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
  modem_.SetByteFilter(nullptr);
}

// The server's handler list has no lock, so attach before the server is started.
void DataModem::AttachControl(ControlServer& server) {
  server.AddCommands([this](const std::string& line, std::string& reply) { return Control(line, reply); });
}

// Takes effect at the next dial, since ATD fixes the end time of the current one.
void DataModem::SetDialDelay(int ms) {
  std::lock_guard<std::mutex> lock(m_);
  dialDelayMs_ = ms;
}

void DataModem::SetGuardTime(int ms) {
  std::lock_guard<std::mutex> lock(m_);
  guardMs_ = ms;
}

void DataModem::QueueResult(const std::string& result) {
  std::lock_guard<std::mutex> lock(m_);
  results_.push_back(result);
}

void DataModem::AddRemoteStep(RemoteStep step) {
  {
    std::lock_guard<std::mutex> lock(m_);
    steps_.push_back(std::move(step));
  }
  cv_.notify_all();
}

// step_ indexes the steps and awaitFrom_ the log, so they are reset together with them; an old
// offset could keep new await steps from matching.
void DataModem::ClearRemote() {
  std::lock_guard<std::mutex> lock(m_);
  steps_.clear();
  step_ = 0;
  awaitFrom_ = 0;
  log_.clear();
}

void DataModem::DropCarrier() {
  {
    std::lock_guard<std::mutex> lock(m_);
    if (state_ != State::Online && state_ != State::OnlineCommand) return;
    state_ = State::Command;
  }
  cv_.notify_all();
  modem_.WriteRaw("\r\nNO CARRIER\r\n");
}

void DataModem::Ring() { modem_.WriteRaw("\r\nRING\r\n"); }

DataModem::State DataModem::state() {
  std::lock_guard<std::mutex> lock(m_);
  return state_;
}

std::string DataModem::Log() {
  std::lock_guard<std::mutex> lock(m_);
  return log_;
}

std::vector<std::string> DataModem::Dialed() {
  std::lock_guard<std::mutex> lock(m_);
  return dialed_;
}

bool DataModem::WaitForLog(const std::string& text, int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return log_.find(text) != std::string::npos; });
}

bool DataModem::WaitForState(State state, int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state_ == state; });
}

// Compares in upper case but takes the number from the raw text. Returning false passes the
// command on, as for a dial string ending in ';'.
bool DataModem::Command(const std::string& raw, AtReply& reply) {
  const std::string c = Upper(raw);
  std::lock_guard<std::mutex> lock(m_);
  if (c == "ATZ" || c == "AT&F" || c == "ATZ0") {
    state_ = State::Command;
    reply.lines = {"OK"};
  } else if (c == "ATI" || c == "ATI0") {
    reply.lines = {"Simulated data modem 1.0", "OK"};
  } else if (c.rfind("ATD", 0) == 0 && c.back() != ';') {
    if (state_ == State::OnlineCommand) {
      reply.lines = {"ERROR"};
      return true;
    }
    // "ATDT5551234" and "ATD5551234" both dial 5551234.
    std::string number = raw.substr(3);
    if (!number.empty() && (number[0] == 'T' || number[0] == 't' || number[0] == 'P' || number[0] == 'p'))
      number.erase(0, 1);
    dialed_.push_back(number);
    state_ = State::Dialing;
    dialEnd_ = Clock::now() + std::chrono::milliseconds(dialDelayMs_);
    cv_.notify_all();
    // The result comes later, from the modem's own thread.
  } else if (c == "ATO" || c == "ATO0") {
    if (state_ != State::OnlineCommand) {
      reply.lines = {"NO CARRIER"};
    } else {
      state_ = State::Online;
      // The guard time starts anew, so pluses sent right after ATO count as data.
      lastByte_ = Clock::now();
      plusCount_ = 0;
      reply.lines = {"CONNECT " + speed_};
    }
  } else if (c == "ATH" || c == "ATH0") {
    state_ = State::Command;
    reply.lines = {"OK"};
  } else {
    return false;
  }
  cv_.notify_all();
  return true;
}

bool DataModem::Byte(char c) {
  std::string out;
  {
    std::lock_guard<std::mutex> lock(m_);
    switch (state_) {
      case State::Command:
      case State::OnlineCommand:
        return false;
      case State::Dialing:
        // The line feed of a CR LF after the dial command is not a key.
        if (c == '\n') return true;
        // Any other byte breaks off the dialing and is itself swallowed, not passed to the command
        // parser.
        state_ = State::Command;
        out = "\r\nNO CARRIER\r\n";
        break;
      case State::Online: {
        const auto now = Clock::now();
        const bool quietBefore = now - lastByte_ >= std::chrono::milliseconds(guardMs_);
        // The first '+' counts only after guardMs_ of silence; the second and third need no pause.
        // Another byte or a fourth '+' sets the count back to 0, so "a+++" sent in one go stays
        // data.
        if (c == '+' && (plusCount_ > 0 || quietBefore) && plusCount_ < 3) ++plusCount_;
        else plusCount_ = 0;
        lastByte_ = now;
        if (log_.size() < kLogMax) log_ += c;
        RunRemoteLocked(out);
        break;
      }
    }
  }
  cv_.notify_all();
  if (!out.empty()) modem_.WriteRaw(out);
  return true;
}

// Call with m_ held. Runs steps until an await finds no match, and leaves the text in `out` for
// the caller to write. awaitFrom_ moves behind each match, so one occurrence serves one step: with
// the log "abcab", two awaits for "ab" match at 0 and 3 and leave the offset at 5.
void DataModem::RunRemoteLocked(std::string& out) {
  while (step_ < steps_.size()) {
    const RemoteStep& s = steps_[step_];
    if (s.send) {
      out += s.text;
    } else {
      const size_t at = log_.find(s.text, awaitFrom_);
      if (at == std::string::npos) return;
      awaitFrom_ = at + s.text.size();
    }
    ++step_;
  }
}

void DataModem::Run() {
  std::unique_lock<std::mutex> lock(m_);
  while (!stop_) {
    // The 10 ms limit lets deadlines be noticed without a notification; early wakeups do no harm,
    // as the clock is checked each time.
    cv_.wait_for(lock, std::chrono::milliseconds(10));
    if (stop_) break;
    const auto now = Clock::now();
    std::string out;
    if (state_ == State::Dialing && now >= dialEnd_) {
      std::string result = results_.empty() ? "CONNECT 9600" : results_.front();
      if (!results_.empty()) results_.pop_front();
      if (result.rfind("CONNECT", 0) == 0) {
        // The speed starts at index 8: "CONNECT 2400" gives "2400". A bare "CONNECT" is shorter
        // than that and substr would throw, so it gets 9600. ATO repeats this speed later.
        speed_ = result.size() > 8 ? result.substr(8) : "9600";
        state_ = State::Online;
        lastByte_ = now;
        plusCount_ = 0;
        out = "\r\n" + result + "\r\n";
        RunRemoteLocked(out);
      } else {
        state_ = State::Command;
        out = "\r\n" + result + "\r\n";
      }
      cv_.notify_all();
    } else if (state_ == State::Online) {
      // Three pluses become the escape only when silence follows them too; until then they stand
      // in the log like other data.
      if (plusCount_ == 3 && now - lastByte_ >= std::chrono::milliseconds(guardMs_)) {
        plusCount_ = 0;
        // The three '+' were the escape, not data.
        if (log_.size() >= 3) log_.erase(log_.size() - 3);
        state_ = State::OnlineCommand;
        out = "\r\nOK\r\n";
        cv_.notify_all();
      } else {
        RunRemoteLocked(out);
      }
    }
    if (!out.empty()) {
      lock.unlock();
      modem_.WriteRaw(out);
      lock.lock();
    }
  }
}

// Returns false only for another verb, so that the server asks its next handler; an unknown data
// command is answered here with an error.
bool DataModem::Control(const std::string& line, std::string& reply) {
  std::istringstream in(line);
  std::string verb, what;
  in >> verb >> what;
  if (verb != "data") return false;
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  reply = "ok";
  if (what == "delay") SetDialDelay(std::atoi(rest.c_str()));
  else if (what == "guard") SetGuardTime(std::atoi(rest.c_str()));
  else if (what == "result" && !rest.empty()) QueueResult(rest);
  else if (what == "send") AddRemoteStep({true, Unescape(rest)});
  else if (what == "await" && !rest.empty()) AddRemoteStep({false, Unescape(rest)});
  else if (what == "clear") ClearRemote();
  else if (what == "drop") DropCarrier();
  else if (what == "ring") Ring();
  else if (what == "log") reply = "ok " + Escape(Log());
  else if (what == "dialed") {
    const auto d = Dialed();
    reply = "ok " + (d.empty() ? std::string() : d.back());
  } else if (what == "state") {
    // The state's numeric value is the index, so the names must keep the order of the State
    // values.
    static const char* const kNames[] = {"command", "dialing", "online", "online-command"};
    reply = std::string("ok ") + kNames[static_cast<int>(state())];
  } else reply = "error unknown data command";
  return true;
}

}  // namespace modemsim
