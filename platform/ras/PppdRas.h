#pragma once
// The dial-up service on Linux: the phone book is our EntryStore, a dial
// starts pppd on the modem's data port with our own argument vector
// (BuildPppdArgs): the number only in a private chat script, the password
// only through a pipe. Dial states come from pppd's log lines on a pipe and
// its exit status; statistics from the interface's counters under a sysfs
// root; hang-up is SIGTERM (SIGKILL after five seconds) and a wait.

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ras/EntryStore.h"
#include "platform/ras/Ras.h"

namespace platform::ras {

class PppdRas : public IRas {
 public:
  struct Config {
    std::string pppd = "/usr/sbin/pppd";
    std::string chat = "/usr/sbin/chat";
    std::string entriesPath;                // empty: EntryStore::DefaultPath()
    std::string netRoot = "/sys/class/net";  // the interfaces' folders
    std::string scriptRoot;                 // where private script folders go; empty: $XDG_RUNTIME_DIR or /tmp
  };

  // `findTty`: the modem's data port ("/dev/..."), empty when there is none.
  explicit PppdRas(std::function<std::string()> findTty);
  PppdRas(std::function<std::string()> findTty, Config config);
  PppdRas(const PppdRas&) = delete;
  PppdRas& operator=(const PppdRas&) = delete;
  ~PppdRas() override;

  uint32_t EnumEntries(std::vector<WString>& names) override;
  uint32_t GetEntryProperties(const WString& name, Entry& entry) override;
  uint32_t SetEntryProperties(const Entry& entry) override;
  uint32_t GetEntryDialParams(DialParams& params) override;
  uint32_t SetEntryDialParams(const DialParams& params) override;
  uint32_t Dial(const DialParams& params, std::function<void(uint32_t, uint32_t)> notify, Handle& handle) override;
  uint32_t GetConnectStatus(Handle handle, ConnStatus& status) override;
  uint32_t GetConnectionStatistics(Handle handle, Stats& stats) override;
  uint32_t HangUp(Handle handle) override;
  WString ErrorString(uint32_t error) override;

  EntryStore& Entries() { return entries_; }
  // pppd's log lines of a connection so far (tests, diagnostics).
  std::vector<std::string> LogLines(Handle handle);
  // pppd's exit status once it ended (-1 while it runs).
  int ExitStatus(Handle handle);
  // The chat script's text for `number` (the dial dialogue with the modem).
  static std::string ChatScript(const std::string& number);
  // Whether `number` can stand in the chat script: no quote, backslash,
  // caret or control character.
  static bool NumberSafe(const WString& number);

 private:
  struct Connection {
    std::mutex m;
    std::condition_variable cv;
    pid_t pid = -1;
    bool exited = false;
    int exitStatus = -1;
    bool notifyOn = true;
    uint32_t state = kStateOpenPort;
    uint32_t error = 0;
    bool connected = false;
    uint64_t connectedAt = 0;  // clock ticks
    std::string interfaceName;
    std::string scriptDir;
    std::vector<std::string> log;
    std::function<void(uint32_t, uint32_t)> notify;
    std::thread reader;
  };
  void ReadLog(std::shared_ptr<Connection> c, int fd);
  void Notify(Connection& c, uint32_t state, uint32_t error);
  void End(std::shared_ptr<Connection> c);
  std::shared_ptr<Connection> Find(Handle handle);

  std::function<std::string()> findTty_;
  Config config_;
  EntryStore entries_;
  std::mutex m_;
  std::map<Handle, std::shared_ptr<Connection>> connections_;
  Handle next_ = 0;
};

}  // namespace platform::ras
