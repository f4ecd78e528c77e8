/*
 * Answers the voice, privacy and SIM lock commands of a simulated modem and plays the network's
 * side of a call. Handle runs for a command from the modem and moves state_ between Idle, Ringing
 * and Connected; the control commands and public methods move the same state from the far end. An
 * incoming call has its own thread, which repeats the ring lines until state_ or ringing_ changes
 * and cv_ wakes it. m_ guards the call state and the recorded tones and levels, and is released
 * before calls into the modem. Attach has to come first, since the other paths use modem_.
 */
#include "tools/modem-sim/VoiceSim.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace modemsim {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool StartsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// The quoted fields of a command, in order.
std::vector<std::string> QuotedFields(const std::string& c) {
  // Quotes cannot be escaped, and an opening quote without a partner ends the scan.
  // AT+CLCK="SC",1,"1234" gives SC and 1234; the unquoted 1 between them is not a field.
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    size_t a = c.find('"', at);
    if (a == std::string::npos) break;
    size_t b = c.find('"', a + 1);
    if (b == std::string::npos) break;
    out.push_back(c.substr(a + 1, b - a - 1));
    at = b + 1;
  }
  return out;
}

// An empty number is refused, and so is a trailing semicolon: "*228" passes, "*228;" does not.
bool AllDialChars(const std::string& n) {
  if (n.empty()) return false;
  for (char ch : n)
    if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '*' && ch != '#' && ch != '+') return false;
  return true;
}

const std::vector<std::string> kError{"ERROR"};

}  // namespace

// The ringer thread uses this object, so it must have ended before the members go; destroying a
// joinable std::thread would also end the program.
VoiceSim::~VoiceSim() { StopRinger(); }

void VoiceSim::Attach(AtModem& modem) {
  modem_ = &modem;
  // The handler keeps this, so the object has to live as long as the modem can still pass it
  // commands.
  modem.AddCommandHandler([this](const std::string& command, AtReply& reply) { return Handle(command, reply); });
}

void VoiceSim::AttachControl(ControlServer& server) {
  server.AddCommands([this](const std::string& line, std::string& reply) {
    std::istringstream in(line);
    std::string verb, what;
    in >> verb >> what;
    // False tells the server the line is not a voice command. Past this point the result is true,
    // with mistakes reported in the reply text.
    if (verb != "voice") return false;
    reply = "ok";
    if (what == "ring") {
      std::string number;
      int period = 3000;
      in >> number;
      // A failed extraction writes 0 into period, so the default has to be set again here.
      if (!(in >> period)) period = 3000;
      Ring(number, period);
    } else if (what == "waiting") {
      std::string number;
      in >> number;
      Waiting(number);
    } else if (what == "remote-hangup") {
      std::string how;
      in >> how;
      RemoteHangUp(how == "nocarrier");
    } else if (what == "handset") {
      int v = 0;
      in >> v;
      modem_->Inject("HANDSET_NOTIFY: " + std::to_string(v));
    } else if (what == "cdtext") {
      std::string text;
      // Skipping the leading blanks and then taking the rest of the line keeps the spaces inside
      // the text.
      std::getline(in >> std::ws, text);
      modem_->Inject("+CDTEXT: \"" + text + "\",0");
    } else if (what == "program") {
      in >> what;
      Program(what == "ok");
    } else if (what == "show") {
      // m_ is taken in this branch alone, because the methods called by the other branches lock it
      // themselves.
      std::lock_guard<std::mutex> lock(m_);
      std::string tones;
      for (const auto& t : tones_) tones += t;
      reply = "ok state=" + std::to_string(static_cast<int>(state_)) + " number=" + number_ + " tones=" + tones +
              " volume=" + (volumes_.empty() ? std::string("-") : std::to_string(volumes_.back()));
    } else {
      reply = "error unknown voice command";
    }
    return true;
  });
}

