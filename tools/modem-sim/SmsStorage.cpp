/*
 * Keeps the messages of the simulated modem and answers the message commands that reach it through
 * the handler added in the constructor. For AT+CMGS= and AT+CMGW=, Handle checks the arguments and
 * leaves a callback, and Submit or Write finishes the job when the body arrives. Control and
 * Receive bring in messages from the test side, and Deliver writes notices to the modem. The mutex
 * m_ is not recursive, so Find and FirstFree take no lock themselves and can be called while it is
 * held.
 */
#include "tools/modem-sim/SmsStorage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "platform/text/WideText.h"

#include "tools/modem-sim/SmsPdu.h"

namespace modemsim {

std::string TimeStampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The zone in quarter hours, at most 14 hours either way.
  const int quarters = static_cast<int>(std::clamp<long>(local.tm_gmtoff / 900, -56, 56));
  char text[64];
  // The sign is a character of its own and the magnitude is padded to two digits: an offset of
  // -3600 seconds is -4 quarters and ends in "-04", where "%02d" on the negative number would give
  // "-4".
  std::snprintf(text, sizeof text, "%02d/%02d/%02d,%02d:%02d:%02d%c%02d", local.tm_year % 100, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, quarters < 0 ? '-' : '+',
                quarters < 0 ? -quarters : quarters);
  return text;
}

namespace {

// Indexed by SimMessage::status, so the order is fixed. CmgrLine turns a status into its text
// here, and AT+CMGW= searches the table for the way back.
const char* const kStatus[] = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT"};

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string HexText(const std::u16string& text) {
  static const char d[] = "0123456789ABCDEF";
  std::string out;
  for (char16_t c : text)
    for (int shift = 12; shift >= 0; shift -= 4) out += d[(c >> shift) & 0xF];
  return out;
}

// Comma-separated fields, quotes stripped.
std::vector<std::string> Fields(const std::string& s) {
  // Starting with one empty field means the result is never empty, so callers can use f[0] and
  // f.back() without a size check. A comma inside quotes does not split, and two commas in a row
  // give an empty field.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : s) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// On failure `value` is left as it was, so callers may pass an uninitialized variable as long as
// they test the result first. A number too large for strtol comes back as its limit and falls to
// the range check.
bool ParseInt(const std::string& s, int& value) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != 0 || v < -100000 || v > 100000) return false;
  value = static_cast<int>(v);
  return true;
}

bool Is7Bit(const std::u16string& text) {
  std::vector<uint8_t> septets;
  return EncodeSeptets(text, septets);
}

}  // namespace

// These two names are the whole set, since nothing else adds to or removes from storages_. The
// handler captures `this`, so the object must live as long as the modem can call it.
SmsStorage::SmsStorage(AtModem& modem) : modem_(modem) {
  storages_["ME"].capacity = 20;
  storages_["SM"].capacity = 10;
  modem_.AddCommandHandler([this](const std::string& c, AtReply& r) { return Handle(c, r); });
}

void SmsStorage::AttachControl(ControlServer& server) {
  server.AddCommands([this](const std::string& line, std::string& reply) { return Control(line, reply); });
}

// False means the line is not an "sms" command and `reply` is untouched. A bad argument still
// returns true, with the error in `reply`.
bool SmsStorage::Control(const std::string& line, std::string& reply) {
  std::istringstream in(line);
  std::string verb, what, mem;
  in >> verb >> what;
  if (verb != "sms") return false;
  // Takes away just the one separating space, so further leading spaces belong to the message
  // text.
  auto rest = [&in] {
    std::string r;
    std::getline(in, r);
    if (!r.empty() && r[0] == ' ') r.erase(0, 1);
    return r;
  };
  reply = "ok";
  if (what == "capacity") {
    // Stays -1 when the line ends before the number, which the range check below then refuses.
    int n = -1;
    in >> mem >> n;
    // Locked in this branch alone because the others go through StoreAt, Receive or Deliver, and
    // the first two lock m_ themselves.
    std::lock_guard<std::mutex> lock(m_);
    Storage* st = Find(Upper(mem));
    if (!st || n < 0 || n > 100000) reply = "error bad storage or capacity";
    else st->capacity = n;
    return true;
  }
  SimMessage m;
  if (what == "store") {
    int index = -1;
    in >> mem >> index >> m.status >> m.number;
    m.text = platform::Utf8ToWide(rest());
    if (m.status < 0 || m.status > 3 || !StoreAt(Upper(mem), index, m)) reply = "error bad storage or index";
    return true;
  }
  if (what == "receive") {
    in >> mem >> m.number;
    m.text = platform::Utf8ToWide(rest());
    if (!Find(Upper(mem))) reply = "error bad storage";
    else Receive(m, Upper(mem));
    return true;
  }
  if (what == "deliver") {
    std::string code, concat;
    int priority = 0;
    in >> code >> priority >> m.number >> concat;
    // A word read with >> cannot be empty, so "-" stands for a message without multipart data.
    m.concat = concat == "-" ? "" : concat;
    m.text = platform::Utf8ToWide(rest());
    if (code != "CMT" && code != "CFT" && code != "CPT" && code != "CDS") {
      reply = "error bad code";
      return true;
    }
    Deliver("+" + code + ": ", m, priority, !m.text.empty());
    return true;
  }
  reply = "error unknown sms command";
  return true;
}

