/*
 * Turns a text and a phone number into the hexadecimal octets of one outgoing SMS. BuildSubmitPdu
 * makes the user data first, either big-endian 16-bit units or packed septets from EncodeSeptets,
 * because the length field written ahead of the data comes from that step. EncodeSeptets keeps no
 * state, so it also serves as the test of whether a text is 7-bit at all.
 */
#include "tools/modem-sim/SmsPdu.h"

namespace modemsim {
namespace {

// The default alphabet in code order; 0x1B is the escape to the extension table.
const char16_t kDefault[] =
    u"@\u00A3$\u00A5\u00E8\u00E9\u00F9\u00EC\u00F2\u00C7\n\u00D8\u00F8\r\u00C5\u00E5"
    u"\u0394_\u03A6\u0393\u039B\u03A9\u03A0\u03A8\u03A3\u0398\u039E\x1B\u00C6\u00E6\u00DF\u00C9"
    u" !\"#\u00A4%&'()*+,-./0123456789:;<=>?"
    u"\u00A1ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C4\u00D6\u00D1\u00DC\u00A7"
    u"\u00BFabcdefghijklmnopqrstuvwxyz\u00E4\u00F6\u00F1\u00FC\u00E0";

struct Ext {
  char16_t ch;
  uint8_t code;
};
const Ext kExtension[] = {{u'\f', 0x0A}, {u'^', 0x14}, {u'{', 0x28},  {u'}', 0x29},
                          {u'\\', 0x2F}, {u'[', 0x3C}, {u'~', 0x3D},  {u']', 0x3E},
                          {u'|', 0x40},  {u'\u20AC', 0x65}};

void Hex(std::string& out, uint8_t b) {
  static const char d[] = "0123456789ABCDEF";
  out += d[b >> 4];
  out += d[b & 0xF];
}

}  // namespace

bool EncodeSeptets(const std::u16string& text, std::vector<uint8_t>& septets) {
  septets.clear();
  for (char16_t c : text) {
    bool found = false;
    for (uint8_t i = 0; i < 128; ++i) {
      // The index is the code. The escape's own slot is skipped, or a U+001B in the text would
      // come out as a bare escape and change how the next septet is read.
      if (kDefault[i] == c && i != 0x1B) {
        septets.push_back(i);
        found = true;
        break;
      }
    }
    for (const Ext& e : kExtension) {
      if (!found && e.ch == c) {
        septets.push_back(0x1B);
        septets.push_back(e.code);
        found = true;
      }
    }
    // Septets of the characters before this one stay in the vector, so its content counts only
    // when the result is true.
    if (!found) return false;
  }
  return true;
}

std::string BuildSubmitPdu(const std::string& number, int type, bool ucs2,
                           const std::u16string& text, bool statusReport, uint8_t reference) {
  std::vector<uint8_t> ud;
  size_t udl = 0;
  if (ucs2) {
    for (char16_t c : text) {
      ud.push_back(static_cast<uint8_t>(c >> 8));
      ud.push_back(static_cast<uint8_t>(c & 0xFF));
    }
    if (ud.size() > 140) return {};
    udl = ud.size();
  } else {
    std::vector<uint8_t> septets;
    if (!EncodeSeptets(text, septets) || septets.size() > 160) return {};
    udl = septets.size();
    // Pack seven bits of each septet, least significant bits first.
    unsigned acc = 0;
    int bits = 0;
    for (uint8_t s : septets) {
      // For "he", 0x68 and 0x65 join to 0x32E8: 0xE8 goes out and 0x32 waits with 6 bits for the
      // next septet.
      acc |= static_cast<unsigned>(s) << bits;
      bits += 7;
      while (bits >= 8) {
        ud.push_back(static_cast<uint8_t>(acc & 0xFF));
        acc >>= 8;
        bits -= 8;
      }
    }
    if (bits > 0) ud.push_back(static_cast<uint8_t>(acc & 0xFF));
  }
  std::string digits;
  for (char c : number)
    if (c != '+') digits += c;
  std::string pdu = "00";  // no service centre: the modem's own
  Hex(pdu, static_cast<uint8_t>(0x01 | (statusReport ? 0x20 : 0)));  // SMS-SUBMIT
  Hex(pdu, reference);
  Hex(pdu, static_cast<uint8_t>(digits.size()));
  Hex(pdu, type == 145 ? 0x91 : 0x81);
  for (size_t i = 0; i < digits.size(); i += 2) {
    auto nibble = [](char c) -> uint8_t {
      if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
      if (c == '*') return 0xA;
      if (c == '#') return 0xB;
      return 0xC;
    };
    const uint8_t lo = nibble(digits[i]);
    // Each octet holds two digits with the first in the low half, and F fills an odd end: "123"
    // becomes 21 F3, with the length still 3.
    const uint8_t hi = i + 1 < digits.size() ? nibble(digits[i + 1]) : 0xF;
    Hex(pdu, static_cast<uint8_t>(lo | (hi << 4)));
  }
  Hex(pdu, 0x00);                   // protocol identifier
  Hex(pdu, ucs2 ? 0x08 : 0x00);     // data coding scheme
  Hex(pdu, static_cast<uint8_t>(udl));
  for (uint8_t b : ud) Hex(pdu, b);
  return pdu;
}

}  // namespace modemsim
