/*
 * Modem answers are turned into display text and numbers here, by pure helpers that a query class
 * applies to the lines it receives. Each query hands a handler to the blocking exchange; the
 * handler fills local variables and then sets the event that ends the wait. The caller's values
 * are written only after the exchange reports an answer. The storage query runs two exchanges in
 * order, selecting and then reading, on one shared event.
 */
#include "core/mainwindow/DeviceQueries.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace devinfo {

std::string PrlText(std::string_view line) {
  constexpr std::string_view kCme = "+CME ERROR:";
  if (line.size() >= kCme.size()) {
    bool cme = true;
    // The prefix is already upper case, so only the line is folded; the size test above keeps
    // line[i] in range.
    for (size_t i = 0; i < kCme.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(line[i])) != kCme[i]) cme = false;
    if (cme) return {};
  }
  // A refusal is no version.
  if (line == "ERROR") return {};
  // The blank after the colon is kept: "+PRL: 12" gives " 12".
  const size_t colon = line.find(':');
  return std::string(colon == std::string_view::npos ? line : line.substr(colon + 1));
}

std::string MessageCountsText(const std::string& voiceMailCount, int count, int capacity) {
  // With count 5 and capacity 40, a voice-mail count of "3" gives "5 / 39" and "-1" gives "5 /
  // 40"; a capacity of 50 is not touched.
  if (voiceMailCount != "-1" && capacity == 40) --capacity;
  char text[32];
  std::snprintf(text, sizeof text, "%d / %d", count, capacity);
  return text;
}

std::string PhonebookCountsText(int used, int total) {
  char text[32];
  std::snprintf(text, sizeof text, "%d / %d", used, total);
  return text;
}

bool ParseStorageUse(std::string_view line, uint16_t& used, uint16_t& total) {
  const size_t first = line.find(',');
  if (first == std::string_view::npos) return false;
  const size_t second = line.find(',', first + 1);
  if (second == std::string_view::npos) return false;
  auto number = [](std::string_view text) {
    // Leading blanks skipped, digits up to the first other character.
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    unsigned value = 0;
    // Text without a leading digit leaves the value at 0, and 70000 is clamped to 65535 below.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return static_cast<uint16_t>(value > 0xFFFF ? 0xFFFF : value);
  };
  const std::string_view a = line.substr(first + 1, second - first - 1);
  const std::string_view b = line.substr(second + 1);
  // Both fields are tested before either output is written, so a failure never leaves one of them
  // changed.
  if (a.empty() || b.empty()) return false;
  used = number(a);
  total = number(b);
  return true;
}

}  // namespace devinfo

CDeviceQueries::CDeviceQueries(CModemPort* port, CAtDispatcher& dispatcher) : m_exchange(port, dispatcher) {}

bool CDeviceQueries::QueryPrl(std::string& prl, bool showRefusal) {
  std::string text;
  const int r = m_exchange.Run(
      "AT+PRL",
      [this, &text](CAtExchange::Lines lines, uint16_t count) {
        text = count > 0 ? devinfo::PrlText(lines[0]) : std::string();
        m_hPrl->Set();
      },
      m_hPrl.get(), kPrlWaitMs, showRefusal);
  // A refusal that arrives as an answer still returns true, with an empty text.
  if (r != CAtExchange::kAnswered) return false;
  prl = text;
  return true;
}

bool CDeviceQueries::QueryPbStorage(int index, uint16_t& used, uint16_t& total) {
  if (index < 0 || index > 2) return false;
  bool selected = false;
  // A signal left over from an abandoned exchange would otherwise end this wait at once.
  m_hStorage->Reset();
  m_nStep = 1;
  const std::string select = std::string("AT+CPBS=\"") + kStorageNames[index] + "\"";
  const int r = m_exchange.Run(
      select,
      [this, &selected](CAtExchange::Lines lines, uint16_t count) {
        selected = count > 0 && std::string_view(lines[0]) == "OK";
        m_hStorage->Set();
      },
      m_hStorage.get(), kStorageWaitMs, false);
  if (r == CAtExchange::kNotSent) return false;
  // The selection went out but failed or timed out: the result is true and the caller's counts
  // stay as they were.
  if (r != CAtExchange::kAnswered || !selected) return true;
  m_nStep = 2;
  uint16_t newUsed = used, newTotal = total;
  bool read = false;
  // The query goes out with two CR: one here, one from the exchange.
  const int q = m_exchange.Run(
      "AT+CPBS?\r",
      [this, &newUsed, &newTotal, &read](CAtExchange::Lines lines, uint16_t count) {
        if (count >= 2 && std::string_view(lines[0]) != "ERROR" && std::string_view(lines[1]) == "OK")
          read = devinfo::ParseStorageUse(lines[0], newUsed, newTotal);
        m_hStorage->Set();
      },
      m_hStorage.get(), kStorageWaitMs, true);
  if (q == CAtExchange::kAnswered && read) {
    used = newUsed;
    total = newTotal;
  }
  return true;
}
