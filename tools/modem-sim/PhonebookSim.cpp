/*
 * Emulates a modem's phonebook storages for AT commands and for a text control channel. Answer
 * parses each command, consults the queued refusals first, and then reads or changes the storage
 * named by selected_, handing writes to Write. Names are kept as UTF-16 and converted on the way
 * in and out by DecodeName and EncodeName according to charset_. The public setters and Answer
 * each take m_ themselves, while the private helpers expect it to be held already. Control
 * therefore goes through the public methods without locking, since the mutex is not recursive.
 */
#include "tools/modem-sim/PhonebookSim.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "platform/text/WideText.h"

namespace modemsim {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

std::string Cme(int n) { return "+CME ERROR: " + std::to_string(n); }

// A decimal number of at most six digits; false for anything else.
bool ParseIndex(const std::string& s, int& value) {
  // Six digits keep the value at 999999 or less, so the arithmetic below cannot overflow an int.
  if (s.empty() || s.size() > 6) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// The next comma-separated parameter at `pos`: quoted (no escapes inside) or
// bare. False when a quote is not closed.
bool NextParam(const std::string& s, size_t& pos, std::string& out, bool& quoted) {
  out.clear();
  quoted = false;
  if (pos < s.size() && s[pos] == '"') {
    const size_t close = s.find('"', pos + 1);
    if (close == std::string::npos) return false;
    out = s.substr(pos + 1, close - pos - 1);
    quoted = true;
    pos = close + 1;
  } else {
    const size_t comma = s.find(',', pos);
    out = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    pos = comma == std::string::npos ? s.size() : comma;
  }
  if (pos < s.size()) {
    if (s[pos] != ',') return false;
    ++pos;
  }
  return true;
}

}  // namespace

PhonebookSim::PhonebookSim() {
  // The device memory holds more and longer entries than the SIM.
  storages_["ME"] = Storage{500, 40, 32, {}};
  storages_["SM"] = Storage{250, 20, 16, {}};
}

void PhonebookSim::Attach(AtModem& modem) {
  modem.AddAnswerer([this](const std::string& c, std::vector<std::string>& lines) { return Answer(c, lines); });
}

void PhonebookSim::AttachControl(ControlServer& server) {
  server.AddCommands([this](const std::string& line, std::string& reply) { return Control(line, reply); });
}

// The pointer leads into storages_, so use it only while holding m_. Names match in either case,
// and an unknown one gives null, which the callers turn into no action or an empty result.
PhonebookSim::Storage* PhonebookSim::Find(const std::string& name) {
  auto it = storages_.find(Upper(name));
  return it == storages_.end() ? nullptr : &it->second;
}

// Stores the entry without checking capacity or length limits, replacing what was at that index,
// so a test can set up contents that Write would refuse.
void PhonebookSim::Load(const std::string& storage, int index, const Entry& entry) {
  std::lock_guard<std::mutex> lock(m_);
  if (Storage* s = Find(storage)) s->entries[index] = entry;
}

void PhonebookSim::Clear(const std::string& storage) {
  std::lock_guard<std::mutex> lock(m_);
  if (Storage* s = Find(storage)) s->entries.clear();
}

// Entries above a lowered capacity are not removed: they still count in "AT+CPBS?", but reads and
// writes at their indexes are refused.
void PhonebookSim::SetCapacity(const std::string& storage, int capacity) {
  std::lock_guard<std::mutex> lock(m_);
  if (Storage* s = Find(storage)) s->capacity = capacity;
}

void PhonebookSim::SetLimits(const std::string& storage, size_t numberMax, size_t nameMax) {
  std::lock_guard<std::mutex> lock(m_);
  if (Storage* s = Find(storage)) {
    s->numberMax = numberMax;
    s->nameMax = nameMax;
  }
}

void PhonebookSim::SetSimPresent(bool present) {
  std::lock_guard<std::mutex> lock(m_);
  simPresent_ = present;
}

void PhonebookSim::SetLowerHex(bool lower) {
  std::lock_guard<std::mutex> lock(m_);
  lowerHex_ = lower;
}

void PhonebookSim::SetEmptyAnswer(EmptyAnswer answer) {
  std::lock_guard<std::mutex> lock(m_);
  empty_ = answer;
}

void PhonebookSim::SetCharset(const std::string& charset) {
  std::lock_guard<std::mutex> lock(m_);
  charset_ = charset;
}

void PhonebookSim::RefuseNth(const std::string& prefix, int n, int cme) {
  std::lock_guard<std::mutex> lock(m_);
  // The prefix is uppercased because Answer compares it with an uppercased command; without this a
  // lowercase prefix would never match.
  refusals_.push_back({Upper(prefix), n, cme});
}

// Returns a copy, so the caller can walk it after the lock is gone while commands go on changing
// the storage.
std::map<int, PhonebookSim::Entry> PhonebookSim::Entries(const std::string& storage) {
  std::lock_guard<std::mutex> lock(m_);
  Storage* s = Find(storage);
  return s ? s->entries : std::map<int, Entry>{};
}

std::string PhonebookSim::Charset() {
  std::lock_guard<std::mutex> lock(m_);
  return charset_;
}

std::string PhonebookSim::Selected() {
  std::lock_guard<std::mutex> lock(m_);
  return selected_;
}

std::string PhonebookSim::EncodeName(const std::u16string& name) const {
  if (charset_ != "UCS2") {
    std::string text;
    // A quote inside the name would end the quoted field early, so it becomes '?' just like a unit
    // outside ASCII. A surrogate pair gives two question marks.
    for (char16_t u : name) text += u < 0x80 && u != '"' ? static_cast<char>(u) : '?';
    return text;
  }
  std::string hex;
  char buf[5];
  for (char16_t u : name) {
    // Four digits for each UTF-16 unit, plus the terminator, fill buf exactly. U+00E9 is written
    // as 00E9, or 00e9 with lowerHex_.
    std::snprintf(buf, sizeof buf, lowerHex_ ? "%04x" : "%04X", static_cast<unsigned>(u));
    hex += buf;
  }
  return hex;
}

// The reverse of EncodeName, accepting hex digits of either case. On false, name may hold the part
// decoded so far and must not be used.
bool PhonebookSim::DecodeName(const std::string& text, std::u16string& name) const {
  name.clear();
  if (charset_ != "UCS2") {
    for (char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
      name += static_cast<char16_t>(c);
    }
    return true;
  }
  // Each unit takes exactly four digits, so "00410042" is two units, "AB", and an empty text is a
  // valid empty name.
  if (text.size() % 4 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 4) {
    unsigned value = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                     ? c - '0'
                                                     : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    }
    name += static_cast<char16_t>(value);
  }
  return true;
}

