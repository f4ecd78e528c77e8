#pragma once
// Base of every QMI message class. Holds the service message header, owns
// the packed or received bytes, and carries the two generic algorithms every
// class shares: building a request from its text form (attribute names each
// followed by one value, BuildFromString) and reading a received message
// from its bytes (Unpack). Failures are reported through
// MessageManager::Report with the log-only flag and the operation returns
// false.
//
// A message class is created as RefCounted<Class>, which supplies the count.
// Requests provide Print, GetAttributeMap, Pack and an Unpack that answers
// false; responses and indications provide Print, GetTlvMap, and answer
// false to BuildFromString and Pack.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

#include "qmi/framework/IRefCounted.h"
#include "qmi/framework/MsgBuf.h"

class QmiMessage;

// Attribute name (case-sensitive) to handler: takes the value text, returns success.
using AttributeHandler = std::function<bool(QmiMessage&, const std::string&)>;
using AttributeMap = std::map<std::string, AttributeHandler>;
// TLV type to handler: takes the buffer just after the type byte, returns success.
using TlvHandler = std::function<bool(QmiMessage&, MsgBuf&)>;
using TlvMap = std::map<uint8_t, TlvHandler>;

// service type << 24 | control flags << 16 | message id
using MessageKey = uint32_t;
constexpr MessageKey MakeMessageKey(uint8_t serviceType, uint8_t controlFlags, uint16_t messageId) {
  return static_cast<MessageKey>(serviceType) << 24 | static_cast<MessageKey>(controlFlags) << 16 |
         messageId;
}

// Map entries that call a member handler of class C (usually a virtual one,
// so a map built by a base class reaches the override).
template <class C>
AttributeHandler MakeAttributeHandler(bool (C::*handler)(const std::string&)) {
  return [handler](QmiMessage& m, const std::string& value) { return (static_cast<C&>(m).*handler)(value); };
}
template <class C>
TlvHandler MakeTlvHandler(bool (C::*handler)(MsgBuf&)) {
  return [handler](QmiMessage& m, MsgBuf& buf) { return (static_cast<C&>(m).*handler)(buf); };
}

class QmiMessage : public IRefCounted {
 public:
  enum ServiceType : uint8_t { kCtl = 0, kWds = 1, kDms = 2, kNas = 3 };
  enum ControlFlags : uint8_t { kRequest = 0x00, kResponse = 0x02, kIndication = 0x04 };
  static constexpr int32_t kHeaderSize = 7;

  QmiMessage(uint8_t serviceType, uint16_t messageId, uint8_t controlFlags);
  ~QmiMessage() override;
  QmiMessage(const QmiMessage&) = delete;
  QmiMessage& operator=(const QmiMessage&) = delete;

  virtual uint8_t GetServiceType() const { return serviceType_; }
  virtual uint16_t GetMessageId() const { return messageId_; }
  virtual uint8_t GetControlFlags() const { return controlFlags_; }
  virtual uint16_t GetTransactionId() const { return transactionId_; }
  virtual uint16_t GetTlvLength() const { return tlvLength_; }
  virtual const MsgBuf* GetMsgBuf() const { return msgBuf_; }
  // Writes the text form: name line, "{", one line per attribute, "}", an empty line.
  virtual void Print(std::ostream& out) const = 0;
  // The hex dump of the held buffer (nothing when there is none).
  virtual void PrintMsgBuf(std::ostream& out) const;
  // "w.x.y.z" to a value with w in its most significant byte; reports on failure.
  virtual bool ParseIpv4(const std::string& text, uint32_t& value);
  virtual void FormatIpv4(uint32_t value, std::ostream& out) const;
  virtual bool BuildFromString(const std::string& attributes);
  virtual const AttributeMap& GetAttributeMap() const;
  // Builds the message buffer from the header and the present TLVs.
  virtual bool Pack() = 0;
  virtual bool Unpack(MsgBuf& buf);
  virtual const TlvMap& GetTlvMap() const;
  virtual void ReportOrderError(const std::string& requiredPrevious);

  MessageKey GetMessageKey() const { return MakeMessageKey(serviceType_, controlFlags_, messageId_); }

  // A value of the text form is one token: refuses (with a report naming the
  // attribute, never the value) an empty value or one holding white space,
  // which would split into further attributes. For callers that put user
  // text (user name, password, APN) into a request text.
  static bool CheckTextValue(const std::string& attribute, const std::string& value);
  // The text with the value that follows each "Password" attribute masked,
  // everything else unchanged. Used wherever a request text is quoted.
  static std::string MaskSecrets(const std::string& text);
  static const char* const kMask;

 protected:
  // Writes the header of a request (control flags 0, transaction id, message
  // id, TLV length) into a new buffer of TLV length + 7 bytes, which the
  // message owns; the caller appends the present TLVs.
  MsgBuf* StartPack();
  // Sends `lines` (each ended by a line break, then an empty line) as a
  // log-only report. The helpers below put the usual first line in front.
  static void ReportLines(const std::string& lines);
  static void ReportBuildFailure(const std::string& detailLines);
  static void ReportUnpackFailure(const std::string& detailLines);

  uint8_t serviceType_;
  uint16_t messageId_;
  uint8_t controlFlags_;
  uint16_t transactionId_ = 0;
  uint16_t tlvLength_ = 0;
  MsgBuf* msgBuf_ = nullptr;
  std::string previousAttribute_;
  std::string currentAttribute_;
  std::string expectedNextAttribute_;
};
