/*
 * Sends the PIN, PUK and lock commands and turns the answers into dialog outcomes. A Submit method
 * checks its input first, then calls Exchange, which sorts the answer's first line into an Answer.
 * That answer updates the counters and states in the shared m_status, and the outcome is read from
 * the updated counter. With no answer, the counters stay as they are and `sent` stays false.
 */
#include "calls/PinEntry.h"

#include "calls/CallRules.h"

using platform::WString;

CPinEntry::CPinEntry(CPinStatus& status, CModemPort* port, CAtDispatcher& dispatcher)
    : m_status(status), m_exchange(port, dispatcher) {}

bool CPinEntry::ValidPin(const WString& pin) {
  // The length test is needed as well, since IsDigits accepts empty text.
  return pin.size() >= 4 && pin.size() <= 8 && callrules::IsDigits(pin);
}

// An unread counter is taken as the full 3, so the first wrong PIN leaves 2.
uint16_t CPinEntry::PinTries() const {
  const uint16_t t = m_status.m_nPinTries;
  return t == CPinStatus::kUnread ? 3 : t;
}

WString CPinEntry::TriesText(bool puk) const {
  const uint16_t t = puk ? m_status.m_nPukTries.load() : m_status.m_nPinTries.load();
  if (t == CPinStatus::kUnread) return {};
  return platform::Utf8ToWide(std::to_string(t));
}

CPinEntry::Answer CPinEntry::Exchange(const std::string& command, uint32_t ms) {
  // Shared with the callback, so the callback can still write to it if this function has already
  // returned.
  auto answer = std::make_shared<Answer>(Answer::None);
  platform::Event* ev = m_hEvent.get();
  const int r = m_exchange.Run(
      command,
      [answer, ev](CAtExchange::Lines lines, uint16_t count) {
        // An answer without lines becomes the empty string and so ends as Other, which is
        // different from None, the result when no answer came.
        const std::string first = count ? lines[0] : "";
        // The first matching text wins.
        if (first.find("OK") != std::string::npos) *answer = Answer::Ok;
        else if (first.find("incorrect password") != std::string::npos) *answer = Answer::Incorrect;
        else if (first.find("SIM PUK required") != std::string::npos) *answer = Answer::PukRequired;
        else if (first.find("SIM Destroyed") != std::string::npos) *answer = Answer::Destroyed;
        else *answer = Answer::Other;
        ev->Set();
      },
      ev, ms, true);
  if (r != CAtExchange::kAnswered) return Answer::None;
  return *answer;
}

PinOutcome CPinEntry::SubmitPin(const WString& pin) {
  PinOutcome out;
  if (!ValidPin(pin)) {
    out.message = kMsgBadLength;
    return out;
  }
  const Answer a = Exchange("AT+CPIN=\"" + platform::WideToAnsi(pin) + "\"", kShortWaitMs);
  if (a == Answer::None) return out;
  out.sent = true;
  switch (a) {
    case Answer::Ok:
      m_status.m_nPinState = CPinStatus::kReady;
      m_status.m_nPinTries = 3;
      break;
    case Answer::Incorrect:
      // Going from 1 to 0 here leads to the blocked branch below, just as an answer asking for the
      // PUK does.
      m_status.m_nPinTries = static_cast<uint16_t>(PinTries() > 0 ? PinTries() - 1 : 0);
      break;
    case Answer::PukRequired:
      m_status.m_nPinTries = 0;
      break;
    default:
      // An answer that says nothing of the PIN ("+CME ERROR: SIM failure")
      // leaves the dialog open whatever the counter.
      return out;
  }
  const uint16_t tries = m_status.m_nPinTries;
  if (tries == 3) {
    out.end = PinOutcome::kOk;
  } else if (tries == 0) {
    // The dialog ends with kOk here too, so the caller tells a blocked PIN from an accepted one by
    // the message or by m_nPinState.
    m_status.m_nPinState = CPinStatus::kWaitPuk;
    out.message = kMsgBlocked;
    out.end = PinOutcome::kOk;
  } else {
    out.message = kMsgWrongPin;
  }
  return out;
}

