/*
 * Sends the modem's set-up and status commands, turns the answers into stored state and indicator
 * messages, and runs the start-up sequence. A sender gives Exchange a command, a member function
 * and usually an event; the member function, called on the parse thread, stores what it parsed and
 * sets that event for the waiting sender. The storage queries and the unsolicited storage notices
 * set the same events, which InitModem relies on while it waits for readiness. BuildInitTable has
 * to run before InitModem, or the table of further steps is empty.
 */
#include "core/atchannel/ModemStatus.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/atchannel/AtAnswers.h"
#include "core/settings/Settings.h"
#include "platform/win32/Clock.h"

using platform::Event;
using platform::W;
using platform::WString;

std::atomic<int> g_bModemReady{0};
std::atomic<int> g_nNetModeChoice{0};

namespace {

// These views point into the caller's lines, so they are good only during the callback. With one
// line First and Last are the same, and with none both are empty.
std::string_view First(const char (*lines)[kAtLineSize], uint16_t count) {
  return count > 0 ? std::string_view(lines[0]) : std::string_view();
}
std::string_view Last(const char (*lines)[kAtLineSize], uint16_t count) {
  return count > 0 ? std::string_view(lines[count - 1]) : std::string_view();
}

}  // namespace

CModemStatus::CModemStatus(CModemPort* port, CAtDispatcher& dispatcher, IModemStatusSink& sink)
    : m_pPort(port),
      m_hAtAnswer(Event::Create(false, false)),
      m_hMinAnswer(Event::Create(false, false)),
      m_hSmsReady(Event::Create(false, false)),
      m_hPbReady(Event::Create(false, false)),
      m_hPcOnlineAnswer(Event::Create(false, false)),
      m_hMeidAnswer(Event::Create(false, false)),
      m_hMdnAnswer(Event::Create(false, false)),
      m_hVoiceMailAnswer(Event::Create(false, false)),
      m_dispatcher(dispatcher),
      m_sink(sink),
      m_exchange(port, dispatcher) {
  m_exchange.SetTranscript({[this](const std::string& c) { m_sink.OnCommand(c); },
                            [this](const std::vector<std::string>& a) { m_sink.OnAnswer(a); }});
}

CModemStatus::~CModemStatus() = default;

// The port is handed over on each call, so a changed m_pPort counts from the next command on. The
// callback in `parse` has to set the very event given as `answered`; each sender picks the pair
// itself and nothing here checks it.
int CModemStatus::Exchange(const std::string& command, ParseFn parse, Event* answered, uint32_t ms,
                           bool showRefusal, uint32_t abandonAfterMs) {
  m_exchange.SetPort(m_pPort);
  return m_exchange.Run(
      command, [this, parse](const char (*lines)[kAtLineSize], uint16_t count) { (this->*parse)(lines, count); },
      answered, ms, showRefusal, abandonAfterMs);
}

std::string CModemStatus::OperatorName() const {
  platform::CsLock lock(m_csOperator);
  return std::string(m_szOperatorName, platform::BoundedLength(m_szOperatorName, sizeof m_szOperatorName));
}

bool CModemStatus::OperatorKnown() const {
  platform::CsLock lock(m_csOperator);
  return m_szOperatorName[0] != 0;
}

void CModemStatus::SetOperatorName(std::string_view name) {
  platform::CsLock lock(m_csOperator);
  platform::CopyToBuffer(m_szOperatorName, sizeof m_szOperatorName, name);
}

// ---- the family of senders ----

int CModemStatus::SendEchoOff() { return Exchange("ATE0", &CModemStatus::SetAnswerEvent, m_hAtAnswer.get(), 8000); }

// The argument is inverted: InitModem calls SetRadio(0) to send "AT+RF=1", and SetRadio(1) to send
// "AT+RF=0" before it ends the program.
int CModemStatus::SetRadio(int off) {
  return Exchange(off ? "AT+RF=0" : "AT+RF=1", &CModemStatus::RadioAnswer, m_hAtAnswer.get(), 30000);
}

int CModemStatus::SetVolume() { return Exchange("AT+CLVL=2", &CModemStatus::SetAnswerEvent, m_hAtAnswer.get(), 30000); }

int CModemStatus::QueryMin() { return Exchange("AT$HMIN?", &CModemStatus::MinAnswer, m_hMinAnswer.get(), 30000); }

