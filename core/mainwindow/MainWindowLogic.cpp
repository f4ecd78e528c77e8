/*
 * The main window's behaviour is run from here through a view interface: start-up, status labels,
 * timers, suspend and resume, and closing. Work from other threads reaches the window by being
 * posted to the UI thread, and is dropped once the window is marked gone. The message receiver
 * exists only while there is both a message store and a port; it borrows the window's timers
 * through a small adapter. Host-memory notices go through a queue to their own thread, so a slow
 * modem exchange does not hold up the store.
 */
#include "core/mainwindow/MainWindowLogic.h"

#include <unistd.h>

#include <cstdio>

#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsData.h"
#include "messages/SmsParsing.h"
#include "platform/win32/Clock.h"
#include "platform/win32/UiThread.h"

using platform::WString;

// PrepareExit refuses to leave while this is nonzero.
std::atomic<int> g_bNetConnected{0};
std::atomic<int> g_bCompactLayout{0};
platform::WString g_strProgressText;

namespace {
constexpr int kMsgNoModem = 379, kMsgConnected = 227, kMsgProgress = 426, kMsgModemSmsFull = 392;
constexpr const char* kCallInProgressText = "First Disconnect the call then close the dialer";
}  // namespace

CMainWindowLogic::CMainWindowLogic(CModemPort* port, CAtDispatcher& dispatcher, IModemStatusSink& sink,
                                   IMainWindowView& view, MainWindowServices services)
    : m_pPort(port),
      m_dispatcher(dispatcher),
      m_sink(sink),
      m_view(view),
      m_services(std::move(services)),
      m_status(port, dispatcher, sink),
      m_pinStatus(port, dispatcher) {
  m_strCallLogPath = g_strAppDir + "/Call.log";
  // The PC's mirror of the modem's message storages.
  CreateModemSmsLists();
  // Started in the body, when the mutex, condition and queue the thread uses are already
  // constructed.
  m_pHostMemoryThread = std::make_unique<platform::Thread>([this] { HostMemoryThread(); }, "host-memory");
}

// The order matters. Marking the window gone first drops posted calls and releases threads waiting
// in SendToWindow. Handlers and the store are detached next, so that they stop calling in, and the
// worker thread is joined before the receiver it calls is destroyed.
CMainWindowLogic::~CMainWindowLogic() {
  WindowGone();
  UnregisterAtHandlers();
  if (m_pSmsData) m_pSmsData->SetHost(nullptr);
  {
    std::lock_guard<std::mutex> lock(m_csHostMemory);
    // Set under the mutex, so the worker cannot miss it between testing its condition and going to
    // sleep.
    m_bHostMemoryStop = true;
  }
  m_cvHostMemory.notify_all();
  // The host-memory thread may be in the receiver's exchange: it ends first.
  m_pHostMemoryThread->Join();
  m_pReceiver.reset();
  for (int id : {kTimerCallPopup, kTimerSmsPopup, kTimerNewSmsRead, kTimerFindPort, kTimerOperatorPoll})
    m_timers.KillTimer(id);
}

// Replaces the message store, which this class does not own, and rebuilds the receiver around it.
// A null store leaves no receiver; a store without a port gets its host but no receiver.
void CMainWindowLogic::SetSmsData(CSmsData* sms) {
  if (m_pSmsData) m_pSmsData->SetHost(nullptr);
  if (m_pReceiver) {
    m_pReceiver->UnregisterHandlers();
    // The callback uses m_pReceiver, so it is cleared before the receiver goes.
    m_onHostMemoryFull = nullptr;
    m_pReceiver.reset();
  }
  m_pSmsData = sms;
  if (!sms) return;
  sms->SetHost(this);
  if (!m_pPort) return;
  // The network type is passed as a function, so it is read from the setting when asked and not
  // fixed at this moment.
  m_pReceiver = std::make_unique<CSmsReceiver>(*this, *m_pPort, m_dispatcher, m_receiverTimers, *sms,
                                               [] { return IsCdma2000Type(Setup_sz3GType); });
  m_onHostMemoryFull = [this](bool full) { m_pReceiver->SetHostMemoryFull(full); };
  // A receiver created after the handlers were registered has to add its own now.
  if (m_bHandlersRegistered) m_pReceiver->RegisterHandlers();
}

void CMainWindowLogic::WindowGone() {
  m_alive->on = false;
  m_hGone->Set();
}

// ---- posting to the window ----

