/*
 * Drives a call from the first key to its history entry. User actions start an AT command; its
 * answer arrives on the parse thread and is posted to the user-interface thread, where the call
 * members change. A party occupies a call slot, which is written to the history and freed when the
 * call ends, the dial fails or a dial is hung up. A dial or tone command resets the gate before it
 * goes out, and it has to be set again on answer, refusal and timeout alike.
 */
#include "calls/CallPageLogic.h"

#include <chrono>
#include <ctime>

#include "calls/CallLog.h"
#include "core/settings/Settings.h"
#include "platform/files/OleDate.h"
#include "platform/text/WideText.h"
#include "platform/win32/Clock.h"

using platform::WString;
using platform::WStringView;

namespace {

// The view points into the record itself, so it has to be copied before the slot is wiped or
// reused.
WStringView SlotNumber(const HistRecord& r) {
  return WStringView(r.m_szNumber, platform::BoundedLength(r.m_szNumber, HistRecord::kNumberUnits));
}

// The whole array is zeroed first, so a shorter number leaves no tail of the previous one. `max`
// must not exceed the array: call slots pass 33, history entries 32.
void SetSlotNumber(HistRecord& r, WStringView number, size_t max) {
  std::fill(std::begin(r.m_szNumber), std::end(r.m_szNumber), u'\0');
  const size_t n = std::min(number.size(), max);
  std::copy(number.begin(), number.begin() + static_cast<long>(n), r.m_szNumber);
}

// OLE dates count days: a span of 0.0005 is 43.2 seconds and returns 43. A start in the future, as
// after the clock was set back, gives 0.
long SecondsSince(double start) {
  const double span = platform::OleDateNow() - start;
  if (span <= 0) return 0;
  return static_cast<long>(span * 24 * 60 * 60);
}

std::string Narrow(const WString& s) { return platform::WideToAnsi(s); }

// Looks at the first answer line only; an empty answer counts as a failure.
bool HasOk(const std::vector<std::string>& lines) {
  return !lines.empty() && lines.front().find("OK") != std::string::npos;
}


}  // namespace

CCallPageLogic::CCallPageLogic(CModemPort* port, CAtDispatcher& dispatcher, CHistData* hist, ICallPageHost& host,
                               ICallPageView& view, platform::IUiThread& ui, std::string logPath)
    : m_strLogPath(std::move(logPath)),
      m_pPort(port),
      m_dispatcher(dispatcher),
      m_pHistData(hist),
      m_host(host),
      m_view(view),
      m_ui(ui),
      m_dialStep(*port, dispatcher, m_timers),
      m_hangUpStep(*port, dispatcher, m_timers),
      m_answerStep(*port, dispatcher, m_timers),
      m_exchange(port, dispatcher) {
  ResetCurrentCall();
  // SetCallState(0) formats this time for the display, so it needs a value before the first idle
  // tick.
  m_timeIdle = platform::OleDateNow();
}

CCallPageLogic::~CCallPageLogic() {
  // Switched off before anything else, so closures already posted but not yet run find the flag
  // down and leave the dying object alone.
  m_alive->on = false;
  for (int id : {kTimerCallClock, kTimerIdle, kTimerRedial}) m_timers.KillTimer(id);
  m_dialStep.Cancel();
  m_hangUpStep.Cancel();
  m_answerStep.Cancel();
}

// The closure owns the flag through its own shared pointer, so the flag can still be read after
// this object is gone. It is tested when the closure runs, not when it is posted.
void CCallPageLogic::Post(std::function<void()> fn) {
  std::shared_ptr<Alive> alive = m_alive;
  m_ui.Post([alive, fn = std::move(fn)] {
    if (alive->on) fn();
  });
}

void CCallPageLogic::ResetGate() {
  // The local copy keeps the event alive during the call even if the global is replaced; without a
  // gate nothing happens.
  if (auto gate = g_hAtUiGate) gate->Reset();
}
void CCallPageLogic::SetGate() {
  if (auto gate = g_hAtUiGate) gate->Set();
}

// ---- dialling ----

void CCallPageLogic::DialNumber(const WString& number) {
  m_strNumber = number.substr(0, callrules::kMaxMessageNumber);
  m_strTyped = m_strNumber;
  m_strDisplay = m_strTyped;
  m_view.ShowMembers();
  Dial();
}