int CModemStatus::QueryCsmss() { return Exchange("AT$CSMSS?", &CModemStatus::CsmssAnswer, m_hSmsReady.get(), 30000); }

int CModemStatus::QueryCpbss() { return Exchange("AT$CPBSS?", &CModemStatus::CpbssAnswer, m_hPbReady.get(), 30000); }

int CModemStatus::SetPcOnline(bool on) {
  return Exchange(on ? "AT$PCONLINE=1" : "AT$PCONLINE=0", &CModemStatus::PcOnlineAnswer, m_hPcOnlineAnswer.get(),
                  30000);
}

int CModemStatus::QueryHandset() {
  return Exchange("AT$HANDSET?", &CModemStatus::HandsetAnswer, m_hAtAnswer.get(), 30000);
}

int CModemStatus::QueryOperator() {
  // CheckReady can tell the user about a closed or unopened port before anything is tried. A
  // command still outstanding also ends the call here, but without a message.
  if (!m_pPort || !m_pPort->CheckReady()) return kNotSent;
  return Exchange("AT+COPS?", &CModemStatus::OperatorAnswer, m_hAtAnswer.get(), 30000);
}

bool CModemStatus::RequestOperator() {
  return Exchange("AT+COPS?", &CModemStatus::OperatorAnswerNoEvent, nullptr, 0, false, kRequestOperatorLimitMs) ==
         kAnswered;
}

int CModemStatus::QuerySignal() { return Exchange("AT+CSQ", &CModemStatus::SignalAnswer, m_hAtAnswer.get(), 30000); }

int CModemStatus::SetSmsFormat(int n) {
  return Exchange("AT+CMGF=" + std::to_string(n), &CModemStatus::SetAnswerEvent, m_hAtAnswer.get(), 30000);
}

int CModemStatus::SetShowHeaders() {
  return Exchange("AT+CSDH=1", &CModemStatus::SetAnswerEvent, m_hAtAnswer.get(), 30000);
}

int CModemStatus::SetNewSmsIndication(int mode, int mt) {
  char cmd[64];
  std::snprintf(cmd, sizeof cmd, "AT+CNMI=%d,%d,,1", mode, mt);
  return Exchange(cmd, &CModemStatus::SetAnswerEvent, m_hAtAnswer.get(), 30000);
}

int CModemStatus::SetCharacterSet() {
  return Exchange("AT+CSCS=\"UCS2\"", &CModemStatus::SetAnswerEvent, m_hAtAnswer.get(), 30000);
}

int CModemStatus::QueryFirmwareVersion() {
  return Exchange("AT+GMR", &CModemStatus::FirmwareAnswer, m_hAtAnswer.get(), 30000);
}

int CModemStatus::QuerySerialNumber() {
  return Exchange("AT+GSN", &CModemStatus::SerialAnswer, m_hAtAnswer.get(), 30000);
}

int CModemStatus::SetMessagePriority() {
  char cmd[64];
  std::snprintf(cmd, sizeof cmd, "AT+HMSGP=%d,,,%d", static_cast<int>(Messages_nDeliReport),
                static_cast<int>(Messages_nPriority));
  return Exchange(cmd, &CModemStatus::PriorityAnswer, m_hAtAnswer.get(), 30000, false);
}

int CModemStatus::SetMessageParameters() {
  char cmd[64];
  std::snprintf(cmd, sizeof cmd, "AT+CSMP=,1,%d,1,%d", static_cast<int>(Messages_nValPeriod),
                static_cast<int>(Messages_nDefDelivery));
  return Exchange(cmd, &CModemStatus::ParametersAnswer, m_hAtAnswer.get(), 30000, false);
}

bool CModemStatus::QueryMeid() {
  return Exchange("AT+MEID", &CModemStatus::MeidAnswer, m_hMeidAnswer.get(), 5000) == kAnswered;
}

bool CModemStatus::QueryMdn() {
  if (Exchange("AT+MDN?", &CModemStatus::MdnAnswer, m_hMdnAnswer.get(), 5000) != kAnswered) return false;
  m_sink.PostToConnectionPage(kConnPageMdn);
  return true;
}

int CModemStatus::QuerySysConfig() {
  return Exchange("AT$SYSCONFIG?", &CModemStatus::SysConfigAnswer, m_hAtAnswer.get(), 30000);
}

