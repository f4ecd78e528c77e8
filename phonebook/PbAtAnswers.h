#pragma once
// Parsers of the modem's phonebook answers, pure functions over the answer
// lines the dispatcher hands to slot 26 (the final result last).

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/WideText.h"

namespace pbat {

using Lines = std::vector<std::string>;

// The answer ended with "OK" and holds no "ERROR" line (case ignored).
bool IsOk(const Lines& lines);
// The final result is "+CME ERROR: 22" (not found), as some modems answer
// a read of an empty index.
bool IsNotFound(const Lines& lines);

// "+CPBS: "ME",12,250": the total after the last comma of the line, a
// decimal number of one to three digits (blanks around it allowed). False
// for anything else, so a total is never cut or guessed.
bool ParseCpbsTotal(std::string_view line, int& total);

struct CpbrEntry {
  int index = 0;
  platform::WString number;  // at most 32 units
  platform::WString name;    // decoded, at most 32 units; empty when the answer had none
};
// "+CPBR: 3,"+4912345",145,"00410042"": the index between the first ':' and
// the first ',', the number between the first pair of quotes, the name
// after the last quote before the closing one, as hexadecimal UTF-16 units.
// False when the index is not a number.
bool ParseCpbrEntry(std::string_view line, CpbrEntry& entry);

// Groups of four hexadecimal digits (either case), one UTF-16 unit each,
// straight into UTF-16 (no code page on the way); a trailing group of fewer
// than four digits is dropped; a group that is not hexadecimal gives U+FFFD.
platform::WString DecodeNameHex(std::string_view hex);

}  // namespace pbat
