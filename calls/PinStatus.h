#pragma once
// The dashboard's view of the SIM card's PIN protection: the card's state,
// the PIN request setting and the two try counters, and the three queries
// that refresh them over the AT channel. The main window holds one for its
// whole life; the PIN dialogs read and update it directly.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/AtExchange.h"
#include "core/atchannel/ModemPort.h"
#include "platform/win32/Event.h"

class CPinStatus {
 public:
  static constexpr uint16_t kUnread = 0xFFFF;
  // Card states.
  static constexpr uint16_t kWaitPin = 20, kWaitPuk = 21, kReady = 22, kDestroyed = 23;
  static constexpr uint32_t kWaitMs = 5000;

  CPinStatus(CModemPort* port, CAtDispatcher& dispatcher);
  void SetPort(CModemPort* port) { m_pPort = port; m_exchange.SetPort(port); }

  // Each sends its query and waits up to 5 s. TRUE only when the answer was
  // read: FALSE when the command was not sent, when no answer came and when
  // the answer held nothing the query reads (the fields then stay as they
  // were).
  bool QueryPinState();   // "AT+CPIN?"
  bool QueryLockState();  // "AT+CLCK=\"SC\",2"
  bool QueryRetryCounts();  // "AT$CPINS?"

  std::atomic<int32_t> m_nQueryKind{-1};  // 0 PIN state, 3 lock state
  CModemPort* m_pPort;
  std::atomic<uint16_t> m_nLockState{kUnread};
  std::atomic<uint16_t> m_nPinState{kUnread};
  std::atomic<uint16_t> m_nPinTries{kUnread};
  std::atomic<uint16_t> m_nPukTries{kUnread};
  std::shared_ptr<platform::Event> m_hEvent = platform::Event::Create(false, false);

 private:
  void OnQueryAnswer(CAtExchange::Lines lines, uint16_t count);
  void OnRetryCountsAnswer(CAtExchange::Lines lines, uint16_t count);
  bool Query(const char* command, void (CPinStatus::*parse)(CAtExchange::Lines, uint16_t));

  std::atomic<bool> m_bRead{false};
  CAtExchange m_exchange;
};

namespace pinanswers {
// "$CPINS: l,p,u" with a final "OK": the PIN and PUK tries, the last two
// comma-separated fields, each read from at most 3 characters. False unless
// the answer ends in "OK" and both fields begin with a digit.
bool ParseRetryCounts(const char* first, const char* last, uint16_t& pinTries, uint16_t& pukTries);
}  // namespace pinanswers
