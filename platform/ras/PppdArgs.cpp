/*
 * Turns a set of options into the argument list for pppd. The checks all come first, so the caller
 * gets either a complete list or nothing. Arguments are handed over one by one and need no
 * quoting, except the connect command, which is a single string for a shell.
 */
#include "platform/ras/PppdArgs.h"

namespace platform::ras {

namespace {

bool HasControl(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool IsLinkName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  // The first character is safe to read here because an empty name was refused above.
  return s[0] != '-' && s[0] != '.';
}

bool IsAbsolutePath(const std::string& s) { return !s.empty() && s[0] == '/' && !HasControl(s); }

}  // namespace

// Inside single quotes the shell treats only the closing quote specially, so each quote closes the
// string, adds an escaped one and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& path) {
  std::string out = "'";
  for (char c : path) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::optional<std::vector<std::string>> BuildPppdArgs(const PppdOptions& o) {
  // rfind at position 0 tests only the prefix; "/dev/../x" passes that test and is stopped by the
  // second one.
  if (o.tty.rfind("/dev/", 0) != 0 || o.tty.find("/../") != std::string::npos || HasControl(o.tty))
    return std::nullopt;
  if (!IsLinkName(o.linkName) || o.logFd < 0 || o.passwordFd < 0) return std::nullopt;
  if (o.requireChap && o.requirePap) return std::nullopt;
  if (!IsAbsolutePath(o.pppd) || !IsAbsolutePath(o.chat) || !IsAbsolutePath(o.chatScript)) return std::nullopt;
  if (HasControl(o.user)) return std::nullopt;

  std::vector<std::string> a{o.pppd, o.tty, "nodetach", "logfd", std::to_string(o.logFd), "linkname", o.linkName};
  if (!o.user.empty()) a.insert(a.end(), {"user", o.user});
  a.insert(a.end(), {"plugin", "passwordfd.so", "passwordfd", std::to_string(o.passwordFd)});
  // Requiring one method is expressed by refusing the other.
  if (o.requireChap) a.push_back("refuse-pap");
  if (o.requirePap) a.push_back("refuse-chap");
  const auto& ip = o.ipAddr;
  if (o.specificAddresses && (ip[0] | ip[1] | ip[2] | ip[3]) != 0) {
    // Our own address, the peer's chosen by the peer; name servers as set
    // on this computer.
    a.push_back(std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
                std::to_string(ip[3]) + ":");
    a.push_back("defaultroute");
  } else if (o.specificAddresses) {
    a.insert(a.end(), {"noipdefault", "defaultroute"});
  } else {
    a.insert(a.end(), {"noipdefault", "usepeerdns", "defaultroute"});
  }
  a.insert(a.end(), {"connect", ShellQuote(o.chat) + " -f " + ShellQuote(o.chatScript)});
  return a;
}

}  // namespace platform::ras
