// Helpers of the catalogue tests: build a request from its text form or a
// response from received bytes through the factory, read back its bytes and
// printed form, and collect the reports the catalogue makes.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "qmi/framework/MessageFactory.h"
#include "qmi/framework/MsgBuf.h"
#include "qmi/framework/QmiMessage.h"
#include "qmi/framework/RefPtr.h"
#include "qmi/framework/tests/ReportCollector.h"

namespace cattest {

using Bytes = std::vector<uint8_t>;

inline RefPtr<QmiMessage> Build(const std::string& name, const std::string& attributes) {
  return RefPtr<QmiMessage>(MessageFactory::Instance().CreateFromString(name + "{" + attributes + "}"));
}

inline RefPtr<QmiMessage> Receive(uint8_t service, const Bytes& bytes) {
  MsgBuf buf(bytes.data(), static_cast<int32_t>(bytes.size()));
  buf.SetServiceType(service);
  return RefPtr<QmiMessage>(MessageFactory::Instance().CreateFromMsgBuf(buf));
}

// A held reference of the concrete class (the caller knows the class).
template <class T>
RefPtr<T> As(const RefPtr<QmiMessage>& m) {
  return RefPtr<T>(static_cast<T*>(m.Get()));
}

inline Bytes Packed(const QmiMessage& m) {
  const MsgBuf* buf = m.GetMsgBuf();
  if (!buf) return {};
  return Bytes(buf->GetData(), buf->GetData() + buf->GetSize());
}

// The packed bytes with the transaction id written as 00 00.
inline Bytes PackedNoTxId(const QmiMessage& m) {
  Bytes b = Packed(m);
  if (b.size() >= 3) b[1] = b[2] = 0;
  return b;
}

inline std::string Printed(const QmiMessage& m) {
  std::ostringstream os;
  m.Print(os);
  return os.str();
}

inline std::string Hex(const Bytes& b) {
  std::string s;
  char buf[4];
  for (uint8_t v : b) {
    std::snprintf(buf, sizeof buf, "%02X ", v);
    s += buf;
  }
  return s;
}

// The catalogue's report: header line, detail lines, empty line.
inline std::string Report(const char* header, std::initializer_list<std::string> lines) {
  std::string s = std::string(header) + "\n";
  for (const auto& l : lines) s += l + "\n";
  return s + "\n";
}
inline std::string BuildReport(std::initializer_list<std::string> lines) {
  return Report("Warning: unable to build message:", lines);
}
inline std::string UnpackReport(std::initializer_list<std::string> lines) {
  return Report("Warning: unable to unpack message:", lines);
}

constexpr uint8_t kWds = 1;
constexpr uint8_t kDms = 2;
constexpr uint8_t kNas = 3;

}  // namespace cattest
