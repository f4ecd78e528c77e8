/*
 * Runs the page's exchanges with the modem: reading both message storages into the modem lists,
 * deleting selected messages, and the voice-mail commands. Each exchange is a chain: a command is
 * started, its answer is posted to the page's thread, the answer handler updates the lists and
 * calls OnStepDone, and that picks the next command from m_nExchangeState. m_bBusy marks a read or
 * deletion in progress and keeps a second one out. The dispatcher's gate is closed once the first
 * command has started, and FinishRead or EndExchange opens it again. Marking and voice mail have
 * steps of their own, so they can run beside the chain.
 */
#include "messages/SmsPageExchanges.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "messages/ModemSmsLists.h"
#include "messages/SmsParsing.h"

namespace {

// Indexed by the storage kind passed to SelectStorages, so the order must match those constants.
const char* const kStorageNames[] = {"PC", "ME", "SM"};

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

bool IsError(const CAtStep::Lines& l) {
  return !l.empty() && (l[0] == "ERROR" || StartsWith(l[0], "+CMS ERROR:"));
}

// Lines in the dispatcher's form, for the reply parsers.
std::vector<std::array<char, kAtLineSize>> Raw(const CAtStep::Lines& lines) {
  std::vector<std::array<char, kAtLineSize>> raw(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    raw[i].fill(0);
    // Copies at most kAtLineSize - 1 characters; the zero fill before it guarantees a terminator
    // even for a cut line.
    std::memcpy(raw[i].data(), lines[i].data(), std::min<size_t>(lines[i].size(), kAtLineSize - 1));
  }
  return raw;
}

int ListOf(int kind) { return kind == kSmsKindSm ? kModemListSm : kModemListMe; }

}  // namespace

CSmsPageExchanges::CSmsPageExchanges(ISmsPageSink& sink, CModemPort& port,
                                     CAtDispatcher& dispatcher, platform::ITimerService& timers,
                                     CSmsData& store, std::function<bool()> isCdma2000)
    : m_sink(sink),
      m_port(port),
      m_dispatcher(dispatcher),
      m_timers(timers),
      m_store(store),
      m_isCdma(std::move(isCdma2000)),
      m_step(port, dispatcher, timers),
      m_markStep(port, dispatcher, timers),
      m_voiceStep(port, dispatcher, timers) {}

CSmsPageExchanges::~CSmsPageExchanges() {
  // Destroying the object in mid-exchange must not leave the gate closed, since no later step
  // would open it.
  if (m_bBusy) OpenGate();
}

void CSmsPageExchanges::Select(int kind, uint16_t position) {
  // A kind out of range or a full selection is ignored silently. Positions are list positions, not
  // storage indexes, and are deleted in the order they were selected.
  if (kind < 0 || kind > 2 || m_wSelectedCount[kind] >= kSmsSelectionSize) return;
  m_wSelected[kind][m_wSelectedCount[kind]++] = position;
}

void CSmsPageExchanges::OpenGate() {
  if (auto gate = m_dispatcher.UiGate()) gate->Set();
}

void CSmsPageExchanges::CloseGate() {
  if (auto gate = m_dispatcher.UiGate()) gate->Reset();
}

void CSmsPageExchanges::Progress(int pos) {
  if (m_bProgressOpen) m_sink.SetProgressPos(pos);
}

void CSmsPageExchanges::PostStep(int step, int success) {
  m_sink.Post([this, step, success] { OnStepDone(step, success); });
}

void CSmsPageExchanges::PostTimeOut(uint32_t timerId) {
  m_sink.Post([this, timerId] { m_sink.StepTimedOut(timerId); });
}

void CSmsPageExchanges::OnStepTimeOut(uint32_t) {
  // A timeout that arrives after the exchange has ended changes nothing and shows no message.
  if (!m_bBusy) return;
  EndExchange();
  m_sink.ShowLangMessage(171);
}

// ---- Command senders ----

bool CSmsPageExchanges::SelectStorages(int a, int b) {
  // Builds for example AT+CPMS="ME","SM". The kinds are only noted as pending; OnCpmsAnswer makes
  // them current once the modem has accepted them, so a failed switch leaves m_nExchangeStorage as
  // it was.
  std::string command = std::string("AT+CPMS=\"") + kStorageNames[a] + "\"";
  if (b != kSmsKindNone) command += std::string(",\"") + kStorageNames[b] + "\"";
  command += "\r";
  m_nPendingStorage1 = a;
  m_nPendingStorage2 = b;
  // The answer is handled on the page's thread, like every step.
  return m_step.Start(
      command, kTimerPageStorages, 60000,
      [this](const CAtStep::Lines& l) { m_sink.Post([this, l] { OnCpmsAnswer(l); }); },
      [this] { PostTimeOut(kTimerPageStorages); });
}

