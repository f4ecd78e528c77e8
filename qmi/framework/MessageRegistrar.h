#pragma once
// The creator of message class T. Every message class has two static
// registrars: one made with its name (for building requests from text), one
// with its key (for turning received bytes into objects). Each unregisters
// itself at exit.

#include <string>

#include "qmi/framework/MessageCreator.h"
#include "qmi/framework/MessageFactory.h"
#include "qmi/framework/QmiMessage.h"
#include "qmi/framework/RefCounted.h"

template <class T>
class MessageRegistrar : public MessageCreator {
 public:
  explicit MessageRegistrar(const std::string& name) : name_(name), key_(0) {
    MessageFactory::Instance().RegisterByName(name_, this);
  }
  explicit MessageRegistrar(MessageKey key) : key_(key) { MessageFactory::Instance().RegisterByKey(key_, this); }
  ~MessageRegistrar() override {
    if (key_ != 0)
      MessageFactory::Instance().UnregisterByKey(key_);
    else
      MessageFactory::Instance().UnregisterByName(name_);
  }
  MessageRegistrar(const MessageRegistrar&) = delete;
  MessageRegistrar& operator=(const MessageRegistrar&) = delete;

  QmiMessage* CreateFromMsgBuf(MsgBuf& buf) override {
    QmiMessage* message = new RefCounted<T>();
    if (message->Unpack(buf)) return message;
    Destroy(message);
    return nullptr;
  }
  QmiMessage* CreateFromString(const std::string& attributes) override {
    QmiMessage* message = new RefCounted<T>();
    if (message->BuildFromString(attributes)) return message;
    Destroy(message);
    return nullptr;
  }

 private:
  static void Destroy(QmiMessage* message) {
    message->AddRef();
    message->Release();
  }
  std::string name_;
  MessageKey key_;
};
