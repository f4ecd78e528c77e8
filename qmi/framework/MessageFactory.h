#pragma once
// The one registry of QMI message classes, by name (to build requests from
// their text form) and by message key (to turn received buffers into
// objects). Filled while static objects are initialised and emptied while
// they are destroyed; read-only in between, so lookups need no lock.

#include <map>
#include <string>

#include "qmi/framework/QmiMessage.h"

class MessageCreator;

class MessageFactory {
 public:
  static MessageFactory& Instance();

  // The first entry for a name or key stays; a later one is not added.
  void RegisterByName(const std::string& name, MessageCreator* creator);
  void RegisterByKey(MessageKey key, MessageCreator* creator);
  void UnregisterByName(const std::string& name);
  void UnregisterByKey(MessageKey key);

  // "NAME { attr value ... }": a new message (count 0) or null after a report.
  QmiMessage* CreateFromString(const std::string& text);
  // A buffer with its service type set: a new message or null after a report.
  QmiMessage* CreateFromMsgBuf(MsgBuf& buf);

  size_t NameCount() const { return byName_.size(); }
  size_t KeyCount() const { return byKey_.size(); }

 private:
  MessageFactory() = default;
  std::map<std::string, MessageCreator*> byName_;
  std::map<MessageKey, MessageCreator*> byKey_;
};

// Removes blanks, tabs, CR, LF, backspace and vertical tab from both ends
// (right end first); form feed stays.
void TrimString(std::string& text);
