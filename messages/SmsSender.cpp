/*
 * Checks and saves composed messages, and sends them as a chain of modem commands driven by posted
 * results. Send validates the input, splits the text into the shared g_SendSplit and starts StepA;
 * each answer is then posted to OnSendStep, which picks the next command from the recipient and
 * part indexes. Each command in the chain uses m_step, so one must finish before the next starts.
 * m_bSending marks a running chain, and results that arrive after it is cleared are dropped. Fail,
 * Succeed and OnSendTimeout are the ends of a started chain, and each reopens the gate that StepA
 * closed.
 */
#include "messages/SmsSender.h"

#include <cstdio>
#include <cstring>

#include "core/settings/Settings.h"
#include "messages/SmsLimits.h"
#include "messages/SmsParsing.h"
#include "messages/SmsText.h"
#include "platform/files/OleDate.h"

using platform::WString;
using platform::WStringView;

namespace {

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

OleDateTime Now() {
  OleDateTime t;
  t.m_dt = platform::OleDateNow();
  t.m_status = kOleDateValid;
  return t;
}

// Reads up to the first zero byte or the capacity, so the field need not be terminated.
WString Wide(const char* ansi, size_t capacity) {
  return platform::AnsiToWide(std::string_view(ansi, platform::BoundedLength(ansi, capacity)));
}

// A number the modem is given between quotes: dial characters only.
bool IsCommandNumber(const std::string& n) {
  if (n.empty()) return false;
  for (char c : n)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#')) return false;
  return true;
}

}  // namespace

CSmsSender::CSmsSender(ISmsSendSink& sink, CModemPort& port, CAtDispatcher& dispatcher,
                       platform::ITimerService& timers, CSmsData& store)
    : m_sink(sink),
      m_port(port),
      m_dispatcher(dispatcher),
      m_timers(timers),
      m_store(store),
      m_step(port, dispatcher, timers),
      m_cancelStep(port, dispatcher, timers) {
  // An empty argument selects the centre from the settings as the starting value.
  SetServiceCenter(u"");
}

CSmsSender::~CSmsSender() {
  // Destroying the sender in mid-chain would otherwise leave the user-interface gate closed, with
  // nobody left to open it.
  if (m_bSending) OpenGate();
}

void CSmsSender::SetServiceCenter(WStringView center) {
  WStringView use = center;
  if (use.empty()) use = WStringView(g_szSmsCenter, platform::BoundedLength(g_szSmsCenter, 34));
  // 31 bytes is also the most that SmsRecord::SetCenter keeps.
  m_szServiceCenter = platform::WideToAnsi(use).substr(0, 31);
}

void CSmsSender::SetMode(int mode, int forwardPriority) {
  m_nMode = mode;
  m_nForwardPriority = forwardPriority;
}

// ---- The dialog's rules ----

void CSmsSender::ComputeCounter(WStringView text, WString& counter, WString& parts) {
  const bool gsm = IsGsmText(text);
  const int n = gsm ? CountGsmChars(text) : static_cast<int>(text.size());
  const int single = gsm ? kSms7BitSingle : kSmsUcs2Single;
  const int part = gsm ? kSms7BitPart : kSmsUcs2Part;
  parts.clear();
  if (n <= single) {
    counter = platform::WFormat("(%d)", single - n);
    return;
  }
  // The counter shows the room left in the last part. If a part held 150 units, a text of 320
  // would give r = 20, so "(130)" and 3 parts; a text of 300 would give r = 0, so "(0)" and 2
  // parts.
  const int r = n % part;
  counter = platform::WFormat("(%d)", r == 0 ? 0 : part - r);
  parts = platform::WFormat("%d/%d", n / part + (r ? 1 : 0), kSmsMaxParts);
}

bool CSmsSender::AcceptChar(WStringView current, char16_t ch) {
  // Control codes such as backspace must pass even at the limit, or a full text could not be
  // shortened by typing.
  if (ch < 32) return true;
  if (HasCharAbove255(current)) return current.size() < static_cast<size_t>(kSmsUcs2Limit);
  return current.size() < static_cast<size_t>(kSms7BitLimit);
}

bool CSmsSender::TextFits(WStringView text) {
  return IsGsmText(text) ? text.size() <= static_cast<size_t>(kSms7BitLimit)
                         : text.size() <= static_cast<size_t>(kSmsUcs2Limit);
}