bool CModemStatus::HangUpAll() {
  return Exchange("AT+CHV0;", &CModemStatus::HangUpAnswer, m_hAtAnswer.get(), 30000, false) == kAnswered;
}

int CModemStatus::QueryCad() {
  if (!m_pPort || !m_pPort->CheckReady()) return kNotSent;
  return Exchange("AT+CAD?", &CModemStatus::CadAnswer, m_hAtAnswer.get(), 30000);
}

bool CModemStatus::RequestSimLockState() {
  return Exchange("AT+CLCK=\"SC\",2", &CModemStatus::SimLockAnswer, nullptr, 0, true, 30000) == kAnswered;
}

bool CModemStatus::QueryVoiceMail() {
  return Exchange("AT+CVMI?", &CModemStatus::VoiceMailAnswer, m_hVoiceMailAnswer.get(), 1000) == kAnswered;
}

// ---- answer callbacks (parse thread) ----

void CModemStatus::SetAnswerEvent(const char (*)[kAtLineSize], uint16_t) { m_hAtAnswer->Set(); }

void CModemStatus::RadioAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  m_sink.KillWindowTimer(kTimerRadio);
  if (First(lines, count) != "OK") m_sink.PostMessageBox(kMsgRadioFailed);
  m_hAtAnswer->Set();
}

void CModemStatus::MinAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  // The two events say different things: this one that an answer came, m_hAtAnswer below that the
  // answer held a state. InitModem waits for the second, so a NoState answer makes it ask again.
  m_hMinAnswer->Set();
  int state = 0, n = 0;
  auto r = atanswers::ParseHmin(First(lines, count), Last(lines, count), state, n);
  if (r == atanswers::HminResult::NoState) return;
  if (r == atanswers::HminResult::Parsed) {
    m_nHMIN = state;
    m_nHMINCount = n;
  }
  m_hAtAnswer->Set();
  AppendActivationLog(lines[0]);
}

void CModemStatus::AppendActivationLog(const char* firstLine) {
  const std::string path = g_strAppDir + "/" + kActivationLog;
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return;
  std::time_t t = std::chrono::system_clock::to_time_t(platform::Clock().Now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char when[16];
  std::strftime(when, sizeof when, "%H:%M:%S", &tm);
  std::fprintf(f, "%s,     %s,     m_nHMIN: %d\r\n\r\n", when, firstLine, m_nHMIN.load());
  std::fclose(f);
}

void CModemStatus::CsmssAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  int v = 0;
  if (atanswers::ParseStorageAnswer(First(lines, count), Last(lines, count), "$CSMSS:", v)) m_nSmsStorageState = v;
  m_hSmsReady->Set();
}

void CModemStatus::CpbssAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  int v = 0;
  if (atanswers::ParseStorageAnswer(First(lines, count), Last(lines, count), "$CPBSS:", v)) m_nPbStorageState = v;
  m_hPbReady->Set();
}

void CModemStatus::OnSmsStorageNotice(void* ctx, const char (*lines)[kAtLineSize], uint16_t count) {
  auto* self = static_cast<CModemStatus*>(ctx);
  std::string_view first = First(lines, count);
  // The prefix has 7 characters, so "+CSMSS: 1" passes " 1" on to LeadingValue. State and event
  // are the ones QueryCsmss uses, so a notice can end InitModem's wait.
  if (atanswers::StartsWith(first, "+CSMSS:")) self->m_nSmsStorageState = atanswers::LeadingValue(first.substr(7));
  self->m_hSmsReady->Set();
}

void CModemStatus::OnPbStorageNotice(void* ctx, const char (*lines)[kAtLineSize], uint16_t count) {
  auto* self = static_cast<CModemStatus*>(ctx);
  std::string_view first = First(lines, count);
  if (atanswers::StartsWith(first, "+CPBSS:")) self->m_nPbStorageState = atanswers::LeadingValue(first.substr(7));
  self->m_hPbReady->Set();
}

void CModemStatus::PcOnlineAnswer(const char (*)[kAtLineSize], uint16_t) { m_hPcOnlineAnswer->Set(); }

void CModemStatus::HandsetAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  m_sink.PostIndicator(kIndHandset, First(lines, count).find('1') != std::string_view::npos ? 1 : 0);
  m_hAtAnswer->Set();
}

