/*
 * Takes the modem's unsolicited message and voice-mail codes and turns them into stored records,
 * indicator changes and notices. A "+CMTI: " code only announces a message, so it starts a chain:
 * take the read lock, select the storage, read the entry, parse it, store it, and release the lock
 * in EndRead. Codes that carry the message itself are parsed in HandleDelivered and pass through
 * AddIncomingSms, which holds back multipart pieces until they are complete or their timer fires.
 * Both routes meet in StoreIncomingSms, which updates the store or the modem list and then tells
 * the host. Handler, reply and timer callbacks share the index, storage, pending record and
 * voice-mail fields under m_cs, while the notice kind and priority are atomics that must be set
 * before a notice is posted.
 */
#include "messages/SmsReceiver.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "messages/ConcatSlots.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsParsing.h"
#include "messages/SmsText.h"
#include "platform/files/OleDate.h"

namespace {

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// strnlen bounds the scan to one row, so a row filled to its last byte without a terminator does
// not run into the next.
std::string Line(const char (*lines)[kAtLineSize], uint16_t i) {
  return std::string(lines[i], strnlen(lines[i], kAtLineSize));
}


// Clears the whole field first, so a shorter text leaves no remains of an older one. maxBytes must
// not exceed fieldBytes, and must be smaller where the field has to end in a zero.
void CopyBytes(char* field, size_t fieldBytes, const std::string& text, size_t maxBytes) {
  std::memset(field, 0, fieldBytes);
  std::memcpy(field, text.data(), std::min(text.size(), maxBytes));
}

// A stamp that cannot be parsed is replaced by the present time, so the record still has a valid
// time to show and sort by.
OleDateTime NowOrStamp(const std::string& stamp) {
  OleDateTime t;
  if (!ParseSmsTimeStamp(stamp, t)) {
    t.m_dt = platform::OleDateNow();
    t.m_status = kOleDateValid;
  }
  return t;
}

}  // namespace

// The references are kept, not copied, so host, port, dispatcher, timers and store must outlive
// the receiver. isCdma2000 may be empty; the read then parses as for the other network type.
CSmsReceiver::CSmsReceiver(ISmsReceiverHost& host, CModemPort& port, CAtDispatcher& dispatcher,
                           platform::ITimerService& timers, CSmsData& store,
                           std::function<bool()> isCdma2000)
    : m_host(host),
      m_port(port),
      m_dispatcher(dispatcher),
      m_timers(timers),
      m_store(store),
      m_isCdma(std::move(isCdma2000)),
      m_readStep(port, dispatcher, timers),
      m_voiceStep(port, dispatcher, timers),
      m_fullStep(port, dispatcher, timers) {}

CSmsReceiver::~CSmsReceiver() {
  // Handlers go first: a delivered part arms a slot timer, so killing the timers earlier would let
  // a late handler set one whose callback holds a dead pointer.
  UnregisterHandlers();
  m_timers.KillTimer(kTimerReadRetry);
  for (uint32_t id = kConcatFirstTimer; id < kConcatFirstTimer + kConcatSlotCount; ++id)
    m_timers.KillTimer(id);
}

void CSmsReceiver::RegisterHandlers() {
  m_dispatcher.SetAtHandler(1, &OnCmtiResult, this);
  m_dispatcher.SetAtHandler(2, &OnCmtResult, this);
  m_dispatcher.SetAtHandler(16, &OnCdsResult, this);
  m_dispatcher.SetAtHandler(17, &OnCftResult, this);
  m_dispatcher.SetAtHandler(18, &OnCptResult, this);
  m_dispatcher.SetAtHandler(19, &OnVoiceMailResult, this);
  m_dispatcher.SetAtHandler(20, &OnVoiceMailUpdateResult, this);
}

