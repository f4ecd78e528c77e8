/*
 * Dials "*228" and steps through the service's menu on a worker thread, while the window's calls
 * and the network's events steer it through shared flags and events. Activate checks the input and
 * starts Worker, which repeats the dial when refused and then sends each keypad digit through
 * Tone. Worker never touches the view directly: its texts and button changes go through Post. A
 * stop sets m_bStop or m_bDestroyed first and m_hStop second, since waits wake on the event but
 * decide by the flags. End joins the worker before it uses m_exchange, so the two threads never
 * send through it together.
 */
#include "calls/ActivationSession.h"

#include "calls/CallLog.h"

using platform::WString;

namespace {
const char16_t* const kNotActive = u"Your Orvo Talvex Nimb device is not active. Please click Activate!";
const char16_t* const kAttempting = u"Attempting *228 Call";
const char16_t* const kInProgress = u"*228 Call in progress...";
const char16_t* const kSuccess = u"Device Programming successful!";
const char16_t* const kEnding = u"Ending activation...";
const char16_t* const kUnsuccessful = u"Activation unsuccessful!";
const char16_t* const kDisconnectFirst = u"Please disconnect the internet call first!";
const char16_t* const kChoosePlan = u"Please select Prepaid or Postpaid option!";
const char16_t* const kPinLengthText = u"The length of the PIN number must be 14!";
const char16_t* const kEndFirst = u"First End the call then close the Activation window!";
}  // namespace

CActivationSession::CActivationSession(CModemPort* port, CAtDispatcher& dispatcher, IActivationView& view,
                                       IActivationHost& host, platform::IUiThread& ui, std::string logPath)
    : m_strLogPath(std::move(logPath)),
      m_pPort(port),
      m_dispatcher(dispatcher),
      m_view(view),
      m_host(host),
      m_ui(ui),
      m_exchange(port, dispatcher) {}

// The worker is joined while the members it uses still exist. The alive flag goes off after that,
// so functions the worker posted up to its last moment are dropped too.
CActivationSession::~CActivationSession() {
  m_bDestroyed = 1;
  m_hStop->Set();
  JoinWorker();
  m_alive->on = false;
}

void CActivationSession::JoinWorker() {
  if (m_pWorker) m_pWorker->Join();
}

// The posted function holds its own share of the alive flag, so it can test it even after the
// session is gone; fn, which uses this, runs only if the flag is still on. This relies on the
// session being destroyed on the thread that runs posted functions.
void CActivationSession::Post(std::function<void()> fn) {
  std::shared_ptr<Alive> alive = m_alive;
  m_ui.Post([alive, fn = std::move(fn)] {
    if (alive->on) fn();
  });
}

void CActivationSession::Init() {
  if (m_host.ProvisioningState() == 2) m_view.SetStatus(kNotActive);
  m_view.EnableEnd(false);
}

bool CActivationSession::Pause(uint32_t ms) {
  if (Stopped()) return false;
  // The wait's own result is ignored: a full wait and a wake by m_hStop are told apart by reading
  // the flags again.
  m_hStop->Wait(ms);
  return !Stopped();
}

void CActivationSession::ForceReady() {
  // A registration still waiting in slot 26 is dropped first, so no late
  // answer acts on the next command's exchange.
  m_dispatcher.ClearAtHandler(CAtDispatcher::kAnswerSlot);
  if (m_pPort) m_pPort->SetState(CModemPort::kReady);
}

void CActivationSession::Activate(const WString& pin, int plan) {
  if (m_host.NetConnected()) {
    m_view.MessageBoxText(kDisconnectFirst);
    return;
  }
  if (plan != 0 && plan != 1) {
    m_view.MessageBoxText(kChoosePlan);
    return;
  }
  // An empty PIN passes this check and the digit loop, and is settled by the question further
  // down. A PIN of 13 digits is turned away here.
  if (!pin.empty() && pin.size() != kPinLength) {
    m_view.MessageBoxText(kPinLengthText);
    return;
  }
  // Only '0' to '9' may pass, because Tone later narrows each character to a char inside a modem
  // command.
  for (char16_t c : pin) {
    if (c < u'0' || c > u'9') {
      m_view.MessageBoxText(kPinLengthText);
      return;
    }
  }
  if (pin.empty() && !m_view.AskProceedWithoutPin()) {
    m_view.CloseDialog();
    return;
  }
  m_strPin = pin;
  m_nPlanChoice = plan;
  m_view.EnableActivate(false);
  m_host.SetActivationState(7);
  // After a remote hang-up the old worker may still be on its way out. It must end before the stop
  // flag and event are cleared, or it would take the stop as withdrawn and go on sending.
  JoinWorker();
  m_bStop = 0;
  m_bProgrammed = 0;
  m_hStop->Reset();
  m_pWorker = std::make_unique<platform::Thread>();
  m_pWorker->Start([this] { Worker(); }, "activation");
}