// Cuts the list at the first character that is not allowed, closes it with a semicolon, then
// checks lengths and count. If the x in "12x;34" is not allowed, the box keeps "12;" with a beep
// and loses the 34. A list that breaks a limit is replaced by `backup`, which changes only when a
// list is accepted.
CSmsSender::RecipientsCheck CSmsSender::CheckRecipients(WStringView text, WString& backup) {
  RecipientsCheck r;
  r.text = WString(text);
  for (size_t i = 0; i < r.text.size(); ++i) {
    if (!IsNumberListChar(r.text[i])) {
      r.text.resize(i);
      r.beep = true;
      break;
    }
  }
  if (!r.text.empty() && r.text.back() != u';') r.text.push_back(u';');
  int numbers = 0;
  size_t start = 0;
  bool tooLong = false;
  // The loop runs one past the end so that the end also closes a number. Empty entries are not
  // counted: "12;;34;" holds two numbers.
  for (size_t i = 0; i <= r.text.size(); ++i) {
    if (i == r.text.size() || r.text[i] == u';') {
      const size_t len = i - start;
      if (len > 32) tooLong = true;
      if (len > 0) ++numbers;
      start = i + 1;
    }
  }
  if (tooLong) {
    r.beep = true;
    r.text = backup;
  } else if (numbers > kSmsMaxRecipients) {
    r.tooMany = true;
    r.text = backup;
  } else {
    backup = r.text;
  }
  return r;
}

// m_nRecipientCount doubles as the index of the number being filled and rises only at a separator,
// so "12;;34" fills rows 0 and 1 and returns a count of 2. The cleared rows are 34 bytes and take
// at most 32 characters, which keeps each one terminated.
bool CSmsSender::ParseRecipients(WStringView recipients) {
  std::memset(m_szSendNumbers, 0, sizeof m_szSendNumbers);
  std::memset(m_szNumbers, 0, sizeof m_szNumbers);
  m_nRecipientCount = 0;
  const std::string text = platform::WideToAnsi(recipients);
  size_t len = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size() || text[i] == ';';
    if (end) {
      if (len > 0) ++m_nRecipientCount;
      len = 0;
      continue;
    }
    if (m_nRecipientCount >= kSmsMaxRecipients || len >= 32) {
      // A 41st number, or a 33rd character: the walk ends and drops it.
      if (m_nRecipientCount < kSmsMaxRecipients) {
        std::memset(m_szSendNumbers[m_nRecipientCount], 0, kSmsNumberBytes);
        std::memset(m_szNumbers[m_nRecipientCount], 0, kSmsNumberBytes);
      }
      break;
    }
    m_szSendNumbers[m_nRecipientCount][len] = text[i];
    m_szNumbers[m_nRecipientCount][len] = text[i];
    ++len;
  }
  return m_nRecipientCount > 0;
}

std::string CSmsSender::Recipient(int i) const {
  if (i < 0 || i >= m_nRecipientCount) return {};
  return std::string(m_szNumbers[i], platform::BoundedLength(m_szNumbers[i], kSmsNumberBytes));
}

// ---- Save ----

void CSmsSender::Save(WStringView recipients, WStringView text, bool silentIfEmpty) {
  if (text.empty()) {
    if (!silentIfEmpty) m_sink.ShowMessage(145, 0);
    return;
  }
  const WString center = platform::AnsiToWide(m_szServiceCenter);
  if (!recipients.empty() && !ParseRecipients(recipients)) {
    m_sink.ShowMessage(147, 0);
  } else {
    // Without recipients, one draft with an empty number is stored.
    const int count = recipients.empty() ? 1 : m_nRecipientCount;
    int saved = 0;
    for (int i = 0; i < count; ++i) {
      const WString number = recipients.empty() ? WString() : Wide(m_szNumbers[i], kSmsNumberBytes);
      // The first refusal ends the loop, but drafts already added stay. If the third of three
      // fails, the page is refreshed for the two saved ones and message 147 is shown.
      if (!m_store.AddMessage(SMS_FOLDER_DRAFTS, SMS_STATUS_STO_UNSENT, number.c_str(), Now(),
                              WString(text).c_str(), center.c_str(), 0, 0, 0, 0))
        break;
      ++saved;
    }
    if (saved > 0) m_sink.DraftsChanged();
    m_sink.ShowMessage(saved == count ? 146 : 147, 0);
  }
  m_sink.RefreshCaptions();
}

// ---- Send ----