// The index is kept in m_wPendingRead because OnCmgrAnswer needs it to file the message. The three
// attempts cover only a command that cannot be started; an error answer is not repeated but goes
// on to the next step.
bool CSmsPageExchanges::ReadModemMessage(uint16_t index) {
  char command[32];
  std::snprintf(command, sizeof command, "AT+CMGR=%u\r", index);
  m_wPendingRead = index;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (m_step.Start(
            command, kTimerPageRead, 30000,
            [this](const CAtStep::Lines& l) { m_sink.Post([this, l] { OnCmgrAnswer(l); }); },
            [this] { PostTimeOut(kTimerPageRead); }))
      return true;
  }
  return false;
}

// Translates the list position into the storage index that AT+CMGD expects. The position is kept
// for OnCmgdAnswer, which removes the same entry from the list. False when the list has no such
// entry or the command cannot be started.
bool CSmsPageExchanges::DeleteModemMessage(uint16_t position) {
  ModemSmsEntry entry;
  if (!GetModemSmsEntry(ListOf(m_nExchangeStorage), position, entry)) return false;
  char command[32];
  std::snprintf(command, sizeof command, "AT+CMGD=%u\r", entry.m_nIndex & 0xFFFF);
  m_wPendingDelete = position;
  return m_step.Start(
      command, kTimerPageDelete, 30000,
      [this](const CAtStep::Lines& l) { m_sink.Post([this, l] { OnCmgdAnswer(l); }); },
      [this] { PostTimeOut(kTimerPageDelete); });
}

bool CSmsPageExchanges::SetSmsReadOn() {
  // Started without callbacks: neither the answer nor a timeout has any effect on the page.
  return m_markStep.Start("AT$SmsRead=1\r", kTimerPageSmsRead, 30000, nullptr, nullptr);
}

bool CSmsPageExchanges::SetSmsReadOff() {
  return m_markStep.Start("AT$SmsRead=0\r", kTimerPageSmsRead, 30000, nullptr, nullptr);
}

void CSmsPageExchanges::ReadBackAndMarkOff(int kind, uint16_t storageIndex) {
  // During a read or a deletion the step is theirs: the marking is only
  // switched off.
  if ((kind != kSmsKindMe && kind != kSmsKindSm) || m_bBusy) {
    SetSmsReadOff();
    return;
  }
  // The answer is not parsed and does not reach OnStepDone, so this read adds nothing to the lists
  // and never enters the read chain. Answer, timeout and a failed start all end in switching the
  // marking off.
  m_nExchangeStorage = kind;
  m_wPendingRead = storageIndex;
  char command[32];
  std::snprintf(command, sizeof command, "AT+CMGR=%u\r", storageIndex);
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (m_step.Start(
            command, kTimerPageRead, 30000,
            [this](const CAtStep::Lines&) { m_sink.Post([this] { SetSmsReadOff(); }); },
            [this] { m_sink.Post([this] { SetSmsReadOff(); }); }))
      return;
  }
  SetSmsReadOff();
}

bool CSmsPageExchanges::ViewVoiceMail() {
  return m_voiceStep.Start(
      "AT+CVMR\r", kTimerPageVoiceView, 30000,
      [this](const CAtStep::Lines& l) { m_sink.Post([this, l] { OnCvmrAnswer(l); }); }, nullptr);
}

bool CSmsPageExchanges::ClearVoiceMail() {
  return m_voiceStep.Start(
      "AT+CVMD\r", kTimerPageVoiceClear, 30000,
      [this](const CAtStep::Lines& l) { m_sink.Post([this, l] { OnCvmdAnswer(l); }); }, nullptr);
}

// ---- Answers (on the page's thread) ----

