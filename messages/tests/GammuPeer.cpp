/*
 * Wraps the gammu library's hexadecimal and PDU functions in standard strings and vectors for the
 * tests. Text crosses the border in the library's own form, high byte first and ended by a zero
 * unit, and is converted on both sides here. A refused text comes back as a marker string, and a
 * refused PDU as a result whose ok is false.
 */
#include "messages/tests/GammuPeer.h"

#include <gammu.h>

#include <cstring>
#include <memory>

namespace gammupeer {
namespace {

// The library's own unicode: two bytes per unit, high byte first, ended by
// a zero unit.
std::u16string FromLibraryUnicode(const unsigned char* s) {
  std::u16string out;
  // Both bytes must be zero to stop: 00 41 is the letter A, not the end.
  for (size_t i = 0; s[i] != 0 || s[i + 1] != 0; i += 2)
    out.push_back(static_cast<char16_t>((s[i] << 8) | s[i + 1]));
  return out;
}

}  // namespace

std::u16string DecodeHex(const std::string& hex) {
  // Four digits become two bytes, so this is ample, and the zero fill ends the text.
  std::vector<unsigned char> dest(hex.size() + 4, 0);
  if (!DecodeHexUnicode(dest.data(), hex.c_str(), hex.size())) return u"<refused>";
  return FromLibraryUnicode(dest.data());
}

std::string EncodeHex(const std::u16string& units) {
  std::vector<unsigned char> src;
  for (char16_t u : units) {
    src.push_back(static_cast<unsigned char>(u >> 8));
    src.push_back(static_cast<unsigned char>(u & 0xFF));
  }
  src.push_back(0);
  src.push_back(0);
  // Four digits for each unit, plus the terminator.
  std::string dest(units.size() * 4 + 1, '\0');
  EncodeHexUnicode(dest.data(), src.data(), units.size());
  dest.resize(std::strlen(dest.c_str()));
  return dest;
}

Pdu DecodeSubmit(const std::vector<uint8_t>& octets) {
  auto sms = std::make_unique<GSM_SMSMessage>();
  std::memset(sms.get(), 0, sizeof *sms);
  Pdu out;
  // The final TRUE tells the library that the octets begin with the service-centre field.
  if (GSM_DecodePDUFrame(nullptr, sms.get(), octets.data(), octets.size(), nullptr, TRUE) !=
      ERR_NONE)
    return out;
  // A frame of another type that decodes still fills the fields below, but ok stays false.
  out.ok = sms->PDU == SMS_Submit;
  out.number = FromLibraryUnicode(sms->Number);
  out.ucs2 = sms->Coding == SMS_Coding_Unicode_No_Compression;
  out.sevenBit = sms->Coding == SMS_Coding_Default_No_Compression;
  out.text = FromLibraryUnicode(sms->Text);
  return out;
}

Pdu DecodeSubmit(const std::string& hex) {
  std::vector<uint8_t> octets;
  // Two digits make one octet; an odd last digit is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    octets.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return DecodeSubmit(octets);
}

}  // namespace gammupeer
