#pragma once
// The simulated modem's data connection side: the dial dialogue on the data
// port ("AT" answered OK, "ATD<number>" answered CONNECT, or as the test
// sets NO CARRIER, BUSY or nothing; after CONNECT the line is held, what
// arrives dropped, until it is dropped), and the AT commands of the
// connection dialogs: "AT+CGDCONT=1,"IP","<apn>"" (keeps the APN),
// "AT+GETERROR?" (a settable text, or "+CME ERROR: 100" when it is empty),
// "AT+PHPREF=<1..4>" (changes what "AT$SYSCONFIG?" reports), "AT+COPS=?"
// (a settable list in the usual shape), "AT+COPS=0" and
// "AT+COPS=1,2,"<id>"".

#include <mutex>
#include <string>
#include <vector>

#include "tools/modem-sim/AtModem.h"

namespace modemsim {

class DialupSim {
 public:
  enum class DialAnswer { Connect, NoCarrier, Busy, Silence };
  static constexpr const char* kDefaultOperators =
      "+COPS: (2,\"Orvo Net Long\",\"Orvo Net\",\"31001\",2),(1,\"Talvex Long\",\"Talvex\",\"31002\",0),"
      "(3,\"Nimb Long\",\"Nimb\",\"31003\",1),,(0,1,3,4),(0,1,2)";

  explicit DialupSim(AtModem& modem);

  void SetDialAnswer(DialAnswer answer);
  // The text after "+GETERROR: " (empty: "+CME ERROR: 100").
  void SetErrorText(const std::string& text);
  // The first answer line of "AT+COPS=?".
  void SetOperators(const std::string& line);

  std::string Apn();
  int CgdcontCount();
  std::vector<std::string> Dialled();
  // The registration asked last: "0" automatic, or the numeric id.
  std::string Registration();
  bool LineHeld();
  // The network ends the call: "NO CARRIER" on the data port.
  void DropLine();
  // The host closed the port: the call ends without a word (the simulator
  // keeps the port's other end open, so it cannot see the close itself).
  void ReleaseLine();

 private:
  std::string OnData(const std::string& bytes);
  bool OnCommand(const std::string& command, AtReply& reply);

  AtModem& modem_;
  std::mutex m_;
  DialAnswer answer_ = DialAnswer::Connect;
  std::string errorText_ = "SUCCESS";
  std::string operators_ = kDefaultOperators;
  std::string apn_;
  int cgdcont_ = 0;
  std::vector<std::string> dialled_;
  std::string registration_;
  std::string pending_;
  bool held_ = false;
};

}  // namespace modemsim
