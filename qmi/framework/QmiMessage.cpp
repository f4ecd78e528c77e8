/*
 * Turns request text into bytes and received bytes back into message fields. BuildFromString takes
 * a transaction id, reads name and value pairs, passes each value to the handler found in
 * GetAttributeMap and ends in Pack, for which StartPack writes the header. Unpack goes the other
 * way: it reads the 7-byte header, then calls the GetTlvMap handler for each type byte until the
 * buffer ends. Both work on the object's own fields, so one message must not be built or unpacked
 * by two threads at once.
 */
#include "qmi/framework/QmiMessage.h"

#include <cctype>
#include <ostream>
#include <sstream>

#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/TextNotice.h"

const char* const QmiMessage::kMask = "********";

namespace {

// The cast is needed because std::isspace is undefined for negative values, which a plain char
// above 0x7F can become.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads the next whitespace-separated token at `pos`; false when none is left.
bool NextToken(const std::string& text, size_t& pos, std::string& token) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  if (pos >= text.size()) return false;
  const size_t start = pos;
  while (pos < text.size() && !IsSpace(text[pos])) ++pos;
  token = text.substr(start, pos - start);
  return true;
}

bool AtTextEnd(const std::string& text, size_t pos) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  return pos >= text.size();
}

}  // namespace

QmiMessage::QmiMessage(uint8_t serviceType, uint16_t messageId, uint8_t controlFlags)
    : serviceType_(serviceType), messageId_(messageId), controlFlags_(controlFlags) {}

QmiMessage::~QmiMessage() { delete msgBuf_; }

void QmiMessage::ReportLines(const std::string& lines) {
  MessageManager::Instance().Report(lines + "\n", TextNotice::kLogOnly);
}

void QmiMessage::ReportBuildFailure(const std::string& detailLines) {
  ReportLines("Warning: unable to build message:\n" + detailLines);
}

void QmiMessage::ReportUnpackFailure(const std::string& detailLines) {
  ReportLines("Warning: unable to unpack message:\n" + detailLines);
}

void QmiMessage::PrintMsgBuf(std::ostream& out) const {
  if (msgBuf_) msgBuf_->Print(out);
}

bool QmiMessage::ParseIpv4(const std::string& text, uint32_t& value) {
  // Up to four unsigned decimal numbers separated by dots from the start of
  // the text; a missing one counts as 256. Anything after the fourth is ignored.
  uint32_t parts[4] = {256, 256, 256, 256};
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != '.') break;
      ++pos;
    }
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) break;
    uint32_t n = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      // From 1000 on, further digits are skipped but not added, so n stays below 10000 and cannot
      // wrap. Without this limit 4294967297 would become 1 and pass as valid.
      if (n < 1000) n = n * 10 + static_cast<uint32_t>(text[pos] - '0');
      ++pos;
    }
    parts[i] = n;
  }
  uint32_t result = 0;
  for (uint32_t part : parts) {
    if (part > 255) {
      ReportLines(
          "Warning: unable to extract IPv4 address:\n"
          "Addresses should be formatted as 'w.x.y.z', where the values of w, x, y and z are 0 to 255 "
          "inclusive.\n"
          "The string recieved was '" +
          text + "'.\n");
      return false;
    }
    result = (result << 8) + part;
  }
  value = result;
  return true;
}

void QmiMessage::FormatIpv4(uint32_t value, std::ostream& out) const {
  // The stream may still be in hex mode from earlier output, hence std::dec; 0x0A000001 prints as
  // 10.0.0.1.
  out << std::dec << (value >> 24) << '.' << ((value >> 16) & 0xFF) << '.' << ((value >> 8) & 0xFF) << '.'
      << (value & 0xFF);
}

bool QmiMessage::BuildFromString(const std::string& attributes) {
  transactionId_ = NextTransactionId();
  if (AtTextEnd(attributes, 0)) {
    if (expectedNextAttribute_.empty()) return Pack();
    ReportBuildFailure("Expected attribute '" + expectedNextAttribute_ + "'.\n");
    return false;
  }
  const AttributeMap& map = GetAttributeMap();
  size_t pos = 0;
  for (;;) {
    if (AtTextEnd(attributes, pos)) {
      if (expectedNextAttribute_.empty()) return Pack();
      ReportBuildFailure("Expected attribute '" + expectedNextAttribute_ + "' to follow attribute '" +
                         previousAttribute_ + "'.\nReached end of message string.\n");
      return false;
    }
    // Set before any check or handler runs, because the reports below and ReportOrderError quote
    // it.
    NextToken(attributes, pos, currentAttribute_);
    // Tested before the name is looked up, so a lone last name is reported as lacking a value even
    // when it is unknown.
    if (AtTextEnd(attributes, pos)) {
      ReportBuildFailure("The message string attribute, " + currentAttribute_ +
                         ", has no associated value.\n");
      return false;
    }
    if (!expectedNextAttribute_.empty() && expectedNextAttribute_ != currentAttribute_) {
      std::string line = "Expected attribute '" + expectedNextAttribute_;
      if (!previousAttribute_.empty()) line += "' to follow attribute '" + previousAttribute_;
      line += "'.\nAttribute found was '" + currentAttribute_ + "'.\n";
      ReportBuildFailure(line);
      return false;
    }
    std::string value;
    NextToken(attributes, pos, value);
    auto it = map.find(currentAttribute_);
    if (it == map.end()) {
      ReportBuildFailure("Unknown attribute '" + currentAttribute_ + "' found.\n");
      return false;
    }
    // A handler's refusal ends the build without a further report, and what earlier handlers
    // stored is not undone.
    if (!it->second(*this, value)) return false;
  }
}