void CModemStatus::OperatorAnswerNoEvent(const char (*lines)[kAtLineSize], uint16_t count) {
  std::string name;
  // The state from the last QueryCad takes part in the parsing. The length limit leaves room for
  // the terminating zero in m_szOperatorName; on failure the former name and indicator stay.
  if (!atanswers::ParseOperator(First(lines, count), Last(lines, count), m_nCadState, name,
                                sizeof m_szOperatorName - 1))
    return;
  SetOperatorName(name);
  m_sink.PostIndicator(kIndNetwork, 1);
}

void CModemStatus::OperatorAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  OperatorAnswerNoEvent(lines, count);
  m_hAtAnswer->Set();
}

void CModemStatus::SignalAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  int level = 0;
  if (atanswers::ParseSignal(First(lines, count), level)) {
    m_nSignalLevel = level;
    // The signal level is posted only once an operator name is known, while the network indicator
    // follows each parsed level: 6 posts 0, other levels post 1.
    if (OperatorKnown()) m_sink.PostIndicator(kIndSignal, level);
    m_sink.PostIndicator(kIndNetwork, level == 6 ? 0 : 1);
  }
  m_hAtAnswer->Set();
}

void CModemStatus::FirmwareAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  m_strFirmwareVersion = atanswers::ParseFirmware(First(lines, count));
  m_hAtAnswer->Set();
}

void CModemStatus::SerialAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  m_strDeviceId = atanswers::ParseIdentity(First(lines, count));
  // For WCDMA the identity gets its Luhn check digit, unless it is empty; only the two spellings
  // tested here count. MeidAnswer writes the same member, and InitModem sends that query later, so
  // its answer replaces this one.
  const WString type = platform::FromBuffer(Setup_sz3GType, std::size(Setup_sz3GType));
  if (!m_strDeviceId.empty() && (type == u"WCDMA" || type == u"wcdma"))
    m_strDeviceId = atanswers::AppendLuhnDigit(m_strDeviceId);
  m_hAtAnswer->Set();
}

void CModemStatus::PriorityAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  if (First(lines, count) != "OK") m_sink.PostTextBox("Message Priority Error!");
  m_hAtAnswer->Set();
}

void CModemStatus::ParametersAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  if (First(lines, count) != "OK") m_sink.PostTextBox("Message Defer Delivery Error!");
  m_hAtAnswer->Set();
}

void CModemStatus::MeidAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  m_strDeviceId = atanswers::ParseIdentity(First(lines, count));
  m_hMeidAnswer->Set();
}

void CModemStatus::MdnAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  m_strMdn = atanswers::ParseMdn(First(lines, count));
  m_hMdnAnswer->Set();
}

void CModemStatus::SysConfigAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  int mode, order;
  atanswers::ParseSysConfig(lines, count, mode, order);
  m_nSysMode = mode;
  m_nAcqOrder = order;
  g_nNetModeChoice = atanswers::NetModeChoice(mode, order);
  m_hAtAnswer->Set();
}

void CModemStatus::HangUpAnswer(const char (*)[kAtLineSize], uint16_t) { m_hAtAnswer->Set(); }

void CModemStatus::CadAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  // An answer that does not end in OK counts as 0, so a refused query also clears the older state.
  // The value is used by the next operator parse.
  m_nCadState = Last(lines, count) == "OK" ? atanswers::LeadingValue(First(lines, count)) : 0;
  m_hAtAnswer->Set();
}

void CModemStatus::SimLockAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  const int lock = atanswers::ParseSimLock(First(lines, count));
  // A negative result leaves the earlier flag in place, and that flag then decides whether the PIN
  // is asked for.
  if (lock >= 0) m_bSimLockOn = lock;
  if (m_bSimLockOn) m_sink.PostAskPin();
}

void CModemStatus::VoiceMailAnswer(const char (*lines)[kAtLineSize], uint16_t count) {
  if (First(lines, count) == "ERROR") {
    m_sink.PostIndicator(kIndVoiceMail, 0);
  } else {
    std::string c;
    int index = 0;
    if (atanswers::ParseVoiceMail(lines, count, c, index)) {
      m_strVoiceMailCount = c;
      m_nVoiceMailValue = index;
      // Counts of 0 and -1 clear the indicator. Another count lights it unless m_nHMIN is 1 or 2,
      // in which case the indicator is left as it was; InitModem may have set that 1 itself.
      if (c == "0" || c == "-1") m_sink.PostIndicator(kIndVoiceMail, 0);
      else if (m_nHMIN != 1 && m_nHMIN != 2) m_sink.PostIndicator(kIndVoiceMail, 1);
    }
  }
  m_hVoiceMailAnswer->Set();
}

