/*
 * Turns attribute text into packed requests and received bytes into a readable response, on a
 * small scale. For a request, each attribute handler stores its value, marks the TLV as present
 * through its type field and adds the TLV's size to tlvLength_; Pack() then writes the marked TLVs
 * behind the header that StartPack() provides. The handlers must therefore run before Pack(), and
 * the sizes they add must match what Pack() writes. For a response, one handler per TLV type reads
 * the length and value from the buffer.
 */
#pragma once
// A few small message classes for the framework's tests, written the way
// the catalogue writes its classes: one request without attributes, one with
// a chained pair of attributes, one with text values and a password, and a
// response with a result TLV and one data TLV.

#include <ostream>
#include <string>

#include "qmi/framework/QmiMessage.h"

namespace qmitest {

// Held by a type field while its TLV has not been set. Presence is judged by the type field and
// not by the value, so any value can be sent.
constexpr uint8_t kAbsent = 255;

// WDS 0x0022, no TLVs.
class PktStatusReq : public QmiMessage {
 public:
  static constexpr const char* kName = "TEST_WDS_GET_PKT_SRVC_STATUS_REQ";
  PktStatusReq() : QmiMessage(kWds, 0x0022, kRequest) {}
  void Print(std::ostream& out) const override { out << kName << "\n{}\n\n"; }
  // With no TLVs to add, the header from StartPack() is the whole message.
  bool Pack() override {
    StartPack();
    return true;
  }
  bool Unpack(MsgBuf&) override { return false; }
};

// WDS 0x0022 response: result TLV 0x02 and the state TLV 0x01 (one byte).
class PktStatusRsp : public QmiMessage {
 public:
  static constexpr const char* kName = "TEST_WDS_GET_PKT_SRVC_STATUS_RSP";
  PktStatusRsp() : QmiMessage(kWds, 0x0022, kResponse) {}
  void Print(std::ostream& out) const override {
    out << "TEST_WDS_GET_PKT_SRVC_STATUS_RESP\n{\n  ResultCode " << resultCode << "\n  ErrorCode " << errorCode
        << "\n";
    // The state is shown just when its TLV arrived and the request succeeded. The cast makes the
    // byte print as a number, not as a character.
    if (stateType == 0x01 && resultCode == 0) out << "  ConnectionStatus " << unsigned(state) << "\n";
    out << "}\n\n";
  }
  bool BuildFromString(const std::string&) override { return false; }
  bool Pack() override { return false; }
  const TlvMap& GetTlvMap() const override {
    // One map serves all objects of the class, as the handlers are member pointers and the object
    // is supplied at the call. The handlers are virtual, so an override in a derived class is
    // still reached.
    static TlvMap map;
    if (map.empty()) {
      map[0x02] = MakeTlvHandler(&PktStatusRsp::HandleResult);
      map[0x01] = MakeTlvHandler(&PktStatusRsp::HandleState);
    }
    return map;
  }
  // The buffer stands just behind the type byte when a handler is called, so the length comes
  // first. For 04 00 00 00 00 00 it reads length 4, result 0 and error 0.
  virtual bool HandleResult(MsgBuf& buf) {
    resultType = 0x02;
    uint16_t len = buf.GetUInt16();
    // The two reads below take exactly 4 bytes. With another length they would end inside this TLV
    // or in the next one.
    if (len != 4) {
      ReportUnpackFailure("Expected Result Code length is 4 bytes, unpacked length is " + std::to_string(len) +
                          " bytes.\n");
      return false;
    }
    resultCode = buf.GetUInt16();
    errorCode = buf.GetUInt16();
    return true;
  }
  virtual bool HandleState(MsgBuf& buf) {
    stateType = 0x01;
    uint16_t len = buf.GetUInt16();
    if (len != 1) {
      ReportUnpackFailure("Expected ConnectionStatus length is 1 byte, unpacked length is " +
                          std::to_string(len) + " bytes.\n");
      return false;
    }
    state = buf.GetUInt8();
    return true;
  }

  uint8_t resultType = kAbsent;
  // Not 0, so that a response without a result TLV doesn't look like a success.
  uint16_t resultCode = 0xFFFF, errorCode = 0xFFFF;
  uint8_t stateType = kAbsent;
  uint8_t state = 255;
};

// WDS 0x0001 request: ReportChannelRate (TLV 0x10, u8), then the chain
// StatsPeriod (u8) and StatsMask (u32) filling TLV 0x11.
class EventReportReq : public QmiMessage {
 public:
  static constexpr const char* kName = "TEST_WDS_SET_EVENT_REPORT_REQ";
  EventReportReq() : QmiMessage(kWds, 0x0001, kRequest) {}
  void Print(std::ostream& out) const override {
    out << kName << "\n{\n";
    if (rateType == 0x10) out << "  ReportChannelRate " << unsigned(rate) << "\n";
    if (statsType == 0x11) out << "  StatsPeriod " << unsigned(period) << "\n  StatsMask " << mask << "\n";
    out << "}\n\n";
  }
  const AttributeMap& GetAttributeMap() const override {
    static AttributeMap map;
    if (map.empty()) {
      map["ReportChannelRate"] = MakeAttributeHandler(&EventReportReq::HandleRate);
      map["StatsPeriod"] = MakeAttributeHandler(&EventReportReq::HandlePeriod);
      map["StatsMask"] = MakeAttributeHandler(&EventReportReq::HandleMask);
    }
    return map;
  }
  bool Pack() override {
    MsgBuf* buf = StartPack();
    if (rateType == 0x10) {
      buf->PutUInt8(0x10);
      // The length counts the value alone, not the 3 bytes of type and length.
      buf->PutUInt16(1);
      buf->PutUInt8(rate);
    }
    if (statsType == 0x11) {
      buf->PutUInt8(0x11);
      // One byte of period and four of mask.
      buf->PutUInt16(5);
      buf->PutUInt8(period);
      buf->PutUInt32(mask);
    }
    // Both TLVs together take 4 + 8 = 12 bytes. If a handler had counted too few, a Put would not
    // fit and the overrun would make Pack() fail.
    return !buf->Overrun();
  }
  bool Unpack(MsgBuf&) override { return false; }

