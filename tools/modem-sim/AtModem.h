#pragma once
// The simulated modem's AT side: an AT command port on a pseudo-terminal and
// a second pseudo-terminal as the data port, with the modem's state, and a
// control interface for tests (inject unsolicited codes, also in the middle
// of an answer; delay, drop or garble an answer; answer with an error;
// unplug).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/modem-sim/SimNetwork.h"

namespace modemsim {

struct AtModemState {
  std::string netType = "WCDMA";  // "WCDMA" or "CDMA2000"
  int hmin = 0;                   // provisioning state of "$HMIN: s,c"
  int hminCount = 0;
  int rssi = 20;                  // first value of "+CSQ: r,b"
  std::string operatorName = "Orvo Net";  // empty: "+COPS: 0" without a name
  bool radioOn = false;
  bool echo = true;
  // Echo each character as it arrives, as a modem echoes typing (the
  // terminal's paced sender waits for these), instead of the line at CR.
  bool charEcho = false;
  int smsReady = 1;   // "$CSMSS: n"
  int pbReady = 1;    // "$CPBSS: n"
  bool announceReady = false;  // after a "0" readiness answer, say "+CSMSS: 1" / "+CPBSS: 1"
  int handset = 0;
  std::string firmware = "V1.0.2 Build 0417";
  std::string serial = "35693803564380";  // IMEI without its check digit (WCDMA), ESN (CDMA2000)
  std::string meid = "A1000009ABCDEF";
  std::string mdn = "5551230001";
  std::string voiceMailCount = "2";
  int voiceMailIndex = 3;
  int cad = 0;
  int sysMode = 2, acqOrder = 0;
  int simLock = 0;
  int voicePrivacy = 0;  // "AT+CPRIV=n" (in a call) or "AT$HVPRIV=n"
  int volume = 0;
  bool pcOnline = false;
  SimNetwork network;  // announced once the radio is on, and on each change
  SimPin pin;
};

// What a command handler added beside the built-in commands answers: the
// lines of the answer, unsolicited codes written after it, and, for commands
// that take a body ("AT+CMGS=", "AT+CMGW="), the handler of the body: the
// modem then writes the prompt "> " and collects bytes up to 0x1A (ESC
// cancels) before it answers with what `onBody` returns.
struct AtReply {
  std::vector<std::string> lines;
  std::vector<std::string> after;
  std::function<AtReply(const std::string& body, bool cancelled)> onBody;
};
// Answers `command` (as received, without its CR) and returns true, or
// returns false for a command it does not know. Runs on the modem's thread
// without the modem's lock.
using AtCommandHandler = std::function<bool(const std::string& command, AtReply& reply)>;

enum class Fault {
  None,
  Drop,      // no answer at all
  Garble,    // noise and no final result
  Error,     // "ERROR"
  CmeError,  // "+CME ERROR: n"
  CmsError,  // "+CMS ERROR: n"
  Hold,      // the answer waits until ReleaseHeld
  Delay,     // the answer is written after the given milliseconds (real time)
};

class AtModem {
 public:
  AtModem();
  ~AtModem();
  AtModem(const AtModem&) = delete;
  AtModem& operator=(const AtModem&) = delete;

  // Creates both pseudo-terminals and starts answering. False on failure.
  bool Start();
  // Closes the ports (the modem is unplugged) and removes its registration.
  void Unplug();
  bool Running() const;
  std::string AtPortPath() const { return atPath_; }
  std::string DataPortPath() const { return dataPath_; }

  // Registers the modem's interfaces as simulated devices in `folder`; they
  // are removed by Unplug and by the destructor.
  bool Register(const std::string& folder, const std::string& name, const std::string& description,
                const std::string& pid);
  // Registers three more interfaces under the ids the diagnostics window
  // searches ("USB\VID_201E&PID_1001&MI_00" to MI_02: the data port, the AT
  // port and a diagnostics interface without a port), so its checks find
  // the simulated modem. Removed with the others.
  bool RegisterDiagnosticsIds(const std::string& folder, const std::string& name);
  void Unregister();

  // Handlers asked before the answerers and the built-in commands, in the
  // order added, without the modem's lock: for parts that write unsolicited
  // codes after their answer or take a message body.
  void AddCommandHandler(AtCommandHandler handler);
  // Sees each byte of the AT port before the command parser (a data call's
  // bytes go on line instead); true when it took the byte. Runs on the
  // modem's thread without the modem's lock.
  using ByteFilter = std::function<bool(char c)>;
  void SetByteFilter(ByteFilter filter);

  // State.
  AtModemState State();
  void Update(const std::function<void(AtModemState&)>& change);
  // Announces the network state (while the radio is on).
  void Announce();

  // Control.
  void Inject(const std::string& line);  // an unsolicited code now
  // An unsolicited code written after the first line of the next answer to a
  // command starting with `commandPrefix`.
  void InjectIntoAnswer(const std::string& commandPrefix, const std::string& line);
  void WriteRaw(const std::string& bytes);
  // The next `times` answers to commands starting with `commandPrefix`;
  // `value` is the error number of CmeError and the milliseconds of Delay.
  void SetFault(const std::string& commandPrefix, Fault fault, int times = 1, int value = 0);
  void ClearFaults();
  // Writes every held answer.
  void ReleaseHeld();
  size_t HeldAnswers();

  // The data port: `handler` gets what the host writes there and returns
  // the bytes to answer (unset: what arrives is dropped). Runs on the
  // modem's thread without its lock.
  void SetDataHandler(std::function<std::string(const std::string& bytes)> handler);
  // Writes `bytes` to the data port.
  void WriteData(const std::string& bytes);

  // Commands received so far, without their CR.
  std::vector<std::string> Commands();
  void ClearCommands();
  // Waits (real time, as a safety bound) until `n` commands have arrived.
  bool WaitForCommands(size_t n, int timeoutMs);
  // Total bytes written to the AT port.
  uint64_t BytesWritten() const;

  // A part of the modem kept in its own class (a phonebook, ...): asked
  // first for every command that no fault took, under the modem's lock; it
  // fills the answer's lines and returns true when the command is its own.
  using Answerer = std::function<bool(const std::string& command, std::vector<std::string>& lines)>;
  void AddAnswerer(Answerer answerer);

 private:
  struct FaultRule {
    std::string prefix;
    Fault fault;
    int times;
    int cme;
  };
  void Run();
  void Handle(const std::string& command);
  std::vector<std::string> Answer(const std::string& command, std::vector<std::string>& after);
  void Write(const std::string& bytes);
  void WriteReply(const AtReply& reply);
  void CloseFds();

  mutable std::mutex m_;
  std::condition_variable cv_;
  AtModemState state_;
  std::vector<FaultRule> faults_;
  std::vector<std::pair<std::string, std::string>> injections_;
  std::deque<std::string> held_;
  std::vector<std::string> commands_;
  std::vector<AtCommandHandler> handlers_;
  ByteFilter byteFilter_;
  // While a body is collected: its handler and the bytes so far.
  std::function<AtReply(const std::string&, bool)> bodyHandler_;
  std::string body_;
  std::vector<Answerer> answerers_;
  std::function<std::string(const std::string&)> dataHandler_;
  std::mutex writeM_;
  uint64_t written_ = 0;

  int atMaster_ = -1, atSlave_ = -1, dataMaster_ = -1, dataSlave_ = -1, wakeFd_ = -1;
  std::string atPath_, dataPath_;
  std::vector<std::string> registered_;
  std::thread thread_;
  bool running_ = false;
};

}  // namespace modemsim
