#pragma once
// Makes one message class from received bytes or from its attribute text.

#include <string>

class MsgBuf;
class QmiMessage;

class MessageCreator {
 public:
  virtual ~MessageCreator() = default;
  // A new message (reference count 0), or null after a reported failure.
  virtual QmiMessage* CreateFromMsgBuf(MsgBuf& buf) = 0;
  virtual QmiMessage* CreateFromString(const std::string& attributes) = 0;
};