void CSmsReceiver::UnregisterHandlers() {
  // Must list the same slots as RegisterHandlers. Clearing stops new calls; the wait that follows
  // lets calls already running finish before the object may go.
  for (int slot : {1, 2, 16, 17, 18, 19, 20}) m_dispatcher.ClearAtHandler(slot);
  m_dispatcher.WaitForSlotHandlers();
}

SmsRecord CSmsReceiver::PendingSms() {
  platform::CsLock lock(m_cs);
  // The record is copied while the lock is held, so a caller cannot see one half written by
  // SetPendingSms.
  return m_PendingSms;
}

void CSmsReceiver::SetPendingSms(const SmsRecord& record) {
  platform::CsLock lock(m_cs);
  m_PendingSms = record;
}

std::string CSmsReceiver::VoiceMailCount() {
  platform::CsLock lock(m_cs);
  return m_strVoiceMailCount;
}

void CSmsReceiver::SetVoiceMailCount(const std::string& count) {
  platform::CsLock lock(m_cs);
  m_strVoiceMailCount = count;
}

int CSmsReceiver::VoiceMailValue() {
  platform::CsLock lock(m_cs);
  return m_nVoiceMailValue;
}

int CSmsReceiver::NewSmsMemKind() {
  platform::CsLock lock(m_cs);
  return m_nNewSmsMemKind;
}

int CSmsReceiver::NewSmsIndex() {
  platform::CsLock lock(m_cs);
  return m_nNewSmsIndex;
}

bool CSmsReceiver::ReadInProgress() {
  platform::CsLock lock(m_cs);
  return m_bReading;
}

// ---- "+CMTI: ": a message stored in the modem ----

void CSmsReceiver::OnCmtiResult(void* ctx, const char (*lines)[kAtLineSize], uint16_t count) {
  auto* self = static_cast<CSmsReceiver*>(ctx);
  // Leaves before the lock is taken, so there is nothing to release on this path.
  if (count == 0) return;
  // One new-message read at a time; the read, or timer 11, releases it.
  self->m_dispatcher.SmsReadLock()->Wait(platform::kInfinite);
  {
    // m_bReading records that this receiver holds the read lock. EndRead releases the lock only
    // when it is set, so it must be set after the wait and before HandleCmti can fail.
    platform::CsLock lock(self->m_cs);
    self->m_bReading = true;
  }
  self->HandleCmti(Line(lines, count - 1));
}