bool VoiceSim::Handle(const std::string& raw, AtReply& reply) {
  // Commands are matched without regard to case, while arguments are cut from raw so that a PIN
  // keeps its case.
  const std::string c = Upper(raw);
  std::unique_lock<std::mutex> lock(m_);
  // This test must come before the one for AT+CDV, which is a prefix of it and would read
  // "E=911,9" as the number and refuse it.
  if (StartsWith(c, "AT+CDVE=")) {
    // "AT+CDVE=<number>,9"
    const std::string rest = raw.substr(8);
    const size_t comma = rest.rfind(',');
    if (comma == std::string::npos || rest.substr(comma + 1) != "9" || !AllDialChars(rest.substr(0, comma))) {
      reply.lines = kError;
      return true;
    }
    number_ = rest.substr(0, comma);
    state_ = CallState::Connected;
    activation_ = false;
    reply.lines = {"OK"};
    return true;
  }
  if (StartsWith(c, "AT+CDV")) {
    const std::string number = raw.substr(6);
    if (!AllDialChars(number) || state_ == CallState::Ringing) {
      reply.lines = kError;
      return true;
    }
    int hmin = 0;
    // m_ is released around the modem call so that it is not held while the modem works.
    lock.unlock();
    hmin = modem_->State().hmin;
    lock.lock();
    const bool activation = number == "*228" || number == "*22801";
    // In provisioning state 2 only the two activation numbers can be dialled with this command;
    // the emergency form above has no such limit.
    if (hmin == 2 && !activation) {
      reply.lines = kError;
      return true;
    }
    // Dialling during a connected call succeeds but keeps the first call's number, activation flag
    // and tone count. With hmin other than 2, *228 is an ordinary call.
    if (state_ == CallState::Idle) {
      number_ = number;
      activation_ = activation && hmin == 2;
      activationTones_ = 0;
    }
    state_ = CallState::Connected;
    reply.lines = {"OK"};
    return true;
  }
  if (c == "AT$QCCAV") {
    if (state_ != CallState::Ringing) {
      reply.lines = kError;
      return true;
    }
    state_ = CallState::Connected;
    // Clearing the flag and waking cv_ ends the ringer's wait at once instead of after the rest of
    // the period.
    ringing_ = false;
    cv_.notify_all();
    reply.lines = {"OK"};
    return true;
  }
  if (c == "AT+CHV0" || c == "AT+CHV0;") {
    // Hanging up with no call still answers OK, but the end-of-call line follows only when there
    // was one, ringing calls included.
    const bool wasCall = state_ != CallState::Idle;
    state_ = CallState::Idle;
    activation_ = false;
    ringing_ = false;
    cv_.notify_all();
    reply.lines = {"OK"};
    if (wasCall) reply.after = {"HANDSET_NOTIFY: 5"};
    return true;
  }
  if (c == "AT+CFLASH") {
    if (state_ != CallState::Connected) {
      reply.lines = kError;
      return true;
    }
    ++flashes_;
    reply.lines = {"OK"};
    return true;
  }
  if (StartsWith(c, "AT+VTS=")) {
    const auto fields = QuotedFields(raw);
    // A tone needs a connected call, one quoted field of one character and the closing semicolon,
    // as in AT+VTS="5";
    if (state_ != CallState::Connected || fields.size() != 1 || fields[0].size() != 1 || !c.ends_with(";")) {
      reply.lines = kError;
      return true;
    }
    tones_.push_back(fields[0]);
    reply.lines = {"OK"};
    // The count rises only for an activation call with a limit set. With programAfter_ at 3, the
    // third tone ends the call and the first two get a plain OK.
    if (activation_ && programAfter_ > 0 && ++activationTones_ == programAfter_) {
      // The network's result follows the tone's answer, then the call ends.
      const bool ok = programSuccess_;
      state_ = CallState::Idle;
      activation_ = false;
      lock.unlock();
      if (ok) modem_->Update([](AtModemState& s) { s.hmin = 0; });
      reply.after = {ok ? "Programming Successful" : "Programming Unsuccessful", "HANDSET_NOTIFY: 5"};
    }
    return true;
  }
  if (StartsWith(c, "AT+CLVL=")) {
    const int v = std::atoi(raw.c_str() + 8);
    if (v < 0 || v > 4) {
      reply.lines = kError;
      return true;
    }
    volumes_.push_back(v);
    lock.unlock();
    modem_->Update([v](AtModemState& s) { s.volume = v; });
    reply.lines = {"OK"};
    return true;
  }
  if (c == "AT$HVPRIV?") {
    reply.lines = {"$HVPRIV: " + std::to_string(privacy_), "OK"};
    return true;
  }
  if (StartsWith(c, "AT$HVPRIV=") || StartsWith(c, "AT+CPRIV=")) {
    const int v = std::atoi(raw.c_str() + raw.find('=') + 1);
    if (v != 0 && v != 1) {
      reply.lines = kError;
      return true;
    }
    privacy_ = v;
    reply.lines = {"OK"};
    // The change is announced only during a call; otherwise the new value is stored silently.
    if (state_ == CallState::Connected) reply.after = {"+HVPRIV: " + std::to_string(v)};
    return true;
  }
  if (StartsWith(c, "AT+CLCK=\"SC\",0,") || StartsWith(c, "AT+CLCK=\"SC\",1,") ||
      StartsWith(c, "AT+CPWD=\"SC\",")) {
    const auto fields = QuotedFields(raw);
    const bool change = StartsWith(c, "AT+CPWD");
    lock.unlock();
    // The lambda holds reply, fields and c by reference, so it has to run before Handle returns.
    modem_->Update([&](AtModemState& s) {
      SimPin& pin = s.pin;
      // fields[0] is SC, fields[1] the current PIN and fields[2] the new one. The count is checked
      // first, so a malformed command does not use up a try.
      if ((change && fields.size() != 3) || (!change && fields.size() != 2)) {
        reply.lines = kError;
        return;
      }
      if (pin.state == SimPin::kDestroyed) {
        reply.lines = {"+CME ERROR: SIM Destroyed"};
        return;
      }
      if (pin.state == SimPin::kWaitPuk) {
        reply.lines = {"+CME ERROR: SIM PUK required"};
        return;
      }
      if (fields[1] != pin.pin) {
        // With 3 tries left, the first two wrong PINs give "incorrect password"; the third brings
        // the count to 0 and moves the SIM to the PUK state, where even the right PIN is refused.
        if (--pin.pinTries <= 0) {
          pin.pinTries = 0;
          pin.state = SimPin::kWaitPuk;
          reply.lines = {"+CME ERROR: SIM PUK required"};
        } else {
          reply.lines = {"+CME ERROR: incorrect password"};
        }
        return;
      }
      pin.pinTries = 3;
      if (change) {
        pin.pin = fields[2];
      } else {
        // Index 13 is the mode digit straight after AT+CLCK="SC", in the matched prefix.
        pin.lockOn = c[13] == '1';
        s.simLock = pin.lockOn ? 1 : 0;
      }
      reply.lines = {"OK"};
    });
    return true;
  }
  return false;
}