void CCallPageLogic::DialWithService(const WString& number, int kind) {
  WString shown;
  // The field shows `shown`, while m_strNumber holds the prefixed number that is dialled.
  m_strNumber = callrules::ServicePrefixed(number, kind, shown);
  m_strTyped = shown;
  m_strDisplay = shown;
  m_view.ShowMembers();
  Dial();
}

void CCallPageLogic::Dial() {
  if (m_host.NetConnected()) {
    m_view.MessageBoxText(kDisconnectFirst);
    return;
  }
  const WString list(Call_szEmergencyNumbers);
  // The gate is checked before the flash below, so an empty number in a call has to pass it too.
  switch (callrules::CheckDialGate(m_strNumber, m_host.ProvisioningState(), m_host.AppLocked(), list)) {
    case callrules::DialGate::Refused:
      m_view.MessageBoxText(kEmergencyOnly);
      return;
    case callrules::DialGate::NeedPassword:
      if (!m_host.AskPassword()) return;
      break;
    case callrules::DialGate::Go:
      break;
  }
  if (m_blIsInCalling && m_strNumber.empty()) {
    // Flash: takes a waiting call or swaps the parties.
    std::shared_ptr<Alive> alive = m_alive;
    m_answerStep.Start(
        "AT+CFlash\r", kTimerFlash, kAnswerWaitMs,
        [this, alive](const CAtStep::Lines& lines) {
          if (!HasOk(lines)) Post([this] { m_view.MessageBoxString(kMsgNotSent); });
        },
        [] {});
    return;
  }
  // Tested after the flash, which therefore goes out whatever the power setting; here the dial
  // ends without a message.
  if (m_strNumber.empty() || Setup_nPowerManagement != 1) return;
  DialCommandNow(m_strNumber);
}

void CCallPageLogic::DialCommandNow(const WString& number) {
  const std::string command =
      callrules::DialCommand(number, Call_nPrefixAuto != 0, WString(Call_szPrefixManual), WString(Call_szEmergencyNumbers));
  if (command.empty()) {
    m_view.MessageBoxString(kMsgBadNumber);
    return;
  }
  // A hang-up pressed during an earlier dial whose answer never came must
  // not end this call.
  m_bHangUpPending = 0;
  // The gate is reset before the command goes out, so an early answer
  // cannot find it still set and leave it reset for good.
  ResetGate();
  std::shared_ptr<Alive> alive = m_alive;
  const bool sent = m_dialStep.Start(
      command, kTimerDial, 30000,
      [this](const CAtStep::Lines& lines) {
        // Parse thread: store, set the gate, post the rest.
        SetGate();
        m_bDialPending = 0;
        // Posted rather than called, because OnDialAnswer changes members and windows that belong
        // to the user-interface thread, and because the members set after Start must be in place
        // first.
        Post([this, lines] { OnDialAnswer(lines); });
      },
      [this] {
        // Timer 62: the exchange was dropped (slot cleared, port ready);
        // no answer will come to carry out a pending hang-up.
        SetGate();
        m_bHangUpPending = 0;
      });
  if (!sent) {
    SetGate();
    m_view.MessageBoxString(kMsgNotSent);
    return;
  }
  m_bDialing = 1;
  m_bDialPending = 1;
  // Kept apart from m_strNumber, which the user can edit or clear while the answer is outstanding;
  // the redial and the log line use this copy.
  m_strCallNumber = number;
  m_nCallType = HIST_DIALLED;
  m_timeCallStart = platform::OleDateNow();
  // The slot is filled at dialling, not at the answer, so a failed or abandoned dial still leaves
  // a history entry.
  UpdateCallSlot(HIST_DIALLED, number);
}

