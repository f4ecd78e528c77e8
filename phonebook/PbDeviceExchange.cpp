/*
 * Reads, writes and deletes phonebook entries on the modem as chains of AT commands. SendStep
 * sends one command, starts its timer and registers for the answer, which OnAnswerThunk copies on
 * the parse thread and posts to the loop. There OnAnswer picks the handler by m_op, and the
 * handler uses m_nDeviceStep to send the next command or end the chain. The method that began the
 * chain waits meanwhile in RunModal or RunUntil and finds the outcome in m_bDeviceOk.
 */
#include "phonebook/PbDeviceExchange.h"

#include <cstring>

#include "messages/SmsText.h"
#include "phonebook/PbDeviceLists.h"
#include "phonebook/PbText.h"
#include "platform/win32/Clock.h"

using platform::WString;
using platform::WStringView;

namespace {

// Only these characters may stand in a number between the quotes of
// "AT+CPBW=": anything else (a quote, CR, Backspace) could end the
// parameter or the command early.
bool IsDeviceNumber(WStringView number) {
  for (char16_t c : number)
    if (!((c >= u'0' && c <= u'9') || c == u'*' || c == u'#' || c == u'+')) return false;
  return true;
}

}  // namespace

CPbDeviceExchange::CPbDeviceExchange(CModemPort& port, CAtDispatcher& dispatcher, platform::ITimerService& timers,
                                     IPbUiLoop& loop, IPbDeviceHost& host, std::shared_ptr<platform::Event> uiGate)
    : m_port(port), m_dispatcher(dispatcher), m_timers(timers), m_loop(loop), m_host(host), m_hGate(std::move(uiGate)) {
  // The dispatcher hands back just a context pointer, so a ticket has to lead to its owner as well
  // as carry its token.
  for (auto& t : m_tickets) t.self = this;
}

// Timers are stopped and all tickets withdrawn before the wait for handlers, which may still be
// using a ticket on the parse thread. Work already posted to the loop holds a weak reference to
// m_alive and does nothing once the object is gone.
CPbDeviceExchange::~CPbDeviceExchange() {
  for (uint32_t t : {kTimerSelect, kTimerSize, kTimerEntry, kTimerWriteSelect, kTimerWrite, kTimerDelete})
    m_timers.KillTimer(t);
  for (auto& t : m_tickets) m_dispatcher.AbandonAnswer(&OnAnswerThunk, &t, &m_port);
  m_dispatcher.WaitForAnswerHandlers();
}

bool CPbDeviceExchange::CanUseDevice() {
  return !m_host.IsCallBusy() && m_host.DeviceState() == kNetworkReady && m_port.GetState() == CModemPort::kReady;
}

std::string CPbDeviceExchange::SelectCommand(int storage) {
  return storage == 0 ? "AT+CPBS=\"ME\"" : "AT+CPBS=\"SM\"";
}

std::string CPbDeviceExchange::WriteCommand(int index, WStringView number, WStringView name) {
  std::string command = "AT+CPBW=" + std::to_string(index);
  // Without a number the command ends after the index, as in AT+CPBW=7, which tells the modem to
  // delete that entry. The delete chain builds its commands this way.
  if (!number.empty())
    command += ",\"" + platform::WideToAnsi(number) + "\",129,\"" + EncodeUcs2Hex(name) + "\"";
  return command;
}

// Returns false when the port does not take the command; no timer or handler has been set up then,
// so the caller must end the chain itself.
bool CPbDeviceExchange::SendStep(const std::string& command, uint32_t timer, uint32_t ms) {
  // Composed as wide text, sent one byte per character.
  const std::string bytes = WideToByteString(platform::AnsiToWide(command) + u"\r");
  m_transcript.push_back(command);
  if (!m_port.Send(bytes.data(), static_cast<uint16_t>(bytes.size()), false)) return false;
  const uint64_t token = ++m_nToken;
  // A ticket is used again only eight tokens later, so a late answer to a recent command still
  // carries its old token and is recognised as stale.
  Ticket* ticket = &m_tickets[token % 8];
  ticket->token = token;
  m_bAwaiting = true;
  m_nTimer = timer;
  std::weak_ptr<int> alive = m_alive;
  // A timeout goes through the loop just as an answer does. Whichever runs there first makes the
  // other one stale.
  m_timers.SetTimer(timer, ms, [this, alive, timer, token] {
    m_loop.Post([this, alive, timer, token] {
      if (alive.lock()) OnTimeout(timer, token);
    });
  });
  m_dispatcher.SetAtHandler(CAtDispatcher::kAnswerSlot, &OnAnswerThunk, ticket);
  return true;
}