void CSmsPageExchanges::OnCpmsAnswer(const CAtStep::Lines& l) {
  // Needs the figures line followed by "OK"; anything else counts as a failed step 0 and leaves
  // the current storage and its figures unchanged.
  if (IsError(l) || l.size() < 2 || l[1] != "OK" || !StartsWith(l[0], "+CPMS: "))
    return OnStepDone(0, 0);
  m_nExchangeStorage = m_nPendingStorage1;
  if (m_nPendingStorage2 != kSmsKindNone) m_nSecondStorage = m_nPendingStorage2;
  long v[5];
  ParseCpmsFigures(std::string_view(l[0]).substr(7), v);
  const bool voiceMailSlot = m_sink.VoiceMailState() != "-1";
  auto apply = [&](int kind, long used, long total) {
    if (kind != kSmsKindMe && kind != kSmsKindSm) return;
    // The storage's own figures: what a read aims at and the room there is.
    // The list's count stays the entries it holds.
    const long cap = kind == kSmsKindMe && voiceMailSlot ? total - 1 : total;
    SetModemSmsCapacity(ListOf(kind), cap);
    m_nUsed[kind] = static_cast<int>(std::max(0L, std::min(used, static_cast<long>(GetModemSmsCapacity(ListOf(kind))) + 1)));
  };
  apply(m_nExchangeStorage, v[0], v[1]);
  if (m_nPendingStorage2 != kSmsKindNone) apply(m_nPendingStorage2, v[2], v[3]);
  OnStepDone(0, 1);
}

void CSmsPageExchanges::OnCmgrAnswer(const CAtStep::Lines& l) {
  const bool reread = m_bZeroRereadPending;
  // Cleared before the early returns, so that a failed second read of index 0 cannot make the next
  // message be dropped.
  m_bZeroRereadPending = false;
  if (IsError(l)) return OnStepDone(1, 0);
  // A bare "OK" means that the slot is empty, which is a success without a message.
  if (!l.empty() && l[0] == "OK") return OnStepDone(1, 1);
  if (l.empty() || l.back() != "OK" || !StartsWith(l[0], "+CMGR: ")) return OnStepDone(1, 0);
  SmsRecord record;
  record.m_nKeep = 1;
  const auto raw = Raw(l);
  if (!ParseCmgrResponse(reinterpret_cast<const char (*)[kAtLineSize]>(raw.data()),
                         static_cast<uint16_t>(l.size()), record, kCmgrAll, m_isCdma && m_isCdma()))
    return OnStepDone(1, 0);
  // The second read of index 0 at the end of a read adds nothing.
  if (!reread) AddModemSmsEntry(ListOf(m_nExchangeStorage), m_wPendingRead, record);
  OnStepDone(1, 1);
}

void CSmsPageExchanges::OnCmgdAnswer(const CAtStep::Lines& l) {
  if (IsError(l)) return OnStepDone(3, 0);
  DeleteModemSmsEntry(ListOf(m_nExchangeStorage), m_wPendingDelete);
  const int kind = m_nExchangeStorage;
  uint16_t& done = kind == kSmsKindMe ? m_wModemDone1 : m_wModemDone2;
  // Later selected positions move up behind the deleted entry.
  for (int i = done + 1; i < m_wSelectedCount[kind]; ++i)
    if (m_wSelected[kind][i] >= m_wPendingDelete && m_wSelected[kind][i] > 0) --m_wSelected[kind][i];
  ++done;
  OnStepDone(3, 1);
}

void CSmsPageExchanges::OnCvmrAnswer(const CAtStep::Lines& l) {
  const std::string first = l.empty() ? "" : l[0];
  if (first == "ERROR") return m_sink.ShowText(u"View Error!");
  if (l.size() >= 2 && l[1] == "OK") {
    // The longer text must be tested first, because the shorter one is a prefix of it.
    if (StartsWith(first, "+CVMR: No voice mail to view")) return m_sink.ShowText(u"No voice mail to view!");
    if (StartsWith(first, "+CVMR: No voice mail")) return m_sink.ShowText(u"No voice mail!");
  }
  if (first.size() < 7) return;
  const auto fields = SplitQuotedFields(std::string_view(first).substr(7), 5);
  // The notice has the fields of a received "+CMGR: " reply.
  std::string header = "+CMGR: \"REC UNREAD\"";
  // Starts at field 1: the first field gives way to the "REC UNREAD" status, so the ordinary reply
  // parser can be used on the notice.
  for (size_t i = 1; i < fields.size(); ++i) header += ",\"" + fields[i] + "\"";
  CAtStep::Lines as = l;
  as[0] = header.substr(0, kAtLineSize - 1);
  const auto raw = Raw(as);
  SmsRecord record;
  if (!ParseCmgrResponse(reinterpret_cast<const char (*)[kAtLineSize]>(raw.data()),
                         static_cast<uint16_t>(as.size()), record, kCmgrReceivedOnly,
                         m_isCdma && m_isCdma()))
    return;
  record.m_nVoiceMail = 1;
  if (fields.size() > 1 && fields[1] == "166") return;
  m_sink.ShowVoiceMail(record, fields.size() > 3 && !fields[3].empty() ? fields[3][0] : 0);
}