void CCallPageLogic::OnDialAnswer(const std::vector<std::string>& lines) {
  if (HasOk(lines)) {
    calllog::Append(m_strLogPath, calllog::TimeText() + ",      AtRespDial Out    " + Narrow(m_strCallNumber) +
                                      ",\r\n\r\n");
    m_bDialing = 0;
    // State 7 makes the end of this call leave -11 in SetCallState, which the display then shows
    // for a while.
    if (callrules::IsActivationNumber(m_strCallNumber)) m_nActivationState = 7;
    m_strNumber.clear();
    m_nDialRetries = 0;
    m_view.ShowMembers();
    SetCallState(1);
    return;
  }
  // The count is 0, 1 and 2 on the failures that lead to a redial and 3 on the one that gives up,
  // so a number is tried at most four times. A pending hang-up ends the retries early.
  if (m_nDialRetries < 3 && !m_bHangUpPending) {
    // The redial waits 200 ms on a timer, never on the parse thread.
    m_timers.SetTimer(kTimerRedial, 200, [this] {
      // The timer repeats until killed; stopping it in its own callback makes it fire once.
      m_timers.KillTimer(kTimerRedial);
      Post([this] { Redial(); });
    });
    return;
  }
  DialFailed();
}

// Sends the stored number again without a new slot: the one filled by the first try stays, so the
// duration in the history counts from that first dial.
void CCallPageLogic::Redial() {
  // Killing the timer in HangUp does not recall a redial already posted; the cleared m_bDialing
  // stops that one.
  if (!m_bDialing) return;  // hung up meanwhile
  ++m_nDialRetries;
  const std::string command = "AT+CDV" + Narrow(m_strCallNumber) + "\r";
  ResetGate();
  const bool sent = m_dialStep.Start(
      command, kTimerDial, 30000,
      [this](const CAtStep::Lines& lines) {
        SetGate();
        m_bDialPending = 0;
        Post([this, lines] { OnDialAnswer(lines); });
      },
      [this] {
        SetGate();
        m_bHangUpPending = 0;
      });
  if (sent) {
    m_bDialPending = 1;
    return;
  }
  SetGate();
  DialFailed();
}

void CCallPageLogic::DialFailed() {
  m_bDialing = 0;
  // Comes before ResetCurrentCall, which clears the two multi-party flags that AddHistory tests.
  RecordSlots(true);
  ResetCurrentCall();
  m_nDialRetries = 0;
  m_view.ShowMembers();
  m_view.MessageBoxString(kMsgNotSent);
}

// Moves the occupied slots to the history. AddHistory takes no arguments, so each slot is first
// loaded into the current-call members, which hold the last slot's values afterwards.
void CCallPageLogic::RecordSlots(bool durationForMissed) {
  for (HistRecord& slot : m_callSlots) {
    if (slot.m_szNumber[0] == 0) continue;
    m_strCallNumber = WString(SlotNumber(slot));
    // In a call slot m_byCount holds the kind of call (a HIST_ value), not a number of calls.
    m_nCallType = slot.m_byCount;
    m_timeCallStart = slot.m_dtStart.m_dt;
    m_spanCallDuration = (m_nCallType == HIST_MISSED && !durationForMissed) ? 0 : SecondsSince(m_timeCallStart);
    if (m_nCallType == HIST_MISSED) m_spanCallDuration = 0;
    AddHistory();
    // Kind 3 frees the first slot with this number. With duplicates that is still the current
    // slot, as the earlier ones are already empty.
    UpdateCallSlot(3, m_strCallNumber);
  }
}

// True means only that the command was sent. The call state changes later, in the posted handler,
// and only after an OK.
bool CCallPageLogic::Answer() {
  std::shared_ptr<Alive> alive = m_alive;
  const bool sent = m_answerStep.Start(
      "AT$QCCAV\r", kTimerAnswer, kAnswerWaitMs,
      [this](const CAtStep::Lines& lines) {
        Post([this, lines] {
          if (!HasOk(lines)) {
            m_view.MessageBoxString(kMsgNotSent);
            return;
          }
          m_nCallType = HIST_RECEIVED;
          m_timeCallStart = platform::OleDateNow();
          m_strNumber = m_strCallNumber;
          // Turns the caller's slot from missed to received and restarts its time, so the duration
          // counts from the answer and not from the first ring.
          UpdateCallSlot(HIST_RECEIVED, m_strCallNumber);
          m_strNumber.clear();
          m_host.CloseCallPopup();
          m_host.CallAnswered();
          SetCallState(1);
          m_host.CloseDialogsOverMain();
        });
      },
      [] {});
  if (!sent) return false;
  m_host.ClearIncomingCallFlags();
  m_host.BringToFront();
  return true;
}

