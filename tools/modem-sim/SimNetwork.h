#pragma once
// The simulated modem's radio network and SIM card: what it announces on
// its own about the network (signal, technology, service, roaming, operator,
// data service), and the card's PIN state with its tries.

#include <optional>
#include <string>
#include <vector>

namespace modemsim {

struct SimNetwork {
  int srvStatus = 2;       // "Srv status: " (2 in service)
  int technology = 1;      // "Network status: " (access technology)
  int service = 2;         // "Network Service: " (raw network service value)
  int roaming = 0;         // "Roaming status: "
  int dataService = 0;     // "+QCPDSI:"
};

// The lines the modem announces about its network, in the order it sends
// them: "+RSSI: " (the signal level 0-6 of the "+CSQ" value `csq`),
// "Network status: ", "Network Service: ", "Roaming status: ",
// "Current PLMN: ", "Srv status: ", "+QCPDSI:".
std::vector<std::string> NetworkAnnouncement(const SimNetwork& net, int csq, const std::string& operatorName);

struct SimPin {
  enum State { kReady, kWaitPin, kWaitPuk, kDestroyed };
  State state = kReady;
  int pinTries = 3;
  int pukTries = 10;
  bool lockOn = false;
  std::string pin = "1234";
  std::string puk = "12345678";
};

// The answer to a PIN command ("AT+CPIN?", "AT$CPINS?", "AT+CPIN=..."), or
// nothing when `command` (upper case) is not one of them.
std::optional<std::vector<std::string>> AnswerPinCommand(SimPin& pin, const std::string& command);

}  // namespace modemsim