// Mode 0 changes a known PIN; another mode sets a new PIN with the PUK, and the two count
// different tries.
PinOutcome CPinEntry::SubmitChange(int mode, const WString& oldOrPuk, const WString& newPin, const WString& confirm) {
  PinOutcome out;
  const bool oldOk = mode == 1 ? (oldOrPuk.size() >= 4 && oldOrPuk.size() <= 8 && callrules::IsDigits(oldOrPuk))
                               : ValidPin(oldOrPuk);
  // Lengths and the repeated PIN are checked before anything is sent, so a typing slip costs no
  // try.
  if (!ValidPin(newPin) || !oldOk) {
    out.message = kMsgBadLength;
    return out;
  }
  if (confirm != newPin) {
    out.message = kMsgMismatch;
    return out;
  }
  const std::string o = platform::WideToAnsi(oldOrPuk), n = platform::WideToAnsi(newPin);
  const std::string command =
      mode == 0 ? "AT+CPWD=\"SC\",\"" + o + "\",\"" + n + "\"" : "AT+CPIN=\"" + o + "\",\"" + n + "\"";
  const Answer a = Exchange(command, kChangeWaitMs);
  if (a == Answer::None) return out;
  out.sent = true;
  if (mode == 0) {
    if (a == Answer::Ok) m_status.m_nPinTries = 3;
    else if (a == Answer::Incorrect) m_status.m_nPinTries = static_cast<uint16_t>(PinTries() > 0 ? PinTries() - 1 : 0);
    else if (a == Answer::PukRequired) {
      m_status.m_nPinTries = 0;
      m_status.m_nPinState = CPinStatus::kWaitPuk;
    } else {
      // Without this return a counter still at 3 would be taken below for a successful change.
      return out;  // nothing read: the dialog stays
    }
    const uint16_t t = m_status.m_nPinTries;
    // The whole outcome is replaced, so `sent` has to be given again as true.
    if (t == 3) out = {PinOutcome::kOk, kMsgChanged, true};
    else if (t == 0) out = {PinOutcome::kOk, kMsgPinBlocked, true};
    else out.message = kMsgWrongPin;
    return out;
  }
  uint16_t puk = m_status.m_nPukTries;
  // An unread PUK counter is taken as the full 10, so the first wrong PUK leaves 9.
  if (puk == CPinStatus::kUnread) puk = 10;
  if (a == Answer::Ok) {
    m_status.m_nPinState = CPinStatus::kReady;
    m_status.m_nPukTries = 10;
    // A correct PUK also sets a new PIN, so both counters go back to full.
    m_status.m_nPinTries = 3;
  } else if (a == Answer::Incorrect) {
    m_status.m_nPukTries = static_cast<uint16_t>(puk > 0 ? puk - 1 : 0);
  } else if (a == Answer::Destroyed) {
    m_status.m_nPukTries = 0;
    m_status.m_nPinState = CPinStatus::kDestroyed;
  } else {
    // The counters are untouched; going on with a PUK counter of 10 would end the dialog as if the
    // PUK had been accepted.
    return out;
  }
  const uint16_t t = m_status.m_nPukTries;
  // 10 is reached through an accepted PUK, which ends the dialog. At 0 it ends with kCancel; in
  // between it stays open with the wrong-PUK message.
  if (t == 10) out.end = PinOutcome::kOk;
  else if (t == 0) out = {PinOutcome::kCancel, kMsgDestroyed, true};
  else out.message = kMsgWrongPuk;
  return out;
}

PinOutcome CPinEntry::SubmitLock(int mode, const WString& pin) {
  PinOutcome out;
  if (!ValidPin(pin)) {
    out.message = kMsgBadLength;
    return out;
  }
  // Asking for the state the lock already has is answered here, without sending the PIN.
  if (mode == 0 && m_status.m_nLockState == 1) {
    out.message = kMsgAlreadyOn;
    return out;
  }
  if (mode == 1 && m_status.m_nLockState == 0) {
    out.message = kMsgAlreadyOff;
    return out;
  }
  // The digit sent is the reverse of the mode: mode 0 sends 1 to switch the lock on, mode 1 sends
  // 0.
  const std::string command =
      std::string("AT+CLCK=\"SC\",") + (mode == 0 ? "1" : "0") + ",\"" + platform::WideToAnsi(pin) + "\"";
  const Answer a = Exchange(command, kShortWaitMs);
  if (a == Answer::None) return out;
  out.sent = true;
  if (a == Answer::Ok) m_status.m_nPinTries = 3;
  else if (a == Answer::Incorrect) {
    // A counter at 0 stays there; subtracting would wrap the unsigned value.
    if (PinTries() > 0) m_status.m_nPinTries = static_cast<uint16_t>(PinTries() - 1);
  } else if (a == Answer::PukRequired) {
    m_status.m_nPinTries = 0;
    m_status.m_nPinState = CPinStatus::kWaitPuk;
  } else {
    return out;
  }
  // As in SubmitPin, 3 means accepted and 0 means blocked, and both end the dialog with kOk; other
  // values keep it open for another try.
  const uint16_t t = m_status.m_nPinTries;
  if (t == 3) out.end = PinOutcome::kOk;
  else if (t == 0) out = {PinOutcome::kOk, kMsgPinBlocked, true};
  else out.message = kMsgWrongPin;
  return out;
}