// Each path that sends no command must call EndRead, or the next "+CMTI: " waits forever. Example:
// +CMTI: "SM",5 gives name SM, kind 2 and index 5, then AT+CPMS="SM" and, from OnReadReply,
// AT+CMGR=5.
void CSmsReceiver::HandleCmti(const std::string& line) {
  // substr throws when its start lies past the end, so the start is held to the length of a line
  // shorter than the prefix.
  const std::string rest = line.substr(std::min(line.size(), std::strlen("+CMTI: ")));
  const size_t comma = rest.find(',');
  const std::string mem = rest.substr(0, comma);
  std::string name = mem;
  if (!name.empty() && name.front() == '"') name.erase(0, 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  const int kind = name == "ME" ? 1 : name == "SM" ? 2 : name == "ALL" ? 3 : 0;
  {
    platform::CsLock lock(m_cs);
    std::memset(m_szNewSmsMem, 0, sizeof m_szNewSmsMem);
    // The name is kept with its quotes: "SM" in quotes is exactly four bytes, and the fifth byte
    // of the field stays zero as terminator.
    std::memcpy(m_szNewSmsMem, mem.data(), std::min<size_t>(mem.size(), 4));
    if (kind) m_nNewSmsMemKind = kind;
  }
  if (!kind || comma == std::string::npos) return EndRead(false);
  const std::string digits = rest.substr(comma + 1);
  char* end = nullptr;
  const long index = std::strtol(digits.c_str(), &end, 10);
  // The upper bound matches the cast to uint16_t further down. -1 is let through because it
  // reports a full storage; a number too large for long comes back from strtol at its limit and is
  // refused here.
  if (digits.empty() || end == digits.c_str() || index < -1 || index > 0xFFFF)
    return EndRead(false);  // no index, or none a storage can have
  {
    platform::CsLock lock(m_cs);
    m_nNewSmsIndex = static_cast<int>(index);
  }
  if (index == -1) {
    // The storage is full: noted apart from the entries the list holds.
    if (kind == 1 || kind == 3) {
      SetModemSmsListFull(kModemListMe, true);
      m_host.ShowStorageFullNotice();
    }
    if (kind == 2 || kind == 3) {
      SetModemSmsListFull(kModemListSm, true);
      m_host.PostIndicator(6, 1);
    }
    return EndRead(false);
  }
  // ALL stands for no single list, so an ordinary index cannot be looked up or read with it; only
  // the full report above has a use for it.
  if (kind == 3) return EndRead(false);
  // An entry the list already holds needs no read from the modem: it is marked unread and newest
  // again and announced from the copy at hand.
  const int pos = FindModemSmsEntry(kind, static_cast<uint16_t>(index));
  if (pos >= 0) {
    ModemSmsEntry entry;
    // The old newest marks are cleared before the entry is fetched and marked; in the other order
    // this would wipe the new mark too.
    m_store.ClearFlags(SMS_FOLDER_INBOX, SMS_FLAG_NEWEST, true);
    ClearModemSmsFlags(kModemListBoth, SMS_FLAG_NEWEST, true);
    if (GetModemSmsEntry(kind, pos, entry)) {
      entry.m_Record.m_nStatus = SMS_STATUS_REC_UNREAD;
      entry.m_Record.m_byFlags |= SMS_FLAG_NEWEST;
      SetModemSmsRecord(kind, pos, entry.m_Record);
      m_nPopupKind = kPopupSms;
      m_nSmsPriority = 0;
      // isNew is false, so nothing is inserted a second time; the call only refreshes the page and
      // indicators and posts the notice.
      StoreIncomingSms(kind, entry.m_Record, static_cast<uint16_t>(index), false, false);
    }
    return EndRead(false);
  }
  {
    platform::CsLock lock(m_cs);
    m_strReadMem = name;
  }
  // The command names the storage the page knows, never the modem's own text.
  SendReadCommand("AT+CPMS=\"" + name + "\"\r", 1);
}

// Attempts count from 1: refusals 1 to 4 each arm the 200 ms timer and the fifth ends the read, so
// a busy port holds the read lock for about 0.8 seconds. Once a command is accepted, its reply or
// the 30-second timeout takes over the duty to call EndRead.
void CSmsReceiver::SendReadCommand(const std::string& command, int attempt) {
  if (m_readStep.Start(
          command, kTimerNewSmsRead, 30000, [this](const CAtStep::Lines& l) { OnReadReply(l); },
          [this] { EndRead(false); }))
    return;
  if (attempt >= 5) return EndRead(false);
  // The port is busy: try again in 200 ms, without holding any thread.
  m_timers.SetTimer(kTimerReadRetry, 200, [this, command, attempt] {
    // Killed before the retry, so one refusal leads to one new attempt and a further refusal can
    // arm the same timer again.
    m_timers.KillTimer(kTimerReadRetry);
    SendReadCommand(command, attempt + 1);
  });
}

// Serves both commands of the read and tells their replies apart by the prefix. The read lock
// stays held from the storage selection to the end of the message read.
void CSmsReceiver::OnReadReply(const CAtStep::Lines& lines) {
  const std::string first = lines.empty() ? "" : lines.front();
  // A bare OK carries no message, so it ends the read just as an error does, and the announced
  // index and storage name are dropped.
  if (first == "ERROR" || first == "OK" || StartsWith(first, "+CMS ERROR:")) {
    {
      platform::CsLock lock(m_cs);
      m_nNewSmsIndex = 0;
      std::memset(m_szNewSmsMem, 0, sizeof m_szNewSmsMem);
    }
    return EndRead(true);
  }
  if (StartsWith(first, "+CPMS: ") && lines.size() >= 2 && lines[1] == "OK") {
    char command[32];
    std::snprintf(command, sizeof command, "AT+CMGR=%d\r", NewSmsIndex());
    // Returns without EndRead because the read goes on; the attempt count starts afresh for the
    // second command.
    return SendReadCommand(command, 1);
  }
  if (StartsWith(first, "+CMGR: ") && lines.back() == "OK") {
    // The parser wants rows of fixed size. Each reply line is copied into a zeroed row and cut to
    // kAtLineSize - 1 bytes, so every row ends in a zero.
    std::vector<std::array<char, kAtLineSize>> copy(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      copy[i].fill(0);
      std::memcpy(copy[i].data(), lines[i].data(), std::min<size_t>(lines[i].size(), kAtLineSize - 1));
    }
    SmsRecord record;
    record.m_nKeep = 1;
    const auto* raw = reinterpret_cast<const char (*)[kAtLineSize]>(copy.data());
    if (ParseCmgrResponse(raw, static_cast<uint16_t>(lines.size()), record, kCmgrReceivedOnly,
                          m_isCdma && m_isCdma())) {
      m_nPopupKind = kPopupSms;
      m_nSmsPriority = 0;
      // Has to be fetched before EndRead, which sets the kind back to 3.
      const int kind = NewSmsMemKind();
      // With the lists loaded the message becomes an entry of its modem storage. Otherwise it goes
      // to the PC inbox, marked as a modem copy, and its parts are not joined.
      if (AreModemSmsListsLoaded())
        AddIncomingSms(kind, record, static_cast<uint16_t>(NewSmsIndex()));
      else
        StoreIncomingSms(0, record, 0, true, true);
    }
  }
  EndRead(false);
}

// May be called more than once for a read: the flag is tested and cleared under m_cs, so a reply
// and a timeout that both arrive release the lock once.
void CSmsReceiver::EndRead(bool /*forget*/) {
  {
    platform::CsLock lock(m_cs);
    if (!m_bReading) return;
    m_bReading = false;
    m_nNewSmsMemKind = 3;
  }
  m_dispatcher.SmsReadLock()->Set();
}

// ---- Messages delivered in the result code ----

void CSmsReceiver::OnCmtResult(void* ctx, const char (*lines)[kAtLineSize], uint16_t count) {
  static_cast<CSmsReceiver*>(ctx)->HandleDelivered(kPopupSms, lines, count);
}
void CSmsReceiver::OnCdsResult(void* ctx, const char (*lines)[kAtLineSize], uint16_t count) {
  static_cast<CSmsReceiver*>(ctx)->HandleDelivered(kPopupReport, lines, count);
}
void CSmsReceiver::OnCftResult(void* ctx, const char (*lines)[kAtLineSize], uint16_t count) {
  static_cast<CSmsReceiver*>(ctx)->HandleDelivered(kPopupFlash, lines, count);
}
void CSmsReceiver::OnCptResult(void* ctx, const char (*lines)[kAtLineSize], uint16_t count) {
  static_cast<CSmsReceiver*>(ctx)->HandleDelivered(kPopupPage, lines, count);
}

// The header fields are number, time, priority and part information; a report has no priority, so
// its part information is the third field instead of the fourth.
void CSmsReceiver::HandleDelivered(int kind, const char (*lines)[kAtLineSize], uint16_t count) {
  if (count == 0) return;
  m_nPopupKind = kind;
  const std::string header = Line(lines, 0);
  const size_t colon = header.find(": ");
  const std::string rest = colon == std::string::npos ? "" : header.substr(colon + 2);
  const bool report = kind == kPopupReport;
  const auto f = SplitNoticeFields(rest, !report);
  // A missing field reads as empty, so a short header still gives a record, with the present time,
  // priority 0 and no part mark.
  auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };

  SmsRecord r;
  r.m_nStatus = SMS_STATUS_REC_UNREAD;
  r.m_nKeep = 1;
  CopyBytes(r.m_szNumber, sizeof r.m_szNumber, field(0), 32);
  CopyBytes(r.m_szCenter, sizeof r.m_szCenter, field(0), 31);
  r.m_dtTime = NowOrStamp(field(1));
  if (!report) {
    const std::string p = field(2);
    // Only the first character counts: "2" gives 2, while an empty or non-digit field gives 0.
    const int priority = !p.empty() && p[0] >= '0' && p[0] <= '9' ? p[0] - '0' : 0;
    r.m_nPriority = priority;
    m_nSmsPriority = priority;
  }
  uint16_t ref;
  uint8_t seq, total;
  // "7/2/3" gives reference 7, part 2 of 3, and sets the part mark that makes AddIncomingSms wait
  // for the others. On failure the record keeps its unnumbered state and is treated as a whole
  // message.
  if (ParseConcatInfo(field(report ? 2 : 3), ref, seq, total)) {
    r.m_wConcatRef = ref;
    r.m_byConcatSeq = seq;
    r.m_byConcatTotal = total;
    r.m_byFlags |= SMS_FLAG_PART;
  }
  // Text is taken only when exactly one line follows the header; a page without one gets a text
  // made from the caller's number.
  if (count == 2) {
    const std::string ansi = platform::WideToAnsi(DecodeUcs2Hex(Line(lines, 1)));
    CopyBytes(r.m_szText, sizeof r.m_szText, ansi, report ? 160 : sizeof r.m_szText - 1);
  } else if (kind == kPopupPage) {
    CopyBytes(r.m_szText, sizeof r.m_szText, "Call: " + field(0), sizeof r.m_szText - 1);
  }
  if (kind != kPopupFlash) {
    AddIncomingSms(0, r, 0);
    return;
  }
  r.m_nFlash = 1;
  m_bVoiceMailMode = false;
  // A flash message is not stored but kept as the pending record. It must be in place before the
  // flag or the post below, since either can lead to its being shown; during a call only the flag
  // is raised.
  SetPendingSms(r);
  if (m_host.CallInProgress())
    m_bFlashPending = true;
  else
    m_host.PostShowPendingSms();
}

