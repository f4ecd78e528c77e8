#pragma once
// The logic of the three PIN dialogs (entry at start-up, change or unblock,
// request on or off) over the main window's CPinStatus: the checks, the
// command, the answer and what the dialog does next. The dialogs keep no
// copy of the state; every outcome is written into the CPinStatus.
// Submit* run on the user-interface thread and wait for the answer.

#include <cstdint>
#include <string>

#include "calls/PinStatus.h"
#include "core/atchannel/AtExchange.h"
#include "platform/text/WideText.h"

struct PinOutcome {
  enum End { kStay, kOk, kCancel };
  End end = kStay;
  int message = 0;  // language string to show first (0: none)
  bool sent = false;  // a command went out
};

class CPinEntry {
 public:
  static constexpr uint32_t kShortWaitMs = 5000, kChangeWaitMs = 30000;
  static constexpr int kMsgBadLength = 290, kMsgWrongPin = 293, kMsgBlocked = 312, kMsgMismatch = 298,
                       kMsgChanged = 301, kMsgPinBlocked = 285, kMsgWrongPuk = 299, kMsgDestroyed = 300,
                       kMsgAlreadyOn = 291, kMsgAlreadyOff = 292;

  CPinEntry(CPinStatus& status, CModemPort* port, CAtDispatcher& dispatcher);

  // CPinInputDlg's command 3.
  PinOutcome SubmitPin(const platform::WString& pin);
  // CPinChangeDlg's command 3: mode 0 change (old PIN), 1 unblock (PUK).
  PinOutcome SubmitChange(int mode, const platform::WString& oldOrPuk, const platform::WString& newPin,
                          const platform::WString& confirm);
  // CPinLockDlg's command 3: mode 0 request on, 1 off.
  PinOutcome SubmitLock(int mode, const platform::WString& pin);

  // The tries counter a dialog shows (PIN, or PUK for the unblock mode).
  platform::WString TriesText(bool puk) const;

  // 4 to 8 digits.
  static bool ValidPin(const platform::WString& pin);

 private:
  enum class Answer { None, Ok, Incorrect, PukRequired, Destroyed, Other };
  Answer Exchange(const std::string& command, uint32_t ms);
  uint16_t PinTries() const;

  CPinStatus& m_status;
  CAtExchange m_exchange;
  std::shared_ptr<platform::Event> m_hEvent = platform::Event::Create(false, false);
};
