/*
 * Plays a modem's QMI services in memory: Handle takes one request, picks Dms, Nas or Wds by
 * service number, and returns the response followed by the messages it causes. Those three fill in
 * data TLVs or set an error, and Handle wraps the outcome with Response. Nothing is sent from
 * here; the caller delivers the returned QmiOut records. The other public methods set up
 * conditions, read back what clients did, or build unprompted indications. m_ guards the shared
 * state and is not recursive, so the service functions and ServingSystemTlvs run under the
 * caller's lock and must not call the locking methods.
 */
#include "tools/modem-sim/qmi/QmiSimModem.h"

#include <algorithm>

namespace modemsim {

namespace {

constexpr uint8_t kWds = 1, kDms = 2, kNas = 3;
// Error codes as they go out in the second half of the result TLV.
constexpr uint16_t kErrNone = 0, kErrMalformed = 1, kErrInvalidHandle = 9, kErrInvalidProfile = 10,
                   kErrOutOfCall = 15, kErrMissingArg = 17, kErrNoEffect = 26, kErrAuthFailed = 34,
                   kErrAborted = 4, kErrInvalidTxId = 22,
                   kErrInvalidCommand = 71;

// QMI integers go low byte first: 0x0102 becomes 02 01.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x & 0xFF));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
// Also low byte first: 384000 is 0x0005DC00 and becomes 00 DC 05 00.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// No terminator is added, since the TLV length gives the end of the text.
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// TLVs of a request: false when they do not add up.
bool SplitTlvs(const std::vector<uint8_t>& bytes, std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& out) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    // A TLV is a type byte, a two-byte length and the value, so 01 02 00 AA BB is type 1 with AA
    // BB. Comparing against the bytes left keeps both checks free of overflow. Empty input is
    // valid and gives no TLVs.
    if (bytes.size() - pos < 3) return false;
    const uint8_t type = bytes[pos];
    const size_t len = static_cast<size_t>(bytes[pos + 1] | (bytes[pos + 2] << 8));
    pos += 3;
    if (bytes.size() - pos < len) return false;
    out.emplace_back(type, std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                                bytes.begin() + static_cast<std::ptrdiff_t>(pos + len)));
    pos += len;
  }
  return true;
}

// Returns the first match if a type is repeated. The pointer leads into tlvs, so the list must
// outlive it and stay unchanged.
const std::vector<uint8_t>* Find(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& tlvs, uint8_t t) {
  for (const auto& [type, value] : tlvs)
    if (type == t) return &value;
  return nullptr;
}

// A missing TLV and an empty one both read as empty text.
std::string AsText(const std::vector<uint8_t>* v) { return v ? std::string(v->begin(), v->end()) : std::string(); }

}  // namespace

QmiSimModem::QmiSimModem() {
  // The fields are type, index, name, APN and user name. The first entry is also what the default
  // settings request returns.
  profiles_.push_back({0, 1, "Internet", "internet", ""});
  profiles_.push_back({0, 2, "MMS", "mms", "mms"});
}

void QmiSimModem::AddTlv(std::vector<uint8_t>& out, uint8_t type, const std::vector<uint8_t>& value) {
  out.push_back(type);
  // The length field has 16 bits, so a value may be at most 65535 bytes.
  Put16(out, static_cast<uint16_t>(value.size()));
  out.insert(out.end(), value.begin(), value.end());
}