  virtual bool HandleRate(const std::string& value) {
    // Base 0 accepts decimal, 0x and octal forms. The range is checked before narrowing, as 256
    // would otherwise turn into 0.
    long v = std::strtol(value.c_str(), nullptr, 0);
    if (v < 0 || v > 1) {
      ReportBuildFailure("ReportChannelRate must be 0 or 1.\n");
      return false;
    }
    rate = static_cast<uint8_t>(v);
    // Counted the first time only, so giving the attribute twice doesn't add its size twice.
    if (rateType != 0x10) tlvLength_ += 3 + 1;
    rateType = 0x10;
    previousAttribute_ = currentAttribute_;
    expectedNextAttribute_.clear();
    return true;
  }
  // Opens the chain. The TLV is neither counted nor marked as present here, because it is complete
  // only once StatsMask has followed.
  virtual bool HandlePeriod(const std::string& value) {
    period = static_cast<uint8_t>(std::strtol(value.c_str(), nullptr, 0));
    previousAttribute_ = currentAttribute_;
    expectedNextAttribute_ = "StatsMask";
    return true;
  }
  virtual bool HandleMask(const std::string& value) {
    // Without this check a lone StatsMask would send the default period of 255.
    if (previousAttribute_ != "StatsPeriod") {
      ReportOrderError("StatsPeriod");
      return false;
    }
    // strtoul rather than strtol, so that masks with the top bit set also work where long has 32
    // bits.
    mask = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
    if (statsType != 0x11) tlvLength_ += 3 + 5;
    statsType = 0x11;
    previousAttribute_ = currentAttribute_;
    expectedNextAttribute_.clear();
    return true;
  }

  uint8_t rateType = kAbsent, rate = 255;
  uint8_t statsType = kAbsent, period = 255;
  uint32_t mask = 0;
};

// WDS 0x0020 request with text values: ApnName (TLV 0x14) and Password (TLV 0x18).
class StartReq : public QmiMessage {
 public:
  static constexpr const char* kName = "TEST_WDS_START_NETWORK_INTERFACE_REQ";
  StartReq() : QmiMessage(kWds, 0x0020, kRequest) {}
  void Print(std::ostream& out) const override {
    out << kName << "\n{\n";
    if (apnType == 0x14) out << "  ApnName " << (apn.empty() ? "NULL" : apn) << "\n";
    // A set password is printed as the fixed mask, whatever its content or length.
    if (passwordType == 0x18) out << "  Password " << (password.empty() ? "NULL" : kMask) << "\n";
    out << "}\n\n";
  }
  const AttributeMap& GetAttributeMap() const override {
    static AttributeMap map;
    if (map.empty()) {
      map["ApnName"] = MakeAttributeHandler(&StartReq::HandleApn);
      map["Password"] = MakeAttributeHandler(&StartReq::HandlePassword);
    }
    return map;
  }
  bool Pack() override {
    MsgBuf* buf = StartPack();
    if (apnType == 0x14) {
      buf->PutUInt8(0x14);
      // An empty name is still sent, as a TLV of length 0: 14 00 00.
      buf->PutUInt16(static_cast<uint16_t>(apn.size()));
      buf->PutBytes(apn.data(), static_cast<int32_t>(apn.size()));
    }
    if (passwordType == 0x18) {
      buf->PutUInt8(0x18);
      buf->PutUInt16(static_cast<uint16_t>(password.size()));
      // Writes the same bytes as PutBytes(), but dumps of the buffer show them as **.
      buf->PutSecretBytes(password.data(), static_cast<int32_t>(password.size()));
    }
    return !buf->Overrun();
  }
  bool Unpack(MsgBuf&) override { return false; }
  virtual bool HandleApn(const std::string& value) {
    // The word NULL stands for an empty value; the TLV still counts as present.
    apn = value == "NULL" ? "" : value;
    // The value must be stored before this line, since its size is counted: "abc" adds 3 + 3 = 6.
    if (apnType != 0x14) tlvLength_ = static_cast<uint16_t>(tlvLength_ + 3 + apn.size());
    apnType = 0x14;
    previousAttribute_ = currentAttribute_;
    return true;
  }
  virtual bool HandlePassword(const std::string& value) {
    password = value == "NULL" ? "" : value;
    if (passwordType != 0x18) tlvLength_ = static_cast<uint16_t>(tlvLength_ + 3 + password.size());
    passwordType = 0x18;
    previousAttribute_ = currentAttribute_;
    return true;
  }

  uint8_t apnType = kAbsent, passwordType = kAbsent;
  std::string apn, password;
};

}  // namespace qmitest