SmsStorage::Storage* SmsStorage::Find(const std::string& mem) {
  auto it = storages_.find(mem);
  return it == storages_.end() ? nullptr : &it->second;
}

// Gives the lowest free index: with capacity 3 and slots 0 and 2 taken, the result is 1. Slots at
// or above a lowered capacity are not looked at.
int SmsStorage::FirstFree(const Storage& s) const {
  for (int i = 0; i < s.capacity; ++i)
    if (!s.slots.count(i)) return i;
  return -1;
}

// Lowering the capacity erases nothing. Messages at or past it still count in the AT+CPMS= answer
// and Get still returns them, while AT+CMGR= and AT+CMGD= answer error 321 for their indexes.
void SmsStorage::SetCapacity(const std::string& mem, int capacity) {
  std::lock_guard<std::mutex> lock(m_);
  if (Storage* s = Find(mem)) s->capacity = capacity;
}

int SmsStorage::Store(const std::string& mem, const SimMessage& message) {
  std::lock_guard<std::mutex> lock(m_);
  Storage* s = Find(mem);
  const int i = s ? FirstFree(*s) : -1;
  if (i >= 0) s->slots[i] = message;
  return i;
}

// Unlike Store, this replaces whatever message the slot already holds.
bool SmsStorage::StoreAt(const std::string& mem, int index, const SimMessage& message) {
  std::lock_guard<std::mutex> lock(m_);
  Storage* s = Find(mem);
  if (!s || index < 0 || index >= s->capacity) return false;
  s->slots[index] = message;
  return true;
}

// Returns a copy and leaves the status alone; a read through AT+CMGR= can change it.
std::optional<SimMessage> SmsStorage::Get(const std::string& mem, int index) {
  std::lock_guard<std::mutex> lock(m_);
  Storage* s = Find(mem);
  if (!s || !s->slots.count(index)) return std::nullopt;
  return s->slots[index];
}

std::map<int, SimMessage> SmsStorage::Messages(const std::string& mem) {
  std::lock_guard<std::mutex> lock(m_);
  Storage* s = Find(mem);
  return s ? s->slots : std::map<int, SimMessage>{};
}

std::vector<SentMessage> SmsStorage::Sent() {
  std::lock_guard<std::mutex> lock(m_);
  return sent_;
}

bool SmsStorage::HostMemoryFull() {
  std::lock_guard<std::mutex> lock(m_);
  return hostFull_;
}

bool SmsStorage::ReadMarks() {
  std::lock_guard<std::mutex> lock(m_);
  return readMarks_;
}

std::string SmsStorage::Center() {
  std::lock_guard<std::mutex> lock(m_);
  return center_;
}

int SmsStorage::Receive(const SimMessage& message, const std::string& mem, bool toStorage) {
  int index = -1;
  {
    std::lock_guard<std::mutex> lock(m_);
    if (!toStorage && !hostFull_) {
      // A private mark for direct delivery, kept apart from the -1 of a full or unknown storage.
      // The modem is called after the block ends, so m_ is not held during Deliver or Inject.
      index = -2;
    } else if (Storage* s = Find(mem)) {
      index = FirstFree(*s);
      if (index >= 0) s->slots[index] = message;
    }
  }
  if (index == -2) {
    Deliver("+CMT: ", message);
    return -1;
  }
  modem_.Inject("+CMTI: " + Quote(mem) + "," + std::to_string(index));
  return index;
}

