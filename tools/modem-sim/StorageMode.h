#pragma once
// The simulated modem in its storage mode: it shows only its storage
// interface ("USB\VID_1614&PID_0800&MI_03") with a SCSI target on a Unix
// socket, and a CD-ROM drive. The target takes one CDB a datagram and
// answers one status byte: good status, or CHECK CONDITION while refusals
// are asked for and for commands it does not know. START STOP UNIT with
// LoEj set ejects the disk: the storage devices are unregistered, and the
// caller brings the modem up with its modem interfaces.

#include <signal.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace modemsim {

class StorageMode {
 public:
  // `folder`, `name`: where and under which name the devices register;
  // `diskName`: the CD-ROM drive's friendly name.
  StorageMode(std::string folder, std::string name, std::string diskName);
  ~StorageMode();
  StorageMode(const StorageMode&) = delete;
  StorageMode& operator=(const StorageMode&) = delete;

  // Listens on "<folder>/<name>-scsi.sock" and registers the two devices.
  bool Start();
  // Stops serving and removes the registrations.
  void Stop();

  // The next `n` commands are answered with CHECK CONDITION.
  void RefuseNext(int n);
  // Called with each command as it arrives (from the serving thread).
  void OnCommand(std::function<void(const std::vector<uint8_t>&)> hook);
  std::vector<std::vector<uint8_t>> Commands();
  bool Ejected();
  // Waits up to `ms` for the eject; true when it happened.
  bool WaitForEject(int ms);
  std::string Target() const { return "unix:" + socketPath_; }

 private:
  void Serve();
  uint8_t Answer(const std::vector<uint8_t>& cdb);

  std::string folder_, name_, diskName_, socketPath_;
  std::vector<std::string> registered_;
  int listenFd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::vector<uint8_t>> commands_;
  std::function<void(const std::vector<uint8_t>&)> hook_;
  int refuse_ = 0;
  bool ejected_ = false;
};

// "1E 00 00 00 00 00": a command as the simulator logs it.
std::string CdbText(const std::vector<uint8_t>& cdb);

}  // namespace modemsim

namespace modemsim {

enum class StorageModeEnd { Ejected, Stopped, Failed };

// The program's storage phase: registers the disk in `folder`, prints
// "scsi=<target>" and then "cdb=<bytes>" for every command, flushed, and
// serves until the disk is ejected or a signal of `stopSignals` (blocked by
// the caller) arrives.
StorageModeEnd RunStorageMode(const std::string& folder, const std::string& name, const std::string& diskName,
                              int refuse, const sigset_t& stopSignals);

}  // namespace modemsim
