#pragma once
// QMUX framing, as the kernel's cdc-wdm device carries QMI: every message is
//   0x01 (interface type), u16 length (the bytes after the interface type),
//   u8 control flags (0x00 from the host, 0x80 from the device),
//   u8 service type, u8 client id, then the service message (SDU).
// All integers little-endian. The parser takes the device's byte stream in
// pieces of any size and hands out whole frames; a frame that cannot be
// valid (wrong marker, a length below the header or above the limit) is
// reported and skipped byte by byte until the stream lines up again.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

constexpr uint8_t kQmuxMarker = 0x01;
constexpr size_t kQmuxHeaderSize = 6;            // marker + length + flags + service + client
constexpr size_t kQmuxMaxLength = 8192;          // longest QMUX length accepted from a device
constexpr uint8_t kQmuxFromHost = 0x00;
constexpr uint8_t kQmuxFromDevice = 0x80;
constexpr uint8_t kQmiCtlService = 0x00;
constexpr uint8_t kQmiBroadcastClient = 0xFF;

struct QmuxFrame {
  uint8_t flags = 0;
  uint8_t service = 0;
  uint8_t clientId = 0;
  std::vector<uint8_t> sdu;
};

std::vector<uint8_t> BuildQmuxFrame(uint8_t flags, uint8_t service, uint8_t clientId, const uint8_t* sdu,
                                    size_t sduSize);

class QmuxParser {
 public:
  using FrameSink = std::function<void(QmuxFrame&&)>;
  using ErrorSink = std::function<void(const std::string&)>;
  QmuxParser(FrameSink onFrame, ErrorSink onError) : onFrame_(std::move(onFrame)), onError_(std::move(onError)) {}
  void Feed(const uint8_t* bytes, size_t count);
  size_t Pending() const { return buffer_.size(); }

 private:
  std::vector<uint8_t> buffer_;
  FrameSink onFrame_;
  ErrorSink onError_;
};

// QMI control service (CTL) messages have a shorter header than the other
// services: u8 control flags (0 request, 1 response, 2 indication), u8
// transaction id, u16 message id, u16 TLV length.
constexpr uint16_t kCtlSetInstanceId = 0x0020;
constexpr uint16_t kCtlGetVersionInfo = 0x0021;
constexpr uint16_t kCtlAllocateClientId = 0x0022;
constexpr uint16_t kCtlReleaseClientId = 0x0023;
constexpr uint16_t kCtlSync = 0x0027;

struct CtlMessage {
  uint8_t flags = 0;
  uint8_t transactionId = 0;
  uint16_t messageId = 0;
  // TLVs in order: type and value.
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> tlvs;
  const std::vector<uint8_t>* Find(uint8_t type) const;
};

std::vector<uint8_t> BuildCtlSdu(const CtlMessage& msg);
// False when the bytes are not a whole, consistent CTL message.
bool ParseCtlSdu(const std::vector<uint8_t>& sdu, CtlMessage& msg);

}  // namespace platform
