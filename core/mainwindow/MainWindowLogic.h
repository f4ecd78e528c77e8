#pragma once
// The main window's logic without wx: its modem state (through the one
// CModemStatus it owns), the handlers of the modem's unsolicited lines, the
// dialog initialisation's road, the window timers, the status row, the
// power events, closing and the orderly shutdown of the modem. The wx main
// window (CDashboardDlg) owns one object, implements IMainWindowView and
// IModemStatusSink, and forwards its messages here.
//
// Threads: the handlers run on the AT parse and queue threads; they write
// the modem state (atomics; the operator name under its lock) and reach the
// window only by posting to the user-interface thread. A post that finds the
// window gone is dropped. Everything else runs on the user-interface thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "calls/PinStatus.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/atchannel/ModemStatus.h"
#include "core/mainwindow/MainWindowView.h"
#include "messages/SmsReceiver.h"
#include "messages/SmsReceiverHost.h"
#include "messages/SmsStoreHost.h"
#include "platform/win32/CriticalSection.h"
#include "platform/win32/Event.h"
#include "platform/win32/Thread.h"
#include "platform/win32/TimerService.h"

class CSmsData;

// 1 while a data connection is up (set by the connection page).
extern std::atomic<int> g_bNetConnected;
// 1 while the main window shows its compact layout.
extern std::atomic<int> g_bCompactLayout;
// The text of the progress window.
extern platform::WString g_strProgressText;

// What the logic needs from the application beyond the window.
struct MainWindowServices {
  // Looks for the modem's AT port (FindModemPort) into `name`.
  std::function<bool(char16_t* name, size_t capacity)> findPort;
  // The application's wait for the modem after a resume: 0 no port, 1 found
  // and opened, 2 found but not opened.
  std::function<int()> waitForModem;
  // Closes the dispatcher's events (the resume road's end).
  std::function<void()> closeDispatchEvents;
  // Starts a program by absolute path, without waiting; false when it could
  // not be started.
  std::function<bool(const std::string& path)> startProgram;
  // The application's port-name buffer.
  char16_t* portName = nullptr;
  size_t portNameCapacity = 0;
};

class CMainWindowLogic : public ISmsStoreHost, public ISmsReceiverHost {
 public:
  // Window timers.
  static constexpr int kTimerCallPopup = 3, kTimerSmsPopup = 4, kTimerNewSmsRead = 11, kTimerFindPort = 33,
                       kTimerOperatorPoll = 65;
  // PIN states the window writes.
  static constexpr uint16_t kPinReady = 22, kPinResuming = 24;
  static constexpr uint32_t kRequestOperatorLimitMs = 30000;
  static constexpr const char* kRemovalTool = "Ejectra";
  static constexpr const char* kVersionText = "KRTX404QZ03";

  CMainWindowLogic(CModemPort* port, CAtDispatcher& dispatcher, IModemStatusSink& sink, IMainWindowView& view,
                   MainWindowServices services);
  // Clears its slots and waits for their handlers before anything goes.
  ~CMainWindowLogic() override;
  CMainWindowLogic(const CMainWindowLogic&) = delete;
  CMainWindowLogic& operator=(const CMainWindowLogic&) = delete;

  // The message store, attached as its host (null: none). With a port, the
  // receiver of incoming messages is built on it; its handlers join the
  // others' registration and its timers are window timers of this logic.
  void SetSmsData(CSmsData* sms);
  // The receiver of incoming messages (null without a store or a port).
  CSmsReceiver* Receiver() const { return m_pReceiver.get(); }

  // ---- dialog initialisation (steps 2 and 6 to 18) ----
  // False when it ended early (provisioning state 1).
  bool InitDialog();
  void InitVersionText() { m_strVersionText = platform::Utf8ToWide(kVersionText); }
  // Registers the handlers of the unsolicited lines, then releases the parse
  // thread. / Clears them and waits until none runs.
  void RegisterAtHandlers();
  void UnregisterAtHandlers();
  // The window is going: posts are dropped and waits for it end.
  void WindowGone();

  // ---- status row ----
  // WM_USER+32 (user-interface thread).
  void OnStatusUpdate(int indicator, int value);
  // Posts WM_USER+32 from any thread.
  void PostIndicator(int indicator, int value) override;
  void UpdateNewSmsIndicator();
  void UpdateSmsFullIndicator();

  // ---- timers ----
  void SetWindowTimer(int id, uint32_t ms);
  void KillWindowTimer(int id);
  bool TimerArmed(int id);
  void OnTimer(int id);

  // ---- exchanges ----
  int QueryCad() { return m_status.QueryCad(); }
  // WM_USER+305: 0 when the port is not ready, else 1.
  int OnRecheckMin();
  // WM_USER+303 / WM_USER+304.
  void OnRequestSimLockState();
  void OnAskPin();

