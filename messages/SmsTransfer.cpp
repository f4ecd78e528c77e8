/*
 * Runs message transfers as chains of AT commands in which each answer starts the next command. A
 * command method starts m_step; its answer is posted through the sink and reaches OnStepDone with
 * a step number, which passes it by mode and direction to LoadingStep, ToPcStep or ToModemStep.
 * Those choose the next command or end the chain. m_bBusy is set for the length of a chain, while
 * m_nRow, m_current and the global g_CopySplit carry its state from one answer to the next. Open
 * stands apart: it waits for its answer on the calling thread.
 */
#include "messages/SmsTransfer.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messages/ModemSmsLists.h"
#include "messages/SmsLimits.h"
#include "messages/SmsParsing.h"
#include "messages/SmsStatus.h"
#include "messages/SmsText.h"
#include "platform/files/OleDate.h"

using platform::WString;

namespace {

// Indexed by kStoragePc, kStorageMe and kStorageSm. kStorageNone (3) lies past the end, so it must
// be tested for before a lookup.
const char* const kNames[] = {"PC", "ME", "SM"};

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// An empty answer is not an error here; callers that need a line test for that themselves.
bool IsError(const CAtStep::Lines& l) {
  return !l.empty() && (l[0] == "ERROR" || StartsWith(l[0], "+CMS ERROR:"));
}

int ListOf(int storage) { return storage == kStorageSm ? kModemListSm : kModemListMe; }

// A number the modem is given between quotes: dial characters only.
bool IsCommandNumber(const std::string& n) {
  if (n.empty()) return false;
  for (char c : n)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#')) return false;
  return true;
}

// The body of "AT+CMGW=": each hexadecimal digit as a zero byte and the
// digit, then 0x1A.
std::string Body(const std::string& hex) {
  // For "0041" the bytes are 00 30 00 30 00 34 00 31 1A.
  std::string body;
  for (char c : hex) {
    body.push_back('\0');
    body.push_back(c);
  }
  body.push_back('\x1A');
  return body;
}

}  // namespace

CSmsTransfer::CSmsTransfer(ISmsTransferSink& sink, CModemPort& port, CAtDispatcher& dispatcher,
                           platform::ITimerService& timers, CSmsData& store,
                           std::function<bool()> isCdma2000)
    : m_sink(sink),
      m_port(port),
      m_dispatcher(dispatcher),
      m_timers(timers),
      m_store(store),
      m_isCdma(std::move(isCdma2000)),
      m_step(port, dispatcher, timers),
      m_cancelStep(port, dispatcher, timers) {
  // The split state is global, so a new object clears what an earlier transfer left in it.
  g_CopySplit = SmsSplitState{};
}

// Destroying the object in mid-chain must not leave the AT queue's gate closed.
CSmsTransfer::~CSmsTransfer() { OpenGate(); }

void CSmsTransfer::OpenGate() {
  if (auto gate = m_dispatcher.UiGate()) gate->Set();
}

void CSmsTransfer::CloseGate() {
  if (auto gate = m_dispatcher.UiGate()) gate->Reset();
}

// Queues the step result through the sink, so the chain also enters OnStepDone this way when there
// is no modem answer to wait for.
void CSmsTransfer::PostStep(int step, int success) {
  m_sink.Post([this, step, success] { OnStepDone(step, success); });
}

bool CSmsTransfer::Open() {
  // The event and the flag are shared with the callbacks, so they outlive this call if a callback
  // runs after the wait has ended.
  auto answered = platform::Event::Create(true, false);
  auto ok = std::make_shared<std::atomic<bool>>(false);
  if (!m_step.Start(
          "AT+HMSGP=,,0\r", kTimerCopyOpen, 60000,
          [answered, ok](const CAtStep::Lines& l) {
            *ok = !l.empty() && l.back() == "OK";
            // Set after the flag is stored, so the woken thread reads the final result.
            answered->Set();
          },
          [answered] { answered->Set(); }))
    return false;
  // The step's own time-out abandons the answer; the wait is its bound too.
  answered->Wait(60000);
  if (!*ok) m_step.Cancel();
  return *ok;
}