// ---- initialisation ----

void CModemStatus::BuildInitTable() {
  struct Entry {
    std::function<int()> op;
    int failText;  // 0: empty
  };
  // The steps are sent in this order. They are lambdas, so Messages_nPreStor is read when the step
  // runs and not when the table is built. The copy loop below has no bound of its own, so
  // kInitSteps must be at least the 11 entries listed here.
  const Entry entries[] = {
      {[this] { return QueryHandset(); }, 254},
      {[this] { return QueryOperator(); }, 0},
      {[this] { return QuerySignal(); }, 259},
      {[this] { return SetSmsFormat(1); }, 260},
      {[this] { return SetShowHeaders(); }, 349},
      {[this] { return Messages_nPreStor == 2 ? SetNewSmsIndication(1, 2) : SetNewSmsIndication(2, 1); }, 261},
      {[this] { return SetCharacterSet(); }, 264},
      {[this] { return QueryFirmwareVersion(); }, 346},
      {[this] { return SetMessagePriority(); }, 0},
      {[this] { return SetMessageParameters(); }, 0},
      {[this] { return QuerySerialNumber(); }, 347},
  };
  for (int i = 0; i < kInitSteps; ++i) {
    // All slots are emptied first, since InitModem takes the first empty one as the end of the
    // table.
    m_initSteps[i] = nullptr;
    m_initStepFailText[i][0] = 0;
  }
  int i = 0;
  for (const Entry& e : entries) {
    m_initSteps[i] = e.op;
    if (e.failText) platform::CopyToBuffer(m_initStepFailText[i], 32, m_sink.LoadString(e.failText));
    ++i;
  }
}

void CModemStatus::ResetNetworkState() {
  m_nNwRat = 0;
  m_nRoamStatus = 0;
  m_nSrvStatus = 2;
  m_nNetworkClass = 0;
  m_nNetworkType = -1;
  // InitModem waits for storage readiness only while these are 0, so clearing them makes the next
  // run able to wait again.
  m_nSmsStorageState = 0;
  m_nPbStorageState = 0;
  m_nQcpdsi = 0;
  ClearOperatorName();
}

void CModemStatus::ShowSplashFor(const WString& text, uint32_t ms) {
  m_sink.SplashText(text);
  platform::Sleep(ms);
}

