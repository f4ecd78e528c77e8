#pragma once
// The About and device-information windows' modem queries without windows,
// on the shared blocking exchange: the PRL version ("AT+PRL", 5 s) and the
// phonebook storage's use ("AT+CPBS=" with the storage, then "AT+CPBS?"
// ended by two CR, 30 s each; a command without an answer is abandoned by
// the exchange, which clears slot 26 and readies the port). The counts'
// texts are pure.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/atchannel/AtExchange.h"
#include "platform/win32/Event.h"

namespace devinfo {

// The PRL text of an "AT+PRL" answer's first line: empty for "+CME ERROR:"
// (any case) and for a bare "ERROR"; else what follows the first ':', or
// the whole line without one.
std::string PrlText(std::string_view firstLine);
// "%d / %d" of the modem's "ME" message list: the capacity as it stands
// when the voice-mail count text is "-1", one less when it is 40.
std::string MessageCountsText(const std::string& voiceMailCount, int count, int capacity);
std::string PhonebookCountsText(int used, int total);
// The used and total entries of an "AT+CPBS?" answer's first line
// ("+CPBS: "ME",12,500"); false (nothing changed) without two commas.
bool ParseStorageUse(std::string_view firstLine, uint16_t& used, uint16_t& total);

}  // namespace devinfo

class CDeviceQueries {
 public:
  static constexpr uint32_t kPrlWaitMs = 5000, kStorageWaitMs = 30000;
  // The phonebook storages by index.
  static constexpr const char* kStorageNames[] = {"PC", "ME", "SM"};

  CDeviceQueries(CModemPort* port, CAtDispatcher& dispatcher);

  // True when the answer came; `prl` then holds its text.
  bool QueryPrl(std::string& prl, bool showRefusal = true);
  // The storage exchange for storage `index` (1 "ME", 2 "SM"); used and
  // total change only on a well-formed answer. False when the selection
  // could not be sent.
  bool QueryPbStorage(int index, uint16_t& used, uint16_t& total);
  // The exchange step: 1 while the selection is out, 2 while "AT+CPBS?" is
  // (it keeps its last value; -1 before any).
  int Step() const { return m_nStep; }

 private:
  CAtExchange m_exchange;
  std::shared_ptr<platform::Event> m_hPrl = platform::Event::Create(false, false);
  std::shared_ptr<platform::Event> m_hStorage = platform::Event::Create(false, false);
  int m_nStep = -1;
};
