/*
 * Turns the text lines a modem sends back into numbers, names and display strings. The functions
 * keep no state: they take the answer's lines, in several cases with the closing result line, and
 * report through return values and reference parameters. Numbers go through LeadingValue, which
 * accepts any text, so the callers check the shape of the answer first. Failure is shown in
 * different ways: false, an empty string, -1 or a default value, depending on the function.
 */
#include "core/atchannel/AtAnswers.h"

#include <cctype>
#include <cstring>

namespace atanswers {

// Skips blanks, takes one sign and reads digits up to the first other character, so " -12,5" gives
// -12. Text without digits gives 0, which callers cannot tell from a real zero.
int LeadingValue(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  long long v = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
    v = v * 10 + (t[i++] - '0');
    // Capping after every digit keeps the sum far from overflow however long the digit run is, and
    // lets the result fit an int with either sign.
    if (v > 0x7fffffff) v = 0x7fffffff;
  }
  return static_cast<int>(neg ? -v : v);
}

// substr shortens itself to what is there, so a line shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool StartsWithNoCase(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && platform::EqualsNoCase(s.substr(0, p.size()), p);
}

// name is left untouched when false is returned. An answer without a quoted name still counts as
// valid and gives the built-in name for cadState 1, otherwise an empty one. If the closing quote
// is missing, the rest of the line is taken; the cut to maxBytes counts bytes, not characters.
bool ParseOperator(std::string_view first, std::string_view last, int cadState, std::string& name, size_t maxBytes) {
  if (last != "OK" || !StartsWith(first, "+COPS: ")) return false;
  std::string_view rest = first.substr(7);
  size_t q1 = rest.find('"');
  if (q1 == std::string_view::npos) {
    name = cadState == 1 ? kBuiltInOperatorName : "";
    return true;
  }
  size_t q2 = rest.find('"', q1 + 1);
  std::string_view n = rest.substr(q1 + 1, q2 == std::string_view::npos ? std::string_view::npos : q2 - q1 - 1);
  name = std::string(n.substr(0, maxBytes));
  return true;
}

bool ParseSignal(std::string_view first, int& level) {
  size_t blank = first.find(' ');
  if (blank == std::string_view::npos) return false;
  size_t comma = first.find(',', blank);
  if (comma == std::string_view::npos) return false;
  // Only the number between the blank and the comma counts. Steps of six make the level, so 20
  // gives 3, and values from 36 up stay at 6.
  int v = LeadingValue(first.substr(blank + 1, comma - blank - 1)) / 6;
  level = v > 6 ? 6 : v;
  return true;
}

HminResult ParseHmin(std::string_view first, std::string_view last, int& state, int& count) {
  if (last != "OK" || !StartsWith(first, "$HMIN:")) return HminResult::NotAnswer;
  // Seven characters are the prefix and its blank, so nothing is left to read as a state; state
  // and count are then not set.
  if (first.size() <= 7) return HminResult::NoState;
  state = LeadingValue(first.substr(7));
  // The count is read from a fixed position, which fits a one-digit state: in "$HMIN: 2,1" the 2
  // is at 7 and the 1 at 9. A shorter line means a count of 0.
  count = first.size() > 9 ? LeadingValue(first.substr(9)) : 0;
  return HminResult::Parsed;
}

bool ParseStorageAnswer(std::string_view first, std::string_view last, std::string_view prefix, int& value) {
  if (last != "OK" || !StartsWith(first, prefix)) return false;
  value = LeadingValue(first.substr(prefix.size()));
  return true;
}

// The defaults are stored first, so every early return leaves 15 and 3, which NetModeChoice turns
// into 3. Values outside the accepted sets also keep their default, each on its own: "13,7" gives
// mode 13 and order 3.
void ParseSysConfig(const char (*lines)[kAtLineSize], uint16_t count, int& mode, int& order) {
  mode = 15;
  order = 3;
  if (count != 2 || std::strcmp(lines[1], "OK") != 0) return;
  std::string_view first(lines[0]);
  if (first.size() < 12) return;
  std::string_view rest = first.substr(12);
  int m = LeadingValue(rest);
  size_t comma = rest.find(',');
  int o = comma == std::string_view::npos ? -1 : LeadingValue(rest.substr(comma + 1));
  if (m == 2 || m == 13 || m == 14) mode = m;
  if (comma != std::string_view::npos && (o == 0 || o == 1 || o == 2)) order = o;
}