void CMainWindowLogic::PostToWindow(std::function<void()> fn) {
  // The closure holds its own reference to the flag because it may run after this object is
  // destroyed; it tests the flag before fn can touch anything.
  std::shared_ptr<Alive> alive = m_alive;
  platform::UiThread().Post([alive, fn = std::move(fn)] {
    if (alive->on) fn();
  });
}

// Runs fn on the window's thread and waits for it. The result is true only if fn really ran.
bool CMainWindowLogic::SendToWindow(std::function<void()> fn) {
  if (!m_alive->on) return false;
  // Posting and then waiting on the UI thread would block the very loop that has to run the call.
  if (platform::UiThread().IsUiThread()) {
    fn();
    return true;
  }
  // The event and the result are shared, not locals by reference, since this function can return
  // while the posted call is still queued.
  auto done = platform::Event::Create(true, false);
  auto ran = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<Alive> alive = m_alive;
  platform::UiThread().Post([alive, fn = std::move(fn), done, ran] {
    if (alive->on) {
      fn();
      *ran = true;
    }
    done->Set();
  });
  // The wait ends when the window goes, even if the loop never runs the call.
  auto gone = m_hGone;
  platform::WaitForAny({done.get(), gone.get()});
  return ran->load();
}

// ---- status row ----

void CMainWindowLogic::PostIndicator(int indicator, int value) {
  PostToWindow([this, indicator, value] { OnStatusUpdate(indicator, value); });
}

// The context is read when the update runs, not when it was posted, so a label reflects the latest
// service state. One indicator may change several labels.
void CMainWindowLogic::OnStatusUpdate(int indicator, int value) {
  indicators::Context ctx;
  ctx.srvStatus = m_status.m_nSrvStatus;
  ctx.nwRat = m_status.m_nNwRat;
  ctx.callFeatures = Main_nCall != 0;
  if (indicator == indicators::kOperator) ctx.operatorName = platform::AnsiToWide(m_status.OperatorName());
  const indicators::Effect e = indicators::Apply(indicator, value, ctx);
  for (int i = 0; i < e.count; ++i) m_view.SetStatusLabel(e.updates[i]);
}

void CMainWindowLogic::UpdateNewSmsIndicator() {
  const int hmin = m_status.m_nHMIN;
  if (hmin == 1 || hmin == 2) return;
  // Unread messages of the PC store and of the modem's lists are added: 0 and 3 light the
  // indicator, 0 and 0 clear it. A missing store counts as 0.
  const int unread = (m_pSmsData ? m_pSmsData->GetUnreadCount() : 0) + GetModemUnreadCount(kModemListBoth);
  PostIndicator(indicators::kUnreadSms, unread > 0 ? 1 : 0);
}

void CMainWindowLogic::UpdateSmsFullIndicator() {
  const int hmin = m_status.m_nHMIN;
  if (hmin == 1 || hmin == 2) return;
  const bool full = m_pSmsData && m_pSmsData->GetCount(SMS_FOLDER_INBOX) >= SMS_FOLDER_CAPACITY;
  PostIndicator(indicators::kSmsFull, full ? 1 : 0);
}

// ---- timers ----

void CMainWindowLogic::SetWindowTimer(int id, uint32_t ms) {
  {
    platform::CsLock lock(m_csTimers);
    // Marked as armed before the timer starts; otherwise a very early expiry would find no entry
    // and be lost.
    m_armed.insert(id);
  }
  m_timers.SetTimer(static_cast<uint32_t>(id), ms, [this, id] {
    {
      // One expiry at a time waits for the window, as a window's timer
      // messages do.
      platform::CsLock lock(m_csTimers);
      // Dropped when the timer was killed or an expiry is already queued. If the window is busy
      // for 5 s, a 1000 ms timer queues its first expiry, and the following ones return here until
      // that one is delivered.
      if (!m_armed.count(id) || !m_pending.insert(id).second) return;
    }
    PostToWindow([this, id] {
      bool armed;
      {
        platform::CsLock lock(m_csTimers);
        // Cleared before OnTimer runs, so an expiry during a long handler can queue the next call.
        m_pending.erase(id);
        armed = m_armed.count(id) != 0;
      }
      // Tested again because the timer may have been killed while the call was waiting in the
      // queue.
      if (armed) OnTimer(id);
    });
  });
}

void CMainWindowLogic::KillWindowTimer(int id) {
  {
    platform::CsLock lock(m_csTimers);
    m_armed.erase(id);
  }
  m_timers.KillTimer(static_cast<uint32_t>(id));
}

bool CMainWindowLogic::TimerArmed(int id) {
  platform::CsLock lock(m_csTimers);
  return m_armed.count(id) != 0;
}

