#pragma once
// The AT response dispatcher: the parse thread frames what the modem says
// (CAtFramer) and hands each response to the handler registered in its slot;
// the final result of the command in progress goes to the one-shot slot 26.
// The queue thread holds back ringing, caller identification and new-message
// notices while the user-interface gate is reset.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/atchannel/AtFramer.h"
#include "platform/win32/CriticalSection.h"
#include "platform/win32/Event.h"
#include "platform/win32/Thread.h"

class CModemPort;

// Handler of a slot: context, the response's lines (the classifying line
// last), line count.
using AtHandlerFn = void (*)(void* context, const char (*lines)[kAtLineSize], uint16_t count);

struct AtSlot {
  AtHandlerFn handler = nullptr;
  void* context = nullptr;
};

class CAtDispatcher {
 public:
  static constexpr int kSlotCount = 27;
  static constexpr int kAnswerSlot = 26;
  // The slots whose handlers the queue thread calls (their registrations are
  // kept aside while the dispatcher relays to the queue).
  static constexpr int kRingSlot = 0;
  static constexpr int kCmtiSlot = 1;
  static constexpr int kClipSlot = 8;
  static constexpr int kAllSlots = 27;  // ClearAtHandler(27) clears every slot
  static constexpr int kQueueSize = 50;
  static constexpr uint32_t kArmWaitMs = 30000;

  CAtDispatcher();
  ~CAtDispatcher();
  CAtDispatcher(const CAtDispatcher&) = delete;
  CAtDispatcher& operator=(const CAtDispatcher&) = delete;

  // Creates the dispatcher's and the queue's events, non-signalled except the
  // gate and the message-read lock. Before either thread starts.
  void CreateAtDispatchEvents();
  // Drops the dispatcher's references; threads and senders that still hold
  // an event keep it alive, so none is destroyed while it may be set.
  void CloseAtDispatchEvents();

  void SetAtHandler(int slot, AtHandlerFn handler, void* context);
  void ClearAtHandler(int slot);
  // A sender's time-out: clears slot 26 only when it still holds this
  // registration, and then makes the port ready again. Ordered against the
  // dispatch of a final result, so a result and a time-out never both act.
  void AbandonAnswer(AtHandlerFn handler, void* context, CModemPort* port);
  // Waits until no slot-26 handler taken from the slot is still running (an
  // owner that abandoned its registrations may then go away).
  void WaitForAnswerHandlers();
  // Waits until no handler of the other slots, taken before it was cleared,
  // is still running on the parse or queue thread (an owner that cleared its slots
  // may then go away).
  void WaitForSlotHandlers();

  // Thread bodies.
  void AtParseThreadProc(CModemPort* port);
  void AtQueueThreadProc(std::atomic<int>* incomingCall);
  // Starts both threads / sets go and stop and waits for their end.
  void StartThreads(CModemPort* port, std::atomic<int>* incomingCall);
  void StopThreads();

  void ParseAtInput(CModemPort& port);
  void DispatchAtLines(int cls, CAtFramer::Lines lines, uint16_t count);
  void ResetAtLineBuffer() { m_framer.ResetAtLineBuffer(); }
  // True once the parse thread has cleared the slots and waits for go.
  bool ParseThreadReady() const { return m_bParseReady.load(); }
  bool IsParseThread() const { return m_parseThreadId.load() == std::this_thread::get_id(); }

  std::shared_ptr<platform::Event> DataEvent() const { return m_hData; }
  std::shared_ptr<platform::Event> GoEvent() const { return m_hGo; }
  std::shared_ptr<platform::Event> StopEvent() const { return m_hStop; }
  std::shared_ptr<platform::Event> ArmedEvent() const { return m_hArmed; }
  std::shared_ptr<platform::Event> UiGate() const { return m_hUiGate; }
  std::shared_ptr<platform::Event> SmsReadLock() const { return m_hSmsReadLock; }
  std::shared_ptr<platform::Event> QueueStopEvent() const { return m_hQueueStop; }

  // Counters for tests and diagnostics.
  uint64_t StaleFinalResults() const { return m_nStaleFinals.load(); }
  uint64_t DroppedNotices() const { return m_nDroppedNotices.load(); }
  // Lines handled to the end (a handler's posts are queued by then): all of
  // them, and those of one class (CAtFramer::ClassifyAtLine), which answers
  // to the program's own commands in between do not move.
  uint64_t Dispatched() const { return m_nDispatched.load(); }
  uint64_t Dispatched(int cls) const {
    return cls >= 0 && cls <= kAtOrdinaryClass ? m_nDispatchedOfClass[cls].load() : 0;
  }

 private:
  static void RelayCmti(void* self, const char (*lines)[kAtLineSize], uint16_t count);
  static void RelayRing(void* self, const char (*lines)[kAtLineSize], uint16_t count);
  static void RelayClip(void* self, const char (*lines)[kAtLineSize], uint16_t count);
  void DispatchFinal(CAtFramer::Lines lines, uint16_t count);
  AtSlot TakeAnswerSlot();

  CAtFramer m_framer;
  CModemPort* m_pPort = nullptr;
  std::atomic<std::thread::id> m_parseThreadId{};
  std::atomic<bool> m_bParseReady{false};

  platform::CriticalSection m_csSlots;
  AtSlot m_slots[kSlotCount];
  platform::CriticalSection m_csAnswer;  // orders a final result against a sender's time-out

  std::shared_ptr<platform::Event> m_hData, m_hStop, m_hArmed, m_hGo;

  // The queue thread's data.
  platform::CriticalSection m_csQueue;
  // The incoming-call flag, set when a RING or caller line comes in (not
  // when it leaves the queue: a call that ends meanwhile clears it).
  std::atomic<std::atomic<int>*> m_pIncomingCall{nullptr};
  char m_queueLines[kQueueSize][kAtLineSize];
  uint16_t m_queueCounts[kQueueSize];
  uint8_t m_nQueueRead = 0, m_nQueueWrite = 0;
  uint16_t m_nQueued = 0;
  char m_ringLine[kAtLineSize];
  uint16_t m_nRingCount = 0;
  char m_clipLine[kAtLineSize];
  uint16_t m_nClipCount = 0;
  AtSlot m_kept[3];  // RING, +CMTI, +CLIP as their owners registered them
  std::shared_ptr<platform::Event> m_hCmtiQueued, m_hRing, m_hClip, m_hQueueStop, m_hUiGate,
      m_hSmsReadLock;

  std::unique_ptr<platform::Thread> m_pParseThread, m_pQueueThread;
  std::atomic<int> m_nAnswerHandlers{0};  // slot-26 handlers taken and still running
  std::atomic<int> m_nSlotHandlers{0};    // other slots' handlers taken and still running
  std::atomic<uint64_t> m_nStaleFinals{0}, m_nDroppedNotices{0}, m_nDispatched{0};
  std::atomic<uint64_t> m_nDispatchedOfClass[kAtOrdinaryClass + 1] = {};
};

// The dashboard's dispatcher and the names the rest of the program uses.
extern CAtDispatcher g_AtDispatcher;
extern std::shared_ptr<platform::Event> g_hAtUiGate;
extern std::shared_ptr<platform::Event> g_hSmsReadLock;
void CreateAtDispatchEvents();
void CloseAtDispatchEvents();
void SetAtHandler(int slot, AtHandlerFn handler, void* context);
void ClearAtHandler(int slot);
