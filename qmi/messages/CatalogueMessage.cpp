/*
 * Implements messages that are described by a table instead of by a class each: the descriptor
 * says which TLVs exist, values_ holds their contents, and TlvCodec does the work on both. A
 * request is built from text, checked and then packed; a response or indication is unpacked from
 * received bytes and read through the accessors. Each direction refuses the other kind of message.
 * Failure texts from packing and unpacking are passed to the message manager.
 */
#include "qmi/messages/CatalogueMessage.h"

#include <map>
#include <ostream>

#include "platform/win32/CriticalSection.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/TextNotice.h"

using qmicat::TlvCodec;

CatalogueMessage::CatalogueMessage(const qmicat::MessageDesc& desc)
    : QmiMessage(desc.service, desc.messageId, desc.controlFlags), desc_(desc) {
  // Prepares values_ for this descriptor before any other call uses the two together.
  TlvCodec::Init(desc_, values_);
}

void CatalogueMessage::Print(std::ostream& out) const {
  TlvCodec::Print(
      desc_, values_, out,
      [](uint32_t v, std::ostream& os, const void* self) {
        static_cast<const CatalogueMessage*>(self)->FormatIpv4(v, os);
      },
      this);
}

bool CatalogueMessage::BuildFromString(const std::string& attributes) {
  // Responses and indications are never made from text.
  if (!desc_.IsRequest()) return false;
  // Set before the base class starts parsing, so that the first attribute already meets an
  // expectation.
  if (desc_.mandatoryFirst) expectedNextAttribute_ = desc_.mandatoryFirst;
  if (!QmiMessage::BuildFromString(attributes)) return false;
  // Runs last because it needs the values of all attributes.
  return TlvCodec::CheckRequest(desc_, values_, *this);
}

const AttributeMap& CatalogueMessage::GetAttributeMap() const {
  // One map per message table, built on first use.
  static platform::CriticalSection lock;
  static std::map<const qmicat::MessageDesc*, AttributeMap> maps;
  // Covers both lookup and building. The returned reference stays valid after the lock is
  // released, since std::map doesn't move its elements on later insertions and a finished map
  // isn't changed again.
  platform::CsLock guard(lock);
  auto it = maps.find(&desc_);
  if (it != maps.end()) return it->second;
  AttributeMap& map = maps[&desc_];
  for (const std::string& name : TlvCodec::AttributeNames(desc_)) {
    // The name is captured by value because the list it comes from ends with the loop. The message
    // is a parameter, not captured, so that all messages of one table can share the handler.
    map[name] = [name](QmiMessage& m, const std::string& value) {
      return static_cast<CatalogueMessage&>(m).OnAttribute(name, value);
    };
  }
  return map;
}

bool CatalogueMessage::OnAttribute(const std::string& name, const std::string& value) {
  return TlvCodec::ApplyAttribute(desc_, values_, name, value, previousAttribute_,
                                  expectedNextAttribute_, *this);
}

bool CatalogueMessage::Pack() {
  if (!desc_.IsRequest()) return false;
  std::vector<uint8_t> bytes;
  TlvCodec::Ranges& secrets = secrets_;
  std::string report;
  if (!TlvCodec::Pack(desc_, values_, transactionId_, bytes, secrets, report)) {
    Report(report);
    return false;
  }
  // Must be set before StartPack(), which provides the header. The bytes from the codec have a
  // header too, so copying starts behind it.
  tlvLength_ = static_cast<uint16_t>(bytes.size() - kHeaderSize);
  MsgBuf* buf = StartPack();
  size_t pos = kHeaderSize;
  // Alternates plain and secret stretches, which needs the ranges in ascending order without
  // overlap. With 20 bytes and a secret of 3 at offset 10, it writes 7 to 9 plain, 10 to 12
  // secret, and the rest plain after the loop.
  for (const auto& [offset, count] : secrets) {
    buf->PutBytes(bytes.data() + pos, static_cast<int32_t>(offset - pos));
    buf->PutSecretBytes(bytes.data() + offset, static_cast<int32_t>(count));
    pos = offset + count;
  }
  buf->PutBytes(bytes.data() + pos, static_cast<int32_t>(bytes.size() - pos));
  return true;
}

bool CatalogueMessage::Unpack(MsgBuf& buf) {
  // Requests are never made from received bytes.
  if (desc_.IsRequest()) return false;
  buf.Rewind();
  std::string report;
  // Locals, so that a failed unpack leaves the ids and the stored buffer of the message as they
  // were.
  uint16_t transactionId = 0;
  uint16_t tlvLength = 0;
  const uint8_t* data = buf.GetSize() > 0 ? buf.GetData() : nullptr;
  if (!TlvCodec::Unpack(desc_, values_, data, static_cast<size_t>(buf.GetSize()), transactionId,
                        tlvLength, report)) {
    Report(report);
    return false;
  }
  transactionId_ = transactionId;
  tlvLength_ = tlvLength;
  delete msgBuf_;
  // The message keeps its own copy and deletes it itself; the caller's buffer stays with the
  // caller.
  msgBuf_ = new MsgBuf(buf);
  return true;
}

uint16_t CatalogueMessage::GetResultCode() const { return TlvCodec::ResultCode(desc_, values_); }
uint16_t CatalogueMessage::GetErrorCode() const { return TlvCodec::ErrorCode(desc_, values_); }

const qmicat::FieldValue& CatalogueMessage::Value(uint8_t type, size_t field) const {
  // at() throws std::out_of_range for a field that doesn't exist, and the cast turns a negative
  // index into a huge one that is refused as well. Whether the TLV was present is not checked
  // here; Has() tells that.
  return values_.tlvs.at(static_cast<size_t>(TlvCodec::FindTlv(desc_, type))).fields.at(field);
}

uint32_t CatalogueMessage::Num(uint8_t type, size_t field) const { return Value(type, field).num; }

const std::string& CatalogueMessage::Text(uint8_t type, size_t field) const {
  return Value(type, field).text;
}

bool CatalogueMessage::Has(uint8_t type) const { return TlvCodec::IsPresent(desc_, values_, type); }

bool CatalogueMessage::ParseAddress(const std::string& text, uint32_t& value) {
  return ParseIpv4(text, value);
}

void CatalogueMessage::OrderError(const std::string& required) { ReportOrderError(required); }

void CatalogueMessage::Report(const std::string& text) {
  MessageManager::Instance().Report(text, TextNotice::kLogOnly);
}
