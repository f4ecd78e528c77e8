#pragma once
// Parsers of the unsolicited lines the modem reports on its own (signal,
// network and service state, operator, handset
// notifications, call-display text): pure functions of one line (8-bit
// text), no I/O. The handlers of the main window call them and act on the
// result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/WideText.h"

namespace unsolicited {

// "+RSSI: 3" / "+RSSI: 3,1": the number between the first blank and the next
// comma (or the end of the line); at most 4 characters of it are read.
int ParseRssi(std::string_view line);

// "Network status: 2,..." (the text after the prefix): cut at its first
// comma, read as a number.
int ParseNetworkStatus(std::string_view afterPrefix);

// "Network Service: v": the network-type picture index and the network class
// of the raw value (0 -> 4,1; 1 -> 1,1; 2 -> 2,1; 3 -> 5,2; 4 -> 3,2;
// 5 -> 6,2; any other -> 0,0).
struct NetworkService {
  int type;
  int cls;
};
NetworkService MapNetworkService(int value);

// "Current PLMN: \"Name\"" (the text after the prefix): the text without its
// first and last character (the quotes); fewer than three characters count
// as empty; at most `maxBytes` bytes are kept.
std::string ParsePlmn(std::string_view afterPrefix, size_t maxBytes = 127);

// Caller identification ("+CLIP: ") is atanswers::ParseClip.

// "HANDSET_NOTIFY: n": which of "5", "0", "1" and "2" occurs first in that
// order of tests (not of position): call ended, handset off, handset on,
// remote hang-up; None when the line holds none of them.
enum class HandsetEvent { None, CallEnded, HandsetOff, HandsetOn, HangUp };
HandsetEvent ParseHandsetNotify(platform::WStringView line);

// "+CDTEXT: \"text\",n": for a line longer than 11 characters, the quoted
// text, cut to n characters when n is smaller than its length. Empty
// optional for a shorter line or one without a quoted text.
std::optional<platform::WString> ParseCdText(platform::WStringView line);

}  // namespace unsolicited
