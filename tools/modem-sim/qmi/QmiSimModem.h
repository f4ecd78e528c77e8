#pragma once
// The simulated modem's QMI services: DMS (identity, capabilities, power,
// event report), NAS (signal strength, serving system, event report) and
// WDS (packet-data session, status, channel rate, event report, abort,
// reset, profiles). Bytes in, bytes out: Handle takes one service request
// and returns the response and any indications it causes. State is kept
// under a lock, so tests may change it while a connection is served.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace modemsim {

// One service message leaving the modem: to the requesting client, or to
// every client of the service (clientId 0xFF).
struct QmiOut {
  uint8_t service = 0;
  uint8_t clientId = 0;
  std::vector<uint8_t> sdu;
};

struct SimProfile {
  uint8_t type = 0;  // 0 3GPP
  uint8_t index = 0;
  std::string name;
  std::string apn;
  std::string username;
};

class QmiSimModem {
 public:
  QmiSimModem();

  // One request SDU (7-byte header and TLVs) from `clientId` of `service`.
  std::vector<QmiOut> Handle(uint8_t service, uint8_t clientId, const std::vector<uint8_t>& sdu);

  // State the tests set.
  void SetSignal(int8_t dbm, uint8_t radioInterface);
  void SetPower(uint8_t status, uint8_t battery);
  // Credentials the network checks on a session start (empty: any).
  void SetRequiredCredentials(const std::string& username, const std::string& password);
  bool SessionActive();
  // What the clients asked to be told (the set-event-report requests).
  bool SignalReporting();
  bool PowerReporting();
  bool StatisticsReporting();
  uint32_t PacketDataHandle();
  std::vector<SimProfile> Profiles();
  // What the last start request carried (the tests check the bytes arrived whole).
  std::string LastApn();
  std::string LastUsername();
  std::string LastPassword();

  // A start request is held (no answer) until an abort names its
  // transaction id; the held start then fails with "Aborted".
  void HoldNextStart(bool hold);
  bool StartHeld();
  // The statistics period (seconds) the clients asked for; 0: none.
  uint8_t StatisticsPeriod();
  // The network drops the packet-data call: the status indication to send
  // (status 1 without reconfiguration ends the session).
  QmiOut NetworkDrop(uint8_t status, uint8_t reconfiguration);

  // Indications as the modem would send them (to every client of the service).
  QmiOut SignalIndication();            // NAS event report, signal strength
  QmiOut PowerIndication();             // DMS event report, power state
  QmiOut PacketStatusIndication(uint8_t clientId);  // WDS packet service status
  QmiOut StatisticsIndication(uint32_t txOk, uint32_t rxOk);  // WDS event report, packet counts
  QmiOut ChannelRateIndication(uint32_t txRate, uint32_t rxRate, uint8_t bearer);  // WDS event report
  QmiOut ServingSystemIndication();     // NAS serving system

  // Builds a response SDU with the result TLV and `tlvs` (already encoded).
  static std::vector<uint8_t> Response(uint16_t transactionId, uint16_t messageId, uint16_t result,
                                       uint16_t error, const std::vector<uint8_t>& tlvs);
  static std::vector<uint8_t> Indication(uint16_t messageId, const std::vector<uint8_t>& tlvs);
  static void AddTlv(std::vector<uint8_t>& out, uint8_t type, const std::vector<uint8_t>& value);

 private:
  std::vector<uint8_t> Dms(uint16_t tid, uint16_t id, const std::vector<uint8_t>& tlvs, uint16_t& error);
  std::vector<uint8_t> Nas(uint16_t tid, uint16_t id, const std::vector<uint8_t>& tlvs, uint16_t& error);
  std::vector<uint8_t> ServingSystemTlvs() const;
  std::vector<uint8_t> Wds(uint8_t clientId, uint16_t tid, uint16_t id, const std::vector<uint8_t>& tlvs,
                           uint16_t& error, std::vector<QmiOut>& extra, bool& answer);

  std::mutex m_;
  int8_t signalDbm_ = -71;
  uint8_t radioInterface_ = 5;
  uint8_t powerStatus_ = 0;
  uint8_t battery_ = 100;
  bool session_ = false;
  bool signalReport_ = false, powerReport_ = false, statsReport_ = false;
  uint32_t handle_ = 0;
  uint32_t nextHandle_ = 0x1A2B3C01;
  std::string requiredUser_, requiredPassword_;
  std::string lastApn_, lastUser_, lastPassword_;
  std::vector<SimProfile> profiles_;
  uint8_t statsPeriod_ = 0;
  bool holdStart_ = false;
  bool startHeld_ = false;
  uint16_t heldStartTid_ = 0;
  uint8_t heldStartClient_ = 0;
};

}  // namespace modemsim
