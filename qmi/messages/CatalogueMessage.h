// Common base of the catalogue's message classes: a QmiMessage whose TLVs are
// described by a table (MessageDesc) and handled by TlvCodec. A request
// builds from its text form through the base parser, whose attribute map
// sends every attribute to the codec; a response or indication unpacks with
// the codec's checks. The class derived from it adds only its table and its
// getters.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/framework/QmiMessage.h"
#include "qmi/messages/MessageDesc.h"
#include "qmi/messages/TlvCodec.h"
#include "qmi/messages/TlvValues.h"

class CatalogueMessage : public QmiMessage, private qmicat::IAttributeHost {
 public:
  explicit CatalogueMessage(const qmicat::MessageDesc& desc);

  void Print(std::ostream& out) const override;
  bool BuildFromString(const std::string& attributes) override;
  const AttributeMap& GetAttributeMap() const override;
  bool Pack() override;
  bool Unpack(MsgBuf& buf) override;

  // Result TLV of a response: one pair for every response class; 0xFFFF
  // when no result TLV came (and for requests and indications).
  uint16_t GetResultCode() const;
  uint16_t GetErrorCode() const;

  const qmicat::MessageDesc& GetDesc() const { return desc_; }
  // (offset, count) of the packed bytes that hold a secret (a password).
  const qmicat::TlvCodec::Ranges& GetSecretRanges() const { return secrets_; }
  // Received TLVs of optional types this message does not know.
  const std::vector<qmicat::SkippedTlv>& GetSkippedTlvs() const { return values_.skipped; }

 protected:
  // Field `field` of the TLV of `type`, as stored (start value when absent).
  uint32_t Num(uint8_t type, size_t field = 0) const;
  const std::string& Text(uint8_t type, size_t field = 0) const;
  const qmicat::FieldValue& Value(uint8_t type, size_t field = 0) const;
  bool Has(uint8_t type) const;

 private:
  bool OnAttribute(const std::string& name, const std::string& value);
  bool ParseAddress(const std::string& text, uint32_t& value) override;
  void OrderError(const std::string& required) override;
  void Report(const std::string& text) override;

  const qmicat::MessageDesc& desc_;
  qmicat::TlvValues values_;
  qmicat::TlvCodec::Ranges secrets_;
};
