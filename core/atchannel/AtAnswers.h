#pragma once
// Parsers of the modem's answers to the initialisation and status queries:
// pure functions of the answer's lines (8-bit text), no I/O.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/atchannel/AtFramer.h"
#include "platform/text/WideText.h"

namespace atanswers {

// The decimal number of `text`: leading blanks skipped, an optional sign,
// digits up to the first non-digit; 0 when there are none.
int LeadingValue(std::string_view text);
bool StartsWith(std::string_view s, std::string_view prefix);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);

// "+COPS: 0,0,\"Name\"" with a final "OK". Returns false when the answer is
// not an operator answer (nothing changes). `name` receives the quoted name
// (at most `maxBytes`), the built-in name when there is no quote and
// `cadState` is 1, else empty.
bool ParseOperator(std::string_view first, std::string_view last, int cadState, std::string& name,
                   size_t maxBytes = 128);
constexpr const char* kBuiltInOperatorName = "Orvo talvex nimb";

// "+CSQ: r,b": the level r / 6 capped at 6; false when the line has no blank
// followed by a comma.
bool ParseSignal(std::string_view first, int& level);

// "$HMIN: s,c" with a final "OK".
enum class HminResult { NotAnswer, NoState, Parsed };
HminResult ParseHmin(std::string_view first, std::string_view last, int& state, int& count);

// "$CSMSS: n" / "$CPBSS: n" with a final "OK"; false otherwise.
bool ParseStorageAnswer(std::string_view first, std::string_view last, std::string_view prefix, int& value);

// "^SYSCONFIG: mode,order,..." of exactly two lines, the second "OK".
// Always gives values: mode 15 and order 3 unless usable ones were given.
void ParseSysConfig(const char (*lines)[kAtLineSize], uint16_t count, int& mode, int& order);
int NetModeChoice(int mode, int order);

// "+GMR" answer: the revision up to the first blank; after "+CME ERROR:"
// (any case) the text after it.
platform::WString ParseFirmware(std::string_view first);
// Device identity: empty after "+CME ERROR:" (any case) or a bare final
// result, else the line.
platform::WString ParseIdentity(std::string_view first);
// "+MDN: n": the text from the second character after the first ':'.
platform::WString ParseMdn(std::string_view first);
// The Luhn check digit appended to the first 14 digits; texts shorter than
// 14 characters or with non-digits among them are returned unchanged.
platform::WString AppendLuhnDigit(const platform::WString& id);
// "+CLCK: n": 1 when the line holds "1", 0 when it holds "0", else -1.
int ParseSimLock(std::string_view first);
// "+CVMI: count,index" with "OK" second: false otherwise.
bool ParseVoiceMail(const char (*lines)[kAtLineSize], uint16_t count, std::string& countText, int& index);

// Caller identification "+CLIP: \"number\",type,...": the number with only
// '0'-'9', '*' and '#' kept, "+" in front when the type is 145 or 129. The
// type is the number right after the comma that follows the closing quote.
// False when the line holds no quoted number.
bool ParseClip(std::string_view line, platform::WString& callerNumber);

}  // namespace atanswers