// ---- Storing ----

void CSmsReceiver::AddIncomingSms(int storage, SmsRecord record, uint16_t index) {
  // Messages in a modem storage are listed one by one under their index, even when they are parts;
  // only storage 0 joins them.
  if (storage == 1 || storage == 2) return StoreIncomingSms(storage, record, index, true, false);
  if (!(record.m_byFlags & SMS_FLAG_PART)) return StoreIncomingSms(0, record, 0, true, false);
  const int slot = AddConcatPart(record);
  // No slot could take the part, so it is stored as a single message rather than lost.
  if (slot < 0) return StoreIncomingSms(0, record, 0, true, false);
  const uint32_t id = kConcatFirstTimer + static_cast<uint32_t>(slot);
  m_timers.SetTimer(id, 90000, [this, id] {
    m_timers.KillTimer(id);
    OnConcatTimeout(id);
  });
  SmsRecord whole;
  const int done = TakeCompletedConcat(whole);
  if (done < 0) return;
  // The finished message's slot is free again; a timer left running could fire on parts of another
  // message that has since taken the slot.
  m_timers.KillTimer(kConcatFirstTimer + static_cast<uint32_t>(done));
  StoreIncomingSms(0, whole, 0, true, false);
}

void CSmsReceiver::StoreIncomingSms(int storage, SmsRecord record, uint16_t index, bool isNew,
                                    bool modemCopy) {
  // The setting is read once: a message stored unread always gets its
  // notice, even when the user turns storing as read on meanwhile.
  const bool asRead = m_bStoreAsRead;
  // For a message that is not new, the caller has already updated the record, and only the host
  // calls at the end apply.
  if (isNew) {
    // The newest mark is cleared in the inbox and both modem lists, whichever storage receives the
    // record, so that one message carries it.
    m_store.ClearFlags(SMS_FOLDER_INBOX, SMS_FLAG_NEWEST, true);
    ClearModemSmsFlags(kModemListBoth, SMS_FLAG_NEWEST, true);
    record.m_nStatus = asRead ? SMS_STATUS_REC_READ : SMS_STATUS_REC_UNREAD;
    record.m_byFlags |= SMS_FLAG_NEWEST;
    if (storage == 0) {
      if (modemCopy) record.m_byFlags |= SMS_FLAG_MODEM_COPY;
      m_store.InsertRecord(SMS_FOLDER_INBOX, record);
    } else {
      AddModemSmsEntry(storage, index, record);
    }
  }
  m_host.PostPageRefresh(0, storage);
  m_host.UpdateSmsIndicators();
  if (!asRead && !m_host.InboxFullWaiting()) m_host.PostMessageNotice(record.GetNumber());
}

