#pragma once
// What pppd's log lines and exit status tell the dial-up service: the dial
// state reached, the network interface, an authentication failure, and the
// error number of an exit. Pure functions over pppd's documented messages;
// a line they do not know means nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ras {

struct PppdLogEvent {
  enum Kind {
    kNone,
    kSerialUp,        // the connect script ran: the modem answered CONNECT
    kInterface,       // the network interface is known (`interfaceName`)
    kAuthenticating,  // link up, authentication under way
    kAuthenticated,
    kAuthFailed,
    kConnected,       // an address was given: the connection is up
    kScriptFailed,
    kHangup,          // the modem hung up
  };
  Kind kind = kNone;
  std::string interfaceName;  // letters and digits only
};

PppdLogEvent ParsePppdLine(std::string_view line);

// The error number of pppd's exit status (0 for an exit we asked for or a
// connection that ended normally).
uint32_t PppdExitError(int exitStatus);

}  // namespace platform::ras
