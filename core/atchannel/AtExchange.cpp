#include "core/atchannel/AtExchange.h"

CAtExchange::CAtExchange(CModemPort* port, CAtDispatcher& dispatcher)
    : m_pPort(port), m_dispatcher(dispatcher), m_pLimits(std::make_unique<platform::TimerService>()) {
  for (auto& t : m_tickets) t.self = this;
}

CAtExchange::~CAtExchange() {
  // No time limit may fire, no registration in slot 26 and no answer being
  // handled may outlive this object.
  // KillTimer returns once a limit that is firing has finished.
  m_pLimits->KillTimer(1);
  m_pLimits.reset();
  for (auto& t : m_tickets) m_dispatcher.AbandonAnswer(&OnAnswer, &t, m_pPort);
  m_dispatcher.WaitForAnswerHandlers();
}

int CAtExchange::Run(const std::string& command, ParseFn parse, platform::Event* answered, uint32_t ms,
                     bool showRefusal, uint32_t abandonAfterMs) {
  // The answer is parsed on the parse thread: waiting there for it would
  // wait for ever.
  if (m_dispatcher.IsParseThread() || !m_pPort) return kNotSent;
  Ticket* ticket;
  uint64_t token;
  const std::string bytes = command + "\r";
  if (m_transcript.command) m_transcript.command(command);
  {
    // An exchange exists only once its command went out: a refused one
    // leaves an answer still due to an earlier exchange with that exchange.
    // The answer cannot be handled before the exchange is recorded: its
    // callback takes the same lock.
    platform::CsLock lock(m_csExchange);
    if (answered) answered->Reset();
    if (!m_pPort->Send(bytes.data(), static_cast<uint16_t>(bytes.size()), showRefusal)) return kNotSent;
    token = ++m_nToken;
    ticket = &m_tickets[token % 8];
    ticket->token = token;
    m_parse = std::move(parse);
    m_bExchangeOpen = true;
    m_bExchangeAnswered = false;
  }
  m_dispatcher.SetAtHandler(CAtDispatcher::kAnswerSlot, &OnAnswer, ticket);
  if (!answered || ms == 0) {
    if (abandonAfterMs) {
      // One limit at a time: a newer exchange replaces the older one's.
      platform::TimerService* limits = m_pLimits.get();
      limits->SetTimer(1, abandonAfterMs, [this, limits, ticket, token] {
        limits->KillTimer(1);
        Abandon(ticket, token);
      });
    }
    return kAnswered;
  }
  if (answered->Wait(ms) == platform::kWaitObject0) return kAnswered;
  {
    platform::CsLock lock(m_csExchange);
    // The answer may have been handled just as the time ran out.
    if (m_bExchangeAnswered && ticket->token == m_nToken) return kAnswered;
    m_bExchangeOpen = false;
  }
  // Every time-out clears slot 26 and makes the port ready again.
  m_dispatcher.AbandonAnswer(&OnAnswer, ticket, m_pPort);
  if (m_transcript.answer) m_transcript.answer({});
  return kTimedOut;
}

void CAtExchange::Abandon(Ticket* ticket, uint64_t token) {
  {
    platform::CsLock lock(m_csExchange);
    if (!m_bExchangeOpen || token != m_nToken) return;  // answered, or a later exchange runs
    m_bExchangeOpen = false;
    ++m_nAbandoned;
  }
  m_dispatcher.AbandonAnswer(&OnAnswer, ticket, m_pPort);
  if (m_transcript.answer) m_transcript.answer({});
}

void CAtExchange::OnAnswer(void* ctx, Lines lines, uint16_t count) {
  auto* ticket = static_cast<Ticket*>(ctx);
  CAtExchange* self = ticket->self;
  platform::CsLock lock(self->m_csExchange);
  // Only the exchange this registration belongs to, and only while its
  // sender still waits, takes the answer.
  if (!self->m_bExchangeOpen || ticket->token != self->m_nToken) return;
  if (self->m_transcript.answer) {
    std::vector<std::string> transcript;
    for (int i = 0; i < count; ++i) transcript.emplace_back(lines[i]);
    self->m_transcript.answer(transcript);
  }
  self->m_bExchangeOpen = false;
  self->m_bExchangeAnswered = true;
  if (self->m_parse) self->m_parse(lines, count);
}
