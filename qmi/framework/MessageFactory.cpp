/*
 * Turns request text or received bytes into message objects by finding a registered creator and
 * leaving the parsing to it. Text is cut at its braces into a name and an attribute part; a buffer
 * is matched by a key made from its service type, control flags and message id. A failed lookup or
 * creation ends in a log-only report and null, so callers need only test the result. On success
 * the creator's object is passed on as it is, and the caller takes it over.
 */
#include "qmi/framework/MessageFactory.h"

#include <sstream>

#include "qmi/framework/MessageCreator.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/QmiNames.h"
#include "qmi/framework/TextNotice.h"

namespace {

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\b' || c == '\v'; }

void ReportLogOnly(const std::string& text) { MessageManager::Instance().Report(text, TextNotice::kLogOnly); }

}  // namespace

// Text made up of trimmed characters alone is emptied by the first erase, and the second loop then
// stops at once.
void TrimString(std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsTrimmed(text[end - 1])) --end;
  text.erase(end);
  size_t start = 0;
  while (start < text.size() && IsTrimmed(text[start])) ++start;
  text.erase(0, start);
}

MessageFactory& MessageFactory::Instance() {
  static MessageFactory factory;
  return factory;
}

void MessageFactory::RegisterByName(const std::string& name, MessageCreator* creator) {
  byName_.emplace(name, creator);
}

void MessageFactory::RegisterByKey(MessageKey key, MessageCreator* creator) { byKey_.emplace(key, creator); }

void MessageFactory::UnregisterByName(const std::string& name) { byName_.erase(name); }

void MessageFactory::UnregisterByKey(MessageKey key) { byKey_.erase(key); }

QmiMessage* MessageFactory::CreateFromString(const std::string& text) {
  // Masked before the first test because the failure reports below quote the whole text in the
  // log.
  const std::string quoted = QmiMessage::MaskSecrets(text);
  const size_t open = text.find('{');
  const size_t close = text.find('}');
  if (open == std::string::npos || close == std::string::npos) {
    ReportLogOnly("Warning: unable to create message from string:\n\n" + quoted +
                  "\nBraces ('{}') around the message attributes are missing.\n"
                  "Message string disregarded.\n\n");
    return nullptr;
  }
  std::string name = text.substr(0, open);
  TrimString(name);
  // "NAME { a 1 }" has its braces at 5 and 11, so the 5 characters from 6 on are taken and trimmed
  // to "a 1". A closing brace that comes before the opening one gives empty attributes.
  std::string attributes = close > open ? text.substr(open + 1, close - open - 1) : std::string();
  TrimString(attributes);
  auto it = byName_.find(name);
  if (it == byName_.end()) {
    ReportLogOnly("Warning: unable to create message from string:\n\n" + quoted + "\n\nThe message type, " +
                  QmiMessage::MaskSecrets(name) +
                  ", cannot be matched to a known message.\nMessage string disregarded.\n\n");
    return nullptr;
  }
  QmiMessage* message = it->second->CreateFromString(attributes);
  if (!message) {
    ReportLogOnly("Unable to create message from string:\n\n" + quoted + "\nMessage string disregarded.\n\n");
    return nullptr;
  }
  return message;
}

QmiMessage* MessageFactory::CreateFromMsgBuf(MsgBuf& buf) {
  buf.Rewind();
  const uint8_t serviceType = buf.GetServiceType();
  uint8_t flags = 0;
  uint16_t transactionId = 0, messageId = 0;
  // The transaction id is no part of the key but lies between flags and message id, so it is read
  // to get past it. The creator later receives the buffer with the cursor at offset 5.
  const bool whole = buf.GetUInt8(flags) && buf.GetUInt16(transactionId) && buf.GetUInt16(messageId);
  auto dump = [&buf] {
    std::ostringstream out;
    buf.Print(out);
    return out.str();
  };
  if (!whole) {
    ReportLogOnly("Warning: unable to create message from MsgBuf:\n" + dump() +
                  "Message buffer is shorter than a message header.\nMessage buffer disregarded.\n\n");
    return nullptr;
  }
  auto it = byKey_.find(MakeMessageKey(serviceType, flags, messageId));
  if (it == byKey_.end()) {
    std::ostringstream text;
    // The cast makes the flags print as a number instead of a character; hex stays in force for
    // both ids after it.
    text << "Warning: unable to create message from MsgBuf:\n"
         << dump() << "Message buffer cannot be matched to a known message.\n"
         << "  Service Type: " << ServiceTypeName(serviceType) << "\n"
         << std::uppercase << std::hex << "  Control Type: " << static_cast<unsigned>(flags) << "\n"
         << "  Transaction Id: " << transactionId << "\n"
         << "  Message Type: " << messageId << "\n"
         << "Message buffer disregarded.\n\n";
    ReportLogOnly(text.str());
    return nullptr;
  }
  QmiMessage* message = it->second->CreateFromMsgBuf(buf);
  if (!message) {
    ReportLogOnly("Unable to create message from MsgBuf:\n" + dump() + "Message buffer disregarded.\n\n");
    return nullptr;
  }
  return message;
}
