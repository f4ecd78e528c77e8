/*
 * Obtains an IPv4 lease for one interface by running a DHCP client as a child process and watching
 * a one-line status file that the lease script writes. Up checks the programs and the interface
 * name, prepares a private folder, brings the link up and starts the client, then polls the status
 * file and the child until one of them or the deadline settles the result. Down ends the child and
 * flushes the interface's addresses; Up and the destructor both go through it, so one object has
 * at most one client. The pid, folder and interface name are members without a lock, so calls on
 * one object must not overlap.
 */
#include "platform/netconfig/NetConfig.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/shell/Spawn.h"

extern char** environ;

namespace platform {

namespace {

// Run by udhcpc at each DHCP event with the lease in its environment. Every
// value from the network is checked to be a dotted address (or a prefix
// length) before it reaches ip(8) as one quoted argument; the outcome is
// written to the status file the dashboard waits on.
const char kScript[] = R"SH(#!/bin/sh
# Applies a DHCP lease with ip(8); written by the dashboard.
PATH=/usr/sbin:/sbin:/usr/bin:/bin:$PATH
dotted() { case "$1" in ''|*[!0-9.]*) return 1 ;; esac; return 0; }
number() { case "$1" in ''|*[!0-9]*) return 1 ;; esac; return 0; }
say() { printf '%s\n' "$*" > "$DASH_NETCONFIG_STATUS.new" && mv -f "$DASH_NETCONFIG_STATUS.new" "$DASH_NETCONFIG_STATUS"; }
resolv=$(command -v resolvconf)
case "$1" in
  deconfig)
    ip -4 addr flush dev "$interface"
    [ -n "$resolv" ] && "$resolv" -d "$interface.udhcpc" 2>/dev/null
    say deconfig
    ;;
  bound|renew)
    if ! dotted "$ip"; then say "failed the lease's address is not an IPv4 address"; exit 1; fi
    prefix=32
    number "$mask" && prefix="$mask"
    ip -4 addr flush dev "$interface"
    if ! ip -4 addr add "$ip/$prefix" dev "$interface"; then say "failed ip could not add $ip/$prefix"; exit 1; fi
    for r in $router; do
      dotted "$r" && ip -4 route replace default via "$r" dev "$interface" 2>/dev/null && break
    done
    if [ -n "$resolv" ]; then
      for d in $dns; do dotted "$d" && printf 'nameserver %s\n' "$d"; done | "$resolv" -a "$interface.udhcpc" 2>/dev/null
    fi
    say "bound $ip"
    ;;
  leasefail|nak)
    say "$1"
    ;;
esac
exit 0
)SH";

// Gives the leading words of the command line, so the caller appends the same options whichever
// form is installed: one word for a standalone udhcpc, two for busybox with its applet name. An
// empty result means neither was found.
std::vector<std::string> DhcpClient() {
  const std::string udhcpc = FindProgram("udhcpc");
  if (!udhcpc.empty()) return {udhcpc};
  const std::string busybox = FindProgram("busybox");
  if (!busybox.empty()) return {busybox, "udhcpc"};
  return {};
}