void VoiceSim::StopRinger() {
  {
    std::lock_guard<std::mutex> lock(m_);
    ringing_ = false;
    cv_.notify_all();
  }
  // m_ must be free by now, because RingLoop has to take it again to see the flag and leave.
  if (ringer_.joinable()) ringer_.join();
}

void VoiceSim::Ring(const std::string& number, int periodMs) {
  // The old thread must be joined first, since assigning to a joinable std::thread ends the
  // program. The new call replaces whatever state there was.
  StopRinger();
  {
    std::lock_guard<std::mutex> lock(m_);
    state_ = CallState::Ringing;
    number_ = number;
    activation_ = false;
    ringing_ = true;
  }
  ringer_ = std::thread([this, number, periodMs] { RingLoop(number, periodMs); });
}

void VoiceSim::RingLoop(std::string number, int periodMs) {
  std::unique_lock<std::mutex> lock(m_);
  while (ringing_ && state_ == CallState::Ringing) {
    // m_ is let go before ringWrite_ is taken, which keeps the lock order ringWrite_ then m_ that
    // RemoteHangUp also uses. The state can change in that gap, hence the second check below.
    lock.unlock();
    {
      // A ring is written whole, and never after the far end hung up.
      std::lock_guard<std::mutex> write(ringWrite_);
      bool still = false;
      {
        std::lock_guard<std::mutex> check(m_);
        still = ringing_ && state_ == CallState::Ringing;
      }
      if (still) {
        modem_->Inject("RING");
        modem_->Inject("+CLIP: \"" + number + "\"," + (number.starts_with("+") ? "145" : "129"));
      }
    }
    lock.lock();
    // The wait ends early when the call is answered or ended; otherwise it times out and the loop
    // rings again.
    cv_.wait_for(lock, std::chrono::milliseconds(periodMs), [&] { return !ringing_ || state_ != CallState::Ringing; });
  }
}

void VoiceSim::Waiting(const std::string& number) {
  // Only the line is sent; state_ and number_ stay those of the current call. A leading + selects
  // type 145, any other number 129.
  modem_->Inject("+CLIP: \"" + number + "\"," + (number.starts_with("+") ? "145" : "129"));
}

void VoiceSim::RemoteHangUp(bool noCarrier) {
  // Holding ringWrite_ across both steps lets a ring in progress finish, and puts the hang-up line
  // after it with no further ring of that call behind it.
  std::lock_guard<std::mutex> write(ringWrite_);
  {
    std::lock_guard<std::mutex> lock(m_);
    state_ = CallState::Idle;
    activation_ = false;
    ringing_ = false;
    cv_.notify_all();
  }
  modem_->Inject(noCarrier ? "NO CARRIER" : "HANDSET_NOTIFY: 5");
}

void VoiceSim::Program(bool success) {
  // The state is updated before the message goes out, so a client that queries it on reading the
  // result finds 0.
  if (success) modem_->Update([](AtModemState& s) { s.hmin = 0; });
  modem_->Inject(success ? "Programming Successful" : "Programming Unsuccessful");
  RemoteHangUp();
}

void VoiceSim::ProgramAfterTones(int tones, bool success) {
  std::lock_guard<std::mutex> lock(m_);
  // The setting stays in force for later activation calls. The running tone count is not reset
  // here but when a call is dialled from Idle.
  programAfter_ = tones;
  programSuccess_ = success;
}

VoiceSim::CallState VoiceSim::State() {
  std::lock_guard<std::mutex> lock(m_);
  return state_;
}
std::string VoiceSim::Number() {
  std::lock_guard<std::mutex> lock(m_);
  return number_;
}
bool VoiceSim::Activation() {
  std::lock_guard<std::mutex> lock(m_);
  return activation_;
}
std::vector<std::string> VoiceSim::Tones() {
  std::lock_guard<std::mutex> lock(m_);
  return tones_;
}
int VoiceSim::Flashes() {
  std::lock_guard<std::mutex> lock(m_);
  return flashes_;
}
std::vector<int> VoiceSim::Volumes() {
  std::lock_guard<std::mutex> lock(m_);
  return volumes_;
}
int VoiceSim::Privacy() {
  std::lock_guard<std::mutex> lock(m_);
  return privacy_;
}
void VoiceSim::SetPrivacy(int value) {
  std::lock_guard<std::mutex> lock(m_);
  privacy_ = value;
}

}  // namespace modemsim
