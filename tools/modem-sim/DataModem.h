#pragma once
// The simulated modem's dial-up data side on its AT port, as a terminal
// program meets it: ATZ, AT&F, ATI, ATD (T, P) with a result after a
// settable delay (CONNECT <speed>, or a set BUSY, NO CARRIER, NO ANSWER,
// NO DIALTONE); a byte while dialing aborts the call. On line, every byte
// goes to a remote side run from a script of texts to send and texts to
// await, with a log of what it received; "+++" between guard times of quiet
// returns to command mode (OK), where ATO goes back on line and ATH hangs
// up. Tests drop the carrier and ring on request.
//
// Voice dialing (ATD...;) is not taken here.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/ControlServer.h"

namespace modemsim {

class DataModem {
 public:
  enum class State { Command, Dialing, Online, OnlineCommand };
  struct RemoteStep {
    bool send;         // true: the remote sends `text`; false: it awaits it
    std::string text;
  };

  // Takes the data commands and the bytes of `modem`'s AT port.
  explicit DataModem(AtModem& modem);
  ~DataModem();
  DataModem(const DataModem&) = delete;
  DataModem& operator=(const DataModem&) = delete;

  // Control commands "data ...":
  //   data delay <ms>            dialing lasts this long (default 200)
  //   data result <text>         the next dial's result (queued; default CONNECT 9600)
  //   data guard <ms>            the escape's guard time (default 1000)
  //   data send <text>           a remote step: send (\r \n \\ \xNN escapes)
  //   data await <text>          a remote step: wait until received
  //   data clear                 no remote steps, empty log
  //   data drop | data ring      carrier lost ("NO CARRIER") | "RING"
  //   data log | data state | data dialed
  void AttachControl(ControlServer& server);

  void SetDialDelay(int ms);
  void SetGuardTime(int ms);
  void QueueResult(const std::string& result);
  void AddRemoteStep(RemoteStep step);
  void ClearRemote();
  void DropCarrier();
  void Ring();

  State state();
  // What the remote side received while on line.
  std::string Log();
  // The numbers dialed (as given after ATD, with T or P removed).
  std::vector<std::string> Dialed();
  // Waits (real time) until the log holds `text`.
  bool WaitForLog(const std::string& text, int timeoutMs);
  bool WaitForState(State state, int timeoutMs);

 private:
  using Clock = std::chrono::steady_clock;
  bool Command(const std::string& command, AtReply& reply);
  bool Byte(char c);
  bool Control(const std::string& line, std::string& reply);
  void Run();
  void RunRemoteLocked(std::string& out);

  AtModem& modem_;
  std::mutex m_;
  std::condition_variable cv_;
  State state_ = State::Command;
  int dialDelayMs_ = 200;
  int guardMs_ = 1000;
  std::deque<std::string> results_;
  std::string speed_ = "9600";
  Clock::time_point dialEnd_;
  Clock::time_point lastByte_;
  int plusCount_ = 0;
  std::vector<RemoteStep> steps_;
  size_t step_ = 0;
  size_t awaitFrom_ = 0;
  std::string log_;
  std::vector<std::string> dialed_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace modemsim
