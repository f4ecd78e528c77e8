#pragma once
// The dialer's and the directory's rules as pure functions: the dial
// command built from the entry, the modem profile and the dial snippets;
// the modem's answers classified by the profile's result strings; the
// numbers in answers; the directory's name order and the texts of its rows.
// Texts are Mac Roman bytes, as the settings file holds them.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "terminal/resources/StringList.h"

namespace terminal {

// The profile's items.
enum ProfileItem {
  kToneDialPrefix = 1,
  kToneDialSuffix = 2,
  kPulseDialPrefix = 3,
  kPulseDialSuffix = 4,
  kModemInitItem = 5,
  kDialAbortItem = 6,
  kHangUpItem1 = 7,
  kHangUpItem2 = 8,
  kFirstResultItem = 10,
  kLastResultItem = 49,
};
// The global list's dial snippets (0xA5 followed by '1' to '5' in a command).
constexpr int kFirstSnippetItem = 11;
constexpr size_t kDialCommandMax = 255;

struct DialInputs {
  std::string entryInit;      // entry list item 4
  std::string number;         // entry list item 1, or the manual number
  bool manual = false;        // the manual number: no CR added to the init
  char dialMode = 'T';        // 'P' pulse, else tone
  StringList profile;         // the modem profile
  StringList global;          // the global list (snippets)
};

// The whole dial command (at most 255 characters).
std::string DialCommand(const DialInputs& in);
// Line `index` of the command (lines end at each CR, the CR kept); true when
// more lines follow it. An index past the end gives "" and false.
bool buildDialCommand(const DialInputs& in, int index, std::string& out);

// Skips spaces, takes one optional sign, then decimal (octal) digits; none
// gives 0. Returns the position after the digits.
size_t parseDecimal(std::string_view text, size_t from, long& value);
size_t parseOctal(std::string_view text, size_t from, long& value);

// The class of a modem answer: 'c' connected, 'f' failed, 'i' ignored,
// 'p' print and wait, 'q' print and stop. No match, or another class, is
// 'f'; an ignored answer of two characters beginning with 'O' is 'c'. A
// speed after the connect word or after the matched text that is above 250,
// a multiple of 300 and below `connectionSpeed` lowers it.
char classifyResponse(std::string_view response, const StringList& profile, std::string_view connectWord,
                      uint32_t& connectionSpeed);

// Old settings hold 16 and 16 for the redial delay and the dial time-out:
// they become 8 and 60. Returns whether they changed.
bool FixDialTimes(uint8_t& redialDelay, uint8_t& dialTimeout);

// Names in the directory's order: letters without regard to case, accented
// letters after their plain letter and apart from it. <0, 0, >0.
int CompareEntryNames(std::string_view a, std::string_view b);

// The row's data format: parity letter, data-bits digit, stop bits ("1.5"
// for '5'): "N81", "E71.5".
std::string DataFormatText(char parity, char dataBits, char stopBits);
// The row's last call: "-" for never, the time (HH:MM) within 12 hours of
// `now` either way, else the date.
std::string LastCallText(uint32_t lastCallMacDate, std::time_t now);

}  // namespace terminal