std::string IpProgram() {
  std::string ip = FindProgram("ip");
  if (ip.empty())
    for (const char* p : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip"})
      if (::access(p, X_OK) == 0) return p;
  return ip;
}

// Polls every 20 ms instead of blocking in waitpid, so a child that hangs cannot hold the caller
// past the deadline. The child is checked before the clock, so even a timeout of 0 reaps one that
// has already exited. ECHILD counts as finished because nothing is left to wait for, and *status
// then keeps the caller's value. After false the child is still unreaped, and the caller has to
// kill it and wait for it.
bool WaitExit(pid_t pid, int timeoutMs, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const pid_t r = ::waitpid(pid, status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

NetConfig::NetConfig(std::vector<std::string> prefix) : prefix_(std::move(prefix)) {}

// The client has to end before the folder goes, because the script it runs on exit and the status
// file both live there. The error_code overload keeps a failed removal from throwing out of the
// destructor.
NetConfig::~NetConfig() {
  Down();
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

bool NetConfig::Available() { return !DhcpClient().empty() && !IpProgram().empty(); }

bool NetConfig::PrepareFolder() {
  if (!folder_.empty()) return true;
  std::string pattern = (std::filesystem::temp_directory_path() / "dash-netconfig-XXXXXX").string();
  // mkdtemp creates the directory with mode 0700 and replaces the six X in place, so it gets the
  // string's own buffer, which afterwards holds the real path.
  if (!::mkdtemp(pattern.data())) return false;
  folder_ = pattern;
  const std::string script = folder_ + "/lease.sh";
  {
    // The inner scope closes the stream before the client can run the script; Linux refuses to
    // execute a file that is still open for writing.
    std::ofstream out(script, std::ios::trunc);
    out << kScript;
    if (!out) return false;
  }
  // The client executes the script directly, so it needs the execute bit, which a file made by
  // ofstream lacks.
  return ::chmod(script.c_str(), 0700) == 0;
}

// Spawns prefix_ followed by the command without waiting for it, and returns the pid, which the
// caller must reap, or -1. argv and envp hold pointers into args and envText, so both vectors are
// filled completely before any address is taken; growing them afterwards would leave the pointers
// dangling.
pid_t NetConfig::Start(const std::vector<std::string>& command, const std::string& statusFile) {
  std::vector<std::string> args = prefix_;
  args.insert(args.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  // An inherited status variable is dropped, so the child sees the path given here or none at all.
  // 22 is the length of the name with its equals sign.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DASH_NETCONFIG_STATUS=", 22) != 0) envText.emplace_back(*e);
  if (!statusFile.empty()) envText.push_back("DASH_NETCONFIG_STATUS=" + statusFile);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string logFile = folder_.empty() ? "/dev/null" : folder_ + "/client.log";
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // File actions are carried out in the order they were added, so descriptor 1 is already the log
  // when it is copied to 2.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so the first word, taken from prefix_ when there is one, has
  // to be a path. Failure comes back as the return value.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Runs a short command to its end, with ten seconds to finish. Only a normal exit with code 0 is
// true; a failed spawn, a timeout and death by a signal are all false. A killed child is still
// waited for, so that no zombie stays behind.
bool NetConfig::Run(const std::vector<std::string>& command) {
  const pid_t pid = Start(command, {});
  if (pid <= 0) return false;
  int status = 0;
  if (!WaitExit(pid, 10000, &status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A missing file reads as an empty line, which Up takes as no news yet. The script renames a
// finished file into place, so a read gets a whole line, old or new.
std::string NetConfig::ReadStatus() const {
  std::ifstream in(folder_ + "/status");
  std::string line;
  std::getline(in, line);
  return line;
}

NetConfigResult NetConfig::Up(const std::string& interfaceName, int timeoutMs) {
  NetConfigResult result;
  Down();
  const std::vector<std::string> client = DhcpClient();
  const std::string ip = IpProgram();
  if (client.empty() || ip.empty()) {
    result.message = "the DHCP client (busybox udhcpc) or ip is not installed";
    return result;
  }
  // Linux interface names have at most 15 characters, since IFNAMSIZ is 16 with the terminating
  // null, and cannot contain a slash.
  if (interfaceName.empty() || interfaceName.find('/') != std::string::npos || interfaceName.size() > 15) {
    result.message = "the adapter has no usable network interface";
    return result;
  }
  if (!PrepareFolder()) {
    result.message = "no private folder for the lease script";
    return result;
  }
  // Must come before the client starts: a bound line left by an earlier run would pass for this
  // client's answer at the first poll.
  std::filesystem::remove(folder_ + "/status");
  if (!Run({ip, "link", "set", "dev", interfaceName, "up"})) {
    result.message = "could not bring " + interfaceName + " up (configuring it needs CAP_NET_ADMIN)";
    return result;
  }
  std::vector<std::string> command = client;
  // Foreground, release on exit, give up after three discovers a second apart.
  command.insert(command.end(), {"-f", "-R", "-n", "-t", "3", "-T", "1", "-A", "1", "-i", interfaceName, "-s",
                                 folder_ + "/lease.sh"});
  interface_ = interfaceName;
  pid_ = Start(command, folder_ + "/status");
  if (pid_ <= 0) {
    pid_ = -1;
    result.message = "the DHCP client could not be started";
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Two exits return directly: on a lease the client is left running, and after the client's own
  // exit there is nothing to stop. A failed script and the deadline break out to Down, because the
  // client may still be alive. Other words, such as deconfig or leasefail, match neither prefix
  // and polling goes on.
  for (;;) {
    const std::string status = ReadStatus();
    if (status.rfind("bound ", 0) == 0) {
      result.ok = true;
      // "bound " is six characters, so the rest is the address; "failed " is seven.
      result.address = status.substr(6);
      result.message = interfaceName + " holds " + result.address;
      return result;
    }
    if (status.rfind("failed ", 0) == 0) {
      result.message = status.substr(7);
      break;
    }
    int exitStatus = 0;
    if (::waitpid(pid_, &exitStatus, WNOHANG) == pid_) {
      // waitpid has reaped the child, so its number may be reused; a later Down must not signal
      // it.
      pid_ = -1;
      result.message = "no DHCP server answered on " + interfaceName;
      return result;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      result.message = "no lease on " + interfaceName + " in time";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Down();
  return result;
}

NetConfigResult NetConfig::Down() {
  NetConfigResult result;
  if (pid_ <= 0) {
    result.ok = true;
    return result;
  }
  // SIGTERM: the client releases the lease (-R) and runs the script's
  // deconfig, which removes the address.
  ::kill(pid_, SIGTERM);
  int status = 0;
  // The client has five seconds to release the lease and run its script. SIGKILL then ends it
  // without either, which the flush below partly makes up for by removing the address.
  if (!WaitExit(pid_, 5000, &status)) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  const std::string ip = IpProgram();
  // The address goes also when the client could not run its script.
  if (!ip.empty()) Run({ip, "-4", "addr", "flush", "dev", interface_});
  result.ok = true;
  result.message = "released the lease on " + interface_;
  return result;
}

}  // namespace platform