// Returns false only for commands outside the two families, leaving them to others; within them
// even an unknown form is answered with ERROR. The lock is held throughout, so one command sees a
// consistent state. The caller must pass lines empty, because the read branch appends to it and
// tests whether it is empty.
bool PhonebookSim::Answer(const std::string& raw, std::vector<std::string>& lines) {
  std::lock_guard<std::mutex> lock(m_);
  const std::string c = Upper(raw);
  if (!StartsWith(c, "AT+CPB") && !StartsWith(c, "AT+CSCS")) return false;
  for (auto it = refusals_.begin(); it != refusals_.end(); ++it) {
    // Each matching refusal counts down until one reaches zero; that one answers and is erased, so
    // it fires once. With n = 2 the first match is handled normally and the second refused.
    // Refusals queued after the one that fires do not count that command.
    if (!StartsWith(c, it->prefix) || --it->remaining > 0) continue;
    lines = {it->cme < 0 ? std::string("ERROR") : Cme(it->cme)};
    refusals_.erase(it);
    return true;
  }
  if (StartsWith(c, "AT+CSCS=")) {
    const std::string v = c.substr(8);
    if (v == "\"UCS2\"" || v == "\"IRA\"" || v == "\"GSM\"") {
      charset_ = v.substr(1, v.size() - 2);
      lines = {"OK"};
    } else {
      lines = {"ERROR"};
    }
    return true;
  }
  if (c == "AT+CSCS?") {
    lines = {"+CSCS: \"" + charset_ + "\"", "OK"};
    return true;
  }
  if (c == "AT+CPBS=?") {
    lines = {"+CPBS: (\"ME\",\"SM\")", "OK"};
    return true;
  }
  if (StartsWith(c, "AT+CPBS=")) {
    const std::string v = c.substr(8);
    if (v != "\"ME\"" && v != "\"SM\"") {
      lines = {Cme(21)};
    } else if (v == "\"SM\"" && !simPresent_) {
      lines = {Cme(10)};
    } else {
      selected_ = v.substr(1, 2);
      lines = {"OK"};
    }
    return true;
  }
  Storage& s = storages_[selected_];
  // Placed after the selection command so that the host can still switch to "ME" when the SIM is
  // taken out while "SM" is selected. Everything below needs the selected storage and is refused.
  if (selected_ == "SM" && !simPresent_) {
    lines = {Cme(10)};
    return true;
  }
  if (c == "AT+CPBS?") {
    lines = {"+CPBS: \"" + selected_ + "\"," + std::to_string(s.entries.size()) + "," + std::to_string(s.capacity),
             "OK"};
    return true;
  }
  if (c == "AT+CPBR=?") {
    lines = {"+CPBR: (1-" + std::to_string(s.capacity) + ")," + std::to_string(s.numberMax) + "," +
                 std::to_string(s.nameMax),
             "OK"};
    return true;
  }
  if (StartsWith(c, "AT+CPBR=")) {
    const std::string args = raw.substr(8);
    const size_t comma = args.find(',');
    int first = 0, last = 0;
    if (!ParseIndex(args.substr(0, comma), first) ||
        (comma != std::string::npos && !ParseIndex(args.substr(comma + 1), last))) {
      lines = {"ERROR"};
      return true;
    }
    // A single index is a range of one: "AT+CPBR=5" reads 5 to 5.
    if (comma == std::string::npos) last = first;
    if (first < 1 || last > s.capacity || last < first) {
      lines = {Cme(21)};
      return true;
    }
    for (int i = first; i <= last; ++i) {
      auto it = s.entries.find(i);
      // Empty indexes are skipped silently. With only entry 2 filled, "AT+CPBR=1,3" gives one line
      // and OK; the empty_ setting matters only when the whole range has nothing.
      if (it == s.entries.end()) continue;
      lines.push_back("+CPBR: " + std::to_string(i) + ",\"" + it->second.number + "\"," +
                      std::to_string(it->second.type) + ",\"" + EncodeName(it->second.name) + "\"");
    }
    if (lines.empty() && empty_ == EmptyAnswer::NotFound) {
      lines = {Cme(22)};
      return true;
    }
    lines.push_back("OK");
    return true;
  }
  if (StartsWith(c, "AT+CPBW=")) {
    // Arguments come from raw, since uppercasing would change plain-text names.
    lines = Write(raw.substr(8));
    return true;
  }
  lines = {"ERROR"};
  return true;
}