void CPbDeviceExchange::OnAnswerThunk(void* ctx, const char (*lines)[kAtLineSize], uint16_t count) {
  // The parse thread only copies the answer and hands it on.
  auto* ticket = static_cast<Ticket*>(ctx);
  CPbDeviceExchange* self = ticket->self;
  const uint64_t token = ticket->token;
  pbat::Lines copy;
  // The length is bounded, since a line that fills its buffer may have no terminating zero.
  for (uint16_t i = 0; i < count; ++i) copy.emplace_back(lines[i], ::strnlen(lines[i], kAtLineSize));
  std::weak_ptr<int> alive = self->m_alive;
  self->m_loop.Post([self, alive, token, copy = std::move(copy)] {
    if (alive.lock()) self->OnAnswer(token, copy);
  });
}

void CPbDeviceExchange::OnAnswer(uint64_t token, const pbat::Lines& lines) {
  // Only the answer of the command in progress drives the chain.
  if (!m_bAwaiting || token != m_nToken) return;
  // Cleared before the handler runs, because the handler may send the next command, and SendStep
  // then sets it again.
  m_bAwaiting = false;
  m_timers.KillTimer(m_nTimer);
  switch (m_op) {
    case Op::Read: OnDeviceReadAnswer(lines); break;
    case Op::Write: OnDeviceWriteAnswer(lines); break;
    case Op::Delete: OnDeviceDeleteAnswer(lines); break;
    case Op::None: break;
  }
}

// Ends whichever chain is running: closing the progress window releases a read or delete, and
// m_bDone releases a write.
void CPbDeviceExchange::OnTimeout(uint32_t timer, uint64_t token) {
  if (!m_bAwaiting || token != m_nToken || timer != m_nTimer) return;
  m_bAwaiting = false;
  ++m_nToken;  // an answer that still comes is stale
  m_timers.KillTimer(timer);
  m_host.EnableCommands();
  // A command without an answer is a failure, whichever step it was.
  m_bDeviceOk = false;
  m_nDeviceStep = 0;
  // Uses the token passed in, as m_nToken has already moved on and would pick another ticket.
  m_dispatcher.AbandonAnswer(&OnAnswerThunk, &m_tickets[token % 8], &m_port);
  CloseProgress();
  m_bDone = true;
  m_host.ShowMessage(kMsgNoAnswer);
  m_hGate->Set();
}

void CPbDeviceExchange::CloseProgress() {
  m_bProgressClosed = true;
  // A write has no progress window, so the pointer can be null when a write times out.
  if (m_pDeviceProgress) m_pDeviceProgress->Close();
}

// ---- reading ----

void CPbDeviceExchange::StartDeviceRead(int storage) { Read(storage, false); }

void CPbDeviceExchange::ReadDeviceStorage(int storage) { Read(storage, true); }