void CSmsSender::Send(WStringView recipients, WStringView text) {
  if (m_bSending) return;
  m_dtSendTime = Now();
  if (recipients.empty()) {
    m_sink.ShowMessage(144, 0);
    return;
  }
  // The question comes before the SIM, call and port checks, so even after OK the send can still
  // end without a message.
  if (m_sink.OutboxCount() >= SMS_FOLDER_CAPACITY && !m_sink.AskOutboxFull()) return;
  if (!m_sink.SimReady() || m_sink.IncomingCall()) return;
  if (!m_port.CheckReady()) return;
  if (!ParseRecipients(recipients)) return;
  // The indexes and g_SendSplit must be ready before StepA, because the later steps read them
  // instead of taking arguments.
  m_nRecipientIndex = 0;
  if (!SplitMessageForSend(text)) return;  // over the limits: nothing is sent
  m_strText = WString(text);
  m_nProgressPos = 0;
  StepA(g_SendSplit.m_b7Bit ? 2 : 4);
}

void CSmsSender::StepA(int coding) {
  char command[32];
  std::snprintf(command, sizeof command, "AT+HMSGL=,%d\r", coding);
  // Must be set before a posted result runs, since OnSendStep and OnSendTimeout ignore results
  // while it is false.
  m_bSending = true;
  CloseGate();
  // These are read once here and captured by value, so the parse-thread callback does not read the
  // settings itself.
  const int report = Messages_nDeliReport;
  const int priority = m_nMode == 3 ? m_nForwardPriority : Messages_nPriority;
  const bool sent = m_step.Start(
      command, kTimerSendCoding, 60000,
      [this, report, priority](const CAtStep::Lines& l) {
        if (l.empty() || l.front() != "OK") return m_sink.Post([this] { OnSendStep(10, 0); });
        // Step B is written at once, from the parse thread.
        char b[48];
        std::snprintf(b, sizeof b, "AT+HMSGP=%d,,%d,%d\r", report, 0, priority);
        // Reuses m_step from inside its own callback. Both commands report as step 10, and a
        // success is posted only when the second one is accepted.
        const bool ok = m_step.Start(
            b, kTimerSendParams, 60000,
            [this](const CAtStep::Lines& a) {
              const int result = !a.empty() && a.front() == "OK" ? 1 : 0;
              m_sink.Post([this, result] { OnSendStep(10, result); });
            },
            [this] { m_sink.Post([this] { OnSendTimeout(kTimerSendParams); }); });
        if (!ok) m_sink.Post([this] { OnSendStep(10, 0); });
      },
      [this] { m_sink.Post([this] { OnSendTimeout(kTimerSendCoding); }); });
  if (!sent) {
    // Nothing went out: the gate opens again and nothing else happens.
    OpenGate();
    m_bSending = false;
  }
}

// Builds the command for the current recipient. With Call_nPrefixAuto at 0 and a manual prefix of
// "00", "+12345" becomes "0012345" with type 129; with another setting it keeps its plus sign and
// gets type 145. The change is made on a local copy, so the progress text and the outbox still
// show the number as entered.
bool CSmsSender::SendCommandC() {
  std::string number(m_szSendNumbers[m_nRecipientIndex],
                     platform::BoundedLength(m_szSendNumbers[m_nRecipientIndex], kSmsNumberBytes));
  const char* type = "129";
  if (Call_nPrefixAuto == 0 && !number.empty() && number[0] == '+') {
    number = WideToByteString(WStringView(Call_szPrefixManual,
                                          platform::BoundedLength(Call_szPrefixManual, 10))) +
             number.substr(1);
  } else if (!number.empty() && number[0] == '+') {
    type = "145";
  }
  // The number goes between quotes into a command: anything but dial
  // characters (from a picked contact or the prefix setting) is refused.
  if (!IsCommandNumber(number) || number.size() >= sizeof m_szCommandNumber) return false;
  std::memset(m_szCommandNumber, 0, sizeof m_szCommandNumber);
  std::memcpy(m_szCommandNumber, number.data(), number.size());
  char time[40] = "";
  // Uses the time taken in Send, so all recipients and parts of one send carry the same stamp. If
  // the date cannot be converted, the field stays empty.
  if (auto cal = platform::CalendarFromOleDate(m_dtSendTime.Date())) {
    std::snprintf(time, sizeof time, "%02d/%02d/%02d,%02d:%02d:%02d+00", cal->year % 100,
                  cal->month, cal->day, cal->hour, cal->minute, cal->second);
  }
  const std::string command = "AT+CMGS=\"" + number + "\"," + type + "," + time + "\r";
  return m_step.Start(
      command, kTimerSendPrompt, 60000,
      [this](const CAtStep::Lines& l) {
        // The prompt counts only when it is the sole line; an error answer, or extra lines, gives
        // 0.
        const int result = l.size() == 1 && l[0] == "> " ? 1 : 0;
        m_sink.Post([this, result] { OnSendStep(2, result); });
      },
      [this] { m_sink.Post([this] { OnSendTimeout(kTimerSendPrompt); }); });
}