// Runs on the window's thread. Timers repeat until killed, so the one-shot cases kill their own
// id.
void CMainWindowLogic::OnTimer(int id) {
  switch (id) {
    case kTimerCallPopup:
      KillWindowTimer(id);
      m_bCallPopupShown = 0;
      m_view.CloseCallPopup();
      break;
    case kTimerSmsPopup:
      KillWindowTimer(id);
      m_view.CloseNewMessagePopup();
      break;
    case kTimerNewSmsRead:
      // The receiver's read abandons its answer and gives up the lock;
      // without a receiver the lock is only released.
      if (m_receiverTimers.Fire(id)) break;
      if (auto lock = m_dispatcher.SmsReadLock()) lock->Set();
      break;
    case kTimerFindPort: {
      if (!m_services.portName || !m_services.findPort || !m_pPort) break;
      m_services.portName[0] = 0;
      // Leaving with break keeps the timer armed, so a failed search or open is tried again at the
      // next expiry.
      if (!m_services.findPort(m_services.portName, m_services.portNameCapacity)) break;
      if (!m_pPort->Open(m_services.portName, true)) break;
      KillWindowTimer(id);
      m_view.ShowMinimised();
      m_status.InitModem();
      AfterFirstInit();
      break;
    }
    case kTimerOperatorPoll: {
      QueryCad();
      platform::Sleep(100);
      m_status.QueryOperator();
      // Stopped after each poll and armed again only while the operator is unknown, so the 5 s
      // count from the end of a poll and polling ends once the name arrives.
      KillWindowTimer(id);
      if (!m_status.OperatorKnown()) {
        SetWindowTimer(id, 5000);
      } else if (m_view.NetworkSearchWaiting(true)) {
        PostIndicator(indicators::kSignal, m_status.m_nSignalLevel);
        platform::Sleep(2000);
        m_view.StartConnection();
      } else {
        PostIndicator(indicators::kSignal, m_status.m_nSignalLevel);
      }
      break;
    }
    default:
      // Other ids belong to the receiver; an id it never set is ignored.
      m_receiverTimers.Fire(id);
      break;
  }
}

void CMainWindowLogic::ReceiverTimers::SetTimer(uint32_t id, uint32_t ms, std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(m_cs);
    // Stored before the timer is armed, so the first expiry finds its function.
    m_fns[static_cast<int>(id)] = std::move(fn);
  }
  m_logic.SetWindowTimer(static_cast<int>(id), ms);
}

bool CMainWindowLogic::ReceiverTimers::KillTimer(uint32_t id) {
  const bool armed = m_logic.TimerArmed(static_cast<int>(id));
  m_logic.KillWindowTimer(static_cast<int>(id));
  // Reports whether the timer was armed before the call. The stored function stays in the map, but
  // OnTimer is not reached for an id that is no longer armed.
  return armed;
}

bool CMainWindowLogic::ReceiverTimers::Fire(int id) {
  std::function<void()> fn;
  {
    std::lock_guard<std::mutex> lock(m_cs);
    auto it = m_fns.find(id);
    if (it == m_fns.end()) return false;
    // Copied so that it runs without the lock; a function that sets a timer again would otherwise
    // deadlock on m_cs.
    fn = it->second;
  }
  if (fn) fn();
  return true;
}

// ---- the receiver's host ----

void CMainWindowLogic::PostPageRefresh(int wParam, int storage) {
  PostToWindow([this, wParam, storage] { m_view.RefreshSmsPage(wParam, storage); });
}

void CMainWindowLogic::PostShowPendingSms() {
  // The call page is asked on the window's thread (the parse thread never
  // waits for the window): a call under way keeps the flash message pending.
  PostToWindow([this] {
    if (m_view.CallInProgress()) {
      if (m_pReceiver) m_pReceiver->m_bFlashPending = true;
      return;
    }
    m_view.ShowPendingSms();
  });
}

void CMainWindowLogic::PostMessageNotice(const platform::WString& number) {
  PostToWindow([this, number] { m_view.ShowMessageNotice(number); });
}

void CMainWindowLogic::ShowStorageFullNotice() {
  PostToWindow([this] { m_view.MessageBoxString(kMsgModemSmsFull); });
}

void CMainWindowLogic::UpdateSmsIndicators() {
  UpdateNewSmsIndicator();
  UpdateSmsFullIndicator();
  PostToWindow([this] { m_view.UpdateSmsCaptions(); });
}

void CMainWindowLogic::SetPageVoiceMail(bool setState, const std::string& state, const std::string& count) {
  PostToWindow([this, setState, state = platform::Utf8ToWide(state), count = platform::Utf8ToWide(count)] {
    m_view.SetSmsPageVoiceMail(setState, state, count);
  });
}