void CPbDeviceExchange::Read(int storage, bool transfer) {
  if (!transfer) platform::Sleep(100);
  // Index 1 is requested by a fixed command once the total is known, so counting goes on from 2.
  m_nNextReadIndex = 2;
  // A transfer needs only a ready port; a read started otherwise also requires that no call is in
  // progress and the device is in its network-ready state.
  if (transfer ? !m_port.CheckReady() : !CanUseDevice()) {
    m_bDeviceOk = false;
    return;
  }
  if (storage != 0 && storage != 1) return;
  m_bTransfer = transfer;
  m_pDeviceProgress = m_host.CreateProgress(100, 1);
  m_bProgressClosed = false;
  m_nDeviceStorage = storage;
  if (storage == 0 || transfer) {
    m_pDeviceProgress->SetCaption(m_host.LangString(kMsgReadMemory));
  } else {
    const WString type = platform::ToLowerAscii(m_host.NetType());
    if (type == u"wcdma") m_pDeviceProgress->SetCaption(m_host.LangString(kMsgReadSim) + u"USIM...");
    else if (type == u"cdma2000") m_pDeviceProgress->SetCaption(m_host.LangString(kMsgReadSim) + u"R-UIM...");
  }
  // Queued RING, +CLIP and +CMTI lines wait until the chain has ended.
  m_hGate->Reset();
  // Operation and step are set before the send, because the answer is handed on according to them.
  m_op = Op::Read;
  m_nDeviceStep = 1;
  if (!SendStep(SelectCommand(storage), kTimerSelect, transfer ? kTransferReadTimeoutMs : kReadTimeoutMs)) {
    m_pDeviceProgress.reset();
    m_host.ShowMessage(kMsgNotSent);
    m_bDeviceOk = false;
    m_op = Op::None;
    m_nDeviceStep = 0;
    m_hGate->Set();
    return;
  }
  // Taken as successful from here on; a failing step or a timeout clears the flag while RunModal
  // waits.
  m_bDeviceOk = true;
  m_pDeviceProgress->RunModal();
  platform::Sleep(10);
  m_pDeviceProgress.reset();
  m_op = Op::None;
  m_hGate->Set();
}

// Closing the window lets RunModal return, and Read then does the cleaning up and opens the gate.
void CPbDeviceExchange::FailRead() {
  m_bDeviceOk = false;
  m_nDeviceStep = 0;
  CloseProgress();
}

void CPbDeviceExchange::OnDeviceReadAnswer(const pbat::Lines& lines) {
  const uint32_t ms = m_bTransfer ? kTransferReadTimeoutMs : kReadTimeoutMs;
  // Step 1 is the answer to the storage selection, step 2 the total, and step 3 comes back for
  // each index read.
  switch (m_nDeviceStep) {
    case 1:
      if (!pbat::IsOk(lines)) return FailRead();
      if (!SendStep("AT+CPBS?", kTimerSize, ms)) return FailRead();
      m_nDeviceStep = 2;
      return;
    case 2: {
      int total = 0;
      // A total that is not a number of at most three digits fails the read.
      if (!pbat::IsOk(lines) || !pbat::ParseCpbsTotal(lines.front(), total)) return FailRead();
      // A storage with no places at all is reported as a failed read, after the counts have been
      // zeroed.
      if (total == 0) {
        pblists::ZeroCounts();
        return FailRead();
      }
      // The list is replaced before the first entry is requested, because step 3 stores into it
      // and takes its end from its count.
      pblists::Replace(m_nDeviceStorage, total);
      m_pDeviceProgress->SetRangeAndStep(0, total, 1);
      if (!SendStep("AT+CPBR=1", kTimerEntry, ms)) return FailRead();
      m_nDeviceStep = 3;
      return;
    }
    case 3: {
      // An empty index: a lone "OK", or "+CME ERROR: 22" from some modems.
      if (!pbat::IsOk(lines) && !pbat::IsNotFound(lines)) return FailRead();
      pbat::CpbrEntry entry;
      // Two lines mean an entry followed by the final result. With any other number of lines
      // nothing is stored, but the read goes on to the next index.
      if (lines.size() == 2 && pbat::ParseCpbrEntry(lines[0], entry)) {
        const WString name = entry.name.empty() ? m_host.LangString(kMsgNoName) : entry.name;
        pblists::StoreEntry(m_nDeviceStorage, entry.index, name, entry.number);
      }
      int count = 0;
      pblists::List(m_nDeviceStorage, count);
      // With a count of 3, the answer for index 3 arrives when the next index is already 4, and
      // the read ends.
      if (m_nNextReadIndex > count) {
        m_pDeviceProgress->SetPosition(count);
        m_nDeviceStep = 0;
        CloseProgress();
        return;
      }
      if (!SendStep("AT+CPBR=" + std::to_string(m_nNextReadIndex), kTimerEntry, ms)) return FailRead();
      ++m_nNextReadIndex;
      m_pDeviceProgress->StepIt();
      return;
    }
    default: return FailRead();
  }
}