std::string SmsStorage::NoticeHeader(const std::string& code, const SimMessage& m, int priority) {
  // The code is compared with its colon and space, so callers must pass it in that form. A status
  // report has no priority field, and `priority` is ignored for it.
  if (code == "+CDS: ") return code + Quote(m.number) + "," + Quote(m.time) + "," + Quote(m.concat);
  return code + Quote(m.number) + "," + Quote(m.time) + "," + Quote(std::to_string(priority)) +
         "," + Quote(m.concat);
}

void SmsStorage::Deliver(const std::string& code, const SimMessage& m, int priority, bool withBody) {
  std::string out = "\r\n" + NoticeHeader(code, m, priority) + "\r\n";
  // Without a body the header is followed by an empty line.
  out += (withBody ? HexText(m.text) : std::string()) + "\r\n";
  modem_.WriteRaw(out);
}

// There are four layouts. Received messages (status 0 and 1) end in centre and multipart data,
// swapped for CDMA. Stored ones put multipart data before the centre, and for CDMA they lose the
// time and gain an empty quoted field. The mask keeps the table index within 0 to 3.
std::string SmsStorage::CmgrLine(const SimMessage& m, bool cdma) const {
  const std::string st = Quote(kStatus[m.status & 3]);
  const std::string num = Quote(m.number), time = Quote(m.time), cc = Quote(m.concat),
                    sc = Quote(m.center);
  if (m.status <= 1) {
    return "+CMGR: " + st + "," + num + "," + time + "," + (cdma ? cc + "," + sc : sc + "," + cc);
  }
  if (cdma) return "+CMGR: " + st + "," + num + "," + cc + ",\"\"," + sc;
  return "+CMGR: " + st + "," + num + "," + time + "," + cc + "," + sc;
}

// Eight bytes make one UTF-16 unit: 00 '0' 00 '0' 00 '4' 00 '8' gives 0x0048, "H". An empty body
// is a valid empty text. After a false result `text` may hold the units decoded so far.
bool SmsStorage::DecodeBody(const std::string& body, std::u16string& text) {
  if (body.size() % 8 != 0) return false;
  text.clear();
  for (size_t i = 0; i < body.size(); i += 8) {
    unsigned unit = 0;
    for (size_t k = 0; k < 8; k += 2) {
      const char z = body[i + k], c = body[i + k + 1];
      int v;
      if (z != 0) return false;
      if (c >= '0' && c <= '9') v = c - '0';
      else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
      else return false;  // the dashboard writes upper-case digits only
      unit = unit * 16 + static_cast<unsigned>(v);
    }
    text.push_back(static_cast<char16_t>(unit));
  }
  return true;
}

// Runs from the onBody callback after Handle has returned and released m_, so it locks for itself.
// A cancelled body answers OK, records nothing and uses up no reference.
AtReply SmsStorage::Submit(const std::string& body, bool cancelled, const std::string& number,
                           int type, const std::string& time) {
  AtReply r;
  if (cancelled) {
    r.lines = {"OK"};
    return r;
  }
  std::u16string text;
  if (!DecodeBody(body, text)) {
    r.lines = {"+CMS ERROR: 304"};
    return r;
  }
  std::lock_guard<std::mutex> lock(m_);
  if (coding_ == 2 && !Is7Bit(text)) {
    r.lines = {"+CMS ERROR: 500"};
    return r;
  }
  // The same number goes into the PDU and the +CMGS answer. It is taken before the length check,
  // so a text that does not fit also uses one up, and after 255 it wraps to 0.
  const uint8_t mr = reference_++;
  const std::string pdu = BuildSubmitPdu(number, type, coding_ != 2, text, report_, mr);
  if (pdu.empty()) {
    r.lines = {"+CMS ERROR: 500"};
    return r;
  }
  sent_.push_back({number, type, time, coding_, text, pdu, body});
  r.lines = {"+CMGS: " + std::to_string(mr), "OK"};
  // The report goes into `after`, apart from the answer lines, and repeats the number and time
  // given with the command.
  if (report_) {
    SimMessage rep;
    rep.number = number;
    rep.time = time;
    rep.text = u"Delivered";
    r.after = {NoticeHeader("+CDS: ", rep, 0), HexText(rep.text)};
  }
  return r;
}