bool CMainWindowLogic::CallInProgress() {
  // Asked on the parse thread, which must not wait for the window: the
  // window's answer is taken when the pending message is shown
  // (PostShowPendingSms).
  return platform::UiThread().IsUiThread() && m_view.CallInProgress();
}

bool CMainWindowLogic::ModemReady() { return g_bModemReady != 0; }

// ---- dialog initialisation ----

void CMainWindowLogic::AfterFirstInit() {
  // Start-up and the port search can both get here; the flag lets the SIM lock query be posted
  // once only.
  if (m_bFirstInitDone) return;
  m_bFirstInitDone = true;
  // The SIM lock query (WM_USER+303) once the modem has been initialised.
  PostToWindow([this] { OnRequestSimLockState(); });
}

// Returns false only when m_nHMIN is 1, and in that case neither the operator poll nor the
// minimised start is set up.
bool CMainWindowLogic::InitDialog() {
  m_view.RegisterHotKey();
  m_view.SetTitleAndTray(AppTitle());
  InitVersionText();
  m_status.ResetNetworkState();
  m_status.BuildInitTable();
  // Registered before the first modem command, so that its answers find their handlers.
  RegisterAtHandlers();

  const int portState = m_pPort ? m_pPort->GetState() : CModemPort::kClosed;
  // With no usable port the search timer takes over and initialises the modem later; in other
  // states it is done right here.
  if (portState == CModemPort::kClosed || portState == CModemPort::kOpenFailed) {
    SetWindowTimer(kTimerFindPort, 1000);
  } else {
    m_status.InitModem();
    m_pinStatus.m_nPinState = kPinReady;
    AfterFirstInit();
  }

  UpdateNewSmsIndicator();
  UpdateSmsFullIndicator();
  for (int ind : {indicators::kBytesDown, indicators::kBytesUp, indicators::kSpeedDown, indicators::kSpeedUp})
    PostIndicator(ind, 0);
  m_status.m_bInitDone = 1;

  if (m_pinStatus.m_nPinState != kPinReady && Main_nCall) {
    if (m_view.SelectPage(IMainWindowView::Page::Call)) m_view.DisableCallControls();
  }

  g_bCompactLayout = 1;
  platform::Sleep(80);
  g_strProgressText = LangString(kMsgProgress);
  m_view.SwitchToFullLayout();

  m_view.ReadDeviceContacts();
  platform::Sleep(500);
  m_view.InitModemMessageStorage();

  switch (m_status.m_nHMIN) {
    case 2:
      if (m_view.HasPage(IMainWindowView::Page::Call)) m_view.HideCallButtons();
      m_status.RequestOperator();
      platform::Sleep(500);
      m_status.QuerySignal();
      platform::Sleep(500);
      m_view.SelectPage(IMainWindowView::Page::Options);
      m_view.UpdateOptionsCommands();
      m_view.RunActivation();
      break;
    case 1:
      // A count of 4 still gets the warning below, while 5 ends the process.
      if (m_status.m_nHMINCount > 4) {
        m_view.MessageBoxText(u"Modem locked, Please contact service center!");
        m_view.EndProcess(0);
        return false;
      }
      m_view.MessageBoxText(u"Invalid MIN, Please contact service center!");
      m_view.SelectPage(IMainWindowView::Page::Options);
      m_view.UpdateOptionsCommands();
      return false;
    default:
      if (g_bAppLocked) m_view.SelectPage(IMainWindowView::Page::Call);
      break;
  }

  m_view.UpdateOptionsCommands();
  if (!m_status.OperatorKnown()) SetWindowTimer(kTimerOperatorPoll, 5000);
  if (Setup_nStartMini) m_view.PostMinimise();
  return true;
}

// ---- exchanges ----

int CMainWindowLogic::OnRecheckMin() {
  if (!m_pPort || !m_pPort->CheckReady()) return 0;
  m_status.QueryMin();
  // The wait's result is not used: 1 means the query was made, not that an answer came within the
  // second.
  m_status.m_hAtAnswer->Wait(1000);
  return 1;
}

void CMainWindowLogic::OnRequestSimLockState() { m_status.RequestSimLockState(); }

void CMainWindowLogic::OnAskPin() {
  if (m_status.m_bSimLockOn) m_view.RunPinInput();
}

// ---- power ----

void CMainWindowLogic::OnSuspend() {
  if (Setup_nAllowSleep && m_pPort) m_pPort->Close();
}

