#pragma once
// A test-only outside reader of message texts: the gammu library decodes
// hexadecimal UCS-2 and SMS-SUBMIT PDUs on its own, so our encoders and the
// simulator's PDUs are checked against code that shares nothing with ours.

#include <cstdint>
#include <string>
#include <vector>

namespace gammupeer {

// Hexadecimal UCS-2 as the outside decoder reads it (one unit per group).
std::u16string DecodeHex(const std::string& hex);
// The outside encoder's hexadecimal text for `units`.
std::string EncodeHex(const std::u16string& units);

struct Pdu {
  bool ok = false;
  std::u16string number;  // '+' in front for the international type
  bool ucs2 = false;      // UCS-2 coding, else the 7-bit default alphabet
  bool sevenBit = false;
  std::u16string text;
};
// Decodes an SMS-SUBMIT PDU given as hexadecimal text with its leading
// service-centre field.
Pdu DecodeSubmit(const std::string& hex);
// The same for raw octets.
Pdu DecodeSubmit(const std::vector<uint8_t>& octets);

}  // namespace gammupeer
