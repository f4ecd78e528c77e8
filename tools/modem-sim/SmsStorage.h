#pragma once
// The simulated modem's message storages and message commands: "ME" and
// "SM" with capacities set by tests, reads, writes, deletions and sends in
// the shapes the dashboard parses, the notices that deliver messages, and
// the sent messages kept as SMS-SUBMIT PDUs. Adds itself to an AtModem as a
// command handler; thread-safe.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/ControlServer.h"

namespace modemsim {

// The local time now as a message's time stamp: "yy/MM/dd,hh:mm:ss+zz",
// the zone in quarter hours.
std::string TimeStampNow();

struct SimMessage {
  int status = 0;  // 0 "REC UNREAD", 1 "REC READ", 2 "STO UNSENT", 3 "STO SENT"
  std::string number;
  std::string time = TimeStampNow();  // a message made now carries the time now
  std::string center = "+4479000001";
  std::string concat;  // "ref/seq/total" or empty
  std::u16string text;
};

struct SentMessage {
  std::string number;  // as the command carried it
  int type = 0;
  std::string time;
  int coding = 2;  // "AT+HMSGL=" coding: 2 7-bit, 4 UCS-2
  std::u16string text;
  std::string pdu;   // SMS-SUBMIT, hexadecimal
  std::string body;  // the bytes as the host wrote them, without the 0x1A
};

class SmsStorage {
 public:
  explicit SmsStorage(AtModem& modem);

  // Control-socket commands (text in UTF-8, the rest of the line):
  //   sms capacity ME|SM <n>
  //   sms store ME|SM <index> <status 0-3> <number> <text>
  //   sms receive ME|SM <number> <text>      (as Receive: "+CMT:" or "+CMTI:")
  //   sms deliver CMT|CFT|CPT|CDS <priority> <number> <ref/seq/total|-> <text>
  void AttachControl(ControlServer& server);

  void SetCapacity(const std::string& mem, int capacity);
  // Stores at the first free index; -1 when full or the storage is unknown.
  int Store(const std::string& mem, const SimMessage& message);
  bool StoreAt(const std::string& mem, int index, const SimMessage& message);
  std::optional<SimMessage> Get(const std::string& mem, int index);
  std::map<int, SimMessage> Messages(const std::string& mem);

  // A new message: stored with "+CMTI:" while the host said its memory is
  // full ("AT$HMFULL=1") or `toStorage`, else delivered with "+CMT:". A full
  // storage announces index -1 and keeps nothing. Returns the index (or -1
  // for a direct delivery or a full storage).
  int Receive(const SimMessage& message, const std::string& mem = "ME", bool toStorage = false);
  // A delivered notice: "+CMT: ", "+CFT: ", "+CPT: " (number, time, priority,
  // multipart) or "+CDS: " (number, time, multipart), then the UCS-2 body
  // line unless `withBody` is false.
  void Deliver(const std::string& code, const SimMessage& message, int priority = 0,
               bool withBody = true);
  static std::string NoticeHeader(const std::string& code, const SimMessage& message,
                                  int priority);

  std::vector<SentMessage> Sent();
  bool HostMemoryFull();
  bool ReadMarks();
  std::string Center();

 private:
  struct Storage {
    int capacity = 0;
    std::map<int, SimMessage> slots;
  };
  bool Handle(const std::string& command, AtReply& reply);
  bool Control(const std::string& line, std::string& reply);
  AtReply Submit(const std::string& body, bool cancelled, const std::string& number, int type,
                 const std::string& time);
  AtReply Write(const std::string& body, bool cancelled, SimMessage header);
  // The body's UCS-2 text: a zero byte before each hexadecimal digit.
  static bool DecodeBody(const std::string& body, std::u16string& text);
  std::string CmgrLine(const SimMessage& m, bool cdma) const;
  Storage* Find(const std::string& mem);
  int FirstFree(const Storage& s) const;

  AtModem& modem_;
  std::mutex m_;
  std::map<std::string, Storage> storages_;
  std::string read_ = "ME", write_ = "ME", receive_ = "ME";
  int coding_ = 2;
  bool report_ = false;
  bool hostFull_ = false;
  bool readMarks_ = false;
  std::string center_ = "+4479000001";
  uint8_t reference_ = 0;
  std::vector<SentMessage> sent_;
};

}  // namespace modemsim