// Mode is tested before order, so 13 and 14 decide alone and the order matters only for other
// modes.
int NetModeChoice(int mode, int order) {
  if (mode == 13) return 0;
  if (mode == 14) return 1;
  if (order == 1) return 2;
  if (order == 2) return 3;
  return 3;
}

// For an error answer the text behind the prefix is returned, so the result may be an error and
// not a version. Otherwise everything up to the first blank is kept, or the whole line if it has
// none.
platform::WString ParseFirmware(std::string_view first) {
  if (StartsWithNoCase(first, "+CME ERROR:")) return platform::AnsiToWide(first.substr(11));
  return platform::AnsiToWide(first.substr(0, first.find(' ')));
}

platform::WString ParseIdentity(std::string_view first) {
  if (StartsWithNoCase(first, "+CME ERROR:") || first == "ERROR" || first == "OK") return {};
  return platform::AnsiToWide(first);
}

platform::WString ParseMdn(std::string_view first) {
  if (StartsWithNoCase(first, "+CME ERROR:") || first == "ERROR" || first == "OK") return {};
  size_t colon = first.find(':');
  if (colon == std::string_view::npos) return platform::AnsiToWide(first);
  // Skips the colon and the one character after it; a line that ends there gives an empty string.
  size_t from = colon + 2;
  return from >= first.size() ? platform::WString() : platform::AnsiToWide(first.substr(from));
}

// Needs 14 leading digits; a shorter id or one with another character among them comes back
// unchanged. Anything after the 14th is replaced by the computed digit. For 49015420323751 the sum
// is 52, so 8 is appended.
platform::WString AppendLuhnDigit(const platform::WString& id) {
  if (id.size() < 14) return id;
  int sum = 0;
  for (size_t i = 0; i < 14; ++i) {
    if (id[i] < u'0' || id[i] > u'9') return id;
    int d = id[i] - u'0';
    if (i % 2 == 1) {
      d *= 2;
      // Adds the two digits of a doubled value, so 7 becomes 14 and counts as 5.
      d = d / 10 + d % 10;
    }
    sum += d;
  }
  // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
  return id.substr(0, 14) + static_cast<char16_t>(u'0' + (10 - sum % 10) % 10);
}

// A 1 anywhere in the line wins over a 0; -1 means that neither occurs.
int ParseSimLock(std::string_view first) {
  if (first.find('1') != std::string_view::npos) return 1;
  if (first.find('0') != std::string_view::npos) return 0;
  return -1;
}

bool ParseVoiceMail(const char (*lines)[kAtLineSize], uint16_t count, std::string& countText, int& index) {
  if (count < 2 || std::strcmp(lines[1], "OK") != 0) return false;
  std::string_view first(lines[0]);
  size_t colon = first.find(':');
  // A line may end right after the character behind the colon, which gives an empty count text and
  // index 0 but still succeeds.
  if (colon == std::string_view::npos || colon + 2 > first.size()) return false;
  std::string_view rest = first.substr(colon + 2);
  size_t comma = rest.find(',');
  countText = std::string(rest.substr(0, comma));
  index = comma == std::string_view::npos ? 0 : LeadingValue(rest.substr(comma + 1));
  return true;
}

// Needs both quotes; without them false is returned and callerNumber keeps its old value.
bool ParseClip(std::string_view line, platform::WString& callerNumber) {
  const platform::WString wide = platform::AnsiToWide(line);
  const size_t q1 = wide.find(u'"');
  if (q1 == platform::WString::npos) return false;
  const size_t q2 = wide.find(u'"', q1 + 1);
  if (q2 == platform::WString::npos) return false;
  platform::WString kept;
  for (size_t i = q1 + 1; i < q2; ++i) {
    const char16_t c = wide[i];
    // A plus sign in the quoted text is dropped here and added again by type, so "+123" with type
    // 145 gets only one.
    if ((c >= u'0' && c <= u'9') || c == u'*' || c == u'#') kept += c;
  }
  int type = 0;
  // Searching from the closing quote makes this the field right after the number. Without it the
  // type stays 0 and no plus is added.
  const size_t comma = wide.find(u',', q2);
  if (comma != platform::WString::npos) {
    const size_t end = wide.find(u',', comma + 1);
    type = LeadingValue(platform::WideToUtf8(wide.substr(comma + 1, end == platform::WString::npos ? platform::WString::npos : end - comma - 1)));
  }
  callerNumber = (type == 145 || type == 129) ? u"+" + kept : kept;
  return true;
}

}  // namespace atanswers
