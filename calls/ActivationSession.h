#pragma once
// Over-the-air activation without wx: the activation dialog's session. A
// worker thread dials "*228", waits for the call, then answers the
// service's voice menu with keypad tones (the menu choice "1", the plan
// digit, the optional 14-digit PIN); the network's "Programming" result
// and the remote hang-up arrive from the main window's handlers on the
// parse thread. Every pause and wait of the worker also ends on a stop
// event that End and the destructor set before joining it; texts and
// buttons reach the window by posting.

#include <atomic>
#include <memory>
#include <string>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/AtExchange.h"
#include "core/atchannel/ModemPort.h"
#include "platform/text/WideText.h"
#include "platform/win32/Event.h"
#include "platform/win32/Thread.h"
#include "platform/win32/UiThread.h"

// The dialog (called on the user-interface thread).
class IActivationView {
 public:
  virtual ~IActivationView() = default;
  virtual void SetStatus(const platform::WString& text) = 0;
  virtual void EnableActivate(bool on) = 0;
  virtual void EnableEnd(bool on) = 0;
  virtual void MessageBoxText(const platform::WString& text) = 0;
  virtual void MessageBoxString(int id) = 0;
  // "Proceeding without PIN?" with OK and Cancel: true for OK.
  virtual bool AskProceedWithoutPin() = 0;
  // Cancel from the question: the dialog closes.
  virtual void CloseDialog() = 0;
};

// The main window's part (user-interface thread).
class IActivationHost {
 public:
  virtual ~IActivationHost() = default;
  virtual bool NetConnected() = 0;
  virtual int ProvisioningState() = 0;
  virtual void SetProvisioningState(int state) = 0;
  // The call page's activation display state.
  virtual void SetActivationState(int state) = 0;
  // The provisioning re-check, then the options page's command states.
  virtual void RecheckProvisioning() = 0;
};

class CActivationSession {
 public:
  static constexpr uint32_t kDialPauseMs = 500, kAnswerWaitMs = 30000, kCallPauseMs = 30000, kTonePauseMs = 5000,
                            kDigitPauseMs = 500, kHangUpWaitMs = 5000, kRedialPauseMs = 200, kPollMs = 100;
  static constexpr int kMsgNotSent = 225, kPinLength = 14;

  CActivationSession(CModemPort* port, CAtDispatcher& dispatcher, IActivationView& view, IActivationHost& host,
                     platform::IUiThread& ui, std::string logPath);
  // Stops and joins the worker.
  ~CActivationSession();
  CActivationSession(const CActivationSession&) = delete;
  CActivationSession& operator=(const CActivationSession&) = delete;

  // OnInitDialog's text: the not-active notice in provisioning state 2.
  void Init();
  // Command 1086 (plan: -1 none chosen, 0 first button, 1 second).
  void Activate(const platform::WString& pin, int plan);
  // Command 1087.
  void End();
  // Cancel, Escape, the close box: false while the call is under way.
  bool CanClose();
  // From the main window's handlers (parse thread).
  void OnProgramResult(int result);
  void OnRemoteHangup();
  // Waits until the worker ended (tests).
  void JoinWorker();

  std::atomic<int> m_nDialRetries{0};
  std::atomic<int> m_nPlanChoice{-1};
  std::atomic<int> m_nToneStep{1};
  std::atomic<int> m_bProgrammed{0};
  std::atomic<int> m_bInCall{0};
  std::atomic<int> m_bDestroyed{0};
  std::atomic<int> m_bStop{0};
  platform::WString m_strPin;
  std::string m_strLogPath;

 private:
  void Worker();
  // Waits `ms` unless stopped; false when stopped.
  bool Pause(uint32_t ms);
  bool Stopped() const { return m_bStop || m_bDestroyed; }
  // Sends one tone and waits for its answer; false when refused, unanswered or stopped.
  bool Tone(char16_t key);
  void ForceReady();
  void Post(std::function<void()> fn);
  void AfterRemoteHangup();

  CModemPort* m_pPort;
  CAtDispatcher& m_dispatcher;
  IActivationView& m_view;
  IActivationHost& m_host;
  platform::IUiThread& m_ui;
  CAtExchange m_exchange;
  std::shared_ptr<platform::Event> m_hStop = platform::Event::Create(true, false);
  std::shared_ptr<platform::Event> m_hAnswer = platform::Event::Create(false, false);
  std::shared_ptr<platform::Event> m_hAnswerEvent = platform::Event::Create(false, false);
  std::unique_ptr<platform::Thread> m_pWorker;
  struct Alive {
    std::atomic<bool> on{true};
  };
  std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
};