void CSmsTransfer::Show() {
  if (AreModemSmsListsLoaded()) return m_sink.RefillPanes();
  // OnStepDone recognises the first step by this mode and drops results while m_bBusy is false, so
  // both are set before the step is posted.
  m_nMode = kStartLoading;
  m_bBusy = true;
  m_sink.ShowProgress(0, 0);
  m_bProgressOpen = true;
  PostStep(0, 1);
}

// ---- Commands ----

bool CSmsTransfer::SelectStorages(int a, int b) {
  std::string command = std::string("AT+CPMS=\"") + kNames[a] + "\"";
  // With kStorageMe and kStorageSm the command is AT+CPMS="ME","SM"; with kStorageNone as `b` only
  // the first name is sent.
  if (b != kStorageNone) command += std::string(",\"") + kNames[b] + "\"";
  command += "\r";
  // The request is only remembered here. The current read and write storages change once the modem
  // has answered "OK", so a refusal leaves them as they were.
  m_nRequested1 = a;
  m_nRequested2 = b;
  return m_step.Start(
      command, kTimerCopyStorages, 60000,
      [this](const CAtStep::Lines& l) {
        // The lines are captured by value because the posted function runs after this callback's
        // argument may be gone.
        m_sink.Post([this, l] {
          if (IsError(l) || l.size() < 2 || l[1] != "OK" || !StartsWith(l[0], "+CPMS: "))
            return OnStepDone(0, 0);
          m_nReadStorage = m_nRequested1;
          if (m_nRequested2 != kStorageNone) m_nWriteStorage = m_nRequested2;
          long v[5];
          ParseCpmsFigures(std::string_view(l[0]).substr(7), v);
          // Any voice mail count other than "-1" takes one place off the "ME" capacity: a total of
          // 100 is recorded as 99. "SM" keeps its full total.
          const long less = m_sink.VoiceMailCount() != "-1" ? 1 : 0;
          auto apply = [&](int storage, long used, long total) {
            if (storage != kStorageMe && storage != kStorageSm) return;
            SetModemSmsCapacity(ListOf(storage), storage == kStorageMe ? total - less : total);
            // The used count, never below 0, tells LoadingStep how many messages to look for.
            if (storage == kStorageMe) m_nUsedMe = static_cast<int>(std::max(0L, used));
          };
          apply(m_nReadStorage, v[0], v[1]);
          if (m_nRequested2 != kStorageNone) apply(m_nRequested2, v[2], v[3]);
          OnStepDone(0, 1);
        });
      },
      [this] { m_sink.Post([this] { OnTimeOut(kTimerCopyStorages); }); });
}

bool CSmsTransfer::ReadModemMessage(uint16_t slot) {
  char command[32];
  std::snprintf(command, sizeof command, "AT+CMGR=%u\r", slot);
  m_wPendingSlot = slot;
  return m_step.Start(
      command, kTimerCopyRead, 30000,
      [this](const CAtStep::Lines& l) {
        m_sink.Post([this, l] {
          // "OK" with no "+CMGR: " line means that the slot holds no message; the step succeeds
          // and nothing is added to the list.
          if (!l.empty() && l[0] == "OK") return OnStepDone(1, 1);
          if (IsError(l) || l.empty() || l.back() != "OK" || !StartsWith(l[0], "+CMGR: "))
            return OnStepDone(1, 0);
          // The parser takes fixed-size lines. Each is zero-filled and at most kAtLineSize - 1
          // characters are copied, so it stays terminated even when the answer line is longer.
          std::vector<std::array<char, kAtLineSize>> raw(l.size());
          for (size_t i = 0; i < l.size(); ++i) {
            raw[i].fill(0);
            std::memcpy(raw[i].data(), l[i].data(), std::min<size_t>(l[i].size(), kAtLineSize - 1));
          }
          SmsRecord r;
          r.m_nKeep = 1;
          if (!ParseCmgrResponse(reinterpret_cast<const char (*)[kAtLineSize]>(raw.data()),
                                 static_cast<uint16_t>(l.size()), r, kCmgrAll, m_isCdma && m_isCdma()))
            return OnStepDone(1, 0);
          AddModemSmsEntry(ListOf(m_nReadStorage), m_wPendingSlot, r);
          OnStepDone(1, 1);
        });
      },
      [this] { m_sink.Post([this] { OnTimeOut(kTimerCopyRead); }); });
}