// On a stop the worker returns without changing buttons or texts, since End and AfterRemoteHangup
// set those themselves.
void CActivationSession::Worker() {
  for (;;) {
    ForceReady();
    if (!Pause(kDialPauseMs)) return;
    Post([this] { m_view.SetStatus(kAttempting); });
    // One copy of the gate serves the whole attempt, so the event reset here is the same one set
    // again on the answer, on a failed send and after the wait.
    auto gate = g_hAtUiGate;
    if (gate) gate->Reset();
    // Shared with the answer handler, which may run after this attempt has given up. -1 means no
    // answer yet, 0 refused, 1 accepted.
    auto ok = std::make_shared<std::atomic<int>>(-1);
    platform::Event* answered = m_hAnswer.get();
    const int r = m_exchange.Run(
        "AT+CDV*228",
        [ok, answered, gate](CAtExchange::Lines lines, uint16_t count) {
          if (gate) gate->Set();
          *ok = count && std::string(lines[0]).find("OK") != std::string::npos ? 1 : 0;
          // Set after *ok is stored, so the woken worker reads the finished verdict.
          answered->Set();
        },
        answered, 0, false, kAnswerWaitMs);
    // kAnswered alone does not mean the dial was accepted: the verdict is still to come through
    // the event and *ok.
    if (r != CAtExchange::kAnswered) {
      if (gate) gate->Set();
      Post([this] {
        m_view.MessageBoxString(kMsgNotSent);
        m_view.EnableActivate(true);
      });
      return;
    }
    // Set before the verdict is known, so CanClose already refuses while the dial is pending. A
    // final refusal clears it again.
    m_bInCall = 1;
    // Waiting on both events lets a stop end the wait at once instead of after 30 seconds. With
    // the stop ruled out next, a result other than the first event means no answer came.
    const uint32_t w = platform::WaitForAny({m_hAnswer.get(), m_hStop.get()}, kAnswerWaitMs);
    if (gate) gate->Set();
    if (Stopped()) return;
    if (w != platform::kWaitObject0) {
      // No answer: the call may still be under way, so End is offered.
      Post([this] { m_view.EnableEnd(true); });
      return;
    }
    if (*ok == 1) {
      m_nDialRetries = 0;
      break;
    }
    // Refused: message 225 and, within the limit, a redial after 200 ms.
    Post([this] { m_view.MessageBoxString(kMsgNotSent); });
    // Counting from 0, refusals at 0, 1 and 2 each lead to a redial and the one at 3 gives up, so
    // four dials are made at most.
    if (m_nDialRetries >= 3) {
      m_nDialRetries = 0;
      m_bInCall = 0;
      Post([this] {
        m_view.EnableActivate(true);
        m_view.EnableEnd(false);
      });
      return;
    }
    if (!Pause(kRedialPauseMs)) return;
    ++m_nDialRetries;
  }
  Post([this] {
    m_view.SetStatus(kInProgress);
    m_view.EnableEnd(true);
  });
  if (!Pause(kCallPauseMs)) return;
  m_nToneStep = 2;
  if (Stopped()) return;
  // Polls every 100 ms with no time limit; only a stop breaks it off. Without a port the loop is
  // skipped.
  while (m_pPort && m_pPort->GetState() != CModemPort::kReady) {
    if (!Pause(kPollMs)) return;
  }
  if (!Tone(u'1')) return;
  m_nToneStep = 3;
  if (!Pause(kTonePauseMs)) return;
  // Plan 0 sends '1' and plan 1 sends '2'.
  if (!Tone(static_cast<char16_t>(u'1' + m_nPlanChoice))) return;
  m_nToneStep = 1;
  if (!Pause(kTonePauseMs)) return;
  for (char16_t digit : m_strPin) {
    if (Stopped()) return;
    // A digit refused or unanswered is skipped; the next follows at once.
    if (Tone(digit) && !Pause(kDigitPauseMs)) return;
  }
}