  // Posts WM_CLOSE to the progress window while one is open; true when it did.
  bool CloseProgress() { return m_view.CloseProgress(); }
  // Called by the message code after it reset the AT queue gate: nothing to do.
  void OnQueuePaused(int) {}

  // ---- power, closing ----
  void OnSuspend();
  void OnResume();
  // WM_CLOSE.
  void OnClose();
  bool PrepareExit();
  // WM_USER+55.
  int OnAutoConnect();

  // ---- ISmsStoreHost ----
  // From any thread, the parse thread included: queued and handed on in
  // call order by a thread of its own.
  void SetHostMemoryFull(bool full) override;
  void SetInboxFullWaiting(bool waiting) override { m_bSmsInboxFullWaiting = waiting ? 1 : 0; }

  // ---- ISmsReceiverHost (AT threads; posts to the window) ----
  void PostPageRefresh(int wParam, int storage) override;
  void PostShowPendingSms() override;
  void PostMessageNotice(const platform::WString& number) override;
  void ShowStorageFullNotice() override;
  void UpdateSmsIndicators() override;
  void SetPageVoiceMail(bool setState, const std::string& state, const std::string& count) override;
  bool CallInProgress() override;
  int ProvisioningState() override { return m_status.m_nHMIN; }
  bool InboxFullWaiting() override { return m_bSmsInboxFullWaiting != 0; }
  bool ModemReady() override;

  // Appends a line to the call log.
  void AppendCallLog(const std::string& line);

  // Runs `fn` on the user-interface thread unless the window is gone.
  void PostToWindow(std::function<void()> fn);
  // Runs `fn` there and waits until it ran, the window went or the loop
  // ended; false when it did not run.
  bool SendToWindow(std::function<void()> fn);

  CModemStatus& Status() { return m_status; }
  CPinStatus& Pin() { return m_pinStatus; }

  std::atomic<int> m_bIncomingCall{0};
  std::atomic<int> m_bCallPopupShown{0};
  std::atomic<int> m_bSmsInboxFullWaiting{0};
  int m_nExitChoice = -1;
  platform::WString m_strVersionText;
  std::string m_strCallLogPath;
  // Host-memory-full calls handed on so far (tests).
  std::atomic<int> m_nHostMemoryCalls{0};
  // Where the host-memory-full calls go (the message part's command); until
  // it exists the calls are only counted.
  std::function<void(bool)> m_onHostMemoryFull;

 private:
  // Handlers of the unsolicited lines (context: this object).
  static void OnRing(void*, const char (*)[kAtLineSize], uint16_t);
  void ShowCallPopupIfRinging();
  static void OnNoCarrier(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnRssi(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnSmsStorage(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnPbStorage(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnClip(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnNetworkStatus(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnNetworkService(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnRoaming(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnHandsetNotify(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnSimReady(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnPlmn(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnSrvStatus(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnQcpdsi(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnProgramming(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnVoicePrivacy(void*, const char (*)[kAtLineSize], uint16_t);
  static void OnCdText(void*, const char (*)[kAtLineSize], uint16_t);
  void AfterFirstInit();
  void HostMemoryThread();

  CModemPort* m_pPort;
  CAtDispatcher& m_dispatcher;
  IModemStatusSink& m_sink;
  IMainWindowView& m_view;
  MainWindowServices m_services;
  CModemStatus m_status;
  CPinStatus m_pinStatus;
  CSmsData* m_pSmsData = nullptr;
  bool m_bHandlersRegistered = false;
  bool m_bFirstInitDone = false;

  // The window's life, shared with posted work.
  struct Alive {
    std::atomic<bool> on{true};
  };
  std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
  std::shared_ptr<platform::Event> m_hGone = platform::Event::Create(true, false);

  // Window timers on the injectable clock; each posts its expiry once.
  platform::TimerService m_timers;
  platform::CriticalSection m_csTimers;
  std::set<int> m_armed, m_pending;

  // The receiver's timers (11, 43 to 57, 66 and its own two) as window
  // timers: OnTimer hands their expiry to the receiver's function.
  class ReceiverTimers : public platform::ITimerService {
   public:
    explicit ReceiverTimers(CMainWindowLogic& logic) : m_logic(logic) {}
    void SetTimer(uint32_t id, uint32_t ms, std::function<void()> fn) override;
    bool KillTimer(uint32_t id) override;
    // Runs the function of timer `id`; false when it is not the receiver's.
    bool Fire(int id);

   private:
    CMainWindowLogic& m_logic;
    std::mutex m_cs;
    std::map<int, std::function<void()>> m_fns;
  };
  ReceiverTimers m_receiverTimers{*this};
  std::unique_ptr<CSmsReceiver> m_pReceiver;

  // Host-memory-full calls in call order.
  std::mutex m_csHostMemory;
  std::condition_variable m_cvHostMemory;
  std::deque<bool> m_hostMemoryQueue;
  bool m_bHostMemoryStop = false;
  std::unique_ptr<platform::Thread> m_pHostMemoryThread;
};