void CSmsPageExchanges::OnCvmdAnswer(const CAtStep::Lines& l) {
  if (!l.empty() && l[0] == "ERROR") return m_sink.ShowText(u"Clear icon Error!");
  if (l.size() >= 2 && l[1] == "OK") return;
  m_sink.VoiceMailCleared();
  // Gives back the place that OnCpmsAnswer holds back for voice mail.
  SetModemSmsCapacity(kModemListMe, GetModemSmsCapacity(kModemListMe) + 1);
}

// ---- Reading and deleting ----

bool CSmsPageExchanges::StartRead() {
  if (m_bBusy) return false;
  m_nExchangeState = kStartRead;
  m_bBusy = true;
  // Enters the chain through its kStartRead case. If the first command cannot be started,
  // EndExchange has already cleared m_bBusy, and so the return value is false.
  OnStepDone(0, 1);
  return m_bBusy;
}

bool CSmsPageExchanges::StartDelete() {
  // A refusal here keeps the selection, whereas a failed start below goes through EndExchange,
  // which clears it.
  if (m_bBusy || (m_wSelectedCount[kSmsKindMe] == 0 && m_wSelectedCount[kSmsKindSm] == 0))
    return false;
  m_nExchangeState = kDeleting;
  m_bBusy = true;
  m_wModemDone1 = m_wModemDone2 = 0;
  // The progress dialog opens before the first command, so that a refusal
  // closes it.
  m_sink.ShowProgress(m_wSelectedCount[kSmsKindMe] + m_wSelectedCount[kSmsKindSm], 1);
  m_bProgressOpen = true;
  m_nProgressPos = 0;
  const bool me = m_wSelectedCount[kSmsKindMe] > 0;
  // Starts with "ME" when it has selected messages, otherwise directly with "SM"; the other
  // storage is named second so that its figures come in the same answer.
  if (!SelectStorages(me ? kSmsKindMe : kSmsKindSm, me ? kSmsKindSm : kSmsKindMe)) {
    EndExchange();
    return false;
  }
  CloseGate();
  return true;
}

void CSmsPageExchanges::OnStepDone(int step, int success) {
  switch (m_nExchangeState) {
    case kStartRead: {
      m_nExchangeState = kReading;
      // ReadStep adds one before each read, so 0xFFFF makes the first index 0.
      m_wReadCursor = 0xFFFF;
      m_wModemDone1 = m_wModemDone2 = 0;
      m_nSimReadEnd = 0;
      m_nUsed = {};
      ClearModemSmsList(kModemListMe);
      ClearModemSmsList(kModemListSm);
      m_sink.ShowProgress(0, 0);
      m_bProgressOpen = true;
      if (SelectStorages(kSmsKindMe, kSmsKindSm)) {
        CloseGate();
      } else {
        EndExchange();
      }
      break;
    }
    case kReading:
      // An error for index 3 just moves the read on to index 4. The busy test keeps a late answer
      // from restarting an exchange that has ended.
      if (m_bBusy) ReadStep();
      (void)step;
      (void)success;  // a failed step counts like a successful one
      break;
    case kDeleting:
      DeleteStep(step, success);
      break;
  }
  if (m_nExchangeState != kReading) m_sink.RefreshCaptions();
}

// Advances the read by one index, or moves on when the storage is done. Reading stops as soon as
// the list holds as many entries as the storage reports: with 3 messages at 0, 4 and 9, indexes 0
// to 9 are read and the rest are not. The capacity ends the search when fewer are found. "ME"
// comes first, then the extra read of index 0, then "SM" if it has messages.
void CSmsPageExchanges::ReadStep() {
  const int list = ListOf(m_nExchangeStorage);
  m_wReadCursor = static_cast<uint16_t>(m_wReadCursor + 1);  // 0 after 0xFFFF
  const int held = GetModemSmsCount(list);
  const int used = m_nUsed[m_nExchangeStorage];
  const int capacity = GetModemSmsCapacity(list);
  if (m_nExchangeStorage == kSmsKindMe) {
    if (m_wReadCursor == 0 && m_bProgressOpen) m_sink.SetProgressRange(0, used, 1);
    if (held >= used && used == 40) {
      const int hmin = m_sink.ProvisioningState();
      if (hmin != 1 && hmin != 2) m_sink.ShowText(u"Message memory is full! Please delete some messages!");
    }
    Progress(held);
    if (held < used && m_wReadCursor <= capacity) {
      // Passes over the voice-mail index, except at the capacity, where the step would go beyond
      // the last index allowed.
      if (m_wReadCursor == m_sink.VoiceMailIndex() && m_wReadCursor != capacity) ++m_wReadCursor;
      if (!ReadModemMessage(m_wReadCursor)) EndExchange();
      return;
    }
    m_sink.TakeFirstReadAutoConnect();
    // The flag is set before the read, so when that answer brings control back here the chain goes
    // on to "SM" or the end.
    if (!m_bIndexZeroReread) {
      m_bIndexZeroReread = true;
      m_bZeroRereadPending = true;
      if (!ReadModemMessage(0)) EndExchange();
      return;
    }
    if (m_nUsed[kSmsKindSm] > 0) {
      // The "SM" storage is read the same way.
      m_wReadCursor = 0xFFFF;
      if (!SelectStorages(kSmsKindSm, kSmsKindMe)) EndExchange();
      return;
    }
    return FinishRead();
  }
  Progress(held);
  if (held < used && m_wReadCursor < capacity) {
    if (!ReadModemMessage(m_wReadCursor)) EndExchange();
    return;
  }
  FinishRead();
}