// Turns the timer id back into a slot and gives up waiting for the missing parts. The parts are
// stored in turn, each clearing the newest mark of the one before, so the last keeps it. An id
// outside the slot range, or a slot with no parts, gives false.
bool CSmsReceiver::OnConcatTimeout(uint32_t id) {
  if (id < kConcatFirstTimer || id >= kConcatFirstTimer + kConcatSlotCount) return false;
  SmsRecord parts[5];
  const int n = TakeConcatParts(static_cast<int>(id - kConcatFirstTimer), parts);
  for (int i = 0; i < n; ++i) StoreIncomingSms(0, parts[i], 0, true, false);
  return n > 0;
}

// ---- Voice mail ----

void CSmsReceiver::OnVoiceMailResult(void* ctx, const char (*)[kAtLineSize], uint16_t) {
  // On the parse thread, which must parse the reply: ask without waiting.
  static_cast<CSmsReceiver*>(ctx)->QueryVoiceMail(0);
}

bool CSmsReceiver::QueryVoiceMail(uint32_t waitMs) {
  // Reset before sending, so that the signal of an earlier reply cannot satisfy this wait.
  m_hVoiceMail->Reset();
  if (!m_voiceStep.Start(
          "AT+CVMI?\r", kTimerVoiceMail, 30000, [this](const CAtStep::Lines& l) { OnCvmiReply(l); },
          nullptr))
    return false;
  // The parse thread would block the very reply it waits for. False here means only that nobody
  // waited; OnCvmiReply still handles the reply.
  if (waitMs == 0 || m_dispatcher.IsParseThread()) return false;
  return m_hVoiceMail->Wait(waitMs) == platform::kWaitObject0;
}