bool CCallPageLogic::PopupAnswer() {
  if (m_blIsInCalling) {
    std::shared_ptr<Alive> alive = m_alive;
    const bool sent = m_answerStep.Start(
        "AT+CFlash\r", kTimerFlash, kAnswerWaitMs,
        [this](const CAtStep::Lines& lines) {
          if (!HasOk(lines)) Post([this] { m_view.MessageBoxString(kMsgNotSent); });
        },
        [] {});
    if (!sent) return false;
    // Marks the call as multi-party for the display and makes AddHistory drop the number "3".
    m_bWaitingCallTaken = 1;
    m_nCallType = HIST_RECEIVED;
    m_timeCallStart = platform::OleDateNow();
    UpdateCallSlot(HIST_RECEIVED, m_strCallNumber);
    m_host.BringToFront();
    m_view.ShowMembers();
    return true;
  }
  return Answer();
}

bool CCallPageLogic::PopupHangUp() {
  if (m_blIsInCalling) {
    // A waiting call refused: only recorded here.
    m_nCallType = HIST_RECEIVED;
    m_timeCallStart = platform::OleDateNow();
    // A refused call is changed from missed to received, so recording it later neither adds to the
    // missed list nor turns the indicator on.
    UpdateCallSlot(HIST_RECEIVED, m_strCallNumber);
    m_strNumber.clear();
    m_view.ShowMembers();
    return true;
  }
  const bool sent = m_answerStep.Start(
      "AT+CHV0\r", kTimerAnswer, kAnswerWaitMs,
      [this](const CAtStep::Lines&) {
        Post([this] {
          m_nCallType = HIST_RECEIVED;
          m_timeCallStart = platform::OleDateNow();
          UpdateCallSlot(HIST_RECEIVED, m_strCallNumber);
          m_strNumber.clear();
          m_view.ShowMembers();
        });
      },
      [] {});
  if (!sent) return false;
  m_host.ClearIncomingCallFlags();
  m_nCallType = HIST_RECEIVED;
  return true;
}

void CCallPageLogic::SendHangUp() {
  // The answer's text is not examined: whatever comes back ends the call here. A timeout changes
  // nothing.
  m_hangUpStep.Start(
      "AT+CHV0\r", kTimerHangUp, 30000,
      [this](const CAtStep::Lines&) { Post([this] { SetCallState(0); }); }, [] {});
}

void CCallPageLogic::HangUp() {
  if (m_blIsInCalling) {
    SendHangUp();
    m_strNumber.clear();
    m_strTyped.clear();
    m_strDisplay.clear();
    m_view.ShowMembers();
    return;
  }
  m_nActivationState = 0;
  m_strNumber.clear();
  if (m_bDialing) {
    // No command is sent while the dial is unanswered. The slots are recorded at once, and if an
    // OK still arrives, OnDialAnswer calls SetCallState(1), which finds this flag and sends the
    // hang-up then.
    m_bHangUpPending = 1;
    m_bDialing = 0;
    m_timers.KillTimer(kTimerRedial);
    RecordSlots(true);
    ResetCurrentCall();
  }
  m_view.ShowMembers();
}