void CSmsPageExchanges::FinishRead() {
  m_wReadCursor = 0xFFFF;
  m_nSimReadEnd = 2;
  if (m_bProgressOpen) {
    m_sink.CloseProgress();
    m_bProgressOpen = false;
  }
  SetModemSmsListsLoaded(true);
  OpenGate();
  // Inbox records marked as modem copies are dropped before the count is tested below, because
  // their removal may free the room that the full-inbox notice is about.
  const bool dropped = m_store.DeleteFlagged(SMS_FOLDER_INBOX, SMS_FLAG_MODEM_COPY);
  m_sink.ReadFinished(dropped);
  if (m_bInboxFullNoticeDue && m_store.GetCount(SMS_FOLDER_INBOX) >= SMS_FOLDER_CAPACITY) {
    m_sink.ShowLangMessage(420);
    m_bInboxFullNoticeDue = false;
  }
  // Cleared only after the sink calls above, so a StartRead made from one of them is refused.
  m_bBusy = false;
  m_sink.RefreshCaptions();
}

void CSmsPageExchanges::DeleteStep(int step, int success) {
  if (!m_bBusy) return;
  // An incoming call stops the deletion at the next step; messages already deleted stay deleted.
  if (m_sink.IncomingCall()) success = 0;
  if (!success) return EndExchange();
  const int selMe = m_wSelectedCount[kSmsKindMe], selSm = m_wSelectedCount[kSmsKindSm];
  // The range is set once and spans both storages. With 3 selected in "ME" and 2 in "SM" it is 0
  // to 5, and the "SM" part continues from 3.
  if (step == 0 && (m_nExchangeStorage == kSmsKindMe || selMe == 0) && m_bProgressOpen)
    m_sink.SetProgressRange(0, selMe + selSm, 1);
  if (m_nExchangeStorage == kSmsKindMe) {
    Progress(m_wModemDone1);
    if (m_wModemDone1 < selMe) {
      if (!DeleteModemMessage(m_wSelected[kSmsKindMe][m_wModemDone1])) EndExchange();
    } else if (selSm > 0 && m_wModemDone2 == 0) {
      if (!SelectStorages(kSmsKindSm, kSmsKindMe)) EndExchange();
    } else {
      EndExchange();
    }
    return;
  }
  Progress(selMe + m_wModemDone2);
  if (m_wModemDone2 < selSm) {
    if (!DeleteModemMessage(m_wSelected[kSmsKindSm][m_wModemDone2])) EndExchange();
  } else {
    EndExchange();
  }
}

void CSmsPageExchanges::FinishBatch() {
  // The refresh reads the counts to tell which folders were involved, so it must come before they
  // are cleared.
  m_sink.RefreshFolders(m_wSelectedCount[kSmsKindPc] > 0, m_wSelectedCount[kSmsKindMe] > 0,
                        m_wSelectedCount[kSmsKindSm] > 0);
  m_wSelectedCount = {};
}

// The common end of a deletion and of a read that breaks off. It also drops the selection, so a
// failed deletion has to be selected anew.
void CSmsPageExchanges::EndExchange() {
  OpenGate();
  if (m_bProgressOpen) {
    m_sink.CloseProgress();
    m_bProgressOpen = false;
  }
  FinishBatch();
  m_bBusy = false;
  // Leaves the deleting state, so that a late answer cannot send another delete command.
  if (m_nExchangeState == kDeleting) m_nExchangeState = kReading;
}