void CSmsReceiver::OnCvmiReply(const CAtStep::Lines& lines) {
  const std::string first = lines.empty() ? "" : lines.front();
  if (first == "ERROR") {
    m_host.PostIndicator(16, 0);
  } else if (lines.size() >= 2 && lines[1] == "OK") {
    const size_t colon = first.find(':');
    std::string count, value;
    // Keeps substr within the text when nothing follows the colon. A reply such as "+CVMI: 3,1"
    // gives count "3" and value 1; without a comma the value is 0.
    if (colon != std::string::npos && colon + 2 <= first.size()) {
      const std::string rest = first.substr(colon + 2);
      const size_t comma = rest.find(',');
      count = rest.substr(0, comma);
      if (comma != std::string::npos) value = rest.substr(comma + 1);
    }
    {
      platform::CsLock lock(m_cs);
      m_strVoiceMailCount = count;
      m_nVoiceMailValue = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
    }
    // The stored count keeps "-1" as received, while the page is shown "0" for both "-1" and "0".
    const std::string pageCount = count == "-1" || count == "0" ? "0" : count;
    m_host.SetPageVoiceMail(true, count, pageCount);
    ApplyVoiceMailCount(pageCount);
  }
  // Set after the fields are written, and on errors too, so a waiting QueryVoiceMail wakes at once
  // and finds the new count.
  m_hVoiceMail->Set();
}

