/*
 * Converts between bytes and QMI structures: QMUX frames on the outside, control messages with
 * their TLVs on the inside. Feed appends to buffer_, emits each complete frame through the
 * callback and keeps the remainder for the next call, while the other functions hold no state.
 */
#include "platform/qmidevice/QmuxParser.h"

namespace platform {

std::vector<uint8_t> BuildQmuxFrame(uint8_t flags, uint8_t service, uint8_t clientId, const uint8_t* sdu,
                                    size_t sduSize) {
  // The length leaves out the marker: a 6-byte SDU gives 5 + 6 = 11, in a frame of 12 bytes.
  const size_t length = kQmuxHeaderSize - 1 + sduSize;
  std::vector<uint8_t> out;
  out.reserve(length + 1);
  out.push_back(kQmuxMarker);
  out.push_back(static_cast<uint8_t>(length & 0xFF));
  out.push_back(static_cast<uint8_t>(length >> 8));
  out.push_back(flags);
  out.push_back(service);
  out.push_back(clientId);
  if (sduSize) out.insert(out.end(), sdu, sdu + sduSize);
  return out;
}

void QmuxParser::Feed(const uint8_t* bytes, size_t count) {
  buffer_.insert(buffer_.end(), bytes, bytes + count);
  size_t pos = 0;
  // Three bytes, the marker and the length, are enough to judge a frame.
  while (buffer_.size() - pos >= 3) {
    const uint8_t* p = buffer_.data() + pos;
    const size_t length = static_cast<size_t>(p[1] | (p[2] << 8));
    // The search starts one byte on, so each round makes progress. For DE AD BE EF 00 11 the
    // marker is 222 and the length 0xBEAD = 48813; no 0x01 follows, so all 6 bytes are skipped.
    if (p[0] != kQmuxMarker || length < kQmuxHeaderSize - 1 || length > kQmuxMaxLength) {
      // Skip to the next possible marker.
      size_t next = pos + 1;
      while (next < buffer_.size() && buffer_[next] != kQmuxMarker) ++next;
      if (onError_)
        onError_("malformed QMUX frame (marker " + std::to_string(p[0]) + ", length " + std::to_string(length) +
                 "): skipped " + std::to_string(next - pos) + " bytes");
      pos = next;
      continue;
    }
    // The limit checked above also bounds how many bytes a frame can keep waiting here.
    if (buffer_.size() - pos < length + 1) break;  // wait for the rest
    QmuxFrame frame;
    frame.flags = p[3];
    frame.service = p[4];
    frame.clientId = p[5];
    frame.sdu.assign(p + kQmuxHeaderSize, p + length + 1);
    pos += length + 1;
    if (onFrame_) onFrame_(std::move(frame));
  }
  // Consumed bytes are erased once, after the loop, which leaves an incomplete frame at the front.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
}

// With duplicate types the first wins. The pointer refers into tlvs and is valid only while that
// is unchanged.
const std::vector<uint8_t>* CtlMessage::Find(uint8_t type) const {
  for (const auto& [t, v] : tlvs)
    if (t == type) return &v;
  return nullptr;
}

std::vector<uint8_t> BuildCtlSdu(const CtlMessage& msg) {
  size_t tlvLength = 0;
  for (const auto& [t, v] : msg.tlvs) tlvLength += 3 + v.size();
  std::vector<uint8_t> out{msg.flags,
                           msg.transactionId,
                           static_cast<uint8_t>(msg.messageId & 0xFF),
                           static_cast<uint8_t>(msg.messageId >> 8),
                           static_cast<uint8_t>(tlvLength & 0xFF),
                           static_cast<uint8_t>(tlvLength >> 8)};
  for (const auto& [t, v] : msg.tlvs) {
    out.push_back(t);
    out.push_back(static_cast<uint8_t>(v.size() & 0xFF));
    out.push_back(static_cast<uint8_t>(v.size() >> 8));
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

// On failure msg may already be partly filled, so callers must not use it.
bool ParseCtlSdu(const std::vector<uint8_t>& sdu, CtlMessage& msg) {
  if (sdu.size() < 6) return false;
  msg.flags = sdu[0];
  msg.transactionId = sdu[1];
  msg.messageId = static_cast<uint16_t>(sdu[2] | (sdu[3] << 8));
  const size_t tlvLength = static_cast<size_t>(sdu[4] | (sdu[5] << 8));
  // The length must match exactly: six bytes with length 0 are a valid message without TLVs, and
  // one trailing byte makes it invalid.
  if (tlvLength != sdu.size() - 6) return false;
  msg.tlvs.clear();
  size_t pos = 6;
  while (pos < sdu.size()) {
    if (sdu.size() - pos < 3) return false;
    const uint8_t type = sdu[pos];
    const size_t len = static_cast<size_t>(sdu[pos + 1] | (sdu[pos + 2] << 8));
    pos += 3;
    if (sdu.size() - pos < len) return false;
    msg.tlvs.emplace_back(type, std::vector<uint8_t>(sdu.begin() + static_cast<std::ptrdiff_t>(pos),
                                                     sdu.begin() + static_cast<std::ptrdiff_t>(pos + len)));
    pos += len;
  }
  return true;
}

}  // namespace platform
