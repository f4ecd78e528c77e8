// The one mechanism behind every catalogue message: fills a message's values
// from attributes of the text form, packs them, unpacks received bytes with
// every check its table lists, and prints. Bytes in, values and report texts
// out; no I/O. The host gives it the message's own services (address
// parsing, the order report, the report channel).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "qmi/messages/MessageDesc.h"
#include "qmi/messages/TlvValues.h"

namespace qmicat {

extern const char kBuildHeader[];   // "Warning: unable to build message:"
extern const char kUnpackHeader[];  // "Warning: unable to unpack message:"

class IAttributeHost {
 public:
  virtual ~IAttributeHost() = default;
  // Converts "w.x.y.z"; reports itself and returns false on a bad text.
  virtual bool ParseAddress(const std::string& text, uint32_t& value) = 0;
  // Reports that the current attribute must follow `required`.
  virtual void OrderError(const std::string& required) = 0;
  // Reports a finished report text (log only).
  virtual void Report(const std::string& text) = 0;
};

class TlvCodec {
 public:
  // A report: the header line, the detail lines, an empty line.
  static std::string Lines(const char* header, const std::vector<std::string>& lines);

  // Reads a number as the C "%i" conversion does: optional sign, decimal,
  // 0x hexadecimal or leading-0 octal, stopping at the first other
  // character; false when no number starts the text.
  static bool ParseCInt(const std::string& text, int32_t& value);

  // Sets every TLV absent and every field to its start value.
  static void Init(const MessageDesc& desc, TlvValues& values);

  // Index of the TLV of `type` in the table, or -1.
  static int FindTlv(const MessageDesc& desc, uint8_t type);
  static bool IsPresent(const MessageDesc& desc, const TlvValues& values, uint8_t type);

  // The attributes of a request's text form, in table order.
  static std::vector<std::string> AttributeNames(const MessageDesc& desc);

  // One attribute of the text form: checks and stores its value. `previous`
  // and `expectedNext` are the message's parse state; on success previous
  // becomes `name` and expected-next the attribute that must follow.
  static bool ApplyAttribute(const MessageDesc& desc, TlvValues& values, const std::string& name,
                             const std::string& value, std::string& previous,
                             std::string& expectedNext, IAttributeHost& host);

  // The request's at-least-one rule, after a successful build.
  static bool CheckRequest(const MessageDesc& desc, const TlvValues& values, IAttributeHost& host);

  // Bytes of the TLV area of the present TLVs.
  static size_t TlvAreaSize(const MessageDesc& desc, const TlvValues& values);

  // The whole message: header and present TLVs in table order. False (with
  // `report` set) when the TLVs do not fit the 16-bit length.
  // `secrets` receives (offset, count) of every secret value's bytes.
  using Ranges = std::vector<std::pair<size_t, size_t>>;
  static bool Pack(const MessageDesc& desc, const TlvValues& values, uint16_t transactionId,
                   std::vector<uint8_t>& bytes, Ranges& secrets, std::string& report);

  // Reads a received message (header and TLVs) into `values` and makes the
  // table's whole-message checks. Never reads outside [data, data + size).
  static bool Unpack(const MessageDesc& desc, TlvValues& values, const uint8_t* data, size_t size,
                     uint16_t& transactionId, uint16_t& tlvLength, std::string& report);

  // The text form. `formatIpv4` writes an address as "w.x.y.z".
  using Ipv4Writer = void (*)(uint32_t, std::ostream&, const void* context);
  static void Print(const MessageDesc& desc, const TlvValues& values, std::ostream& os,
                    Ipv4Writer writeIpv4, const void* context);

  // Result TLV fields of a response (0xFFFF when it did not come).
  static uint16_t ResultCode(const MessageDesc& desc, const TlvValues& values);
  static uint16_t ErrorCode(const MessageDesc& desc, const TlvValues& values);

  // The mask written in place of a non-empty password.
  static const char kPasswordMask[];
};

}  // namespace qmicat