WString CSmsSender::CurrentText() const {
  // A multipart text gets its prefix here, just before encoding, so StoreSendResult can keep the
  // parts without it. The part index starts at 0, hence the + 1 in the prefix.
  if (!g_SendSplit.m_bMultipart) return m_strText;
  char prefix[16] = "";
  FormatPartPrefix(prefix, sizeof prefix, g_SendSplit.m_byRefCounter,
                   g_SendSplit.m_byPartIndex + 1, g_SendSplit.m_byPartCount);
  return platform::AnsiToWide(prefix) + g_SendSplit.Part(g_SendSplit.m_byPartIndex);
}

bool CSmsSender::SendBodyD() {
  const std::string hex = EncodeUcs2Hex(CurrentText());
  std::string body;
  body.reserve(hex.size() * 2 + 1);
  for (char c : hex) {
    body.push_back('\0');  // each digit as a big-endian 16-bit unit
    body.push_back(c);
  }
  // The end mark is a single byte, not widened like the digits: the digit 4 goes out as 00 34, the
  // end as 1A alone.
  body.push_back('\x1A');
  return m_step.Start(
      body, kTimerSendPrompt, 60000,
      [this](const CAtStep::Lines& l) {
        // Success needs both the "+CMGS: " line first and a closing "OK".
        const int result = l.size() >= 2 && StartsWith(l.front(), "+CMGS: ") && l.back() == "OK";
        m_sink.Post([this, result] { OnSendStep(4, result); });
      },
      [this] { m_sink.Post([this] { OnSendTimeout(kTimerSendPrompt); }); });
}

// OnSendStep has already advanced the part index, so the "AT+CMGS=" that follows step 11 is for
// the new part.
bool CSmsSender::SendNextPartE() {
  return m_step.Start(
      "AT$HLMESSAGE=1\r", kTimerSendNextPart, 30000,
      [this](const CAtStep::Lines& l) {
        const int result = !l.empty() && l.front() == "OK" ? 1 : 0;
        m_sink.Post([this, result] { OnSendStep(11, result); });
      },
      [this] { m_sink.Post([this] { OnSendTimeout(kTimerSendNextPart); }); });
}

// Step 10 means the parameters were accepted, 2 that the prompt came, 4 that the body was
// accepted, and 11 that the modem is ready for another part. Parts form the inner loop: two
// recipients and three parts give parts 1 to 3 for the first number, then 1 to 3 for the second.
void CSmsSender::OnSendStep(int step, int result) {
  if (!m_bSending) return;
  if (result == 0) {
    // A refused command also ends the dialog, whereas a command that could not be started leaves
    // it open.
    Fail(true);
  } else if (step == 10) {
    // The progress dialog opens before the first "AT+CMGS=", so a refusal
    // of that command closes it.
    m_sink.OpenProgress(m_nRecipientCount);
    m_bProgressOpen = true;
    if (!SendCommandC()) Fail(false);
  } else if (step == 11) {
    if (!SendCommandC()) Fail(false);
  } else if (step == 2) {
    // Progress moves once per recipient, not per part. The first recipient is shown here, later
    // ones when the index advances.
    if (m_nRecipientIndex == 0 && g_SendSplit.m_byPartIndex == 0) ProgressText();
    if (!SendBodyD()) Fail(false);
  } else if (step == 4) {
    // Must run before either index moves, since it stores the recipient and part they point at.
    StoreSendResult(true);
    m_sink.OutboxChanged();
    if (g_SendSplit.m_bMultipart && g_SendSplit.m_byPartIndex + 1 < g_SendSplit.m_byPartCount) {
      ++g_SendSplit.m_byPartIndex;
      if (!SendNextPartE()) Fail(false);
    } else if (++m_nRecipientIndex < m_nRecipientCount) {
      if (m_sink.IncomingCall()) {
        Fail(true);
      } else {
        if (g_SendSplit.m_bMultipart) {
          // Each recipient gets a new reference number, so the parts stored for two numbers do not
          // share one. The part index must restart at 0 as well.
          ++g_SendSplit.m_byRefCounter;
          g_SendSplit.m_byPartIndex = 0;
        }
        ProgressText();
        if (!SendCommandC()) Fail(false);
      }
    } else {
      Succeed();
    }
  }
  m_sink.RefreshCaptions();
}

