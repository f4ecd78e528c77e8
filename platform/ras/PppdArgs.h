#pragma once
// The command line that starts pppd for a dial-up entry. Nothing from an
// entry reaches a shell: the number lives in the chat script file, the
// password goes through a pipe (the passwordfd plugin), and the only shell
// string pppd runs ("connect") holds our own two quoted paths.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::ras {

struct PppdOptions {
  std::string pppd = "/usr/sbin/pppd";
  std::string tty;              // the modem's data port, "/dev/..."
  int logFd = -1;               // pppd's log lines go here
  std::string linkName;         // letters, digits, '.', '_', '-'
  std::string user;             // the entry's user name
  int passwordFd = -1;          // read end of the pipe holding the password
  bool requireChap = false;     // refuse PAP
  bool requirePap = false;      // refuse CHAP
  bool specificAddresses = false;
  std::array<uint8_t, 4> ipAddr{};  // first dotted octet first; 0.0.0.0: the peer chooses
  std::string chat = "/usr/sbin/chat";
  std::string chatScript;       // private file holding the dial dialogue
};

// pppd's argument vector, argv[0] first. Nothing when an option cannot be
// given safely: no tty under /dev, a bad link name, a missing descriptor, a
// path with a control character, or CHAP and PAP both required.
std::optional<std::vector<std::string>> BuildPppdArgs(const PppdOptions& o);

// `path` quoted for /bin/sh (single quotes).
std::string ShellQuote(const std::string& path);

}  // namespace platform::ras