// State 1 means the call is up; any other value ends it. The end records the slots first, then
// clears the call members, and only then restarts the idle display.
void CCallPageLogic::SetCallState(int state) {
  if (state == 1) {
    calllog::Append(m_strLogPath,
                    calllog::TimeText() + ",      SetCallState    " + Narrow(m_strCallNumber) + ",\r\n\r\n");
    if (m_bHangUpPending) {
      m_bHangUpPending = 0;
      SendHangUp();
      return;
    }
    // A repeated state 1, as from a second dial, must not restart the running call clock.
    if (!m_blIsInCalling) {
      m_blIsInCalling = 1;
      m_view.SetVolumeActive(true);
      m_timers.KillTimer(kTimerIdle);
      std::shared_ptr<Alive> alive = m_alive;
      m_timers.SetTimer(kTimerCallClock, 1000, [this] { Post([this] { OnCallClock(); }); });
    }
    m_view.ShowMembers();
    return;
  }
  const int a = m_nActivationState;
  // 7 becomes -11 and 1 to 5 become 11, results that OnIdleTick keeps for a limited time. The call
  // clock raises 1 to 5 by one per tick, so a call that has reached 6 ends with 0.
  m_nActivationState = a == 7 ? -11 : (a >= 1 && a <= 5) ? 11 : 0;
  m_nActivationTicks = 0;
  for (HistRecord& slot : m_callSlots) {
    if (slot.m_szNumber[0] == 0) continue;
    m_strCallNumber = WString(SlotNumber(slot));
    m_nCallType = slot.m_byCount;
    m_timeCallStart = slot.m_dtStart.m_dt;
    m_spanCallDuration = m_nCallType == HIST_MISSED ? 0 : SecondsSince(m_timeCallStart);
    AddHistory();
    UpdateCallSlot(3, m_strCallNumber);
  }
  ResetCurrentCall();
  m_blIsInCalling = 0;
  m_bDialing = 0;
  m_bHangUpPending = 0;
  m_strTyped.clear();
  m_strNumber.clear();
  m_timers.KillTimer(kTimerCallClock);
  m_strDisplay = m_formatDateTime ? m_formatDateTime(m_timeIdle) : WString();
  StartIdleTimer();
  m_view.ShowMembers();
  m_view.SetVolumeActive(false);
  m_host.ShowNoticeAfterCall();
  const int hmin = m_host.ProvisioningState();
  m_view.ShowCallButtons(hmin != 1 && hmin != 2);
  // The call ended with a dial still unanswered: the step is dropped and the gate that the dial
  // had reset is opened again.
  if (m_bDialPending) {
    m_bDialPending = 0;
    m_dialStep.Cancel();
    SetGate();
    if (m_host.NetConnected()) m_view.MessageBoxText(kDisconnectFirst);
  }
}

// A ringing caller starts as missed. Answering or refusing changes the slot to received; if
// neither happens, the end of the call records it as missed.
void CCallPageLogic::SetCallerNumber(const WString& number) {
  m_strCallNumber = number.substr(0, callrules::kMaxMessageNumber);
  // "+CLIP" repeats with every ring: one slot per caller.
  for (const HistRecord& slot : m_callSlots)
    if (slot.m_szNumber[0] != 0 && SlotNumber(slot) == WStringView(m_strCallNumber)) return;
  UpdateCallSlot(HIST_MISSED, m_strCallNumber);
}

// ---- slots and history ----

int CCallPageLogic::OccupiedSlots() const {
  int n = 0;
  for (const HistRecord& s : m_callSlots) n += s.m_szNumber[0] != 0;
  return n;
}

bool CCallPageLogic::IsConnectedParty(const WString& number) const {
  if (!m_blIsInCalling || number.empty()) return false;
  for (const HistRecord& s : m_callSlots)
    if (s.m_szNumber[0] != 0 && s.m_byCount != HIST_MISSED && SlotNumber(s) == WStringView(number)) return true;
  return false;
}

// Kind 3 frees a slot, received first looks for the caller's missed slot, and other kinds take the
// first free one. A received number without a missed slot also takes a free one. A number that
// finds all slots occupied is dropped silently.
void CCallPageLogic::UpdateCallSlot(int kind, const WString& number) {
  const double now = platform::OleDateNow();
  if (kind == 3) {
    for (HistRecord& s : m_callSlots) {
      if (s.m_szNumber[0] != 0 && SlotNumber(s) == WStringView(number)) {
        s = HistRecord{};
        s.m_dtStart.m_dt = now;
        return;
      }
    }
    return;
  }
  if (kind == HIST_RECEIVED) {
    for (HistRecord& s : m_callSlots) {
      if (s.m_szNumber[0] != 0 && s.m_byCount == HIST_MISSED && SlotNumber(s) == WStringView(number)) {
        s.m_byCount = HIST_RECEIVED;
        s.m_dtStart.m_dt = now;
        s.m_nDuration = 0;
        return;
      }
    }
  }
  if (number.empty()) return;
  for (HistRecord& s : m_callSlots) {
    if (s.m_szNumber[0] != 0) continue;
    s = HistRecord{};
    s.m_byCount = static_cast<uint8_t>(kind);
    SetSlotNumber(s, number, 33);
    s.m_dtStart.m_dt = now;
    // Only a number dialled while a call is up makes it a second call; the first dial runs with
    // m_blIsInCalling still 0.
    if (kind == HIST_DIALLED && m_blIsInCalling) m_bSecondCall = 1;
    return;
  }
}