// For key '1' the command is AT+VTS="1"; and the answer's lines are not looked at. False comes
// from a failed send, 30 seconds without an answer, or a stop.
bool CActivationSession::Tone(char16_t key) {
  if (Stopped()) return false;
  auto gate = g_hAtUiGate;
  if (gate) gate->Reset();
  platform::Event* answered = m_hAnswer.get();
  const std::string command = std::string("AT+VTS=\"") + static_cast<char>(key) + "\";";
  const int r = m_exchange.Run(
      command,
      [answered, gate](CAtExchange::Lines, uint16_t) {
        if (gate) gate->Set();
        answered->Set();
      },
      answered, 0, true, kAnswerWaitMs);
  if (r != CAtExchange::kAnswered) {
    if (gate) gate->Set();
    return false;
  }
  const uint32_t w = platform::WaitForAny({m_hAnswer.get(), m_hStop.get()}, kAnswerWaitMs);
  if (gate) gate->Set();
  return w == platform::kWaitObject0 && !Stopped();
}

// The worker may have been stopped with a command still pending, so the port is forced ready
// before the hang-up is sent.
void CActivationSession::End() {
  m_view.SetStatus(kEnding);
  m_view.EnableActivate(false);
  m_bStop = 1;
  m_hStop->Set();
  JoinWorker();
  m_pWorker.reset();
  ForceReady();
  // AfterRemoteHangup also sets this event; a signal left from it would pass for the answer to
  // this hang-up.
  m_hAnswerEvent->Reset();
  platform::Event* answered = m_hAnswerEvent.get();
  CModemPort* port = m_pPort;
  const int r = m_exchange.Run(
      "AT+CHV0",
      [answered, port](CAtExchange::Lines, uint16_t) {
        (void)port;
        if (auto gate = g_hAtUiGate) gate->Set();
        answered->Set();
      },
      answered, kHangUpWaitMs, false);
  if (r == CAtExchange::kNotSent) return;
  m_view.SetStatus({});
  if (r != CAtExchange::kAnswered) {
    m_view.EnableEnd(true);  // another try
    return;
  }
  if (!m_bProgrammed) m_view.SetStatus(kUnsuccessful);
  m_view.EnableActivate(true);
  m_view.EnableEnd(false);
  m_bInCall = 0;
}

bool CActivationSession::CanClose() {
  // Once End has been pressed the window may close, even if the hang-up went unanswered and
  // m_bInCall is still 1.
  if (m_bInCall && !m_bStop) {
    m_view.MessageBoxText(kEndFirst);
    return false;
  }
  return true;
}

void CActivationSession::OnProgramResult(int result) {
  if (result == 1) {
    m_nToneStep = 1;
    // Stored at once, not posted, so a hang-up handled right after this already sees the result.
    m_bProgrammed = 1;
    Post([this] {
      m_view.SetStatus(kSuccess);
      m_host.RecheckProvisioning();
    });
  } else {
    m_bProgrammed = 0;
    // State 2 is kept; any other state becomes -1.
    Post([this] { m_host.SetProvisioningState(m_host.ProvisioningState() == 2 ? 2 : -1); });
  }
  Post([this] { m_host.SetActivationState(0); });
  if (auto gate = g_hAtUiGate) gate->Set();
}

void CActivationSession::OnRemoteHangup() {
  calllog::Append(m_strLogPath,
                  calllog::TimeText() + ",    Hangup testing: Respond handset in OTASP dialog\r\n\r\n");
  Post([this] { AfterRemoteHangup(); });
  m_bInCall = 0;
}

// Does not join the worker; the next Activate, End or the destructor does that.
void CActivationSession::AfterRemoteHangup() {
  // The worker may still pause or wait: the call is over, so it stops.
  m_bStop = 1;
  m_hStop->Set();
  m_view.EnableEnd(false);
  m_view.EnableActivate(true);
  if (!m_bProgrammed) m_view.SetStatus(kUnsuccessful);
  if (auto gate = g_hAtUiGate) gate->Set();
  m_hAnswerEvent->Set();
}
