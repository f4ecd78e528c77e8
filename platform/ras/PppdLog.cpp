#include "platform/ras/PppdLog.h"

#include "platform/ras/Ras.h"

namespace platform::ras {

namespace {

bool Starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool Has(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// An interface name as the kernel allows it and we use it in a path.
bool InterfaceNameOk(std::string_view n) {
  if (n.empty() || n.size() > 15) return false;
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

}  // namespace

PppdLogEvent ParsePppdLine(std::string_view line) {
  line = Trim(line);
  PppdLogEvent e;
  if (Starts(line, "Serial connection established")) {
    e.kind = PppdLogEvent::kSerialUp;
  } else if (Starts(line, "Using interface ")) {
    const std::string_view name = line.substr(16);
    if (InterfaceNameOk(name)) {
      e.kind = PppdLogEvent::kInterface;
      e.interfaceName = std::string(name);
    }
  } else if (Starts(line, "Connect: ")) {
    e.kind = PppdLogEvent::kAuthenticating;
  } else if ((Starts(line, "CHAP authentication succeeded") || Starts(line, "PAP authentication succeeded"))) {
    e.kind = PppdLogEvent::kAuthenticated;
  } else if (Starts(line, "CHAP authentication failed") || Starts(line, "PAP authentication failed") ||
             Has(line, "authentication failed")) {
    e.kind = PppdLogEvent::kAuthFailed;
  } else if (Starts(line, "local  IP address ") || Starts(line, "local IP address ")) {
    e.kind = PppdLogEvent::kConnected;
  } else if (Starts(line, "Connect script failed")) {
    e.kind = PppdLogEvent::kScriptFailed;
  } else if (Starts(line, "Modem hangup")) {
    e.kind = PppdLogEvent::kHangup;
  }
  return e;
}

uint32_t PppdExitError(int status) {
  switch (status) {
    case 0:   // the connection ended normally
    case 5:   // ended by a signal we sent
      return kErrorNone;
    case 3:   // not allowed to run
    case 4:   // the kernel has no PPP
    case 6:   // the port's lock
    case 7:   // the port could not be opened
      return kErrorPortNotAvailable;
    case 8:   // the connect script failed: no CONNECT from the modem
      return kErrorNoCarrier;
    case 10:  // negotiation failed
      return kErrorPppTimeout;
    case 11:  // the peer did not authenticate
    case 19:  // we failed to authenticate
      return kErrorAuthenticationFailure;
    case 15:  // the peer stopped answering
      return kErrorPppNoResponse;
    case 16:  // the modem hung up
      return kErrorPortDisconnected;
    default:
      return kErrorUnknown;
  }
}

}  // namespace platform::ras
