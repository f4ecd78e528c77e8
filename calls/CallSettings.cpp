/*
 * Carries the call-settings dialogs' values to the modem and into the program's settings. The
 * privacy methods build or parse their text with callrules and wait on m_hEvent, which the answer
 * callback sets. FeatureDial reads the dialog outcome left in m_nForwardNumberState and
 * m_strForwardNumber, so both must be set before it is called. The Store methods are static and
 * write straight into the fixed-size global buffers.
 */
#include "calls/CallSettings.h"
#include <optional>

#include "calls/CallRules.h"
#include "core/settings/Settings.h"

using platform::WString;

namespace {
// ForwardCodes and StoreForwardCodes match codes to settings by position, so changing this order
// changes which setting an index means.
char16_t* const kForwardKeys[CCallSettings::kForwardCodeCount] = {
    Call_szForwardCodeIvOn, Call_szForwardCodeIvOff, Call_szForwardCodeIoOn, Call_szForwardCodeIoOff,
    Call_szForwardCodeWvOn, Call_szForwardCodeWvOff, Call_szForwardCodeWoOn, Call_szForwardCodeWoOff,
    Call_szForwardCodeNvOn, Call_szForwardCodeNvOff, Call_szForwardCodeNoOn, Call_szForwardCodeNoOff};

// `capacity` counts the terminator and must be at least 1; longer text is cut, so a capacity of 6
// keeps 5 characters.
void Store(char16_t* dst, size_t capacity, const WString& text) {
  const size_t n = std::min(text.size(), capacity - 1);
  std::copy(text.begin(), text.begin() + static_cast<long>(n), dst);
  dst[n] = 0;
}
}  // namespace

CCallSettings::CCallSettings(CModemPort* port, CAtDispatcher& dispatcher) : m_exchange(port, dispatcher) {}

void CCallSettings::QueryPrivacy() {
  // Shared with the callback, so the result stays alive for whichever of the two ends last.
  auto value = std::make_shared<std::optional<int>>();
  platform::Event* ev = m_hEvent.get();
  m_exchange.Run(
      "AT$HVPRIV?",
      [value, ev](CAtExchange::Lines lines, uint16_t count) {
        std::vector<std::string> v;
        for (uint16_t i = 0; i < count; ++i) v.emplace_back(lines[i]);
        *value = callrules::ParsePrivacy(v);
        ev->Set();
      },
      ev, kWaitMs, true);
  if (*value) m_nPrivacy = **value;
  // Also runs when no value came, putting the choice back in step with the last known privacy.
  m_nPrivacyChoice = m_nPrivacy != 0 ? 1 : 0;
}

bool CCallSettings::SetPrivacy(bool inCall, int value) {
  std::string command = callrules::PrivacyCommand(inCall, value);
  command.pop_back();  // the exchange adds the CR
  platform::Event* ev = m_hEvent.get();
  // True means that an answer arrived, not that the modem accepted the value.
  return m_exchange.Run(command, [ev](CAtExchange::Lines, uint16_t) { ev->Set(); }, ev, kWaitMs, true) ==
         CAtExchange::kAnswered;
}

WString CCallSettings::FeatureDial(int id) {
  const bool withNumber = m_nForwardNumberState == 1;
  WString code = callrules::FeatureCode(id, withNumber, m_strForwardNumber);
  // The check covers the code from the settings together with the appended number, so a bad
  // character in either stops the dial.
  if (code.empty() || !callrules::IsDialString(code)) {
    m_nForwardNumberState = -1;
    return {};
  }
  return code;
}

void CCallSettings::StoreSettings(bool alertTone, const WString& soundFile, bool prefixAuto,
                                  const WString& prefixManual) {
  Call_nAlertTone = alertTone ? 1 : 0;
  if (!soundFile.empty()) Store(Call_szSoundFile, 260, soundFile);
  Call_nPrefixAuto = prefixAuto ? 1 : 0;
  // An empty prefix passes and clears the setting; one with other characters leaves the old value.
  if (callrules::IsDialString(prefixManual)) Store(Call_szPrefixManual, 6, prefixManual);
}

std::array<WString, CCallSettings::kForwardCodeCount> CCallSettings::ForwardCodes() {
  std::array<WString, kForwardCodeCount> out;
  for (int i = 0; i < kForwardCodeCount; ++i) out[i] = kForwardKeys[i];
  return out;
}

void CCallSettings::StoreForwardCodes(const std::array<WString, kForwardCodeCount>& codes) {
  for (int i = 0; i < kForwardCodeCount; ++i) Store(kForwardKeys[i], 32, codes[i]);
}

void CCallSettings::StoreWaitingCodes(const WString& on, const WString& off) {
  Store(Call_szWaittingCodeOn, 32, on);
  Store(Call_szWaittingCodeOff, 32, off);
}
