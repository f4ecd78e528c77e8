// The call part's outside input: a privacy answer (lines split at '\n') and
// a number from another window (history, imported contacts, messages,
// pasted text) on its way into a dial command.
// Invariants: a privacy value is read only from an answer ending in "OK";
// a dial command holds nothing but "AT+CDV" / "AT+CDVE=", dial characters,
// ",9" and the final CR; a tone command holds one dial character.

#include <string>
#include <string_view>
#include <vector>

#include "calls/CallRules.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (callrules::ParsePrivacy(lines)) fuzz::Check(lines.back() == "OK", "privacy read from an answer without OK");

  std::u16string number;
  for (size_t i = 0; i + 1 < size; i += 2) number += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  for (bool prefixAuto : {true, false}) {
    const std::string c = callrules::DialCommand(number, prefixAuto, u"00", u"100,101,102");
    if (c.empty()) continue;
    fuzz::Check(c.back() == '\r', "dial command without CR");
    std::string_view body(c);
    body.remove_suffix(1);
    if (body.rfind("AT+CDVE=", 0) == 0) {
      body.remove_prefix(8);
      fuzz::Check(body.size() > 2 && body.substr(body.size() - 2) == ",9", "emergency form without ,9");
      body.remove_suffix(2);
    } else {
      fuzz::Check(body.rfind("AT+CDV", 0) == 0, "dial command form");
      body.remove_prefix(6);
    }
    fuzz::Check(!body.empty(), "empty number dialled");
    for (char ch : body) fuzz::Check(callrules::IsDialChar(static_cast<char16_t>(static_cast<unsigned char>(ch))), "not a dial character");
  }
  if (!number.empty()) {
    const std::string t = callrules::ToneCommand(number[0]);
    fuzz::Check(t.empty() || (t.size() == 12 && callrules::IsDialChar(static_cast<char16_t>(t[8]))), "tone form");
  }
  return 0;
}
