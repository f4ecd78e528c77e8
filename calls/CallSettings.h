#pragma once
// The call-settings dialogs' logic without wx: the voice-privacy query and
// setting over the AT channel, the feature code a button dials, and storing
// the dialogs' values into the settings.

#include <array>
#include <memory>

#include "core/atchannel/AtExchange.h"
#include "platform/text/WideText.h"

class CCallSettings {
 public:
  static constexpr uint32_t kWaitMs = 30000;
  static constexpr int kForwardCodeCount = 12;

  CCallSettings(CModemPort* port, CAtDispatcher& dispatcher);

  // "AT$HVPRIV?": m_nPrivacy from a "$HVPRIV: n" answer ending in "OK"
  // (unchanged otherwise); m_nPrivacyChoice follows it.
  void QueryPrivacy();
  // "AT+CPRIV=n" during a call, else "AT$HVPRIV=n"; the answer is not read.
  bool SetPrivacy(bool inCall, int value);

  // A feature button (after the forward-number dialog, whose outcome is in
  // m_nForwardNumberState and m_strForwardNumber): the code to dial, or
  // empty (the state goes back to -1). Only dial characters are dialled.
  platform::WString FeatureDial(int buttonId);

  // OK of the call-settings dialog: ring tune on, tune file (when not
  // empty), and the prefix controls.
  static void StoreSettings(bool alertTone, const platform::WString& soundFile, bool prefixAuto,
                            const platform::WString& prefixManual);
  // The twelve forwarding codes (edits 1008-1019) / the two waiting codes.
  static std::array<platform::WString, kForwardCodeCount> ForwardCodes();
  static void StoreForwardCodes(const std::array<platform::WString, kForwardCodeCount>& codes);
  static void StoreWaitingCodes(const platform::WString& on, const platform::WString& off);

  int m_nPrivacy = 0;
  int m_nPrivacyChoice = 0;
  platform::WString m_strForwardNumber;
  int m_nForwardNumberState = -1;

 private:
  CAtExchange m_exchange;
  std::shared_ptr<platform::Event> m_hEvent = platform::Event::Create(false, false);
};
