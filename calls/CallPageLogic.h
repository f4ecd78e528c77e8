#pragma once
// The call page's call control without wx: dialling with its gates and
// redials, answering, hanging up, flash, keypad tones and the speaker level,
// the call state and its 20 call slots, the history entries and the call
// log, the keypad and the number field, and the display.
//
// Threads: the public operations and the timers' work run on the
// user-interface thread (the injected poster); the AT answer handlers run on
// the parse thread and only store, set the gate or post. Flags that other
// threads read are atomics.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calls/CallPageHost.h"
#include "calls/CallRules.h"
#include "calls/HistData.h"
#include "calls/HistRecord.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/AtExchange.h"
#include "core/atchannel/ModemPort.h"
#include "messages/AtStep.h"
#include "platform/win32/TimerService.h"
#include "platform/win32/UiThread.h"

class CCallPageLogic {
 public:
  static constexpr int kSlotCount = 20;
  static constexpr int kTimerDial = 62, kTimerHangUp = 2, kTimerCallClock = 1054, kTimerIdle = 31;
  static constexpr int kTimerRedial = 6201, kTimerAnswer = 6202, kTimerFlash = 6203;
  static constexpr uint32_t kAnswerWaitMs = 30000;
  static constexpr int kMsgNotSent = 225, kMsgBadNumber = 195, kMsgNoName = 148;
  static constexpr const char16_t* kDisconnectFirst = u"Please disconnect the internet call first!";
  static constexpr const char16_t* kEmergencyOnly = u"Only emergency call is allow to dial";

  CCallPageLogic(CModemPort* port, CAtDispatcher& dispatcher, CHistData* hist, ICallPageHost& host,
                 ICallPageView& view, platform::IUiThread& ui, std::string logPath);
  ~CCallPageLogic();
  CCallPageLogic(const CCallPageLogic&) = delete;
  CCallPageLogic& operator=(const CCallPageLogic&) = delete;

  // ---- dialling ----
  // Button 1008 / Enter: dials the number field.
  void Dial();
  // WM_USER+5: the number (cut to 33) into the field, then dialled.
  void DialNumber(const platform::WString& number);
  // WM_USER+57: the last 10 characters behind the service prefix of `kind`.
  void DialWithService(const platform::WString& number, int kind);
  // WM_USER+48: answers the ringing call; false when the port refused.
  bool Answer();
  // Button 1044.
  void HangUp();
  // WM_USER+31.
  void SetCallState(int state);
  // The main window's incoming call: the caller's number and its slot.
  void SetCallerNumber(const platform::WString& number);

  // ---- the pop-up's commands ----
  // Answer: a waiting call is taken with a flash; otherwise "AT$QCCAV".
  // False when the port refused (the pop-up stays).
  bool PopupAnswer();
  // Hang up: a waiting call is only refused locally; otherwise "AT+CHV0".
  bool PopupHangUp();

  // ---- keypad, number field, display ----
  // Key '0'-'9', '*', '#' (`longPress`: key 1042 held over 500 ms).
  void OnKey(char16_t key, bool longPress = false);
  // The keyboard's character (after its key-up): '+' only on an empty number.
  void OnKeyChar(char16_t ch);
  void OnErase(bool longPress);
  // The number edit's text changed (typed or pasted).
  void OnNumberEdited(const platform::WString& text);
  // WM_USER+22 from the contact picker.
  void OnSetNumber(const platform::WString& number);
  // Timers 1054 and 31 (the window's timers call these; with `ownTimers`
  // the logic runs them itself on its timer service).
  void OnCallClock();
  void OnIdleTick();
  // The page is shown / left: the idle timer started / stopped.
  void StartIdleTimer();
  void CanLeavePage();
  // "AT+CLVL=": the slider released during a call.
  void SetVolume(int level);

  // ---- slots and history ----
  void UpdateCallSlot(int kind, const platform::WString& number);
  void AddHistory();
  void ResetCurrentCall();
  HistRecord Slot(int i) const { return m_callSlots[i]; }
  int OccupiedSlots() const;
  // A party of the call under way (a slot answered or dialled) has `number`.
  bool IsConnectedParty(const platform::WString& number) const;

  // ---- state (read by the window and by other parts) ----
  std::atomic<int> m_blIsInCalling{0};
  std::atomic<int> m_bDialing{0};
  std::atomic<int> m_bDialPending{0};
  std::atomic<int> m_bHangUpPending{0};
  std::atomic<int> m_nActivationState{0};
  std::atomic<int> m_bWaitingCallTaken{0};
  std::atomic<int> m_bSecondCall{0};
  int m_nActivationTicks = 0;
  int m_nDialRetries = 0;
  int m_nCallType = 0;
  double m_timeCallStart = 0;
  double m_timeIdle = 0;
  long m_spanCallDuration = 0;
  platform::WString m_strCallNumber;
  platform::WString m_strNumber;
  platform::WString m_strTyped;
  platform::WString m_strDisplay;
  std::string m_strLogPath;
  int m_nDotStep = 0;

  // Set while a test or the window wants to see the display clock fixed.
  std::function<platform::WString(double)> m_formatDateTime;

 private:
  void DialCommandNow(const platform::WString& number);
  void OnDialAnswer(const std::vector<std::string>& lines);
  void Redial();
  void DialFailed();
  void RecordSlots(bool durationForMissed);
  void SendHangUp();
  void CheckServiceCodes();
  void UpdateDisplay(const platform::WString& clock);
  void Post(std::function<void()> fn);
  void ResetGate();
  void SetGate();
  bool SendTone(char16_t key);
  callrules::NumberField Field() const { return {m_strNumber, m_strTyped}; }
  void SetField(const callrules::NumberField& f) {
    m_strNumber = f.number;
    m_strTyped = f.typed;
  }

  CModemPort* m_pPort;
  CAtDispatcher& m_dispatcher;
  CHistData* m_pHistData;
  ICallPageHost& m_host;
  ICallPageView& m_view;
  platform::IUiThread& m_ui;
  std::array<HistRecord, kSlotCount> m_callSlots{};

  struct Alive {
    std::atomic<bool> on{true};
  };
  std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
  platform::TimerService m_timers;
  CAtStep m_dialStep;
  CAtStep m_hangUpStep;
  CAtStep m_answerStep;
  CAtExchange m_exchange;
  std::shared_ptr<platform::Event> m_hVolumeEvent = platform::Event::Create(false, false);
};
