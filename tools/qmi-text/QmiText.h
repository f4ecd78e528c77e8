// The work of the qmi-text tool, apart from its command line: a message's
// text form to its packed bytes, and received bytes of a service to the
// printed form. Failure reports of the QMI layer go to `reports`.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class QmiText {
 public:
  // "NAME { attr value ... }" to "00 01 00 20 00 00 00"; false after a report.
  // The bytes of a password are written as "**" unless `showSecrets`.
  static bool Pack(const std::string& text, bool showSecrets, std::ostream& out, std::ostream& reports);
  // Hex bytes ("02 05 00 ...", also with "0x" or ':' between) of a message of
  // `service` to its printed form; false after a report.
  static bool Unpack(uint8_t service, const std::string& hex, std::ostream& out, std::ostream& reports);
  // "wds", "dms", "nas" (any case) or a number 0 to 255.
  static std::optional<uint8_t> ParseService(const std::string& text);
  static std::optional<std::vector<uint8_t>> ParseHex(const std::string& text);
};
