#pragma once
// The simulated modem's voice side: outgoing calls ("AT+CDV<n>", the
// emergency form "AT+CDVE=<n>,9"), answering ("AT$QCCAV"), hanging up
// ("AT+CHV0"), flash ("AT+CFlash"), keypad tones ("AT+VTS=\"k\";", recorded),
// the speaker level ("AT+CLVL="), voice privacy ("AT$HVPRIV?", "AT$HVPRIV=",
// "AT+CPRIV=", announced as "+HVPRIV: n"), the SIM lock and PIN change
// ("AT+CLCK=\"SC\",0|1,\"pin\"", "AT+CPWD=\"SC\",\"old\",\"new\"") and
// over-the-air activation: "*228" or "*22801" dialled in provisioning state
// 2 is the activation service, whose tones are recorded; Program() reports
// "Programming Successful" (provisioning state 0) or "Programming
// Unsuccessful", and the network then ends the call.
//
// Incoming calls ring with "RING" and "+CLIP: \"n\",145" every ring period
// until answered or ended; a call that arrives during a call is a waiting
// call ("+CCWA"-less: a lone "+CLIP"). The far end hangs up with
// "HANDSET_NOTIFY: 5" (or "NO CARRIER" when asked).
//
// Control (socket verb "voice"):
//   voice ring <number> [<period ms>]    an incoming call
//   voice waiting <number>               a second caller during a call
//   voice remote-hangup [nocarrier]      the far end ends the call
//   voice handset <n>                    "HANDSET_NOTIFY: n"
//   voice cdtext <text>                  "+CDTEXT: \"text\",0"
//   voice program ok|fail                the network's activation result
//   voice show                           "ok" state=<s> number=<n> tones=<t> volume=<v>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/ControlServer.h"

namespace modemsim {

class VoiceSim {
 public:
  enum class CallState { Idle, Ringing, Connected };

  VoiceSim() = default;
  ~VoiceSim();
  VoiceSim(const VoiceSim&) = delete;
  VoiceSim& operator=(const VoiceSim&) = delete;

  // Answers the voice, privacy, lock and PIN-change commands of `modem`.
  void Attach(AtModem& modem);
  void AttachControl(ControlServer& server);

  // An incoming call: RING and +CLIP every `periodMs` until answered or ended.
  void Ring(const std::string& number, int periodMs = 3000);
  // A second caller while a call is connected (one "+CLIP").
  void Waiting(const std::string& number);
  // The far end hangs up: "HANDSET_NOTIFY: 5", or "NO CARRIER".
  void RemoteHangUp(bool noCarrier = false);
  // The network's activation result; the call then ends ("HANDSET_NOTIFY: 5").
  void Program(bool success);
  // Reports the result on its own once `tones` tones reached the activation
  // service (0: only Program() does).
  void ProgramAfterTones(int tones, bool success);

  CallState State();
  std::string Number();
  bool Activation();
  // Tones sent during calls, in order; flashes; speaker levels set.
  std::vector<std::string> Tones();
  int Flashes();
  std::vector<int> Volumes();
  int Privacy();
  void SetPrivacy(int value);

 private:
  bool Handle(const std::string& command, AtReply& reply);
  void StopRinger();
  void RingLoop(std::string number, int periodMs);

  AtModem* modem_ = nullptr;
  std::mutex m_;
  // Held while a ring or the far end's hang-up is written (taken before m_).
  std::mutex ringWrite_;
  std::condition_variable cv_;
  CallState state_ = CallState::Idle;
  std::string number_;
  bool activation_ = false;
  std::vector<std::string> tones_;
  int activationTones_ = 0;
  int programAfter_ = 0;
  bool programSuccess_ = true;
  int flashes_ = 0;
  std::vector<int> volumes_;
  int privacy_ = 0;
  bool ringing_ = false;
  std::thread ringer_;
};

}  // namespace modemsim