bool CSmsTransfer::DeleteModemMessage(int position) {
  // `position` is a row of the list, while the modem wants its own slot number, which the entry
  // holds in m_nIndex.
  ModemSmsEntry e;
  if (!GetModemSmsEntry(ListOf(m_nReadStorage), position, e)) return false;
  char command[32];
  std::snprintf(command, sizeof command, "AT+CMGD=%u\r", e.m_nIndex & 0xFFFF);
  // Kept for the answer, which removes this list entry, and for ToPcStep, which then renumbers the
  // rows still to come.
  m_nDeletePosition = position;
  return m_step.Start(
      command, kTimerCopyDelete, 30000,
      [this](const CAtStep::Lines& l) {
        m_sink.Post([this, l] {
          if (IsError(l) || l.empty()) return OnStepDone(3, 0);
          // The list entry goes only after the modem has answered without an error, so a refused
          // delete leaves the list unchanged.
          DeleteModemSmsEntry(ListOf(m_nReadStorage), m_nDeletePosition);
          OnStepDone(3, 1);
        });
      },
      [this] { m_sink.Post([this] { OnTimeOut(kTimerCopyDelete); }); });
}

bool CSmsTransfer::BeginWrite() {
  bool gsm;
  // Parts of a split message share the coding chosen by the split; a single message has its own
  // text examined. The command is sent again before each part, with 2 for GSM text and 4
  // otherwise.
  if (g_CopySplit.m_bMultipart) {
    gsm = g_CopySplit.m_b7Bit != 0;
  } else {
    gsm = IsGsmText(m_current.GetText());
    CheckConcatInfo(m_current);
  }
  char command[32];
  std::snprintf(command, sizeof command, "AT+HMSGL=,%d\r", gsm ? 2 : 4);
  return m_step.Start(
      command, kTimerCopyCoding, 60000,
      [this](const CAtStep::Lines& l) {
        const int ok = !l.empty() && l.back() == "OK" ? 1 : 0;
        m_sink.Post([this, ok] { OnStepDone(9, ok); });
      },
      [this] { m_sink.Post([this] { OnTimeOut(kTimerCopyCoding); }); });
}

bool CSmsTransfer::WriteHeader() {
  const int list = ListOf(m_nWriteStorage);
  // Each part takes a list entry of its own, so room is checked again here and not only once per
  // message in ToModemStep.
  if (GetModemSmsCount(list) >= GetModemSmsCapacity(list)) return false;
  // An 8-bit number as it is; a wide one through the OEM code page.
  const bool wide = static_cast<uint8_t>(m_current.m_szNumber[1]) == 0;
  const std::string number =
      wide ? platform::WideToOem(m_current.GetNumber())
           : std::string(m_current.m_szNumber, platform::BoundedLength(m_current.m_szNumber, 34));
  if (!IsCommandNumber(number)) return false;  // never outside text inside a command
  // Stays empty when the date cannot be converted; the command then carries an empty time field.
  char time[40] = "";
  if (auto cal = platform::CalendarFromOleDate(m_current.m_dtTime.Date()))
    std::snprintf(time, sizeof time, "%02d/%02d/%02d,%02d:%02d:%02d+00", cal->year % 100,
                  cal->month, cal->day, cal->hour, cal->minute, cal->second);
  // A number starting with '+' is sent with type 145, any other with 129. Reading number[0] relies
  // on the check above, which refuses an empty number.
  const std::string command = "AT+CMGW=\"" + number + "\"," + (number[0] == '+' ? "145" : "129") +
                              ",\"" + GetSmsStatName(m_current.m_nStatus) + "\",\"" + time + "\"\r";
  return m_step.Start(
      command, kTimerCopyWrite, 50000,
      [this](const CAtStep::Lines& l) {
        // The modem must answer with its prompt alone before the body may be sent.
        const int ok = l.size() == 1 && l[0] == "> " ? 1 : 0;
        m_sink.Post([this, ok] { OnStepDone(2, ok); });
      },
      [this] { m_sink.Post([this] { OnTimeOut(kTimerCopyWrite); }); });
}

