#pragma once
// The simulated modem's control socket for tests and scripts: a Unix stream
// socket taking one command a line and answering "ok" or "error <why>".
//   inject <line>                         an unsolicited code now
//   inject-into <command> <line>          into the next answer to <command>
//   fault <command> drop|garble|error|hold [times]
//   fault <command> cme <n> [times]
//   fault <command> cms <n> [times]       "+CMS ERROR: n"
//   fault <command> delay <ms> [times]
//   release                               writes the held answers
//   raw <text>                            bytes as they stand (\r \n \\ \xNN escapes)
//   set hmin <state> <count> | set rssi <n> | set operator <name> |
//   set nettype WCDMA|CDMA2000 | set smsready <n> | set pbready <n>
//   set service|roaming|technology|network <n>   network state, announced
//   set handset <n>                       and "HANDSET_NOTIFY: n" said
//   set pin ready|pin|puk|destroyed [pinTries [pukTries]]
//   (rssi and operator changes are announced too, while the radio is on)
//   unplug

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/modem-sim/AtModem.h"

namespace modemsim {

class ControlServer {
 public:
  explicit ControlServer(AtModem& modem) : modem_(modem) {}
  ~ControlServer();
  bool Start(const std::string& socketPath);
  void Stop();
  // Runs one command; the answer line without its newline.
  std::string Execute(const std::string& line);
  bool UnplugRequested() const { return unplug_; }
  // Commands of a part kept in its own class: asked for every verb this
  // server does not know; true when the verb is its own (`reply` then holds
  // the answer).
  using Commands = std::function<bool(const std::string& line, std::string& reply)>;
  void AddCommands(Commands commands) { commands_.push_back(std::move(commands)); }

 private:
  void Run();
  AtModem& modem_;
  std::vector<Commands> commands_;
  std::string path_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::thread thread_;
  bool unplug_ = false;
};

}  // namespace modemsim
