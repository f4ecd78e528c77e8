#pragma once
// The simulated modem's phonebooks: the device memory ("ME") and the SIM's
// ("SM"), each with a capacity, entries (index, number, type, UTF-16 name)
// and length limits, reached with "AT+CPBS", "AT+CPBR" and "AT+CPBW" in the
// character set chosen with "AT+CSCS" ("UCS2": names as hexadecimal UTF-16
// units; "IRA"/"GSM": names as plain text). Refusals use the "+CME ERROR:"
// numbers of 27.007: 10 SIM not inserted, 20 memory full, 21 invalid index,
// 22 not found, 24 text string too long, 25 invalid characters in text
// string, 26 dial string too long.
//
// Control (socket verb "pb"):
//   pb load ME|SM <index> <number> [<name in UTF-8>]   an entry (type 145 for '+')
//   pb show ME|SM                                      "ok" and the entries: index,number,type,name | ...
//   pb clear ME|SM
//   pb capacity ME|SM <n>
//   pb limits ME|SM <number length> <name length>
//   pb sim present|absent
//   pb hex upper|lower                                 case of the hex names it writes
//   pb empty ok|cme22                                  answer to reading an empty index
//   pb refuse <command prefix> <n> <cme number|error>  the n-th matching command from now

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/ControlServer.h"

namespace modemsim {

class PhonebookSim {
 public:
  struct Entry {
    std::string number;
    int type = 129;
    std::u16string name;
    bool operator==(const Entry&) const = default;
  };
  struct Storage {
    int capacity = 0;
    size_t numberMax = 0;
    size_t nameMax = 0;
    std::map<int, Entry> entries;
  };
  enum class EmptyAnswer { Ok, NotFound };

  PhonebookSim();
  // Answers the phonebook and character-set commands of `modem`.
  void Attach(AtModem& modem);
  // Takes the "pb" verb of `server`.
  void AttachControl(ControlServer& server);

  // Storages are "ME" and "SM".
  void Load(const std::string& storage, int index, const Entry& entry);
  void Clear(const std::string& storage);
  void SetCapacity(const std::string& storage, int capacity);
  void SetLimits(const std::string& storage, size_t numberMax, size_t nameMax);
  void SetSimPresent(bool present);
  void SetLowerHex(bool lower);
  void SetEmptyAnswer(EmptyAnswer answer);
  void SetCharset(const std::string& charset);
  // The n-th command (counted from now) starting with `prefix` gets
  // "+CME ERROR: cme" (cme < 0: "ERROR").
  void RefuseNth(const std::string& prefix, int n, int cme);
  std::map<int, Entry> Entries(const std::string& storage);
  std::string Charset();
  std::string Selected();

  bool Answer(const std::string& command, std::vector<std::string>& lines);
  // One control line ("pb ..."); false when the verb is not "pb".
  bool Control(const std::string& line, std::string& reply);

 private:
  struct Refusal {
    std::string prefix;
    int remaining;
    int cme;
  };
  Storage* Find(const std::string& name);
  std::string EncodeName(const std::u16string& name) const;
  bool DecodeName(const std::string& text, std::u16string& name) const;
  std::vector<std::string> Read(int index);
  std::vector<std::string> Write(const std::string& args);

  std::mutex m_;
  std::map<std::string, Storage> storages_;
  std::string selected_ = "ME";
  std::string charset_ = "IRA";
  bool simPresent_ = true;
  bool lowerHex_ = false;
  EmptyAnswer empty_ = EmptyAnswer::Ok;
  std::vector<Refusal> refusals_;
};

}  // namespace modemsim
