#pragma once
// The dashboard's one connection to the modem's AT command port: opens and
// configures the port, runs a reader thread that copies every received byte
// into a 16384-byte ring and wakes the AT parse thread, a removal-watch thread
// that ends the dashboard when the modem goes away, and Send, through which
// every AT command is written while at most one command is outstanding.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/atchannel/PortNotices.h"
#include "platform/serial/SerialPort.h"
#include "platform/win32/CriticalSection.h"
#include "platform/win32/Event.h"
#include "platform/win32/Thread.h"

class CModemPort {
 public:
  enum State { kClosed = 0, kOpenFailed = 1, kReady = 2, kCommandOutstanding = 3 };
  static constexpr size_t kRingSize = 16384;
  static constexpr uint32_t kBaudRate = 19200;
  // Messages of the language resources.
  static constexpr int kMsgBusy = 168, kMsgClosed = 169, kMsgOpenFailed = 170, kMsgRemoved = 214;

  CModemPort();
  virtual ~CModemPort();
  CModemPort(const CModemPort&) = delete;
  CModemPort& operator=(const CModemPort&) = delete;

  // Opens the port named by `devicePath` (a tty or pty path); with
  // `startThreads` the reader and removal-watch threads start. TRUE/FALSE.
  int Open(const char16_t* devicePath, bool startThreads);
  int Close();
  // Writes `len` bytes of `command`. TRUE when all were written; the state
  // then stays 3 until the final result arrives.
  int Send(const char* command, uint16_t len, bool showRefusal);
  int CheckReady();
  int GetState() const { return m_nState.load(); }
  int SetState(int state) { return m_nState.exchange(state); }
  // Sets 3 -> 2 only when a command is outstanding; true when it did.
  bool ReleaseOutstanding() {
    int expected = kCommandOutstanding;
    return m_nState.compare_exchange_strong(expected, kReady);
  }
  int IsOpen() const { return m_bOpen.load(); }

  // Where refusals and the removal go (not owned; may be null).
  void SetNotices(IPortNotices* notices) { m_pNotices = notices; }
  // The dispatcher's data event, set after every received byte.
  void SetDataEvent(std::shared_ptr<platform::Event> ev);
  // Takes the next unread byte from the ring under its lock; -1 when empty.
  int TakeRingByte();
  uint16_t RingCount();
  uint64_t DroppedBytes() const { return m_nDropped.load(); }
  // Set when the reader has seen the line hang up (tests and the watch).
  std::shared_ptr<platform::Event> RemovedEvent() const { return m_hRemoved; }
  // True once the reader thread has purged old input and reads.
  bool ReaderReady() const { return m_bReaderReady.load(); }

 private:
  void ReadThreadProc();
  void WatchThreadProc();
  void StoreByte(uint8_t b);
  void WakeParser();

  std::unique_ptr<platform::Thread> m_pReadThread;
  std::unique_ptr<platform::Thread> m_pWatchThread;
  uint8_t m_ring[kRingSize];
  uint8_t* m_pRingRead;
  uint8_t* m_pRingWrite;
  uint16_t m_nRingCount;
  platform::CriticalSection m_csRing;
  std::atomic<int> m_bOpen{0};
  std::unique_ptr<platform::SerialPort> m_hPort;
  // Guards m_hPort against Open and Close while another thread sends.
  platform::CriticalSection m_csPort;
  std::atomic<uint32_t> m_dwLastError{0};
  std::atomic<int> m_nState{kClosed};

  std::string m_strPath;
  std::atomic<uint64_t> m_nDropped{0};
  std::atomic<bool> m_bReaderReady{false};
  IPortNotices* m_pNotices = nullptr;
  platform::CriticalSection m_csDataEvent;
  std::shared_ptr<platform::Event> m_hDataEvent;
  std::shared_ptr<platform::Event> m_hRemoved;    // the line hung up
  std::shared_ptr<platform::Event> m_hWatchStop;  // the port was closed
};
