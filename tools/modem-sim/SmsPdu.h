#pragma once
// SMS-SUBMIT PDUs (3GPP TS 23.040) of the messages the simulated modem
// sends: the destination address in semi-octets, 7-bit packed text (with
// the extension table's escapes) or UCS-2, as hexadecimal text.

#include <cstdint>
#include <string>
#include <vector>

namespace modemsim {

// The septets of a text in the 7-bit default alphabet, extension characters
// as ESC and their code; false when a character has no septet.
bool EncodeSeptets(const std::u16string& text, std::vector<uint8_t>& septets);
// The PDU as upper-case hexadecimal text; empty when the text does not fit
// one message (160 septets or 140 octets) or is not 7-bit under `ucs2` false.
std::string BuildSubmitPdu(const std::string& number, int type, bool ucs2,
                           const std::u16string& text, bool statusReport, uint8_t reference);

}  // namespace modemsim
