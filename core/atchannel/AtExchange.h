#pragma once
// One blocking AT exchange at a time, shared by every sender that waits for
// its answer (the modem initialisation and status queries, the SIM PIN
// queries, the main window's queries): the command goes out through
// CModemPort::Send, the answer callback is registered in slot 26, and the
// sender waits on its event. Every exchange carries a token, so an answer
// and a time-out never both act: a time-out clears slot 26 and readies the
// port (CAtDispatcher::AbandonAnswer), and an answer that arrives after it
// is dropped. An exchange that does not wait can be given a time limit, after
// which its registration is abandoned the same way.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "platform/win32/CriticalSection.h"
#include "platform/win32/Event.h"
#include "platform/win32/TimerService.h"

class CAtExchange {
 public:
  enum Result { kAnswered = 0, kNotSent = 1, kTimedOut = 2 };
  using Lines = const char (*)[kAtLineSize];
  using ParseFn = std::function<void(Lines lines, uint16_t count)>;
  // The exchanges' transcript (diagnostics): the command, then the answer's
  // lines (empty on time-out).
  struct Transcript {
    std::function<void(const std::string&)> command;
    std::function<void(const std::vector<std::string>&)> answer;
  };

  CAtExchange(CModemPort* port, CAtDispatcher& dispatcher);
  // Abandons every registration and waits until no answer callback runs.
  ~CAtExchange();
  CAtExchange(const CAtExchange&) = delete;
  CAtExchange& operator=(const CAtExchange&) = delete;

  // Sends `command` + CR, registers the answer callback (which calls `parse`
  // on the parse thread), waits on `answered` up to `ms`. With `answered`
  // null or `ms` 0 it returns at once (kAnswered once sent); then, when
  // `abandonAfterMs` is not 0, the registration is abandoned after that long
  // unless the answer came.
  int Run(const std::string& command, ParseFn parse, platform::Event* answered, uint32_t ms,
          bool showRefusal = true, uint32_t abandonAfterMs = 0);

  CModemPort* Port() const { return m_pPort; }
  void SetPort(CModemPort* port) { m_pPort = port; }
  void SetTranscript(Transcript t) { m_transcript = std::move(t); }
  // Exchanges abandoned after their time limit (tests and diagnostics).
  int Abandoned() const { return m_nAbandoned; }

 private:
  struct Ticket {
    CAtExchange* self = nullptr;
    uint64_t token = 0;
  };
  static void OnAnswer(void* ctx, Lines lines, uint16_t count);
  void Abandon(Ticket* ticket, uint64_t token);

  CModemPort* m_pPort;
  CAtDispatcher& m_dispatcher;
  Transcript m_transcript;
  platform::CriticalSection m_csExchange;
  uint64_t m_nToken = 0;
  bool m_bExchangeOpen = false;
  bool m_bExchangeAnswered = false;
  ParseFn m_parse;
  Ticket m_tickets[8];
  int m_nAbandoned = 0;
  std::unique_ptr<platform::TimerService> m_pLimits;  // the time limit of an exchange that does not wait
};
