#pragma once
// The simulated modem's QMI device. Speaks QMUX on any number of
// connections: a SOCK_SEQPACKET Unix socket it listens on (the dashboard's
// "unix:<path>" device), a pseudo-terminal (for peer tools that open a
// device path, such as qmicli), or a descriptor handed in (one end of a
// socketpair in tests). The control service allocates and releases client
// ids (shared by all connections, as on a real device) and answers version
// info and sync; DMS, NAS and WDS requests go to QmiSimModem.
//
// Control for tests: inject indications or raw bytes, refuse or drop the
// answer to a request, hold answers back or delay them, and unplug.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/qmidevice/QmuxParser.h"
#include "tools/modem-sim/qmi/QmiSimModem.h"

namespace modemsim {

// The hardware id of the modem's network adapter.
constexpr const char* kQmiAdapterHardwareId = "USB\\VID_1614&PID_7002&MI_01";

class QmiSimulator {
 public:
  QmiSimulator();
  ~QmiSimulator();
  QmiSimulator(const QmiSimulator&) = delete;
  QmiSimulator& operator=(const QmiSimulator&) = delete;

  // Listens on a SOCK_SEQPACKET socket at `path`.
  bool ListenSocket(const std::string& path);
  // Opens a pseudo-terminal; returns the path a client opens ("/dev/pts/N").
  std::string OpenPty();
  // Serves an already-open descriptor (taken over).
  bool AttachFd(int fd);
  // The device string a client opens: "unix:<path>" or the pty path.
  std::string DevicePath() const;

  // Registers the QMI network adapter in the simulated-device folder under
  // `name`; Unplug removes it.
  // `net` names the adapter's network interface (empty: none).
  bool RegisterAdapter(const std::string& folder, const std::string& name, const std::string& friendlyName,
                       const std::string& description = "Mobile Broadband Network Adapter",
                       const std::string& net = "");
  // Gives the registered adapter another friendly name (the device list
  // changes as when the user renames the adapter).
  bool SetAdapterFriendlyName(const std::string& friendlyName);
  // Closes every connection and the listener, and unregisters the adapter.
  void Unplug();

  QmiSimModem& Modem() { return modem_; }

  // Changes the modem's state and, when a client asked for event reports,
  // sends the indication a modem would send.
  void SetSignal(int8_t dbm, uint8_t radioInterface);
  void SetPower(uint8_t status, uint8_t battery);
  void ReportStatistics(uint32_t txOk, uint32_t rxOk);

  void Inject(const QmiOut& message);
  void InjectIndication(uint8_t service, uint16_t messageId, const std::vector<uint8_t>& tlvs);
  void SendRaw(const std::vector<uint8_t>& bytes);
  // The next request of that service and message id is answered with result
  // 1 and `error` / not answered at all.
  void RefuseNext(uint8_t service, uint16_t messageId, uint16_t error);
  void DropNext(uint8_t service, uint16_t messageId);
  // While held, answers are kept back until ReleaseAnswers.
  void HoldAnswers(bool hold);
  void ReleaseAnswers();
  // Every answer waits `ms` real milliseconds (0: none).
  void SetAnswerDelay(uint32_t ms);

  // Counters for tests.
  size_t RequestCount(uint8_t service, uint16_t messageId);
  size_t ClientCount(uint8_t service);
  size_t CtlRequestCount(uint16_t messageId);

 private:
  struct Connection {
    int fd = -1;
    bool isSocket = false;
    std::unique_ptr<platform::QmuxParser> parser;
  };
  struct Pending {
    int connection;
    std::vector<uint8_t> frame;
    uint64_t due;  // ms of the steady clock; 0 = at once
  };

  void Loop();
  void Wake();
  int AddConnection(int fd, bool isSocket);
  void CloseConnection(int id);
  void OnFrame(int connection, platform::QmuxFrame&& frame);
  void OnCtl(int connection, const platform::QmuxFrame& frame);
  void Route(int connection, const QmiOut& out, bool isAnswer);
  void WriteFrame(int connection, const std::vector<uint8_t>& frame);
  static uint64_t NowMs();

  QmiSimModem modem_;
  std::recursive_mutex m_;
  std::map<int, Connection> connections_;
  int nextConnection_ = 1;
  int listenFd_ = -1;
  int ptyMaster_ = -1;
  int ptySlaveKeep_ = -1;
  std::string socketPath_, ptyPath_, deviceFile_;
  std::string adapterFolder_, adapterName_, adapterDescription_, adapterNet_;
  std::map<std::pair<uint8_t, uint8_t>, int> clients_;  // (service, client id) -> connection
  std::map<std::pair<uint8_t, uint16_t>, uint16_t> refuse_;
  std::set<std::pair<uint8_t, uint16_t>> drop_;
  std::map<std::pair<uint8_t, uint16_t>, size_t> requests_;
  std::map<uint16_t, size_t> ctlRequests_;
  bool hold_ = false;
  uint32_t delayMs_ = 0;
  std::vector<Pending> pending_;
  int wakeFd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace modemsim