// ---- writing ----

bool CPbDeviceExchange::WriteDeviceEntry(WStringView name, WStringView number, int index, int storage) {
  // The pause comes before a single write but after a batch entry, so entries of a batch are
  // spaced from what follows them.
  platform::Sleep(100);
  return Write(name, number, index, storage, nullptr);
}

bool CPbDeviceExchange::WriteBatchEntry(WStringView name, WStringView number, int index, int storage,
                                        bool& storageSelected) {
  const bool ok = Write(name, number, index, storage, &storageSelected);
  platform::Sleep(100);
  return ok;
}

bool CPbDeviceExchange::Write(WStringView name, WStringView number, int index, int storage, bool* storageSelected) {
  if (!m_port.CheckReady()) return false;
  if (!IsDeviceNumber(number)) {
    m_host.ShowMessage(kMsgBadNumber);
    return false;
  }
  // Built now but sent later by OnDeviceWriteAnswer, once the modem has accepted the first
  // command.
  m_strDeviceCommand = WriteCommand(index, number, name);
  std::string first = SelectCommand(storage);
  if (storageSelected) {
    // A later entry of a batch sends a plain "AT" in place of the selection, so the chain keeps
    // its two steps and the answer handler needs no special case.
    if (*storageSelected) first = "AT";
    *storageSelected = true;
  }
  m_hGate->Reset();
  m_op = Op::Write;
  m_nDeviceStep = 1;
  m_nDeviceStorage = storage;
  platform::Sleep(100);
  m_bDeviceOk = true;
  if (!SendStep(first, kTimerWriteSelect, kWriteTimeoutMs)) {
    m_host.ShowMessage(kMsgNotSent);
    m_bDeviceOk = false;
    m_op = Op::None;
    m_nDeviceStep = 0;
    if (!storageSelected) m_hGate->Set();
    return false;
  }
  // The outcome is known only once the modem has answered the entry command.
  m_bDone = false;
  // Runs the loop so that answers and timeouts can arrive. Each way the chain can end must set
  // m_bDone, or this call would not return.
  m_loop.RunUntil([this] { return m_bDone; });
  m_op = Op::None;
  // A batch keeps the gate closed until its end (the transfer opens it).
  if (!storageSelected) m_hGate->Set();
  return m_bDeviceOk;
}

void CPbDeviceExchange::OnDeviceWriteAnswer(const pbat::Lines& lines) {
  const bool ok = pbat::IsOk(lines);
  // A break leads to the shared end below, which releases Write. The return in step 1 skips it,
  // because the answer to the entry command is still to come.
  switch (m_nDeviceStep) {
    case 1:
      if (!ok) {
        m_bDeviceOk = false;
        break;
      }
      platform::Sleep(100);
      if (!SendStep(m_strDeviceCommand, kTimerWrite, kWriteTimeoutMs)) {
        m_host.ShowMessage(kMsgNotSent);
        m_bDeviceOk = false;
        break;
      }
      m_nDeviceStep = 2;
      m_bDeviceOk = true;
      return;
    case 2:
      if (!ok) {
        m_host.ShowMessage(kMsgNotSent);
        m_bDeviceOk = false;
        break;
      }
      platform::Sleep(10);
      m_bDeviceOk = true;
      break;
    default: m_bDeviceOk = false; break;
  }
  m_nDeviceStep = 0;
  m_bDone = true;
}

// ---- deleting ----