void CMainWindowLogic::OnResume() {
  m_view.ShowMinimised();
  m_view.ShowSplash();
  platform::Sleep(6000);
  // A service that is not supplied counts as 0, which takes the "no modem" branch and ends the
  // process.
  const int found = m_services.waitForModem ? m_services.waitForModem() : 0;
  if (found == 1) {
    platform::Sleep(600);
    // The PIN state reads as resuming for as long as InitModem runs, and turns ready only
    // afterwards.
    m_pinStatus.m_nPinState = kPinResuming;
    m_status.InitModem();
    m_pinStatus.m_nPinState = kPinReady;
    if (!m_status.OperatorKnown()) SetWindowTimer(kTimerOperatorPoll, 5000);
    m_view.RestoreWindow();
  } else if (found == 2) {
    m_view.DestroySplash();
  } else {
    m_view.MessageBoxString(kMsgNoModem);
    m_view.DestroySplash();
    if (m_services.closeDispatchEvents) m_services.closeDispatchEvents();
    m_view.EndProcess(0);
  }
}

// ---- closing ----

void CMainWindowLogic::OnClose() {
  if (m_view.CallInProgress()) {
    m_view.MessageBoxText(platform::Utf8ToWide(kCallInProgressText));
    return;
  }
  // 1 leaves, 2 leaves and starts the removal tool, and other values keep the window open.
  m_nExitChoice = m_view.RunExitChoice();
  if (m_nExitChoice == 1) {
    if (PrepareExit()) m_view.EndDialog();
  } else if (m_nExitChoice == 2) {
    if (!PrepareExit()) return;
    platform::Sleep(500);
    // The device-removal tool is another program: started only when it is
    // there, without waiting.
    const std::string tool = g_strAppDir + "/" + kRemovalTool;
    if (m_services.startProgram && ::access(tool.c_str(), X_OK) == 0) m_services.startProgram(tool);
    m_view.EndDialog();
  }
}

// Returns false only while a connection is up; a command that hangs delays leaving but does not
// prevent it.
bool CMainWindowLogic::PrepareExit() {
  if (g_bNetConnected) {
    m_view.MessageBoxString(kMsgConnected);
    return false;
  }
  // Only a command still outstanding is waited for (30 s at most); a closed
  // port (no modem, a failed resume) has nothing to wait for.
  for (int round = 0; m_pPort && m_pPort->GetState() == CModemPort::kCommandOutstanding; ++round) {
    if (round == 30) {
      // Reached after 30 waits of one second. The handler is removed before the port is made
      // ready, so a late answer cannot reach the abandoned command, and the ready state lets the
      // shutdown commands below run.
      m_dispatcher.ClearAtHandler(CAtDispatcher::kAnswerSlot);
      m_pPort->SetState(CModemPort::kReady);
      break;
    }
    m_view.HideWindow();
    platform::Sleep(1000);
  }
  m_view.DisconnectQmi();
  // The state is read again, since the wait or the disconnect may have changed it. A port that is
  // not ready skips these commands and leaving still succeeds.
  if (m_pPort && m_pPort->GetState() == CModemPort::kReady) {
    m_status.HangUpAll();
    platform::Sleep(500);
    m_status.SetPcOnline(false);
    platform::Sleep(500);
    m_status.SetRadio(1);
    platform::Sleep(200);
  }
  return true;
}

int CMainWindowLogic::OnAutoConnect() {
  if (Setup_nAutoConnect && m_status.m_nHMIN == 0) m_view.StartConnection();
  return 0;
}

// ---- the message store's host ----

void CMainWindowLogic::SetHostMemoryFull(bool full) {
  {
    std::lock_guard<std::mutex> lock(m_csHostMemory);
    // Each notice is queued, not merged with the last, so the receiver gets them in order and ends
    // on the newest.
    m_hostMemoryQueue.push_back(full);
  }
  m_cvHostMemory.notify_one();
}

void CMainWindowLogic::HostMemoryThread() {
  for (;;) {
    bool full;
    {
      std::unique_lock<std::mutex> lock(m_csHostMemory);
      m_cvHostMemory.wait(lock, [this] { return m_bHostMemoryStop || !m_hostMemoryQueue.empty(); });
      // Tested on the queue, not the stop flag: with two notices waiting at shutdown, both are
      // delivered before the thread ends.
      if (m_hostMemoryQueue.empty()) return;
      full = m_hostMemoryQueue.front();
      m_hostMemoryQueue.pop_front();
    }
    // The message part's "AT$HMFULL=" exchange joins here.
    if (m_onHostMemoryFull) m_onHostMemoryFull(full);
    ++m_nHostMemoryCalls;
  }
}
