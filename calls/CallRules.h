#pragma once
// The call page's rules as pure functions: number checks and the dial gates,
// the dial and tone command forms, the keypad and erase on the number field,
// the service codes, the display text as a function of the page's state and
// the time, the call-settings feature codes and the privacy answer.

#include <optional>
#include <string>
#include <vector>

#include "platform/text/WideText.h"

namespace callrules {

using platform::WString;
using platform::WStringView;

constexpr size_t kMaxTypedNumber = 32;   // keys outside a call
constexpr size_t kMaxMessageNumber = 33;  // a number handed over by message
constexpr size_t kLineLength = 16;       // display line of the typed number

// Digits, '*', '#', '+'.
bool IsDialChar(char16_t c);
bool IsDialString(WStringView number);
// Only digits.
bool IsDigits(WStringView text);

// True when `number` is one whole entry of the comma-separated list (blanks
// around entries ignored). An empty number never is.
bool IsEmergencyNumber(WStringView number, WStringView list);

enum class DialGate { Go, Refused, NeedPassword };
// The provisioning and password gates of a dial: state 2 lets through only
// the activation numbers and emergency numbers (never one of 1 or 2
// characters), state 1 only emergency numbers, state 0 with the password
// lock on asks for the password for any other number. The empty number
// passes.
DialGate CheckDialGate(WStringView number, int provisioningState, bool appLocked, WStringView emergencyList);
bool IsActivationNumber(WStringView number);

// "AT+CDV<n>\r", or "AT+CDVE=<n>,9\r" for an emergency number. With the
// automatic prefix off a leading '+' becomes `prefixManual`. Empty when the
// number (or the prefix put in) holds anything but dial characters: no
// outside text reaches the command.
std::string DialCommand(WStringView number, bool prefixAuto, WStringView prefixManual, WStringView emergencyList);
// "AT+VTS=\"k\";\r"; empty for a key that is not a dial character.
std::string ToneCommand(char16_t key);
std::string VolumeCommand(int level);

// WM_USER+57: the number's last 10 characters (after cutting it to 33);
// `shown` gets them, the result has a leading '+' dropped and "*", "*69" or
// "*66" put in front for `kind` 1, 2, 3.
WString ServicePrefixed(WStringView text, int kind, WString& shown);

// The number field and the typed text (lines of 16 characters).
struct NumberField {
  WString number;
  WString typed;
};
enum class KeyResult { Appended, Refused };
// Key `key` into the field (`inCall`: its tone went out, no length limit).
KeyResult AppendKey(NumberField& f, char16_t key, bool inCall);
// Erase: a long press outside a call clears; otherwise one character, and
// the line break before it when it began its line.
void Erase(NumberField& f, bool longPress, bool inCall);
// The text with "\r\n" before its 17th, 33rd, ... character.
WString BreakLines(WStringView text, size_t every = kLineLength);
// The number edit's check: cut before the first character that is not a
// dial character and, outside a call, to 32 characters. True when it cut.
bool CleanNumber(WString& number, bool inCall);
// The identity dialog's mode for a service code, or -1.
int ServiceCodeMode(WStringView number);

// The display.
struct DisplayInput {
  bool inCall = false;
  int activationState = 0;
  // In a call.
  WString slotNumber;   // call slot 0
  WString contactName;  // of slot 0's number, empty when none
  WString clock;        // "%H:%M:%S" of the call's duration
  bool multicall = false;
  // Both.
  WString numberField;
  // Idle.
  WString dateTime;  // the locale's date and time
  int provisioningState = 0;
  bool appLocked = false;
  bool dialing = false;
  WString emergencyList;
  WString voiceMailNumber;
  WString dialingPrefix;  // language string 439
  int dotStep = 0;        // 0-3
};
WString DisplayText(const DisplayInput& in);
// "%H:%M:%S" of a duration in seconds (hours past 24 kept growing).
WString DurationText(long seconds);

// Call settings: the code a feature button dials. `withNumber`: the user
// gave a forward-to number (appended to the "on" codes). Empty for an id
// that is not a feature button or an empty setting.
WString FeatureCode(int buttonId, bool withNumber, WStringView number);
// Which forward-number dialog mode a feature button asks for: 0 on, 1 off,
// -1 none.
int FeatureButtonMode(int buttonId);

// The privacy answer: the value after "$HVPRIV: " on the first line when the
// last line is exactly "OK".
std::optional<int> ParsePrivacy(const std::vector<std::string>& lines);
std::string PrivacyCommand(bool inCall, int value);

}  // namespace callrules
