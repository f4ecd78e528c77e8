#pragma once
// The stand-in for what the system does when the modem's network adapter
// comes up: the adapter's network interface is brought up and a DHCP client
// (busybox's udhcpc) runs on it, with our own script applying the lease
// through ip(8): the address, the default route, and the name servers
// through resolvconf where it is installed. Down releases the lease and
// removes the address. Both block (the DHCP exchange takes seconds): call
// them on a worker thread. Configuring an interface needs CAP_NET_ADMIN.

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

struct NetConfigResult {
  bool ok = false;
  std::string address;  // the lease's address when ok
  std::string message;  // what happened, one line
};

class NetConfig {
 public:
  // `prefix` goes before every program started (tests run them inside a
  // network namespace: {"/usr/sbin/ip", "netns", "exec", "<name>"}).
  explicit NetConfig(std::vector<std::string> prefix = {});
  ~NetConfig();
  NetConfig(const NetConfig&) = delete;
  NetConfig& operator=(const NetConfig&) = delete;

  // True when the DHCP client and ip(8) are installed.
  static bool Available();

  // Brings `interfaceName` up and waits up to `timeoutMs` for a lease; the
  // client stays running (it renews the lease) until Down. A running client
  // of an earlier Up is ended first.
  NetConfigResult Up(const std::string& interfaceName, int timeoutMs = 20000);
  // Releases the lease and removes the interface's addresses; nothing when
  // no client runs.
  NetConfigResult Down();
  bool Running() const { return pid_ > 0; }

 private:
  bool Run(const std::vector<std::string>& command);
  pid_t Start(const std::vector<std::string>& command, const std::string& statusFile);
  std::string ReadStatus() const;
  bool PrepareFolder();

  std::vector<std::string> prefix_;
  std::string folder_;  // private folder: the lease script and its status file
  std::string interface_;
  pid_t pid_ = -1;
};

}  // namespace platform
