/*
 * Builds the modem's network status lines and answers its SIM PIN commands. Both functions work
 * only on what the caller passes in: NetworkAnnouncement just formats its arguments, while
 * AnswerPinCommand also advances the SimPin it is given. That state moves from waiting for the PIN
 * to waiting for the PUK and finally to destroyed as tries run out, and a correct code returns it
 * to ready. Neither takes a lock, so callers sharing a SimPin must serialise their calls.
 */
#include "tools/modem-sim/SimNetwork.h"

namespace modemsim {

std::vector<std::string> NetworkAnnouncement(const SimNetwork& net, int csq, const std::string& operatorName) {
  // Integer division: 18 gives level 3, 31 gives 5, and 99 gives 16, which is then set to 6.
  int level = csq / 6;
  if (level > 6 || level < 0) level = 6;
  return {
      "+RSSI: " + std::to_string(level),
      "Network status: " + std::to_string(net.technology),
      "Network Service: " + std::to_string(net.service),
      "Roaming status: " + std::to_string(net.roaming),
      "Current PLMN: \"" + operatorName + "\"",
      "Srv status: " + std::to_string(net.srvStatus),
      "+QCPDSI: " + std::to_string(net.dataService),
  };
}

namespace {

const char* StateText(SimPin::State s) {
  switch (s) {
    case SimPin::kReady: return "READY";
    case SimPin::kWaitPin: return "SIM PIN";
    case SimPin::kWaitPuk: return "SIM PUK";
    default: return "SIM FAILURE";
  }
}

// The text between the first pair of double quotes after `from`, and the
// position after its closing quote.
std::optional<std::string> Quoted(const std::string& s, size_t& from) {
  size_t q1 = s.find('"', from);
  if (q1 == std::string::npos) return std::nullopt;
  size_t q2 = s.find('"', q1 + 1);
  if (q2 == std::string::npos) return std::nullopt;
  // Moved only on success, so a second call with the same variable finds the next quoted text.
  from = q2 + 1;
  return s.substr(q1 + 1, q2 - q1 - 1);
}

}  // namespace

// An empty optional means the command is not one of these; a recognised but malformed one is
// answered with ERROR.
std::optional<std::vector<std::string>> AnswerPinCommand(SimPin& pin, const std::string& c) {
  if (c == "AT+CPIN?") {
    if (pin.state == SimPin::kDestroyed) return std::vector<std::string>{"+CME ERROR: 13"};
    return std::vector<std::string>{std::string("+CPIN: ") + StateText(pin.state), "OK"};
  }
  if (c == "AT$CPINS?")
    return std::vector<std::string>{"$CPINS: " + std::to_string(pin.lockOn ? 1 : 0) + "," +
                                        std::to_string(pin.pinTries) + "," + std::to_string(pin.pukTries),
                                    "OK"};
  if (c.rfind("AT+CPIN=", 0) == 0) {
    size_t at = 0;
    auto first = Quoted(c, at);
    if (!first) return std::vector<std::string>{"ERROR"};
    auto second = Quoted(c, at);
    if (pin.state == SimPin::kDestroyed) return std::vector<std::string>{"+CME ERROR: SIM Destroyed"};
    if (second) {  // PUK and a new PIN
      if (pin.state != SimPin::kWaitPuk) return std::vector<std::string>{"ERROR"};
      if (*first == pin.puk) {
        // The right side is built in full before the assignment, so lockOn and puk carry over from
        // the old value while the second text becomes the PIN.
        pin = SimPin{SimPin::kReady, 3, 10, pin.lockOn, *second, pin.puk};
        return std::vector<std::string>{"OK"};
      }
      // Only a wrong PUK costs a try here; the last one destroys the SIM, after which every
      // "AT+CPIN=" with a quoted text is refused above.
      if (--pin.pukTries <= 0) {
        pin.pukTries = 0;
        pin.state = SimPin::kDestroyed;
        return std::vector<std::string>{"+CME ERROR: SIM Destroyed"};
      }
      return std::vector<std::string>{"+CME ERROR: incorrect password"};
    }
    if (pin.state == SimPin::kWaitPuk) return std::vector<std::string>{"+CME ERROR: SIM PUK required"};
    // A SIM that is already ready accepts any single code without comparing it or using up a try.
    if (pin.state == SimPin::kReady) return std::vector<std::string>{"OK"};
    if (*first == pin.pin) {
      pin.state = SimPin::kReady;
      pin.pinTries = 3;
      return std::vector<std::string>{"OK"};
    }
    // From 3 tries, two wrong PINs answer "incorrect password" and the third leaves 0 and asks for
    // the PUK. A correct PIN in between restores all 3.
    if (--pin.pinTries <= 0) {
      pin.pinTries = 0;
      pin.state = SimPin::kWaitPuk;
      return std::vector<std::string>{"+CME ERROR: SIM PUK required"};
    }
    return std::vector<std::string>{"+CME ERROR: incorrect password"};
  }
  return std::nullopt;
}

}  // namespace modemsim