bool CSmsTransfer::WriteBody() {
  std::string hex;
  if (g_CopySplit.m_bMultipart) {
    const WString part = g_CopySplit.Part(g_CopySplit.m_byPartIndex);
    // The trip through the OEM code page replaces characters it cannot hold before encoding, in
    // line with the OEM text stored for this part in the list below.
    hex = EncodeUcs2Hex(platform::OemToWide(platform::WideToOem(part)));
  } else {
    hex = AnsiToUcs2Hex(std::string(m_current.m_szText,
                                    platform::BoundedLength(m_current.m_szText, SmsRecord::kTextBytes)));
  }
  // The body shares its timer number with the header, so OnTimeOut treats a time-out of either in
  // the same way.
  return m_step.Start(
      Body(hex), kTimerCopyWrite, 50000,
      [this](const CAtStep::Lines& l) {
        m_sink.Post([this, l] {
          if (l.size() != 2 || !StartsWith(l[0], "+CMGW: ") || l[1] != "OK") return OnStepDone(4, 0);
          // The slot number follows the 7 characters of "+CMGW: ": "+CMGW: 12" gives 12.
          const long slot = std::strtol(l[0].c_str() + 7, nullptr, 10);
          SmsRecord r = m_current;
          // The list must show what the modem now holds, which is one part and not the whole
          // message. The part number counts from 1 while m_byPartIndex counts from 0, and the text
          // is replaced by at most 155 bytes of this part.
          if (g_CopySplit.m_bMultipart) {
            r.m_byFlags = static_cast<uint8_t>((r.m_byFlags & ~SMS_FLAG_JOINED) | SMS_FLAG_PART);
            r.m_byConcatSeq = static_cast<uint8_t>(g_CopySplit.m_byPartIndex + 1);
            r.m_byConcatTotal = g_CopySplit.m_byPartCount;
            r.m_wConcatRef = g_CopySplit.m_byRefCounter;
            const std::string oem = platform::WideToOem(g_CopySplit.Part(g_CopySplit.m_byPartIndex));
            std::memset(r.m_szText, 0, sizeof r.m_szText);
            std::memcpy(r.m_szText, oem.data(), std::min<size_t>(oem.size(), 155));
          }
          // A slot that does not fit 16 bits is left out of the list, but the step still counts as
          // done because the modem has stored the part.
          if (slot >= 0 && slot <= 0xFFFF)
            AddModemSmsEntry(ListOf(m_nWriteStorage), static_cast<uint16_t>(slot), r);
          OnStepDone(4, 1);
        });
      },
      [this] { m_sink.Post([this] { OnTimeOut(kTimerCopyWrite); }); });
}

// ---- Chains ----

void CSmsTransfer::StartTransfer(bool toModem, int kind, std::vector<int> rows) {
  // One chain at a time: a second request while one is running is ignored without a message.
  if (m_bBusy) return;
  if (!m_sink.SimReady() || m_sink.IncomingCall() || !m_port.CheckReady()) return;
  const int sourceCount = toModem ? m_store.GetCount(SMS_FOLDER_INBOX) : GetModemSmsCount(kModemListMe);
  // An empty source ends quietly, before the test for an empty selection, which shows message 151.
  if (sourceCount == 0) return;
  if (rows.empty()) return m_sink.ShowMessage(151);
  // A full destination is refused here, before any command is sent. The chains test again for each
  // message, since the destination fills up as they run.
  if (!toModem && m_store.GetCount(SMS_FOLDER_INBOX) >= SMS_FOLDER_CAPACITY) return m_sink.ShowMessage(177);
  if (toModem && GetModemSmsCount(kModemListMe) >= GetModemSmsCapacity(kModemListMe))
    return m_sink.ShowMessage(219);
  m_bToModem = toModem;
  m_nKind = kind;
  m_rows = std::move(rows);
  m_nRow = 0;
  m_bWriting = false;
  m_nMode = kind == kCopy ? kCopying : kMoving;
  m_bBusy = true;
  // The progress dialog opens before the first command, so that a refusal closes it.
  m_sink.ShowProgress(static_cast<int>(m_rows.size()), 1);
  m_bProgressOpen = true;
  // Writing to the modem needs the second storage as well; reading needs only the first and leaves
  // the write storage as it was.
  const bool sent = toModem ? SelectStorages(kStorageMe, kStorageMe) : SelectStorages(kStorageMe, kStorageNone);
  if (sent) {
    CloseGate();
  } else {
    Stop(false, false);
  }
}