// Two flags steer the sequence: `failed` skips the readiness checks that follow, while
// `senderFailed` also skips the step table. A storage timeout therefore still lets the table run,
// but the result is 0. A missing MIN answer sets neither flag. It must not be called on the parse
// thread, which has to deliver the answers waited for here.
int CModemStatus::InitModem() {
  {
    platform::CsLock lock(m_csFlags);
    m_bQuietPortErrors = 1;
  }
  // The gate stays shut until the closing queries are through, so whoever waits on it is held back
  // while the sequence uses the port.
  auto gate = m_dispatcher.UiGate();
  if (gate) gate->Reset();
  m_sink.EnsureSplash();
  if (m_bInitDone == 1) platform::Sleep(4000);

  bool failed = false;
  bool senderFailed = false;  // steps 4 and 5; they skip the init table

  // Echo off: up to ten tries.
  bool echoOff = false;
  // With 8 seconds for each try, a silent modem can hold the start for 10 * 8 = 80 seconds here.
  for (int i = 0; i < 10 && !echoOff; ++i) echoOff = SendEchoOff() == kAnswered;
  if (!echoOff) failed = senderFailed = true;

  if (!failed && SetRadio(0) != kAnswered) failed = senderFailed = true;
  if (!failed && SetVolume() != kAnswered) failed = senderFailed = true;

  // Provisioning check, at most 60 seconds in all.
  if (!failed) {
    // Taken before QueryMin, so the up to 30 seconds of that query count against the 60. With 200
    // ms left, the slice below becomes min(500, 200) = 200; past the deadline left() gives 0
    // instead of wrapping round.
    const uint64_t deadline = platform::GetTickCount64() + 60000;
    auto left = [&]() -> uint32_t {
      uint64_t now = platform::GetTickCount64();
      return now >= deadline ? 0 : static_cast<uint32_t>(deadline - now);
    };
    // Earlier commands use the same event, and one still set from them would pass for a MIN
    // answer.
    m_hAtAnswer->Reset();
    QueryMin();
    for (int step = 0;; ++step) {
      uint32_t slice = std::min<uint32_t>(500, left());
      if (slice > 0 && m_hAtAnswer->Wait(slice) == platform::kWaitObject0) break;
      // 120 steps of 500 ms also make 60 seconds. Running out shows a message, but the sequence
      // goes on.
      if (step + 1 >= 120 || left() == 0) {
        ShowSplashFor(u"MIN Check Failed!", 500);
        break;
      }
      // The text cycles through three forms, and the middle one also repeats the query, which
      // therefore falls on steps 1, 4, 7 and so on.
      if (step % 3 == 0) {
        m_sink.SplashText(u"Initializing.");
      } else if (step % 3 == 1) {
        // The repeated query waits no longer than the check has left.
        if (m_pPort && m_pPort->GetState() == CModemPort::kReady && left() > 0)
          Exchange("AT$HMIN?", &CModemStatus::MinAnswer, m_hMinAnswer.get(), std::min<uint32_t>(30000, left()));
        m_sink.SplashText(u"Initializing..");
      } else {
        m_sink.SplashText(u"Initializing...");
      }
      m_sink.PumpPaint();
    }
    // A count of 5 or more outranks the state: m_nHMIN 3 with a count of 5 becomes 1 and goes on,
    // whereas 3 with a count of 4 switches the radio off and ends the program. After a timeout the
    // values last stored decide.
    if (m_nHMIN == 1 || m_nHMINCount >= 5) {
      m_nHMIN = 1;
    } else if (m_nHMIN == 3) {
      SetRadio(1);
      platform::Sleep(200);
      m_sink.ShowMessageBox(kMsgFatalMin);
      m_sink.EndProcess(0);
      return 0;
    }
  }

  // Message readiness.
  if (!failed) {
    QueryCsmss();
    if (m_nSmsStorageState == 0) {
      int timeouts = 0;
      // 300 waits of 200 ms make 60 seconds; the short slices let the splash be painted in
      // between. The event ends the loop whatever value came with it.
      while (m_nSmsStorageState == 0) {
        if (m_hSmsReady->Wait(200) == platform::kWaitObject0) break;
        m_sink.SplashText(u"Initializing...");
        m_sink.PumpPaint();
        if (++timeouts >= 300) {
          failed = true;
          ShowSplashFor(m_sink.LoadString(kMsgSmsNotReady), 500);
          break;
        }
      }
    }
  }

  // Phonebook readiness.
  if (!failed) {
    m_sink.SplashText(u"Initializing...");
    QueryCpbss();
    // The state is read again after a timeout, as the parse thread may have stored it in the
    // meantime. Nothing is painted during this wait, which can last 60 seconds.
    if (m_nPbStorageState == 0 && m_hPbReady->Wait(60000) != platform::kWaitObject0 && m_nPbStorageState == 0) {
      failed = true;
      ShowSplashFor(m_sink.LoadString(kMsgPbNotReady), 500);
    }
  }

  // The table of further steps.
  if (!senderFailed) {
    for (int i = 0; i < kInitSteps && m_initSteps[i]; ++i) {
      m_sink.PumpPaint();
      platform::Sleep(50);
      int r = m_initSteps[i]();
      // The first step without an answer ends the table, and the later ones are not tried. Steps
      // without a text of their own show an empty one.
      if (r != kAnswered) {
        failed = true;
        ShowSplashFor(platform::FromBuffer(m_initStepFailText[i], 32), 500);
        break;
      }
    }
  }

  m_sink.DestroySplash();
  if (m_bInitDone == 1) m_sink.RestoreWindow();

  // These queries run after a failure as well, and their results do not change the return value.
  QueryMeid();
  QueryMdn();
  SetPcOnline(true);
  QueryVoiceMail();

  if (gate) gate->Set();
  {
    platform::CsLock lock(m_csFlags);
    m_bQuietPortErrors = 0;
  }
  // Set after a failed sequence too; only the return value tells the two outcomes apart.
  g_bModemReady = 1;
  return failed ? 0 : 1;
}
