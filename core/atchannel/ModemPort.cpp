/*
 * Moves received bytes from the serial port through a ring to the parse thread, and lets one
 * command at a time go out. m_nState carries the handshake: Send moves it from kReady to
 * kCommandOutstanding, and after a full write it has to be brought back through ReleaseOutstanding
 * or SetState before the next command is accepted. The ring, the port handle and the data event
 * each have their own lock, and no method here holds two of them together.
 */
#include "core/atchannel/ModemPort.h"

#include "platform/devices/DeviceMonitor.h"
#include "platform/text/WideText.h"
#include "platform/win32/Clock.h"

using platform::CsLock;
using platform::Event;
using platform::SerialStatus;

CModemPort::CModemPort()
    : m_ring{},
      m_pRingRead(m_ring),
      m_pRingWrite(m_ring),
      m_nRingCount(0),
      m_hRemoved(Event::Create(true, false)),
      m_hWatchStop(Event::Create(true, false)) {}

CModemPort::~CModemPort() { Close(); }

void CModemPort::SetDataEvent(std::shared_ptr<Event> ev) {
  CsLock lock(m_csDataEvent);
  m_hDataEvent = std::move(ev);
}

int CModemPort::Open(const char16_t* devicePath, bool startThreads) {
  if (m_hPort) Close();
  {
    CsLock lock(m_csRing);
    m_pRingRead = m_pRingWrite = m_ring;
    m_nRingCount = 0;
  }
  m_strPath = platform::WideToUtf8(devicePath ? devicePath : u"");
  auto port = std::make_unique<platform::SerialPort>();
  if (m_strPath.empty() || !port->Open(m_strPath, kBaudRate)) {
    m_dwLastError = static_cast<uint32_t>(port->LastError());
    m_nState = kOpenFailed;
    return 0;
  }
  {
    CsLock lock(m_csPort);
    m_hPort = std::move(port);
  }
  // New events for each opening, so a stop or removal signalled for the last one cannot end the
  // new watch thread at once.
  m_hRemoved = Event::Create(true, false);
  m_hWatchStop = Event::Create(true, false);
  // Set before the threads start, as both give up when they find it 0.
  m_bOpen = 1;
  if (startThreads) {
    m_pReadThread = std::make_unique<platform::Thread>([this] { ReadThreadProc(); }, "at-reader");
    m_pWatchThread = std::make_unique<platform::Thread>([this] { WatchThreadProc(); }, "at-watch");
  }
  m_nState = kReady;
  return 1;
}

int CModemPort::Close() {
  if (m_hPort) {
    // The flag goes down before the cancel, so the reader finds it 0 when its read returns and
    // leaves the loop instead of waiting again.
    m_bOpen = 0;
    m_hPort->Cancel();  // ends the reader's pending wait
    m_hWatchStop->Set();
    // Close may be running on one of these threads, which must not destroy its own thread object.
    // Otherwise the reader has to be gone before m_hPort is released below, since it works with a
    // bare pointer to the port.
    if (m_pReadThread && !m_pReadThread->IsCurrent()) m_pReadThread.reset();
    if (m_pWatchThread && !m_pWatchThread->IsCurrent()) m_pWatchThread.reset();
    // A sender on another thread finishes its write (cancelled above) first.
    CsLock lock(m_csPort);
    m_hPort->SetDtr(false);
    m_hPort->PurgeInput();
    m_hPort->PurgeOutput();
    m_hPort->Close();
    m_hPort.reset();
  }
  platform::Sleep(100);
  m_nState = kClosed;
  return 1;
}

int CModemPort::Send(const char* command, uint16_t len, bool showRefusal) {
  {
    CsLock lock(m_csPort);
    int expected = kReady;
    // The exchange tests and claims the port in one step, so of two senders that find it ready
    // only one writes. A short write gives the claim back.
    if (m_hPort && m_nState.compare_exchange_strong(expected, kCommandOutstanding)) {
      m_hPort->PurgeOutput();
      size_t written = 0;
      m_hPort->Write(command, len, written, 1000);
      if (written == len) return 1;
      m_nState = kReady;
      return 0;
    }
  }
  int state = m_nState.load();
  if (showRefusal && m_pNotices && m_pNotices->MayShowRefusal()) {
    if (state == kClosed) m_pNotices->ShowPortMessage(kMsgClosed);
    else if (state == kOpenFailed) m_pNotices->ShowPortMessage(kMsgOpenFailed);
    else if (state == kCommandOutstanding) m_pNotices->ShowPortMessage(kMsgBusy);
  }
  return 0;
}