void CSmsTransfer::OnStepDone(int step, int success) {
  // Results posted before a chain ended can still arrive afterwards and are dropped here.
  if (!m_bBusy) return;
  if (m_nMode == kStartLoading) {
    m_nMode = kLoading;
    // LoadingStep adds 1 before it reads, and 0xFFFF wraps to 0 in 16 bits, so the first slot read
    // is 0.
    m_wReadSlot = 0xFFFF;
    ClearModemSmsList(kModemListMe);
    if (SelectStorages(kStorageMe, kStorageSm)) {
      CloseGate();
    } else {
      Stop(false, false);
    }
    return;
  }
  if (m_nMode == kLoading) return LoadingStep();  // a failed read skips its slot
  if (!success) return Stop(false, false);
  // Step 0 is the storage selection, so the progress range is set once, before the first message.
  if (step == 0) m_sink.SetProgressRange(0, static_cast<int>(m_rows.size()), 1);
  if (m_bToModem)
    ToModemStep(step);
  else
    ToPcStep(step);
  m_sink.RefreshCaptions();
}

void CSmsTransfer::LoadingStep() {
  m_wReadSlot = static_cast<uint16_t>(m_wReadSlot + 1);
  const int held = GetModemSmsCount(kModemListMe);
  // Slots may have gaps, so reading goes on until the used count is reached or the slots run out.
  // With 2 messages in slots 0 and 3, slots 0 to 3 are read and the chain ends when the next step
  // finds 2 held.
  if (held < m_nUsedMe && m_wReadSlot < GetModemSmsCapacity(kModemListMe)) {
    if (!ReadModemMessage(m_wReadSlot)) Stop(false, false);
    return;
  }
  m_wReadSlot = 0xFFFF;
  SetModemSmsListsLoaded(true);
  // Inbox records flagged as modem copies are dropped once the modem's own list is loaded; the
  // page is refreshed only when the store reports a deletion.
  if (m_store.DeleteFlagged(SMS_FOLDER_INBOX, SMS_FLAG_MODEM_COPY)) m_sink.PageInboxRefresh();
  m_sink.UpdateIndicators();
  if (m_bProgressOpen) {
    m_sink.CloseProgress();
    m_bProgressOpen = false;
  }
  OpenGate();
  m_sink.RefillPanes();
  m_bBusy = false;
}

void CSmsTransfer::ToPcStep(int step) {
  // Copying needs no further modem command: the list already holds the records, so all rows are
  // handled in this one call.
  if (m_nMode == kCopying) {
    for (; m_nRow < m_rows.size(); ++m_nRow) {
      // Tested before each insert, so the rows copied so far stay and message 177 tells that the
      // inbox is full.
      if (m_store.GetCount(SMS_FOLDER_INBOX) >= SMS_FOLDER_CAPACITY) return Stop(true, true);
      ModemSmsEntry e;
      if (!GetModemSmsEntry(kModemListMe, m_rows[m_nRow], e) || !m_store.InsertRecord(SMS_FOLDER_INBOX, e.m_Record))
        return Stop(false, true);
      m_sink.StepProgress();
    }
    return Stop(false, true);
  }
  // A message has just been deleted from the modem. On step 0 this block is skipped and the first
  // row is taken as it is.
  if (step == 3) {
    if (m_sink.IncomingCall()) return Abort();
    m_sink.StepProgress();
    // The list closed its gap: later rows behind the deleted entry move up.
    for (size_t j = m_nRow + 1; j < m_rows.size(); ++j)
      if (m_rows[j] > m_nDeletePosition) --m_rows[j];
    // With rows 1, 3 and 4 and entry 1 deleted, the rows left are 2 and 3, and 2 is next.
    ++m_nRow;
  }
  if (m_nRow >= m_rows.size()) {
    m_sink.PageSelectPc();
    return Stop(false, true);
  }
  if (m_store.GetCount(SMS_FOLDER_INBOX) >= SMS_FOLDER_CAPACITY) return Stop(true, true);
  ModemSmsEntry e;
  if (!GetModemSmsEntry(kModemListMe, m_rows[m_nRow], e)) return Abort();
  // The modem's copy goes only once the PC holds the message.
  if (!m_store.InsertRecord(SMS_FOLDER_INBOX, e.m_Record)) return Stop(false, true);
  // If the delete cannot be sent, the chain ends with the message in both places and nothing is
  // lost.
  if (!DeleteModemMessage(m_rows[m_nRow])) Abort();
}

