// libqmi as an outside decoder of QMI message bytes, behind a plain
// interface (libqmi's own type names clash with ours, so only this file's
// source includes it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cattest {

struct PeerTlv {
  unsigned type = 0;
  unsigned length = 0;
  std::string value;       // "01:00:00:0A"
  std::string translated;  // libqmi's decoding
};

struct PeerMessage {
  bool ok = false;
  std::string error;
  std::string printable;
  std::vector<PeerTlv> tlvs;
};

// Parses the message bytes (no QMUX framing) of `service` with
// qmi_message_new_from_data and reads back qmi_message_get_printable_full,
// personal information shown.
PeerMessage Peer(uint8_t service, const std::vector<uint8_t>& bytes);

}  // namespace cattest
