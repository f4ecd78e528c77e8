/*
 * Takes command lines from a Unix stream socket and turns each into calls on the modem. Its own
 * thread serves one client at a time: it cuts the input at newlines, hands each line to Execute
 * and sends the answer back, while further clients wait in the listen queue. Execute needs no
 * socket and can be called directly. Stop wakes the thread through an event descriptor, joins it
 * and only then closes the descriptors it was polling.
 */
#include "tools/modem-sim/ControlServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace modemsim {
namespace {

// An escaped character without a meaning of its own stands for itself, and a backslash at the very
// end is kept. At the end of the text one digit after \x is enough: \x4 there gives byte 4.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    if (c == 'r') out += '\r';
    else if (c == 'n') out += '\n';
    else if (c == 'x' && i + 2 < s.size() + 1) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

}  // namespace

ControlServer::~ControlServer() { Stop(); }

bool ControlServer::Start(const std::string& socketPath) {
  path_ = socketPath;
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path has a fixed size and needs room for the closing zero, so a path that just fills it is
  // refused before the strcpy.
  if (socketPath.size() >= sizeof addr.sun_path) return false;
  std::strcpy(addr.sun_path, socketPath.c_str());
  ::unlink(socketPath.c_str());
  // A socket file left by an earlier run would make bind fail, hence the unlink before it.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 4) != 0)
    return false;
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void ControlServer::Stop() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
  }
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(path_.c_str());
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
  listenFd_ = wakeFd_ = -1;
}

std::string ControlServer::Execute(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  // Takes the remaining text with its inner spaces and drops just the one space that separates it
  // from the word before.
  auto rest = [&] {
    std::string r;
    std::getline(in, r);
    if (!r.empty() && r[0] == ' ') r.erase(0, 1);
    return r;
  };
  if (verb == "inject") {
    modem_.Inject(rest());
  } else if (verb == "inject-into") {
    std::string cmd;
    in >> cmd;
    modem_.InjectIntoAnswer(cmd, rest());
  } else if (verb == "fault") {
    std::string cmd, kind;
    int times = 1, cme = 0;
    in >> cmd >> kind;
    // The number comes before the count: "delay 500 2" delays two answers by 500 ms, "delay 500"
    // delays one. A failed read can leave 0 in times, so the default is set again.
    if (kind == "cme" || kind == "cms" || kind == "delay") in >> cme;
    if (!(in >> times)) times = 1;
    Fault f = kind == "drop" ? Fault::Drop
              : kind == "garble" ? Fault::Garble
              : kind == "error" ? Fault::Error
              : kind == "cme" ? Fault::CmeError
              : kind == "cms" ? Fault::CmsError
              : kind == "hold" ? Fault::Hold
              : kind == "delay" ? Fault::Delay
                               : Fault::None;
    if (f == Fault::None) return "error unknown fault";
    modem_.SetFault(cmd, f, times, cme);
  } else if (verb == "release") {
    modem_.ReleaseHeld();
  } else if (verb == "raw") {
    modem_.WriteRaw(Unescape(rest()));
  } else if (verb == "set") {
    std::string key;
    in >> key;
    if (key == "hmin") {
      int s = 0, c = 0;
      in >> s >> c;
      modem_.Update([&](AtModemState& st) { st.hmin = s; st.hminCount = c; });
    } else if (key == "rssi") {
      int v = 0;
      in >> v;
      modem_.Update([&](AtModemState& st) { st.rssi = v; });
      modem_.Announce();
    } else if (key == "operator") {
      std::string v = rest();
      modem_.Update([&](AtModemState& st) { st.operatorName = v; });
      modem_.Announce();
    } else if (key == "service" || key == "roaming" || key == "technology" || key == "network") {
      int v = 0;
      if (!(in >> v)) return "error value";
      modem_.Update([&](AtModemState& st) {
        (key == "service" ? st.network.srvStatus
         : key == "roaming" ? st.network.roaming
         : key == "technology" ? st.network.technology
                               : st.network.service) = v;
      });
      modem_.Announce();
    } else if (key == "handset") {
      int v = 0;
      if (!(in >> v)) return "error value";
      modem_.Update([&](AtModemState& st) { st.handset = v; });
      modem_.Inject("HANDSET_NOTIFY: " + std::to_string(v));
    } else if (key == "pin") {
      // set pin ready|pin|puk [pinTries [pukTries]]
      std::string st;
      int pinTries = 3, pukTries = 10;
      in >> st;
      // A stream that failed once stays failed, so "set pin pin 2" gives 2 PIN tries and the
      // default 10 PUK tries.
      if (!(in >> pinTries)) pinTries = 3;
      if (!(in >> pukTries)) pukTries = 10;
      // A word other than these three, or none, selects kDestroyed.
      SimPin::State state = st == "ready" ? SimPin::kReady
                            : st == "pin" ? SimPin::kWaitPin
                            : st == "puk" ? SimPin::kWaitPuk
                                          : SimPin::kDestroyed;
      modem_.Update([&](AtModemState& s) {
        s.pin.state = state;
        s.pin.pinTries = pinTries;
        s.pin.pukTries = pukTries;
      });
    } else if (key == "nettype") {
      std::string v;
      in >> v;
      modem_.Update([&](AtModemState& st) { st.netType = v; });
    } else if (key == "smsready" || key == "pbready") {
      int v = 0;
      in >> v;
      modem_.Update([&](AtModemState& st) { (key == "smsready" ? st.smsReady : st.pbReady) = v; });
    } else {
      return "error unknown key";
    }
  } else if (verb == "unplug") {
    unplug_ = true;
  } else {
    // Added handlers get the whole line, verb included, in the order they were added; the first to
    // return true gives the answer.
    std::string reply;
    for (const auto& commands : commands_)
      if (commands(line, reply)) return reply;
    return "error unknown command";
  }
  return "ok";
}

void ControlServer::Run() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // The event is never read, so it stays readable and ends this loop as well as the one serving
    // a client.
    if (fds[1].revents) return;
    int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    std::string buf;
    char tmp[512];
    for (;;) {
      pollfd p[2] = {{c, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      ::poll(p, 2, -1);
      if (p[1].revents) {
        ::close(c);
        return;
      }
      ssize_t n = ::read(c, tmp, sizeof tmp);
      if (n <= 0) break;
      buf.append(tmp, static_cast<size_t>(n));
      size_t nl;
      // One read can bring several commands or part of one; an unfinished line stays in buf for
      // the next read and is dropped when the client disconnects.
      while ((nl = buf.find('\n')) != std::string::npos) {
        std::string line = buf.substr(0, nl);
        buf.erase(0, nl + 1);
        std::string reply = Execute(line) + "\n";
        // Without MSG_NOSIGNAL, a client that left before its answer could end the process by
        // SIGPIPE.
        [[maybe_unused]] ssize_t w = ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
    }
    ::close(c);
  }
}

}  // namespace modemsim
