/*
 * Each public query clears m_bRead, sends its command through the exchange and waits on m_hEvent,
 * while a parse handler reads the answer lines, stores what it finds in the atomics and sets the
 * flag. A query therefore succeeds only if the exchange was answered and its handler really stored
 * something. State and lock queries share one handler, told apart by m_nQueryKind.
 */
#include "calls/PinStatus.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "core/atchannel/AtAnswers.h"

namespace pinanswers {

// For "$CPINS: 1,3,10" and "OK" the last two commas bound the fields "3" and "10", so pinTries
// becomes 3 and pukTries 10.
bool ParseRetryCounts(const char* first, const char* last, uint16_t& pinTries, uint16_t& pukTries) {
  if (!first || !last || std::strcmp(last, "OK") != 0) return false;
  std::string_view line(first);
  const size_t lastComma = line.rfind(',');
  if (lastComma == std::string_view::npos) return false;
  // For a comma at index 0 the search finds that same comma, which the next line turns into an
  // empty PIN field.
  const size_t before = line.rfind(',', lastComma == 0 ? 0 : lastComma - 1);
  const size_t pinFrom = before == std::string_view::npos || before >= lastComma ? 0 : before + 1;
  std::string_view pin = line.substr(pinFrom, lastComma - pinFrom);
  std::string_view puk = line.substr(lastComma + 1);
  auto field = [](std::string_view f, uint16_t& out) {
    size_t i = 0;
    while (i < f.size() && f[i] == ' ') ++i;
    f = f.substr(i, 3);  // at most 3 characters
    if (f.empty() || !std::isdigit(static_cast<unsigned char>(f[0]))) return false;
    out = static_cast<uint16_t>(atanswers::LeadingValue(f));
    return true;
  };
  // Locals, so that the caller's counters stay untouched when only one field can be read.
  uint16_t p = 0, u = 0;
  // With one comma only, the PIN field runs from the start of the line: skip
  // a prefix such as "$CPINS: ".
  if (pinFrom == 0) {
    const size_t colon = pin.find(':');
    if (colon != std::string_view::npos) pin = pin.substr(colon + 1);
  }
  if (!field(pin, p) || !field(puk, u)) return false;
  pinTries = p;
  pukTries = u;
  return true;
}

}  // namespace pinanswers

CPinStatus::CPinStatus(CModemPort* port, CAtDispatcher& dispatcher) : m_pPort(port), m_exchange(port, dispatcher) {}

bool CPinStatus::Query(const char* command, void (CPinStatus::*parse)(CAtExchange::Lines, uint16_t)) {
  m_bRead = false;
  const int r = m_exchange.Run(
      command, [this, parse](CAtExchange::Lines lines, uint16_t count) { (this->*parse)(lines, count); },
      m_hEvent.get(), kWaitMs);
  return r == CAtExchange::kAnswered && m_bRead;
}

bool CPinStatus::QueryPinState() {
  // Set before sending, because the handler picks its branch by this value.
  m_nQueryKind = 0;
  return Query("AT+CPIN?", &CPinStatus::OnQueryAnswer);
}

bool CPinStatus::QueryLockState() {
  m_nQueryKind = 3;
  return Query("AT+CLCK=\"SC\",2", &CPinStatus::OnQueryAnswer);
}

bool CPinStatus::QueryRetryCounts() { return Query("AT$CPINS?", &CPinStatus::OnRetryCountsAnswer); }

void CPinStatus::OnQueryAnswer(CAtExchange::Lines lines, uint16_t count) {
  std::string_view first = count > 0 ? std::string_view(lines[0]) : std::string_view();
  if (m_nQueryKind == 0) {
    uint16_t state = 0;
    if (first.find("SIM PIN") != std::string_view::npos) state = kWaitPin;
    else if (first.find("SIM PUK") != std::string_view::npos) state = kWaitPuk;
    else if (first.find("READY") != std::string_view::npos) state = kReady;
    // Any other answer leaves the state and runs into the time-out.
    if (!state) return;
    m_nPinState = state;
    m_bRead = true;
    m_hEvent->Set();
    return;
  }
  if (first.find('1') != std::string_view::npos) {
    m_nLockState = 1;
    m_bRead = true;
  } else if (first.find('0') != std::string_view::npos) {
    m_nLockState = 0;
    m_bRead = true;
  }
  // Set even when neither digit was found, so the wait ends at once and Query returns false
  // through m_bRead.
  m_hEvent->Set();
}

void CPinStatus::OnRetryCountsAnswer(CAtExchange::Lines lines, uint16_t count) {
  uint16_t pin = 0, puk = 0;
  if (count > 0 && pinanswers::ParseRetryCounts(lines[0], lines[count - 1], pin, puk)) {
    m_nPinTries = pin;
    m_nPukTries = puk;
    m_bRead = true;
  }
  // Also set for an unreadable answer, which then fails without using up kWaitMs.
  m_hEvent->Set();
}