// Handles deleting, writing at an index and writing to the first free one; the caller holds m_.
// Syntax errors give plain ERROR and are found before the numbered refusals. The entry is stored
// last, so a refused command leaves the storage untouched.
std::vector<std::string> PhonebookSim::Write(const std::string& args) {
  Storage& s = storages_[selected_];
  size_t pos = 0;
  std::string indexText, number, typeText, text;
  bool quoted = false;
  if (!NextParam(args, pos, indexText, quoted) || quoted) return {"ERROR"};
  int index = 0;
  if (!indexText.empty() && !ParseIndex(indexText, index)) return {"ERROR"};
  if (pos >= args.size()) {
    // "AT+CPBW=n": delete the entry.
    if (index < 1 || index > s.capacity) return {Cme(21)};
    // Deleting an index that is already empty also answers OK.
    s.entries.erase(index);
    return {"OK"};
  }
  if (!NextParam(args, pos, number, quoted) || !quoted) return {"ERROR"};
  // Default type when the command gives none: "+123" gets 145, "123" gets 129. An explicit type
  // replaces it.
  int type = number.rfind('+', 0) == 0 ? 145 : 129;
  if (pos < args.size()) {
    if (!NextParam(args, pos, typeText, quoted) || quoted || !ParseIndex(typeText, type)) return {"ERROR"};
    // The name must be quoted and be the last parameter; anything after it is a syntax error.
    if (pos < args.size() && (!NextParam(args, pos, text, quoted) || !quoted || pos < args.size())) return {"ERROR"};
  }
  if (indexText.empty()) {
    // Takes the lowest free index: with 1, 2 and 4 used it picks 3. The search looks at the empty
    // text, not at the value 0, so an explicit "0" is refused as an invalid index instead.
    for (int i = 1; i <= s.capacity && index == 0; ++i)
      if (!s.entries.count(i)) index = i;
    if (index == 0) return {Cme(20)};
  }
  if (index < 1 || index > s.capacity) return {Cme(21)};
  if (number.size() > s.numberMax) return {Cme(26)};
  std::u16string name;
  if (!DecodeName(text, name)) return {Cme(25)};
  // Measured after decoding, in UTF-16 units, so a UCS2 name of 8 hex digits counts as 2.
  if (name.size() > s.nameMax) return {Cme(24)};
  s.entries[index] = Entry{number, type, name};
  return {"OK"};
}