AtReply SmsStorage::Write(const std::string& body, bool cancelled, SimMessage header) {
  AtReply r;
  if (cancelled) {
    r.lines = {"OK"};
    return r;
  }
  if (!DecodeBody(body, header.text)) {
    r.lines = {"+CMS ERROR: 304"};
    return r;
  }
  std::lock_guard<std::mutex> lock(m_);
  if (coding_ == 2 && !Is7Bit(header.text)) {
    r.lines = {"+CMS ERROR: 500"};
    return r;
  }
  Storage* s = Find(write_);
  // Searched again although Handle already found a free slot: m_ was released in between, and
  // another message may have taken it.
  const int i = s ? FirstFree(*s) : -1;
  if (i < 0) {
    r.lines = {"+CMS ERROR: 322"};
    return r;
  }
  s->slots[i] = header;
  r.lines = {"+CMGW: " + std::to_string(i), "OK"};
  return r;
}

// True means the command was handled, even with an error answer; false leaves it unanswered.
// Commands are matched in upper case, but arguments are cut from `raw` to keep their case. With m_
// held here, the public methods that lock it, such as Get or Store, must not be called.
bool SmsStorage::Handle(const std::string& raw, AtReply& r) {
  const std::string c = Upper(raw);
  auto arg = [&raw](size_t prefix) { return raw.substr(prefix); };
  const bool cdma = modem_.State().netType == "CDMA2000";
  std::lock_guard<std::mutex> lock(m_);
  if (StartsWith(c, "AT+CPMS=")) {
    auto f = Fields(arg(8));
    if (f.size() > 3 || f[0].empty()) return r.lines = {"+CMS ERROR: 302"}, true;
    // All names are checked before the first is assigned, so "SM","XX" gives error 302 and changes
    // no selection. Names left off the end keep their current storage.
    for (auto& name : f) {
      name = Upper(name);
      if (!Find(name)) return r.lines = {"+CMS ERROR: 302"}, true;
    }
    read_ = f[0];
    if (f.size() > 1) write_ = f[1];
    if (f.size() > 2) receive_ = f[2];
    std::string line = "+CPMS: ";
    // Writes used and capacity for each selection: with SM empty and three messages in ME,
    // "SM","ME","ME" gives 0,10,3,20,3,20 at the initial capacities. The comma test compares
    // addresses, because the three may hold the same name.
    for (const std::string* mem : {&read_, &write_, &receive_}) {
      const Storage& s = *Find(*mem);
      line += std::to_string(s.slots.size()) + "," + std::to_string(s.capacity);
      if (mem != &receive_) line += ",";
    }
    r.lines = {line, "OK"};
    return true;
  }
  if (StartsWith(c, "AT+CMGR=") || StartsWith(c, "AT+CMGD=")) {
    int index;
    Storage* s = Find(read_);
    if (!ParseInt(arg(8), index) || index < 0 || index >= s->capacity) {
      r.lines = {"+CMS ERROR: 321"};
      return true;
    }
    auto it = s->slots.find(index);
    if (StartsWith(c, "AT+CMGD=")) {
      if (it != s->slots.end()) s->slots.erase(it);
      r.lines = {"OK"};
      return true;
    }
    // An empty slot within the capacity is no error: the answer is a bare OK.
    if (it == s->slots.end()) {
      r.lines = {"OK"};
      return true;
    }
    // The line is built before the status changes, so the first read still shows "REC UNREAD" and
    // the next one "REC READ".
    r.lines = {CmgrLine(it->second, cdma), HexText(it->second.text), "OK"};
    if (readMarks_ && it->second.status == 0) it->second.status = 1;
    return true;
  }
  if (StartsWith(c, "AT+CMGS=") || StartsWith(c, "AT+CMGW=")) {
    auto f = Fields(arg(8));
    int type = 0;
    if (f.size() < 2 || !ParseInt(f[1], type) || (type != 129 && type != 145)) {
      r.lines = {"+CMS ERROR: 304"};
      return true;
    }
    if (StartsWith(c, "AT+CMGS=")) {
      // An unquoted time stamp is split at the comma between date and time, so the two halves are
      // joined again. A quoted one arrives whole in f[2].
      const std::string time = f.size() > 2 ? f[2] + (f.size() > 3 ? "," + f[3] : "") : "";
      const std::string number = f[0];
      // The values are captured by copy because the callback outlives the locals of this call.
      r.onBody = [this, number, type, time](const std::string& body, bool cancelled) {
        return Submit(body, cancelled, number, type, time);
      };
      return true;
    }
    SimMessage header;
    header.number = f[0];
    // Unsent is the fallback when the status field is absent or matches no entry of the table.
    header.status = 2;
    for (int i = 0; i < 4; ++i)
      if (f.size() > 2 && f[2] == kStatus[i]) header.status = i;
    if (f.size() > 3) header.time = f[3] + (f.size() > 4 ? "," + f[4] : "");
    header.center.clear();
    const Storage* s = Find(write_);
    // Refuses a full storage before the host sends the body.
    if (FirstFree(*s) < 0) {
      r.lines = {"+CMS ERROR: 322"};
      return true;
    }
    r.onBody = [this, header](const std::string& body, bool cancelled) {
      return Write(body, cancelled, header);
    };
    return true;
  }
  if (StartsWith(c, "AT+HMSGL=")) {
    auto f = Fields(arg(9));
    int coding;
    // The coding is the last field, however many come before it. It takes effect for bodies that
    // arrive afterwards, even for a command given earlier.
    if (!ParseInt(f.back(), coding) || (coding != 2 && coding != 4)) {
      r.lines = {"ERROR"};
      return true;
    }
    coding_ = coding;
    r.lines = {"OK"};
    return true;
  }
  if (StartsWith(c, "AT+HMSGP=")) {
    auto f = Fields(arg(9));
    int report;
    // 1 turns reports on and another number turns them off. An empty or unreadable field leaves
    // the setting alone, and the answer is OK in each case.
    if (!f[0].empty() && ParseInt(f[0], report)) report_ = report == 1;
    r.lines = {"OK"};
    return true;
  }
  if (c == "AT$HLMESSAGE=1" || StartsWith(c, "AT+CSMP=")) {
    r.lines = {"OK"};
    return true;
  }
  if (StartsWith(c, "AT$SMSREAD=") || StartsWith(c, "AT$HMFULL=")) {
    // The two prefixes differ in length, so the argument is found from the equals sign. Upper
    // keeps the length, so the position also holds for `raw`.
    const size_t eq = c.find('=');
    int v;
    if (!ParseInt(arg(eq + 1), v) || (v != 0 && v != 1)) {
      r.lines = {"ERROR"};
      return true;
    }
    (StartsWith(c, "AT$SMSREAD=") ? readMarks_ : hostFull_) = v == 1;
    r.lines = {"OK"};
    return true;
  }
  if (StartsWith(c, "AT+CSCA=")) {
    center_ = Fields(arg(8))[0];
    r.lines = {"OK"};
    return true;
  }
  if (c == "AT+CSCA?") {
    r.lines = {"+CSCA: " + Quote(center_) + ",145", "OK"};
    return true;
  }
  if (c == "AT+CVMR" || c == "AT+CVMD") {
    const AtModemState st = modem_.State();
    if (c == "AT+CVMD") {
      // Sets the count to "0" rather than "-1", so a following AT+CVMR answers "No voice mail to
      // view".
      modem_.Update([](AtModemState& s) { s.voiceMailCount.assign(1, '0'); });
      r.lines = {"OK"};
      return true;
    }
    if (st.voiceMailCount == "-1") {
      r.lines = {"+CVMR: No voice mail", "OK"};
    } else if (st.voiceMailCount == "0") {
      r.lines = {"+CVMR: No voice mail to view", "OK"};
    } else {
      SimMessage n;
      n.status = 1;
      n.number = "+4479000166";
      n.center = st.voiceMailCount;
      n.text = u"You have voice mail";
      // Reuses the layout of a read message with the count in the centre field; the seven
      // characters of "+CMGR: " are swapped for the other prefix.
      r.lines = {CmgrLine(n, cdma).replace(0, 7, "+CVMR: "), HexText(n.text), "OK"};
    }
    return true;
  }
  return false;
}

}  // namespace modemsim