const AttributeMap& QmiMessage::GetAttributeMap() const {
  // Static, so the returned reference stays valid. With this empty map BuildFromString refuses
  // every attribute name as unknown.
  static const AttributeMap empty;
  return empty;
}

const TlvMap& QmiMessage::GetTlvMap() const {
  static const TlvMap empty;
  return empty;
}

bool QmiMessage::Unpack(MsgBuf& buf) {
  buf.Rewind();
  uint8_t flags = 0;
  uint16_t messageId = 0;
  if (!buf.GetUInt8(flags) || !buf.GetUInt16(transactionId_) || !buf.GetUInt16(messageId) ||
      !buf.GetUInt16(tlvLength_)) {
    ReportUnpackFailure("Message is shorter than its 7-byte header (" + std::to_string(buf.GetSize()) +
                        " bytes).\n");
    return false;
  }
  const TlvMap& map = GetTlvMap();
  while (!buf.AtEnd()) {
    const uint8_t type = buf.GetUInt8();
    // The loop reads only the type byte. The handler must consume the TLV's length and value and
    // leave the buffer at the next type, which is why an unknown type ends the whole message
    // instead of being skipped.
    auto it = map.find(type);
    if (it == map.end()) {
      std::ostringstream line;
      line << "Unknown tlv type '0x" << std::hex << static_cast<unsigned>(type) << "' found.\n";
      ReportUnpackFailure(line.str());
      return false;
    }
    const bool ok = it->second(*this, buf);
    if (buf.Overrun()) {
      // A handler that read past the end saw zeros, not the peer's bytes.
      if (ok) {
        std::ostringstream line;
        line << "Tlv type '0x" << std::hex << static_cast<unsigned>(type)
             << "' runs past the end of the message.\n";
        ReportUnpackFailure(line.str());
      }
      return false;
    }
    if (!ok) return false;
  }
  // Reached only after every TLV was read, so a failed Unpack keeps the buffer held before. The
  // new copy belongs to this message; buf stays with the caller.
  delete msgBuf_;
  msgBuf_ = new MsgBuf(buf);
  return true;
}

void QmiMessage::ReportOrderError(const std::string& requiredPrevious) {
  ReportBuildFailure("Expected attribute '" + currentAttribute_ + "' to follow attribute '" + requiredPrevious +
                     "'.\nPrevious attribute was '" + previousAttribute_ + "'.\n");
}

MsgBuf* QmiMessage::StartPack() {
  delete msgBuf_;
  // tlvLength_ must be final before this call, as it sets both the buffer size and the length
  // field: 10 bytes of TLVs need 17 bytes.
  msgBuf_ = new MsgBuf(static_cast<int32_t>(tlvLength_) + kHeaderSize);
  msgBuf_->SetServiceType(serviceType_);
  msgBuf_->PutUInt8(kRequest);
  msgBuf_->PutUInt16(transactionId_);
  msgBuf_->PutUInt16(messageId_);
  msgBuf_->PutUInt16(tlvLength_);
  return msgBuf_;
}

bool QmiMessage::CheckTextValue(const std::string& attribute, const std::string& value) {
  bool ok = !value.empty();
  // Without the unsigned cast, bytes above 0x7F could be negative, count as control characters and
  // be refused.
  for (char c : value)
    if (IsSpace(c) || static_cast<unsigned char>(c) < 0x20) ok = false;
  if (!ok)
    ReportBuildFailure("The value of attribute '" + attribute +
                       "' is empty or holds white space or control characters; it was not sent.\n");
  return ok;
}

std::string QmiMessage::MaskSecrets(const std::string& text) {
  // Braces separate tokens here as white space does, so "X{Password pw}"
  // is masked like the same text spread over lines.
  auto isSeparator = [](char c) { return IsSpace(c) || c == '{' || c == '}'; };
  std::string out;
  size_t pos = 0;
  bool maskNext = false;
  while (pos < text.size()) {
    if (isSeparator(text[pos])) {
      out += text[pos++];
      continue;
    }
    const size_t start = pos;
    while (pos < text.size() && !isSeparator(text[pos])) ++pos;
    const std::string token = text.substr(start, pos - start);
    if (maskNext) {
      out += kMask;
      maskNext = false;
    } else {
      out += token;
      // Exact, case-sensitive match. A masked token is not tested itself, so "Password Password x"
      // becomes "Password ******** x".
      maskNext = token == "Password";
    }
  }
  return out;
}