void CSmsTransfer::ToModemStep(int step) {
  // Each part goes through three answers: 9 (coding set) sends the header, 2 (prompt received)
  // sends the body, and 4 (part stored) moves on. A message of 3 parts repeats this 3 times.
  if (step == 9) {
    if (!WriteHeader()) Stop(false, false);
    return;
  }
  if (step == 2) {
    if (!WriteBody()) Abort();
    return;
  }
  if (step == 4) {
    m_sink.StepProgress();
    if (g_CopySplit.m_bMultipart && g_CopySplit.m_byPartIndex + 1 < g_CopySplit.m_byPartCount) {
      // m_bWriting stays true, so the code below starts the next part of the same message.
      ++g_CopySplit.m_byPartIndex;
    } else {
      // The PC record is deleted only after the last part is stored, so a failure in mid-message
      // keeps it. Later rows behind it move up by one, as the store closes the gap.
      if (m_nKind == kMove) {
        const int pos = m_rows[m_nRow];
        m_store.DeleteRecord(SMS_FOLDER_INBOX, static_cast<uint16_t>(pos));
        for (size_t j = m_nRow + 1; j < m_rows.size(); ++j)
          if (m_rows[j] > pos) --m_rows[j];
      }
      m_bWriting = false;
      ++m_nRow;
    }
  }
  // True here only between two parts of one message; otherwise a new row is chosen below.
  if (m_bWriting) {
    if (!BeginWrite()) Abort();
    return;
  }
  if (m_nRow >= m_rows.size()) return Stop(false, false);
  if (m_sink.IncomingCall()) return Abort();
  if (GetModemSmsCount(kModemListMe) >= GetModemSmsCapacity(kModemListMe)) {
    m_sink.RefreshCaptions();
    m_sink.ShowMessage(219);
    return Stop(false, false);
  }
  // A copy is kept in m_current because the header, the body and the list entry all use it over
  // several answers.
  m_current = m_store.GetRecord(SMS_FOLDER_INBOX, static_cast<uint16_t>(m_rows[m_nRow]));
  // A text the split refuses (over the limits, or empty) is not written in
  // part: the chain stops as on a failed step.
  if (!SplitMessageForCopy(m_current.GetText())) return Stop(false, false);
  // The part index and m_bWriting are set before BeginWrite, as the answers that follow depend on
  // both.
  g_CopySplit.m_byPartIndex = 0;
  m_bWriting = true;
  if (!BeginWrite()) Abort();
}

void CSmsTransfer::Stop(bool showFull177, bool inboxRefresh) {
  if (m_bProgressOpen) {
    m_sink.CloseProgress();
    m_bProgressOpen = false;
  }
  m_sink.RefillPanes();
  if (inboxRefresh) m_sink.PageInboxRefresh();
  m_sink.RefreshCaptions();
  if (showFull177) m_sink.ShowMessage(177);
  // Finish comes last because it clears m_bBusy: until then StartTransfer refuses a new transfer.
  Finish();
}

void CSmsTransfer::Abort() { Stop(false, false); }

void CSmsTransfer::Finish() {
  OpenGate();
  const int source = m_bToModem ? kStoragePc : kStorageMe;
  const int destination = m_bToModem ? kStorageMe : kStoragePc;
  // Only a move changes the source, so a copy refreshes just the destination page. The loading
  // modes refresh neither.
  if (m_nMode == kMoving) m_sink.PostPageRefresh(0, source);
  if (m_nMode == kCopying || m_nMode == kMoving) {
    m_sink.PostPageRefresh(0, destination);
    m_sink.UpdateIndicators();
  }
  m_bBusy = false;
  m_bWriting = false;
}

void CSmsTransfer::OnTimeOut(uint32_t timer) {
  if (!m_bBusy) return;
  // The modem may still be waiting for a body, so 0x1A, the byte that ends one, is sent to bring
  // it out of the prompt. It has a step of its own with no callbacks, as the chain does not wait
  // for the answer.
  if (timer == kTimerCopyWrite) m_cancelStep.Start("\x1A", kTimerCopyCancel, 5000, nullptr, nullptr);
  Stop(false, false);
  // Shown after Stop, when the progress dialog is closed and the gate is open again.
  m_sink.ShowMessage(171);
}