bool CPbDeviceExchange::StartDeviceDelete(const std::vector<PbContactRecord*>& entries, int storage) {
  platform::Sleep(100);
  if (!CanUseDevice() || entries.empty() || (storage != 0 && storage != 1)) return false;
  // Pointers are kept, not copies: the entries must stay in place until the run ends, as their Ids
  // are read and the entries cleared along the way.
  m_deleteEntries = entries;
  m_nDeleteCursor = 0;
  m_nDeleteRemaining = static_cast<int>(entries.size());
  // The Id of a device entry is its storage index. This first delete command waits until the
  // storage has been selected.
  m_strDeviceCommand = WriteCommand(entries.front()->Id, u"", u"");
  m_pDeviceProgress = m_host.CreateProgress(static_cast<int>(entries.size()), 1);
  m_bProgressClosed = false;
  m_pDeviceProgress->SetCaption(m_host.LangString(storage == 0 ? kMsgDeleteMemory : kMsgDeleteSim));
  m_nDeviceStorage = storage;
  m_hGate->Reset();
  m_op = Op::Delete;
  m_nDeviceStep = 1;
  platform::Sleep(100);
  m_bDeviceOk = true;
  if (!SendStep(SelectCommand(storage), kTimerWriteSelect, kWriteTimeoutMs)) {
    m_pDeviceProgress.reset();
    m_host.ShowMessage(kMsgNotSent);
    m_bDeviceOk = false;
    m_op = Op::None;
    m_nDeviceStep = 0;
    m_hGate->Set();
    return false;
  }
  m_pDeviceProgress->RunModal();
  platform::Sleep(100);
  m_pDeviceProgress.reset();
  m_op = Op::None;
  m_hGate->Set();
  return m_bDeviceOk;
}

void CPbDeviceExchange::OnDeviceDeleteAnswer(const pbat::Lines& lines) {
  const bool ok = pbat::IsOk(lines);
  // Step 1 is the storage selection; step 3 is repeated for each deleted entry.
  switch (m_nDeviceStep) {
    case 1:
      if (!ok) {
        m_bDeviceOk = false;
        CloseProgress();
        return;
      }
      platform::Sleep(100);
      if (!SendStep(m_strDeviceCommand, kTimerDelete, kWriteTimeoutMs)) {
        m_bDeviceOk = false;
        CloseProgress();
        m_host.ShowMessage(kMsgNotSent);
        return;
      }
      m_nDeviceStep = 3;
      return;
    case 3:
      if (!ok) {
        m_bDeviceOk = false;
        CloseProgress();
        m_host.ShowMessage(kMsgNotSent);
        return;
      }
      m_pDeviceProgress->StepIt();
      platform::Sleep(10);
      // Progress is counted only after the modem has confirmed the delete, so the bar shows
      // entries that are really gone.
      m_bDeviceOk = true;
      OnDeleteNextDeviceEntry();
      return;
    default:
      m_bDeviceOk = false;
      CloseProgress();
      return;
  }
}

void CPbDeviceExchange::OnDeleteNextDeviceEntry() {
  // The modem has deleted the entry under the cursor: it leaves the list
  // whatever happens next.
  if (m_nDeleteCursor < m_deleteEntries.size()) pblists::ClearEntry(*m_deleteEntries[m_nDeleteCursor]);
  // Cursor and remainder move together: with three entries, the first delete leaves cursor 1 and
  // remainder 2. At remainder 0 the cursor is past the last entry and must not be used as an
  // index.
  ++m_nDeleteCursor;
  --m_nDeleteRemaining;
  if (m_host.IsCallBusy()) {
    // A call stops the run; the entries not yet deleted are still on the modem.
    m_bDeviceOk = m_nDeleteRemaining == 0;
    m_nDeviceStep = 0;
    // Opened here already, so that queued lines of the call need not wait until StartDeviceDelete
    // has finished.
    m_hGate->Set();
    CloseProgress();
    m_host.ShowDeviceMemoryView();
    return;
  }
  if (m_nDeleteRemaining <= 0) {
    m_bDeviceOk = true;
    m_nDeviceStep = 0;
    CloseProgress();
    return;
  }
  // The next entry has not been cleared yet, so its Id still names its place on the modem.
  m_strDeviceCommand = WriteCommand(m_deleteEntries[m_nDeleteCursor]->Id, u"", u"");
  platform::Sleep(100);
  if (!SendStep(m_strDeviceCommand, kTimerDelete, kWriteTimeoutMs)) {
    // The run counts as failed, although the entries deleted so far have already left the list.
    m_bDeviceOk = false;
    CloseProgress();
    m_host.ShowMessage(kMsgNotSent);
    return;
  }
  m_nDeviceStep = 3;
}
