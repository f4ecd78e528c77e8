/*
 * Plays the network end of a data call for the modem simulator, with two entries that the
 * constructor registers on the modem: one for raw bytes from the data port, one for whole AT
 * commands. Both meet in the members under m_, which the setters fill beforehand and the getters
 * copy out for checks. Bytes collect in pending_ until a line end, and a dial line then either
 * sets held_ or gets a refusal. While held_ is set, incoming bytes are discarded until DropLine or
 * ReleaseLine clears it.
 */
#include "tools/modem-sim/DialupSim.h"

#include <cctype>

namespace modemsim {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Starts(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

// Both handlers capture this and nothing here unregisters them, so the object must outlive the
// modem's use of them.
DialupSim::DialupSim(AtModem& modem) : modem_(modem) {
  modem_.SetDataHandler([this](const std::string& bytes) { return OnData(bytes); });
  modem_.AddCommandHandler([this](const std::string& c, AtReply& r) { return OnCommand(c, r); });
}

void DialupSim::SetDialAnswer(DialAnswer answer) {
  std::lock_guard<std::mutex> lock(m_);
  answer_ = answer;
}

void DialupSim::SetErrorText(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_);
  errorText_ = text;
}

void DialupSim::SetOperators(const std::string& line) {
  std::lock_guard<std::mutex> lock(m_);
  operators_ = line;
}

std::string DialupSim::Apn() {
  std::lock_guard<std::mutex> lock(m_);
  return apn_;
}

int DialupSim::CgdcontCount() {
  std::lock_guard<std::mutex> lock(m_);
  return cgdcont_;
}

std::vector<std::string> DialupSim::Dialled() {
  std::lock_guard<std::mutex> lock(m_);
  return dialled_;
}

std::string DialupSim::Registration() {
  std::lock_guard<std::mutex> lock(m_);
  return registration_;
}

bool DialupSim::LineHeld() {
  std::lock_guard<std::mutex> lock(m_);
  return held_;
}

// Does nothing when no call is held, so a stray drop puts no NO CARRIER on the port. The inner
// block releases m_ before the write, so the modem is not called with the lock held.
void DialupSim::DropLine() {
  {
    std::lock_guard<std::mutex> lock(m_);
    if (!held_) return;
    held_ = false;
    pending_.clear();
  }
  modem_.WriteData("\r\nNO CARRIER\r\n");
}

void DialupSim::ReleaseLine() {
  std::lock_guard<std::mutex> lock(m_);
  held_ = false;
  pending_.clear();
}

std::string DialupSim::OnData(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(m_);
  if (held_) return {};  // the call's data
  // A command may arrive in pieces: "AT" and then "D123\r" are joined here and handled once the
  // line end comes.
  pending_ += bytes;
  std::string out;
  size_t cr;
  while ((cr = pending_.find_first_of("\r\n")) != std::string::npos) {
    const std::string line = Upper(pending_.substr(0, cr));
    pending_.erase(0, cr + 1);
    // CR and LF each end a line, so "AT\r\n" yields "AT" and then an empty line, which must not be
    // answered.
    if (line.empty()) continue;
    if (Starts(line, "ATD")) {
      dialled_.push_back(line.substr(3));
      switch (answer_) {
        case DialAnswer::Connect:
          held_ = true;
          // Whatever followed the dial line in the same chunk already belongs to the call and is
          // dropped, while answers to earlier lines in out still go first.
          pending_.clear();
          return out + "\r\nCONNECT 3600000\r\n";
        case DialAnswer::NoCarrier: out += "\r\nNO CARRIER\r\n"; break;
        case DialAnswer::Busy: out += "\r\nBUSY\r\n"; break;
        case DialAnswer::Silence: break;
      }
    } else if (Starts(line, "AT")) {
      out += "\r\nOK\r\n";
    }
  }
  // Only an unfinished line is left here; the cap stops input without line ends from growing the
  // buffer forever.
  if (pending_.size() > 1024) pending_.clear();
  return out;
}

bool DialupSim::OnCommand(const std::string& raw, AtReply& r) {
  const std::string c = Upper(raw);
  if (Starts(c, "AT+CGDCONT=")) {
    // 1,"IP","<apn>"
    const std::string prefix = "AT+CGDCONT=1,\"IP\",\"";
    // The size test makes sure the last quote is not the prefix's own opening quote. An empty APN
    // between two quotes passes and is stored as empty.
    if (!Starts(c, prefix) || raw.size() < prefix.size() + 1 || raw.back() != '"') {
      r.lines = {"ERROR"};
      return true;
    }
    std::lock_guard<std::mutex> lock(m_);
    // Cut from raw, not from the uppercased copy, so the APN keeps the case the host sent.
    apn_ = raw.substr(prefix.size(), raw.size() - prefix.size() - 1);
    ++cgdcont_;
    r.lines = {"OK"};
    return true;
  }
  if (c == "AT+GETERROR?") {
    std::lock_guard<std::mutex> lock(m_);
    r.lines = errorText_.empty() ? std::vector<std::string>{"+CME ERROR: 100"}
                                 : std::vector<std::string>{"+GETERROR: " + errorText_, "OK"};
    return true;
  }
  if (Starts(c, "AT+PHPREF=")) {
    const std::string v = c.substr(10);
    if (v.size() != 1 || v[0] < '1' || v[0] > '4') {
      r.lines = {"ERROR"};
      return true;
    }
    const int pref = v[0] - '1';
    // Runs without m_, as only the modem's own state changes. For example "AT+PHPREF=3" gives pref
    // 2, hence sysMode 2 and acqOrder 1.
    modem_.Update([pref](AtModemState& s) {
      if (pref == 0) s.sysMode = 13, s.acqOrder = 0;
      if (pref == 1) s.sysMode = 14, s.acqOrder = 0;
      if (pref == 2) s.sysMode = 2, s.acqOrder = 1;
      if (pref == 3) s.sysMode = 2, s.acqOrder = 2;
    });
    r.lines = {"OK"};
    return true;
  }
  if (c == "AT+COPS=?") {
    std::lock_guard<std::mutex> lock(m_);
    r.lines = {operators_, "OK"};
    return true;
  }
  if (c == "AT+COPS=0") {
    std::lock_guard<std::mutex> lock(m_);
    registration_ = "0";
    r.lines = {"OK"};
    return true;
  }
  // The prefix is 13 characters and the closing quote one more, so a length above 14 demands a
  // non-empty id. With "31001" the command has 19 characters and substr(13, 5) returns the id.
  if (Starts(c, "AT+COPS=1,2,\"") && c.size() > 14 && c.back() == '"') {
    std::lock_guard<std::mutex> lock(m_);
    registration_ = raw.substr(13, raw.size() - 14);
    r.lines = {"OK"};
    return true;
  }
  return false;
}

}  // namespace modemsim