int CModemPort::CheckReady() {
  int state = m_nState.load();
  if (state == kReady) return 1;
  if (m_pNotices) {
    if (state == kClosed) m_pNotices->ShowPortMessage(kMsgClosed);
    else if (state == kOpenFailed) m_pNotices->ShowPortMessage(kMsgOpenFailed);
  }
  return 0;
}

void CModemPort::StoreByte(uint8_t b) {
  CsLock lock(m_csRing);
  // The read and write pointers are equal both when the ring is empty and when it is full, so the
  // count tells the two apart. When full, the new byte is dropped and the 16384 older ones stay.
  if (m_nRingCount < kRingSize) {
    *m_pRingWrite = b;
    if (++m_pRingWrite == m_ring + kRingSize) m_pRingWrite = m_ring;
    ++m_nRingCount;
  } else {
    ++m_nDropped;
  }
}

void CModemPort::WakeParser() {
  std::shared_ptr<Event> ev;
  {
    CsLock lock(m_csDataEvent);
    // The copy keeps the event alive while it is set outside the lock, even if SetDataEvent
    // replaces it meanwhile.
    ev = m_hDataEvent;
  }
  if (ev) ev->Set();
}

int CModemPort::TakeRingByte() {
  CsLock lock(m_csRing);
  if (m_nRingCount == 0) return -1;
  uint8_t b = *m_pRingRead;
  if (++m_pRingRead == m_ring + kRingSize) m_pRingRead = m_ring;
  --m_nRingCount;
  // Returned as int, so a received byte 255 stays distinct from the -1 for empty.
  return b;
}

uint16_t CModemPort::RingCount() {
  CsLock lock(m_csRing);
  return m_nRingCount;
}

void CModemPort::ReadThreadProc() {
  platform::SerialPort* port = m_hPort.get();
  port->PurgeInput();
  m_bReaderReady = true;
  uint8_t buf[256];
  while (m_bOpen) {
    size_t got = 0;
    SerialStatus st = port->Read(buf, sizeof buf, got, -1);
    if (st == SerialStatus::Ok) {
      // Each byte is stored under the ring's lock; the parse thread is woken
      // once for what one read brought (all of it is in the ring by then).
      for (size_t i = 0; i < got; ++i) StoreByte(buf[i]);
      WakeParser();
      continue;
    }
    if (st == SerialStatus::Cancelled || st == SerialStatus::Timeout) continue;
    // Hang-up or a failing line: the device is gone.
    m_dwLastError = static_cast<uint32_t>(port->LastError());
    // A read that fails while Close is under way does not count as a removal.
    if (m_bOpen) m_hRemoved->Set();
    break;
  }
  m_bReaderReady = false;
}

void CModemPort::WatchThreadProc() {
  if (!m_bOpen) return;
  auto removed = m_hRemoved;
  auto stop = m_hWatchStop;
  // udev reports the removal of a real tty; a pseudo-terminal's hang-up is
  // seen by the reader.
  platform::DeviceMonitor monitor;
  if (m_strPath.rfind("/dev/pts/", 0) != 0) {
    std::string path = m_strPath;
    monitor.Start(
        [removed, path](const platform::DeviceChange& c) {
          if (c.action == platform::DeviceChange::Action::Removed && c.devNode == path) removed->Set();
        },
        std::string());
  }
  uint32_t r = platform::WaitForAny({stop.get(), removed.get()});
  monitor.Stop();
  // The result follows the position in the list: 0 is the stop event, 1 the removal. m_bOpen is
  // tested too, as the port may have been closed since.
  if (r != platform::kWaitObject0 + 1 || !m_bOpen) return;
  if (!m_pNotices) return;
  if (m_pNotices->IsStarting()) {
    m_pNotices->EndProcessNow();
    return;
  }
  m_pNotices->ShowRemovalNotice(kMsgRemoved);
  platform::Sleep(2000);
  m_pNotices->HideRemovalNotice();
  m_pNotices->QuitMainWindow();
}