// Writes the current-call members as one entry, so the caller has to load them first. Numbers
// starting with '*' and three-character emergency numbers are left out.
void CCallPageLogic::AddHistory() {
  const WString list(Call_szEmergencyNumbers);
  if (!m_strCallNumber.empty() && m_strCallNumber[0] == u'*') return;
  // In a multi-party call a lone "3" is not recorded; in a single call it is.
  if (m_strCallNumber == u"3" && (m_bWaitingCallTaken || m_bSecondCall)) return;
  if (m_strCallNumber.size() == 3 && callrules::IsEmergencyNumber(m_strCallNumber, list)) return;
  HistRecord entry;
  // A caller without a number is stored under the text of string 148, so the entry is not blank.
  const WString number = m_strCallNumber.empty() ? m_view.LoadString(kMsgNoName) : m_strCallNumber.substr(0, 32);
  SetSlotNumber(entry, number, 32);
  entry.m_dtStart.m_dt = m_timeCallStart;
  entry.m_nDuration = static_cast<int32_t>(m_spanCallDuration);
  const int type = m_nCallType;
  if (m_pHistData) m_pHistData->Add(type, entry);
  if (type == HIST_MISSED) m_host.MissedCallIndicator(true);
  // `type` is captured by value, because the loop over the slots may have changed m_nCallType
  // before this runs. The entry is already in the store by then.
  Post([this, type] { m_view.ListChanged(type); });
}

// Leaves the slots alone; they are freed one by one through UpdateCallSlot.
void CCallPageLogic::ResetCurrentCall() {
  m_nCallType = 0;
  m_timeCallStart = platform::OleDateNow();
  m_spanCallDuration = 0;
  m_strCallNumber.clear();
  m_bWaitingCallTaken = 0;
  m_bSecondCall = 0;
}

// ---- keypad, number field, display ----

bool CCallPageLogic::SendTone(char16_t key) {
  const std::string command = callrules::ToneCommand(key);
  if (command.empty()) return false;
  // Reset first, so the wait below ends on this command's answer and not on an earlier set.
  ResetGate();
  std::shared_ptr<platform::Event> gate = g_hAtUiGate;
  // Without a gate the volume event serves for the wait. The shared pointer above keeps the gate
  // alive until Run returns.
  platform::Event* wait = gate ? gate.get() : m_hVolumeEvent.get();
  const int r = m_exchange.Run(
      command.substr(0, command.size() - 1), [wait](CAtExchange::Lines, uint16_t) { wait->Set(); }, wait, 30000,
      true);
  // Set here as well, since after a timeout or a refusal no answer handler has done it.
  SetGate();
  return r == CAtExchange::kAnswered;
}

void CCallPageLogic::OnKey(char16_t key, bool longPress) {
  if (m_blIsInCalling) {
    // The key is appended below whether or not the tone was accepted. The length limit applies
    // only outside a call.
    SendTone(key);
  } else {
    if (m_strNumber.size() >= callrules::kMaxTypedNumber) {
      m_view.Beep();
      return;
    }
    // Only the first character can become '+'; a long press later in the number stays '0'.
    if (key == u'0' && longPress && m_strNumber.empty()) key = u'+';
  }
  callrules::NumberField f = Field();
  callrules::AppendKey(f, key, m_blIsInCalling != 0);
  SetField(f);
  m_strDisplay = m_strTyped;
  m_view.ShowMembers();
  CheckServiceCodes();
}

void CCallPageLogic::OnKeyChar(char16_t ch) {
  if (ch == u'+') {
    // '+' does not go through OnKey, so it sends no tone even during a call.
    if (!m_strNumber.empty()) return;
    callrules::NumberField f = Field();
    callrules::AppendKey(f, u'+', true);
    SetField(f);
    m_strDisplay = m_strTyped;
    m_view.ShowMembers();
    return;
  }
  if (callrules::IsDialChar(ch)) OnKey(ch, false);
}

void CCallPageLogic::OnErase(bool longPress) {
  if (m_strNumber.empty()) return;
  callrules::NumberField f = Field();
  callrules::Erase(f, longPress, m_blIsInCalling != 0);
  SetField(f);
  m_strDisplay = m_strTyped;
  m_view.ShowMembers();
  CheckServiceCodes();
}