// This code brings the count itself, so no query is sent; only the count text changes and
// m_nVoiceMailValue keeps its last value.
void CSmsReceiver::OnVoiceMailUpdateResult(void* ctx, const char (*lines)[kAtLineSize],
                                           uint16_t count) {
  auto* self = static_cast<CSmsReceiver*>(ctx);
  if (count == 0) return;
  // A second line, when the code brings one, must be the final "OK".
  if (count >= 2 && Line(lines, 1) != "OK") return;
  const std::string header = Line(lines, 0);
  const size_t colon = header.find(':');
  if (colon == std::string::npos || colon + 2 > header.size()) return;
  const std::string text = header.substr(colon + 2);
  {
    platform::CsLock lock(self->m_cs);
    self->m_strVoiceMailCount = text;
  }
  const std::string pageCount = text == "-1" || text == "0" ? "0" : text;
  self->m_host.SetPageVoiceMail(false, "", pageCount);
  self->ApplyVoiceMailCount(pageCount);
}

void CSmsReceiver::ApplyVoiceMailCount(const std::string& count) {
  if (count == "0" || count == "-1") {
    m_host.PostIndicator(16, 0);
    return;
  }
  // The kind is set before the notice is posted, since it decides how the notice's text is built.
  m_nPopupKind = kPopupVoiceMail;
  if (m_host.ModemReady()) m_host.PostMessageNotice(u"");
  // States 1 and 2 hold back only the indicator; the notice above does not depend on them.
  const int hmin = m_host.ProvisioningState();
  if (hmin != 1 && hmin != 2) m_host.PostIndicator(16, 1);
}

// ---- "AT$HMFULL=" ----

bool CSmsReceiver::SetHostMemoryFull(bool full) {
  m_hHostFull->Reset();
  // The callback keeps its own share of the event, so an answer arriving after the wait has ended
  // still sets a live object. The lines are not looked at: true means answered, not accepted.
  auto answered = m_hHostFull;
  if (!m_fullStep.Start(full ? "AT$HMFULL=1\r" : "AT$HMFULL=0\r", kTimerHostMemoryFull, 5000,
                        [answered](const CAtStep::Lines&) { answered->Set(); }, nullptr))
    return false;
  if (m_dispatcher.IsParseThread()) return false;  // the answer is parsed here: no wait
  return answered->Wait(5000) == platform::kWaitObject0;
}

// ---- The notice's text ----

SmsNoticeText FormatSmsNotice(int popupKind, int priority, const std::string& voiceMailCount,
                              const platform::WString& number, const platform::WString& name,
                              const std::function<platform::WString(int)>& lang) {
  SmsNoticeText n;
  if (popupKind == kPopupSms) {
    n.title = lang(324);
    if (priority == 2)
      n.text = u"New Urgent SMS \r\nFrom: ";
    else if (priority == 3)
      n.text = u"New Emergency SMS \r\nFrom: ";
    else
      n.text = lang(198);
  } else if (popupKind == kPopupVoiceMail) {
    n.text = platform::AnsiToWide(voiceMailCount) + u" Voice mail Messages";
    // Voice mail has no sender, so it returns before the number is added and leaves the title
    // empty.
    return n;
  } else {
    n.title = u"Page Message";
    n.text = u"1 Page Message";
  }
  // Without a number lang(148) takes its place; with a contact name, the name comes first and the
  // number on the next line.
  if (number.empty())
    n.text += lang(148);
  else if (!name.empty())
    n.text += name + u"\r\n" + number;
  else
    n.text += number;
  // These kinds replace the text built so far, number included, so this must come after the number
  // is appended.
  if (popupKind == kPopupReport) {
    n.title = lang(35440);
    n.text = lang(35440);
  } else if (popupKind == kPopupPage) {
    n.text = u"1 Page Message";
  }
  return n;
}