std::vector<uint8_t> QmiSimModem::Response(uint16_t transactionId, uint16_t messageId, uint16_t result,
                                           uint16_t error, const std::vector<uint8_t>& tlvs) {
  std::vector<uint8_t> body;
  std::vector<uint8_t> resultValue;
  Put16(resultValue, result);
  Put16(resultValue, error);
  // The result TLV always leads the body. A bare success therefore has a body of 7 bytes: type 02,
  // length 04 00 and four zero bytes.
  AddTlv(body, 0x02, resultValue);
  body.insert(body.end(), tlvs.begin(), tlvs.end());
  std::vector<uint8_t> out{0x02};
  Put16(out, transactionId);
  Put16(out, messageId);
  Put16(out, static_cast<uint16_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> QmiSimModem::Indication(uint16_t messageId, const std::vector<uint8_t>& tlvs) {
  // An indication answers no request, so its transaction id is 0. It has no result TLV either.
  std::vector<uint8_t> out{0x04, 0x00, 0x00};
  Put16(out, messageId);
  Put16(out, static_cast<uint16_t>(tlvs.size()));
  out.insert(out.end(), tlvs.begin(), tlvs.end());
  return out;
}

std::vector<QmiOut> QmiSimModem::Handle(uint8_t service, uint8_t clientId, const std::vector<uint8_t>& sdu) {
  std::vector<QmiOut> out;
  // Seven bytes are the whole header: flag, transaction id, message id and TLV length. The size
  // check also makes the reads and the +7 below valid.
  if (sdu.size() < 7 || sdu[0] != 0x00) return out;  // not a request: a modem ignores it
  const uint16_t tid = static_cast<uint16_t>(sdu[1] | (sdu[2] << 8));
  const uint16_t id = static_cast<uint16_t>(sdu[3] | (sdu[4] << 8));
  const size_t tlvLength = static_cast<size_t>(sdu[5] | (sdu[6] << 8));
  const std::vector<uint8_t> tlvs(sdu.begin() + 7, sdu.end());
  uint16_t error = kErrNone;
  std::vector<uint8_t> data;
  std::vector<QmiOut> extra;
  bool answer = true;
  // The stated length must match exactly; extra bytes are refused just like missing ones, and the
  // client still gets an answer.
  if (tlvLength != tlvs.size()) {
    error = kErrMalformed;
  } else {
    // The lock covers the whole service call, so a request sees and changes the state in one step.
    std::lock_guard<std::mutex> lock(m_);
    switch (service) {
      case kDms:
        data = Dms(tid, id, tlvs, error);
        break;
      case kNas:
        data = Nas(tid, id, tlvs, error);
        break;
      case kWds:
        data = Wds(clientId, tid, id, tlvs, error, extra, answer);
        break;
      default:
        error = kErrInvalidCommand;
    }
  }
  if (error != kErrNone && id == 0x0020 && service == kWds) {
    // A failed start names its call end reason.
    data.clear();
    std::vector<uint8_t> reason;
    // Only refused credentials have a reason of their own; every other failed start, a malformed
    // one included, gives 1.
    Put16(reason, error == kErrAuthFailed ? 1006 : 1);
    AddTlv(data, 0x10, reason);
  } else if (error != kErrNone) {
    data.clear();
  }
  // The response goes ahead of the extra messages, so a client learns its handle before the
  // connected indication, and an abort is confirmed before the held start fails. No response is
  // made for a start that is being held.
  if (answer) out.push_back({service, clientId, Response(tid, id, error ? 1 : 0, error, data)});
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

// Runs with m_ held. Only the event report request changes state; the rest are answered from fixed
// values or from what SetPower stored.
std::vector<uint8_t> QmiSimModem::Dms(uint16_t, uint16_t id, const std::vector<uint8_t>& raw, uint16_t& error) {
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> tlvs;
  if (!SplitTlvs(raw, tlvs)) {
    error = kErrMalformed;
    return {};
  }
  std::vector<uint8_t> data;
  switch (id) {
    case 0x0001:  // set event report
      if (tlvs.empty()) error = kErrMissingArg;
      // A request whose TLVs do not include a one-byte 0x10 succeeds and leaves the setting alone.
      if (const auto* v = Find(tlvs, 0x10); v && v->size() == 1) powerReport_ = (*v)[0] == 1;
      break;
    case 0x0020: {  // capabilities
      std::vector<uint8_t> v;
      // The same two rates end the answer to the WDS channel rate request, so change them in both
      // places.
      Put32(v, 5760000);
      Put32(v, 14400000);
      v.push_back(3);  // circuit and packet switched
      v.push_back(2);  // SIM supported
      // The number of radio interface bytes that follow; it has to match them.
      v.push_back(2);
      v.push_back(5);  // UMTS
      v.push_back(4);  // GSM
      AddTlv(data, 0x01, v);
      break;
    }
    case 0x0021:
      AddTlv(data, 0x01, Text("MODEMSIM"));
      break;
    case 0x0022:
      AddTlv(data, 0x01, Text("MS-7002"));
      break;
    case 0x0023:
      AddTlv(data, 0x01, Text("MS7002_1.00.03"));
      break;
    case 0x0024:
      AddTlv(data, 0x01, Text("15550100"));
      break;
    case 0x0025:
      // Each id has its own TLV here, where the text answers above use 0x01.
      AddTlv(data, 0x10, Text("80123456"));
      AddTlv(data, 0x11, Text("356938035643809"));
      AddTlv(data, 0x12, Text("A0000012345678"));
      break;
    case 0x0026:
      AddTlv(data, 0x01, {powerStatus_, battery_});
      break;
    default:
      error = kErrInvalidCommand;
  }
  return data;
}

// Runs with m_ held, like Dms.
std::vector<uint8_t> QmiSimModem::Nas(uint16_t, uint16_t id, const std::vector<uint8_t>& raw, uint16_t& error) {
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> tlvs;
  if (!SplitTlvs(raw, tlvs)) {
    error = kErrMalformed;
    return {};
  }
  std::vector<uint8_t> data;
  switch (id) {
    case 0x0002:  // set event report
      if (tlvs.empty()) error = kErrMissingArg;
      // Only the first byte counts: 1 turns reporting on and any other value turns it off.
      if (const auto* v = Find(tlvs, 0x10); v && !v->empty()) signalReport_ = (*v)[0] == 1;
      break;
    case 0x0020:  // signal strength
      // The signed level goes out as its two's complement byte: -75 becomes 0xB5.
      AddTlv(data, 0x01, {static_cast<uint8_t>(signalDbm_), radioInterface_});
      break;
    case 0x0024:  // serving system
      data = ServingSystemTlvs();
      break;
    default:
      error = kErrInvalidCommand;
  }
  return data;
}

// Shared by the answer to 0x0024 and by ServingSystemIndication, so both describe the same
// network. It takes no lock; the caller must hold m_.
std::vector<uint8_t> QmiSimModem::ServingSystemTlvs() const {
  std::vector<uint8_t> data;
  // The fifth byte is the number of radio interfaces listed after it.
  AddTlv(data, 0x01, {1, 1, 1, 2, 1, radioInterface_});  // registered, attached, 3GPP
  AddTlv(data, 0x10, {1});                                // roaming off
  std::vector<uint8_t> net;
  Put16(net, 1);  // MCC 001
  Put16(net, 1);  // MNC 01
  const std::string name = "SimNet";
  // The name's length comes before its text. SimNet takes 6, so the value has 11 bytes: two codes
  // of 2 bytes, the length and the name.
  net.push_back(static_cast<uint8_t>(name.size()));
  net.insert(net.end(), name.begin(), name.end());
  AddTlv(data, 0x12, net);
  return data;
}

std::vector<uint8_t> QmiSimModem::Wds(uint8_t clientId, uint16_t tid, uint16_t id, const std::vector<uint8_t>& raw,
                                      uint16_t& error, std::vector<QmiOut>& extra, bool& answer) {
  // Besides its data, this can add messages through extra and can clear answer to leave the
  // request without a response for now.
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> tlvs;
  if (!SplitTlvs(raw, tlvs)) {
    error = kErrMalformed;
    return {};
  }
  std::vector<uint8_t> data;
  // Reads the two-byte profile key. On false the outputs are not set, so callers must not use
  // them.
  auto profileId = [&](uint8_t& type, uint8_t& index) {
    const auto* v = Find(tlvs, 0x01);
    if (!v || v->size() != 2) return false;
    type = (*v)[0];
    index = (*v)[1];
    return true;
  };
  // The iterator is valid only until profiles_ next grows or shrinks.
  auto findProfile = [&](uint8_t type, uint8_t index) {
    return std::find_if(profiles_.begin(), profiles_.end(),
                        [&](const SimProfile& p) { return p.type == type && p.index == index; });
  };
  switch (id) {
    case 0x0000:  // reset
      // Only statistics reporting is reset; the session and the profiles stay.
      statsReport_ = false;
      break;
    case 0x0001:  // set event report
      if (const auto* v = Find(tlvs, 0x11); v && v->size() == 5) {
        // Byte 0 is the period and byte 1 must be nonzero too: 5 1 0 0 0 turns reporting on with
        // period 5, while 0 1 0 0 0 turns it off.
        statsReport_ = (*v)[0] != 0 && (*v)[1] != 0;
        statsPeriod_ = statsReport_ ? (*v)[0] : 0;
      }
      break;
    case 0x0002: {  // abort: only the held start can be aborted
      const auto* v = Find(tlvs, 0x01);
      if (!v || v->size() != 2) {
        error = kErrMissingArg;
      } else if (!startHeld_ || static_cast<uint16_t>((*v)[0] | ((*v)[1] << 8)) != heldStartTid_) {
        error = kErrInvalidTxId;
      } else {
        startHeld_ = false;
        std::vector<uint8_t> reason;
        Put16(reason, 2);  // call end reason: client ended the call
        std::vector<uint8_t> reasonTlv;
        AddTlv(reasonTlv, 0x10, reason);
        // This is the answer the held start has been waiting for, sent to the client that made it
        // under its own transaction id. Handle answers only the abort itself.
        extra.push_back({kWds, heldStartClient_, Response(heldStartTid_, 0x0020, 1, kErrAborted, reasonTlv)});
      }
      break;
    }
    case 0x0020: {  // start network interface
      // Recorded before any check, so a refused or held start also shows what it sent. A TLV left
      // out is stored as empty text.
      lastApn_ = AsText(Find(tlvs, 0x14));
      lastUser_ = AsText(Find(tlvs, 0x17));
      lastPassword_ = AsText(Find(tlvs, 0x18));
      if (holdStart_ && !session_) {
        // The hold is used up by one start. It stays pending if a session is running, since that
        // start is refused below with kErrNoEffect.
        holdStart_ = false;
        startHeld_ = true;
        heldStartTid_ = tid;
        heldStartClient_ = clientId;
        answer = false;
      } else if (session_) {
        error = kErrNoEffect;
      } else if ((!requiredUser_.empty() || !requiredPassword_.empty()) &&
                 (lastUser_ != requiredUser_ || lastPassword_ != requiredPassword_)) {
        error = kErrAuthFailed;
      } else {
        session_ = true;
        // Each session gets the next handle, so a stop that carries an earlier session's handle is
        // refused.
        handle_ = nextHandle_++;
        std::vector<uint8_t> h;
        Put32(h, handle_);
        AddTlv(data, 0x01, h);
        std::vector<uint8_t> ind;
        // Status 2 is connected, as in the answer to 0x0022; the second byte says no
        // reconfiguration is needed.
        AddTlv(ind, 0x01, {2, 0});
        extra.push_back({kWds, clientId, Indication(0x0022, ind)});
      }
      break;
    }
    case 0x0021: {  // stop network interface
      const auto* v = Find(tlvs, 0x01);
      // The checks go from the request to the state: a bad TLV, then no session, then the wrong
      // handle.
      if (!v || v->size() != 4) {
        error = kErrMissingArg;
      } else if (!session_) {
        error = kErrOutOfCall;
      } else if (static_cast<uint32_t>((*v)[0] | ((*v)[1] << 8) | ((*v)[2] << 16) |
                                       (static_cast<uint32_t>((*v)[3]) << 24)) != handle_) {
        error = kErrInvalidHandle;
      } else {
        // handle_ keeps its old value; session_ alone decides whether there is a call.
        session_ = false;
        std::vector<uint8_t> ind;
        AddTlv(ind, 0x01, {1, 0});
        extra.push_back({kWds, clientId, Indication(0x0022, ind)});
      }
      break;
    }
    case 0x0022:  // packet service status
      AddTlv(data, 0x01, {static_cast<uint8_t>(session_ ? 2 : 1)});
      break;
    case 0x0023: {  // current channel rate
      std::vector<uint8_t> v;
      // The current rates are 0 without a session; the last two values are the same either way.
      Put32(v, session_ ? 384000 : 0);
      Put32(v, session_ ? 7200000 : 0);
      Put32(v, 5760000);
      Put32(v, 14400000);
      AddTlv(data, 0x01, v);
      break;
    }
    case 0x0027: {  // create profile
      const auto* t = Find(tlvs, 0x01);
      if (!t || t->size() != 1) {
        error = kErrMissingArg;
        break;
      }
      // Takes the lowest free index for this type: with 1 and 2 in use a new profile gets 3, and a
      // deleted 1 is given out again. This keeps each type and index pair unique, which
      // findProfile relies on.
      uint8_t index = 1;
      while (findProfile((*t)[0], index) != profiles_.end()) ++index;
      profiles_.push_back({(*t)[0], index, AsText(Find(tlvs, 0x10)), AsText(Find(tlvs, 0x14)),
                           AsText(Find(tlvs, 0x1B))});
      AddTlv(data, 0x01, {(*t)[0], index});
      break;
    }
    case 0x0028: {  // modify profile
      uint8_t type, index;
      if (!profileId(type, index)) {
        error = kErrMissingArg;
      } else if (auto it = findProfile(type, index); it == profiles_.end()) {
        error = kErrInvalidProfile;
      } else {
        // Only the TLVs present change the profile; one that is present but empty clears its
        // field.
        if (const auto* v = Find(tlvs, 0x10)) it->name = AsText(v);
        if (const auto* v = Find(tlvs, 0x14)) it->apn = AsText(v);
        if (const auto* v = Find(tlvs, 0x1B)) it->username = AsText(v);
      }
      break;
    }
    case 0x0029: {  // delete profile
      uint8_t type, index;
      if (!profileId(type, index)) {
        error = kErrMissingArg;
      } else if (auto it = findProfile(type, index); it == profiles_.end()) {
        error = kErrInvalidProfile;
      } else {
        // The other profiles keep their indexes. If the first one goes, the next becomes the
        // default.
        profiles_.erase(it);
      }
      break;
    }
    case 0x002A: {  // profile list
      // A count, then type, index, name length and name for each. The two starting profiles give 1
      // + 11 + 6 = 18 bytes.
      std::vector<uint8_t> v{static_cast<uint8_t>(profiles_.size())};
      for (const auto& p : profiles_) {
        v.push_back(p.type);
        v.push_back(p.index);
        v.push_back(static_cast<uint8_t>(p.name.size()));
        v.insert(v.end(), p.name.begin(), p.name.end());
      }
      AddTlv(data, 0x01, v);
      break;
    }
    case 0x002B:    // profile settings
    case 0x002C: {  // default settings
      SimProfile p;
      if (id == 0x002B) {
        uint8_t type, index;
        auto it = profiles_.end();
        if (!profileId(type, index)) {
          error = kErrMissingArg;
          break;
        }
        if ((it = findProfile(type, index)) == profiles_.end()) {
          error = kErrInvalidProfile;
          break;
        }
        p = *it;
      } else {
        // The TLV has to be there, but its value is not read: the first profile is the default for
        // any type, and an empty list gives blank settings.
        if (!Find(tlvs, 0x01)) {
          error = kErrMissingArg;
          break;
        }
        p = profiles_.empty() ? SimProfile{} : profiles_.front();
      }
      AddTlv(data, 0x10, Text(p.name));
      AddTlv(data, 0x11, {0});
      AddTlv(data, 0x14, Text(p.apn));
      AddTlv(data, 0x1B, Text(p.username));
      AddTlv(data, 0x1D, {0});
      break;
    }
    default:
      error = kErrInvalidCommand;
  }
  return data;
}

void QmiSimModem::HoldNextStart(bool hold) {
  std::lock_guard<std::mutex> lock(m_);
  // Takes effect at the next start made without a session. Passing false withdraws an unused hold
  // but does not release a start already held; that takes an abort.
  holdStart_ = hold;
}

bool QmiSimModem::StartHeld() {
  std::lock_guard<std::mutex> lock(m_);
  return startHeld_;
}

uint8_t QmiSimModem::StatisticsPeriod() {
  std::lock_guard<std::mutex> lock(m_);
  // A reset clears only the flag and leaves the old period stored, so the flag has to be checked
  // here.
  return statsReport_ ? statsPeriod_ : 0;
}

QmiOut QmiSimModem::NetworkDrop(uint8_t status, uint8_t reconfiguration) {
  std::lock_guard<std::mutex> lock(m_);
  // Only status 1 without reconfiguration ends the session, and a later stop then gets
  // kErrOutOfCall. Other pairs just build the indication and leave the state alone.
  if (status == 1 && reconfiguration == 0) {
    session_ = false;
    handle_ = 0;
  }
  std::vector<uint8_t> tlvs;
  AddTlv(tlvs, 0x01, {status, reconfiguration});
  // Client id 0xFF addresses every client of the service.
  return {kWds, 0xFF, Indication(0x0022, tlvs)};
}

// Clients are not told by this call; SignalIndication builds the message from these values. The
// radio interface also appears in the serving system data.
void QmiSimModem::SetSignal(int8_t dbm, uint8_t radioInterface) {
  std::lock_guard<std::mutex> lock(m_);
  signalDbm_ = dbm;
  radioInterface_ = radioInterface;
}

// Stored for the next power request or PowerIndication; nothing goes out by itself.
void QmiSimModem::SetPower(uint8_t status, uint8_t battery) {
  std::lock_guard<std::mutex> lock(m_);
  powerStatus_ = status;
  battery_ = battery;
}

// Applies to later starts only; a running session is not checked again. Two empty strings remove
// the requirement.
void QmiSimModem::SetRequiredCredentials(const std::string& username, const std::string& password) {
  std::lock_guard<std::mutex> lock(m_);
  requiredUser_ = username;
  requiredPassword_ = password;
}

// SignalIndication does not look at this flag, so a caller that wants to honour the client's
// choice has to ask here first.
bool QmiSimModem::SignalReporting() {
  std::lock_guard<std::mutex> lock(m_);
  return signalReport_;
}

bool QmiSimModem::PowerReporting() {
  std::lock_guard<std::mutex> lock(m_);
  return powerReport_;
}

bool QmiSimModem::StatisticsReporting() {
  std::lock_guard<std::mutex> lock(m_);
  return statsReport_;
}

bool QmiSimModem::SessionActive() {
  std::lock_guard<std::mutex> lock(m_);
  return session_;
}

uint32_t QmiSimModem::PacketDataHandle() {
  std::lock_guard<std::mutex> lock(m_);
  return handle_;
}

// Returns a copy made under the lock, so the caller can go through it while requests change the
// list.
std::vector<SimProfile> QmiSimModem::Profiles() {
  std::lock_guard<std::mutex> lock(m_);
  return profiles_;
}

std::string QmiSimModem::LastApn() {
  std::lock_guard<std::mutex> lock(m_);
  return lastApn_;
}
std::string QmiSimModem::LastUsername() {
  std::lock_guard<std::mutex> lock(m_);
  return lastUser_;
}
std::string QmiSimModem::LastPassword() {
  std::lock_guard<std::mutex> lock(m_);
  return lastPassword_;
}

QmiOut QmiSimModem::SignalIndication() {
  std::lock_guard<std::mutex> lock(m_);
  std::vector<uint8_t> tlvs;
  // The same two bytes as in the signal strength answer, but under type 0x10 instead of 0x01.
  AddTlv(tlvs, 0x10, {static_cast<uint8_t>(signalDbm_), radioInterface_});
  return {kNas, 0xFF, Indication(0x0002, tlvs)};
}

QmiOut QmiSimModem::PowerIndication() {
  std::lock_guard<std::mutex> lock(m_);
  std::vector<uint8_t> tlvs;
  AddTlv(tlvs, 0x10, {powerStatus_, battery_});
  return {kDms, 0xFF, Indication(0x0001, tlvs)};
}

// Reports the present state to one client, unlike NetworkDrop, which addresses all of them and may
// change the state.
QmiOut QmiSimModem::PacketStatusIndication(uint8_t clientId) {
  std::lock_guard<std::mutex> lock(m_);
  std::vector<uint8_t> tlvs;
  AddTlv(tlvs, 0x01, {static_cast<uint8_t>(session_ ? 2 : 1), 0});
  return {kWds, clientId, Indication(0x0022, tlvs)};
}

// Needs no lock, as it uses nothing but its arguments. The period and the reporting flag are left
// to the caller.
QmiOut QmiSimModem::StatisticsIndication(uint32_t txOk, uint32_t rxOk) {
  std::vector<uint8_t> tlvs, a, b;
  Put32(a, txOk);
  Put32(b, rxOk);
  AddTlv(tlvs, 0x10, a);
  AddTlv(tlvs, 0x11, b);
  return {kWds, 0xFF, Indication(0x0001, tlvs)};
}

// Shares message id 0x0001 with the statistics indication; the TLV types 0x16 and 0x17 tell the
// two apart. The rates are packed into one 8-byte value, sending rate first.
QmiOut QmiSimModem::ChannelRateIndication(uint32_t txRate, uint32_t rxRate, uint8_t bearer) {
  std::vector<uint8_t> tlvs, rates;
  Put32(rates, txRate);
  Put32(rates, rxRate);
  AddTlv(tlvs, 0x16, rates);
  AddTlv(tlvs, 0x17, {bearer});
  return {kWds, 0xFF, Indication(0x0001, tlvs)};
}

QmiOut QmiSimModem::ServingSystemIndication() {
  // The lock is taken here because ServingSystemTlvs reads radioInterface_ without one.
  std::lock_guard<std::mutex> lock(m_);
  return {kNas, 0xFF, Indication(0x0024, ServingSystemTlvs())};
}

}  // namespace modemsim