void CCallPageLogic::OnNumberEdited(const WString& text) {
  WString number = text;
  const bool cut = callrules::CleanNumber(number, m_blIsInCalling != 0);
  if (cut) m_view.Beep();
  // An unchanged number keeps the existing line breaks in m_strTyped.
  if (number != m_strNumber) {
    m_strNumber = number;
    m_strTyped = callrules::BreakLines(number);
  }
  // Without a cut the edit already shows what the user typed, so it is not refreshed.
  if (cut) m_view.ShowMembers();
  CheckServiceCodes();
}

void CCallPageLogic::OnSetNumber(const WString& number) {
  m_strNumber = number;
  m_strTyped = callrules::BreakLines(number);
  m_strDisplay = m_strTyped;
  m_view.ShowMembers();
}

void CCallPageLogic::CheckServiceCodes() {
  const int mode = callrules::ServiceCodeMode(m_strNumber);
  if (mode < 0) return;
  // The dialog is modal, so the code stays in the field until it is closed and is cleared only
  // then. A negative mode means the number is no service code.
  m_view.OpenIdentity(mode);
  m_strNumber.clear();
  m_strTyped.clear();
  m_view.ShowMembers();
}

void CCallPageLogic::OnCallClock() {
  HistRecord& slot = m_callSlots[0];
  // This count feeds the display only; the history duration is worked out from the slot's start
  // time.
  ++slot.m_nDuration;
  const int a = m_nActivationState;
  if (a >= 1 && a <= 5) m_nActivationState = a + 1;
  UpdateDisplay(callrules::DurationText(slot.m_nDuration));
}

void CCallPageLogic::OnIdleTick() {
  // StartIdleTimer does not test for a call, so a tick that finds one stops the timer and leaves
  // the display to the call clock.
  if (m_blIsInCalling) {
    m_timers.KillTimer(kTimerIdle);
    return;
  }
  m_timeIdle = platform::OleDateNow();
  const int a = m_nActivationState;
  // Ticks are counted only in the two result states: 150 ticks of 200 ms keep the result for 30
  // seconds.
  if ((a == 11 || a == -11) && ++m_nActivationTicks >= 150) {
    m_nActivationState = 0;
    m_nActivationTicks = 0;
  }
  UpdateDisplay({});
  // Runs 0, 1, 2, 3 and back to 0, one step per idle tick.
  m_nDotStep = (m_nDotStep + 1) & 3;
}

void CCallPageLogic::StartIdleTimer() {
  m_timers.SetTimer(kTimerIdle, 200, [this] { Post([this] { OnIdleTick(); }); });
}

void CCallPageLogic::CanLeavePage() {
  if (!m_blIsInCalling) m_timers.KillTimer(kTimerIdle);
}

void CCallPageLogic::UpdateDisplay(const WString& clock) {
  callrules::DisplayInput in;
  in.inCall = m_blIsInCalling != 0;
  in.activationState = m_nActivationState;
  // The first slot alone supplies the number and the contact; further parties show only through
  // `multicall`.
  in.slotNumber = WString(SlotNumber(m_callSlots[0]));
  in.contactName = in.inCall ? m_view.ContactName(in.slotNumber) : WString();
  in.clock = clock;
  in.multicall = m_bWaitingCallTaken || m_bSecondCall;
  in.numberField = m_strNumber;
  in.dateTime = m_formatDateTime ? m_formatDateTime(m_timeIdle) : WString();
  in.provisioningState = m_host.ProvisioningState();
  in.appLocked = m_host.AppLocked();
  in.dialing = m_bDialing != 0;
  in.emergencyList = Call_szEmergencyNumbers;
  in.voiceMailNumber = Messages_szVoiceMailNumber;
  in.dialingPrefix = m_view.LoadString(439);
  in.dotStep = m_nDotStep;
  m_strDisplay = callrules::DisplayText(in);
  m_view.ShowMembers();
}

void CCallPageLogic::SetVolume(int level) {
  if (!m_pPort || !m_pPort->CheckReady()) return;
  platform::Event* ev = m_hVolumeEvent.get();
  // Waits up to 30 seconds on an event of its own, so the gate is not touched.
  m_exchange.Run("AT+CLVL=" + std::to_string(level), [ev](CAtExchange::Lines, uint16_t) { ev->Set(); }, ev, 30000,
                 true);
}