bool PhonebookSim::Control(const std::string& line, std::string& reply) {
  std::istringstream in(line);
  std::string verb, what, storage;
  in >> verb;
  if (verb != "pb") return false;
  in >> what;
  reply = "ok";
  // Takes the remainder of the line less one leading space, so names may contain spaces: "pb load
  // ME 3 +123 Ann Lee" stores "Ann Lee" with type 145.
  auto rest = [&] {
    std::string r;
    std::getline(in, r);
    if (!r.empty() && r[0] == ' ') r.erase(0, 1);
    return r;
  };
  if (what == "load") {
    int index = 0;
    std::string number;
    in >> storage >> index >> number;
    Entry e{number, number.rfind('+', 0) == 0 ? 145 : 129, platform::Utf8ToWide(rest())};
    Load(storage, index, e);
  } else if (what == "show") {
    // One line: "ok" and each entry as index,number,type,name (UTF-8), separated by " | ".
    in >> storage;
    // Iterates over the copy from Entries, in index order. The reply is still "ok" only before the
    // first entry, which picks the plain space there and the bar afterwards.
    for (const auto& [index, e] : Entries(storage))
      reply += (reply == "ok" ? " " : " | ") + std::to_string(index) + "," + e.number + "," +
               std::to_string(e.type) + "," + platform::WideToUtf8(e.name);
  } else if (what == "clear") {
    in >> storage;
    Clear(storage);
  } else if (what == "capacity") {
    int n = 0;
    in >> storage >> n;
    SetCapacity(storage, n);
  } else if (what == "limits") {
    size_t a = 0, b = 0;
    in >> storage >> a >> b;
    SetLimits(storage, a, b);
  } else if (what == "sim") {
    std::string v;
    in >> v;
    SetSimPresent(v == "present");
  } else if (what == "hex") {
    std::string v;
    in >> v;
    SetLowerHex(v == "lower");
  } else if (what == "empty") {
    std::string v;
    in >> v;
    SetEmptyAnswer(v == "cme22" ? EmptyAnswer::NotFound : EmptyAnswer::Ok);
  } else if (what == "refuse") {
    std::string prefix, cme;
    int n = 1;
    in >> prefix >> n >> cme;
    // The word "error" becomes -1, which Answer turns into a plain ERROR without a number.
    RefuseNth(prefix, n, cme == "error" ? -1 : std::atoi(cme.c_str()));
  } else {
    reply = "error unknown pb command";
  }
  return true;
}

}  // namespace modemsim
