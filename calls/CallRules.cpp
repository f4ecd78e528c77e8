/*
 * Turns the call page's numbers, keys and state into AT command strings, gate decisions and
 * display text. CheckDialGate and DialCommand both ask IsEmergencyNumber, so they agree on a
 * number when given the same list. The functions keep no state between calls: the number field is
 * changed through references, and FeatureCode is the one that reads the program's settings. Input
 * that is turned down comes back as an empty string, nullopt, -1 or an enum value.
 */
#include "calls/CallRules.h"

#include <cstdlib>

#include "core/settings/Settings.h"

namespace callrules {

namespace {

WString Trim(WStringView s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
  while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
  return WString(s.substr(a, b - a));
}

// The cast keeps the low byte of a character, so DialCommand calls this after IsDialString has
// accepted the text.
std::string Narrow(WStringView s) {
  std::string out;
  for (char16_t c : s) out += static_cast<char>(c);  // dial characters only
  return out;
}

}  // namespace

bool IsDialChar(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'+'; }

// The empty string passes, since no character fails; DialCommand tests for it separately.
bool IsDialString(WStringView number) {
  for (char16_t c : number)
    if (!IsDialChar(c)) return false;
  return true;
}

bool IsDigits(WStringView text) {
  for (char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

bool IsEmergencyNumber(WStringView number, WStringView list) {
  // An empty number would otherwise equal the empty entry of an empty list or of two commas in a
  // row.
  if (number.empty()) return false;
  size_t start = 0;
  // The last entry has no comma, so its end becomes list.size() and start moves to size() + 1,
  // which ends the loop. The list "911, 112" is cut into "911" and " 112"; the second matches
  // "112" once trimmed, while "11" matches neither.
  while (start <= list.size()) {
    size_t comma = list.find(u',', start);
    if (comma == WStringView::npos) comma = list.size();
    if (Trim(list.substr(start, comma - start)) == number) return true;
    start = comma + 1;
  }
  return false;
}

bool IsActivationNumber(WStringView number) { return number == u"*228" || number == u"*22801"; }

DialGate CheckDialGate(WStringView number, int state, bool appLocked, WStringView list) {
  if (number.empty()) return DialGate::Go;
  const bool shortNumber = number.size() <= 2;
  // One or two characters don't count as an emergency number even when the list holds them, so
  // state 1 refuses them and the lock in state 0 asks for the password.
  const bool emergency = !shortNumber && IsEmergencyNumber(number, list);
  if (state == 2) {
    if (shortNumber) return DialGate::Refused;
    return IsActivationNumber(number) || emergency ? DialGate::Go : DialGate::Refused;
  }
  if (state == 1) return emergency ? DialGate::Go : DialGate::Refused;
  // The lock matters in state 0 alone; states other than 0, 1 and 2 fall through to Go.
  if (state == 0 && appLocked && !emergency) return DialGate::NeedPassword;
  return DialGate::Go;
}

std::string DialCommand(WStringView number, bool prefixAuto, WStringView prefixManual, WStringView list) {
  if (number.empty() || !IsDialString(number)) return {};
  // Tested before the prefix step, so an emergency number goes out exactly as typed.
  if (IsEmergencyNumber(number, list)) return "AT+CDVE=" + Narrow(number) + ",9\r";
  WString n(number);
  if (!prefixAuto && n[0] == u'+') n = WString(prefixManual) + n.substr(1);
  // The prefix has not been checked yet, so the joined number is tested again; "+" with an empty
  // prefix leaves nothing to dial. With the prefix "00", "+123" gives "AT+CDV00123\r".
  if (n.empty() || !IsDialString(n)) return {};
  return "AT+CDV" + Narrow(n) + "\r";
}

std::string ToneCommand(char16_t key) {
  if (!IsDialChar(key)) return {};
  return std::string("AT+VTS=\"") + static_cast<char>(key) + "\";\r";
}

std::string VolumeCommand(int level) { return "AT+CLVL=" + std::to_string(level) + "\r"; }

WString ServicePrefixed(WStringView text, int kind, WString& shown) {
  WString n(text.substr(0, kMaxMessageNumber));
  if (n.size() > 10) n = n.substr(n.size() - 10);
  // Taken before the '+' is dropped: "+12345" with kind 2 shows "+12345" and returns "*6912345".
  shown = n;
  if (!n.empty() && n[0] == u'+') n.erase(0, 1);
  switch (kind) {
    case 1: return u"*" + n;
    case 2: return u"*69" + n;
    case 3: return u"*66" + n;
    default: return n;
  }
}

KeyResult AppendKey(NumberField& f, char16_t key, bool inCall) {
  if (!inCall && f.number.size() >= kMaxTypedNumber) return KeyResult::Refused;
  // The break is added when the next line's first key arrives, not when a line fills up, so 16
  // keys leave `typed` without a trailing break. Erase depends on this.
  if (!f.number.empty() && f.number.size() % kLineLength == 0) f.typed += u"\r\n";
  f.number += key;
  f.typed += key;
  return KeyResult::Appended;
}

void Erase(NumberField& f, bool longPress, bool inCall) {
  if (f.number.empty()) return;
  // During a call a long press falls through and removes one character, like a short one.
  if (longPress && !inCall) {
    f.number.clear();
    f.typed.clear();
    return;
  }
  f.number.pop_back();
  // With 17 keys `typed` holds 19 units. Dropping the last leaves 18 that end in the break, and
  // the cut below brings it to 16, as it was before AppendKey took the 17th key.
  if (!f.typed.empty()) f.typed.pop_back();
  // The line break goes with the character that began its line.
  if (f.typed.size() >= 2 && f.typed.ends_with(u"\r\n")) f.typed.resize(f.typed.size() - 2);
}

// `every` must not be zero, as the index is divided by it. No break follows a last line that is
// exactly full.
WString BreakLines(WStringView text, size_t every) {
  WString out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && i % every == 0) out += u"\r\n";
    out += text[i];
  }
  return out;
}

bool CleanNumber(WString& number, bool inCall) {
  // Both cuts can only shorten the number, so comparing lengths shows whether something was
  // removed: "12a3" becomes "12" and gives true.
  const size_t before = number.size();
  size_t i = 0;
  while (i < number.size() && IsDialChar(number[i])) ++i;
  number.resize(i);
  if (!inCall && number.size() > kMaxTypedNumber) number.resize(kMaxTypedNumber);
  return number.size() != before;
}

int ServiceCodeMode(WStringView number) {
  if (number == u"*#06#") return 0;
  if (number == u"*2951#") return 1;
  return -1;
}

WString DurationText(long seconds) {
  if (seconds < 0) seconds = 0;
  char buf[32];
  // Hours are not wrapped into days: 3725 gives "01:02:05" and 90000 gives "25:00:00".
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return platform::Utf8ToWide(buf);
}

WString DisplayText(const DisplayInput& in) {
  if (in.inCall) {
    WString head = in.slotNumber == u"*89" ? WString(u"Voice mail\r\n") : WString();
    WString name = in.contactName.empty() ? in.slotNumber : in.contactName;
    if (name.size() > kLineLength) name = name.substr(0, kLineLength) + u"\r\n" + name.substr(kLineLength);
    // The tests below replace this text, so their order is the priority: "Multicall" wins over an
    // activation message, which wins over the name.
    WString text = head + name;
    const int a = in.activationState;
    if ((a >= 1 && a <= 5) || a == 7) text = u"Programming in progress";
    else if (a == 6) text = u"Activation successful";
    else if (a == -1) text = u"Activation unsuccessful";
    if (in.multicall) text = u"Multicall";
    return text + u"\r\n" + in.clock + u"\r\n" + BreakLines(in.numberField);
  }
  if (in.numberField.empty()) {
    WString clock = in.dateTime;
    const size_t space = clock.find(u' ');
    // Splits at the first space only; later spaces stay in the second line.
    if (space != WString::npos) clock = clock.substr(0, space) + u"\r\n" + clock.substr(space + 1);
    // The first condition that holds picks the message, so an activation result hides the
    // provisioning state, and that hides the password lock.
    if (in.activationState == -11) return u"Activation unsuccessful\r\n" + clock;
    if (in.activationState == 11) return u"Activation successful\r\n" + clock;
    if (in.provisioningState == 2) return u"Please dial *228 to activate modem\r\n" + clock;
    if (in.provisioningState == 1) return u"Modem locked, Please contact service center\r\n";
    if (in.appLocked) return u"Emergency calls only!!\r\n" + clock;
    return clock;
  }
  WString body = in.numberField;
  if (body.size() > kLineLength) body = body.substr(0, kLineLength) + u"\r\n" + body.substr(kLineLength);
  if (!in.dialing) return body;
  if (IsActivationNumber(in.numberField)) return u"activation\r\n" + body;
  // The label needs exactly three characters; a longer entry of the emergency list is shown
  // without it.
  if (in.numberField.size() == 3 && IsEmergencyNumber(in.numberField, in.emergencyList)) body = u"Emergency " + body;
  else if (!in.voiceMailNumber.empty() && in.numberField == in.voiceMailNumber) body = u"Voice mail " + body;
  static const char16_t* const kDots[] = {u"\r\n", u".\r\n", u"..\r\n", u"...\r\n"};
  // The mask keeps the index inside the four entries whatever the step: 5 picks one dot, as 1
  // does.
  return in.dialingPrefix + kDots[in.dotStep & 3] + body;
}

WString FeatureCode(int id, bool withNumber, WStringView number) {
  const char16_t* code = nullptr;
  bool append = false;
  switch (id) {
    case 1268: code = withNumber ? Call_szForwardCodeIoOn : Call_szForwardCodeIvOn; append = withNumber; break;
    case 1270: code = withNumber ? Call_szForwardCodeWoOn : Call_szForwardCodeWvOn; append = withNumber; break;
    case 1269: code = withNumber ? Call_szForwardCodeNoOn : Call_szForwardCodeNvOn; append = withNumber; break;
    case 1275: code = withNumber ? Call_szForwardCodeIoOff : Call_szForwardCodeIvOff; break;
    case 1276: code = withNumber ? Call_szForwardCodeWoOff : Call_szForwardCodeWvOff; break;
    case 1278: code = withNumber ? Call_szForwardCodeNoOff : Call_szForwardCodeNvOff; break;
    case 1273: code = Call_szWaittingCodeOn; break;
    case 1274: code = Call_szWaittingCodeOff; break;
    default: return {};
  }
  WString text(code);
  // Checked before the number is appended; an empty setting would otherwise yield the bare
  // forward-to number as a code.
  if (text.empty()) return {};
  if (append) text += number;
  return text;
}

int FeatureButtonMode(int id) {
  switch (id) {
    case 1268: case 1270: case 1269: return 0;
    case 1275: case 1276: case 1278: return 1;
    default: return -1;
  }
}

std::optional<int> ParsePrivacy(const std::vector<std::string>& lines) {
  if (lines.empty() || lines.back() != "OK") return std::nullopt;
  const std::string& first = lines.front();
  if (first.rfind("$HVPRIV: ", 0) != 0) return std::nullopt;
  // The prefix is 9 characters long. The digit test comes before atoi, which would turn other text
  // into 0, a valid-looking value. The lines "$HVPRIV: 1" and "OK" give 1.
  const char* p = first.c_str() + 9;
  if (*p < '0' || *p > '9') return std::nullopt;
  return std::atoi(p);
}

std::string PrivacyCommand(bool inCall, int value) {
  return std::string(inCall ? "AT+CPRIV=" : "AT$HVPRIV=") + std::to_string(value) + "\r";
}

}  // namespace callrules