void CSmsSender::OnSendTimeout(uint32_t timer) {
  if (!m_bSending) return;
  OpenGate();
  // The two setup timers are left out because no message has been started when they fire.
  if (timer == kTimerSendPrompt || timer == kTimerSendNextPart) {
    StoreSendResult(false);
    m_sink.OutboxChanged();
  }
  if (m_bProgressOpen) {
    m_sink.CloseProgress();
    m_bProgressOpen = false;
  }
  if (timer == kTimerSendPrompt) {
    // End a prompt that may still wait for its body; the answer is ignored.
    m_cancelStep.Start("\x1A", kTimerSendCancel, 5000, nullptr, nullptr);
  }
  m_bSending = false;
  m_sink.ShowMessage(171, 0);
}

void CSmsSender::ProgressText() {
  // m_nProgressLimit equals the 40 recipients that ParseRecipients accepts, so each of them can
  // have its step.
  if (!m_bProgressOpen || m_nProgressPos >= m_nProgressLimit) return;
  const WString text = m_sink.LangText(326) + u"\"" +
                       Wide(m_szNumbers[m_nRecipientIndex], kSmsNumberBytes) + u"\", " +
                       platform::WFormat("(%d/%d)", m_nRecipientIndex + 1, m_nRecipientCount);
  m_sink.SetProgressText(text);
  m_sink.StepProgress();
  ++m_nProgressPos;
}

void CSmsSender::StoreSendResult(bool sent) {
  // Keeps the index within the rows that ParseRecipients filled.
  if (m_nRecipientIndex >= m_nRecipientCount) return;
  const WString number = Wide(m_szNumbers[m_nRecipientIndex], kSmsNumberBytes);
  const WString center = platform::AnsiToWide(m_szServiceCenter);
  const int32_t status = sent ? SMS_STATUS_STO_SENT : SMS_STATUS_STO_UNSENT;
  if (!g_SendSplit.m_bMultipart) {
    m_store.AddMessage(SMS_FOLDER_OUTBOX, status, number.c_str(), Now(), m_strText.c_str(),
                       center.c_str(), 0, 0, 0, 0);
    return;
  }
  // A sent part is stored alone, while a failure stores the current part and those after it. With
  // five parts and a failure at index 2, parts 3 to 5 are stored as unsent; parts 1 and 2 were
  // stored when they went out.
  const int last = sent ? g_SendSplit.m_byPartIndex : g_SendSplit.m_byPartCount - 1;
  for (int p = g_SendSplit.m_byPartIndex; p <= last; ++p) {
    m_store.AddMessage(SMS_FOLDER_OUTBOX, status, number.c_str(), Now(),
                       g_SendSplit.Part(p).c_str(), center.c_str(), SMS_FLAG_PART,
                       g_SendSplit.m_byRefCounter, static_cast<uint8_t>(p + 1),
                       g_SendSplit.m_byPartCount);
  }
}

void CSmsSender::Fail(bool endDialog) {
  OpenGate();
  // Relies on the indexes still pointing at the message that failed. A refusal during setup comes
  // here too, so its text is also kept as unsent.
  StoreSendResult(false);
  m_sink.OutboxChanged();
  m_sink.ShowMessage(181, 272);
  if (m_bProgressOpen) {
    m_sink.CloseProgress();
    m_bProgressOpen = false;
  }
  m_bSending = false;
  if (endDialog) m_sink.EndDialog(false);
}

// Stores nothing, because step 4 has already put each part in the outbox. The dialog is ended
// last, after the progress dialog is closed and m_bSending is cleared.
void CSmsSender::Succeed() {
  OpenGate();
  m_sink.ShowMessage(180, 272);
  if (m_bProgressOpen) {
    m_sink.CloseProgress();
    m_bProgressOpen = false;
  }
  m_bSending = false;
  m_sink.EndDialog(true);
}

void CSmsSender::OpenGate() {
  // Without a gate there is nothing to open, and sending goes on the same way.
  if (auto gate = m_dispatcher.UiGate()) gate->Set();
}

void CSmsSender::CloseGate() {
  if (auto gate = m_dispatcher.UiGate()) gate->Reset();
}
