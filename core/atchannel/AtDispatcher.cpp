/*
 * Routes each framed modem response on the parse thread to the handler registered for it. Final
 * results pass through DispatchFinal, which frees the port and empties the one-shot slot 26; other
 * responses run their slot's handler directly. RING, +CMTI and +CLIP slots hold relays instead,
 * which copy the line for the queue thread to deliver once the gate is open. Handlers are copied
 * out under a lock but called with no dispatcher lock held. Events must be created before the
 * threads start, and handlers registered after the parse thread reports ready, because its start
 * clears the slots.
 */
#include "core/atchannel/AtDispatcher.h"

#include <cstring>

#include "core/atchannel/ModemPort.h"
#include "core/settings/Settings.h"

using platform::Event;

namespace {
enum { kKeptRing = 0, kKeptCmti = 1, kKeptClip = 2 };
int KeptIndex(int slot) {
  switch (slot) {
    case CAtDispatcher::kRingSlot: return kKeptRing;
    case CAtDispatcher::kCmtiSlot: return kKeptCmti;
    case CAtDispatcher::kClipSlot: return kKeptClip;
    default: return -1;
  }
}
}  // namespace

CAtDispatcher g_AtDispatcher;
std::shared_ptr<Event> g_hAtUiGate;
std::shared_ptr<Event> g_hSmsReadLock;

CAtDispatcher::CAtDispatcher()
    : m_framer([this](int cls, CAtFramer::Lines lines, uint16_t count) { DispatchAtLines(cls, lines, count); }),
      m_queueLines{},
      m_queueCounts{},
      m_ringLine{},
      m_clipLine{} {
  // Evaluated at call time, so it follows the port the parse thread stores later; without a port
  // it is true.
  m_framer.SetOrdinaryLineFilter([this] { return !m_pPort || m_pPort->GetState() == CModemPort::kCommandOutstanding; });
}

CAtDispatcher::~CAtDispatcher() { StopThreads(); }

void CAtDispatcher::CreateAtDispatchEvents() {
  m_hData = Event::Create(false, false);
  // The first argument selects manual reset: armed, go and the gate stay signalled until reset,
  // while the others release one wait per Set.
  m_hStop = Event::Create(false, false);
  m_hArmed = Event::Create(true, false);
  m_hGo = Event::Create(true, false);
  // The queue's events exist from here on too, so the gate can be reset
  // before the queue thread has started.
  m_hCmtiQueued = Event::Create(false, false);
  m_hRing = Event::Create(false, false);
  m_hClip = Event::Create(false, false);
  m_hQueueStop = Event::Create(false, false);
  m_hUiGate = Event::Create(true, true);
  m_hSmsReadLock = Event::Create(false, true);
}

void CAtDispatcher::CloseAtDispatchEvents() {
  m_hData.reset();
  m_hStop.reset();
  m_hGo.reset();
  // The armed event stays: senders may still register slot 26.
}

// For slots 0, 1 and 8 the owner's handler goes to m_kept and the slot gets a relay whose context
// is the dispatcher, so the parse thread queues the line instead of running the owner's code.
// Slots outside 0 to 26 are ignored.
void CAtDispatcher::SetAtHandler(int slot, AtHandlerFn handler, void* context) {
  if (slot < 0 || slot >= kSlotCount) return;
  platform::CsLock lock(m_csSlots);
  int kept = KeptIndex(slot);
  if (kept >= 0) {
    m_kept[kept] = {handler, context};
    AtHandlerFn relay = kept == kKeptRing ? &RelayRing : kept == kKeptCmti ? &RelayCmti : &RelayClip;
    m_slots[slot] = {relay, this};
    return;
  }
  m_slots[slot] = {handler, context};
  // Signalled only after the slot is filled, so a DispatchFinal waiting on it finds the handler.
  if (slot == kAnswerSlot && m_hArmed) m_hArmed->Set();
}

void CAtDispatcher::ClearAtHandler(int slot) {
  platform::CsLock lock(m_csSlots);
  if (slot == kAnswerSlot) {
    if (m_hArmed) m_hArmed->Reset();
    m_slots[slot] = {};
  } else if (slot == kAllSlots) {
    if (m_hArmed) m_hArmed->Reset();
    for (auto& s : m_slots) s = {};
    for (auto& k : m_kept) k = {};
  } else if (slot >= 0 && slot < kSlotCount) {
    m_slots[slot] = {};
    // A line already queued for the queue thread finds no handler either.
    if (int kept = KeptIndex(slot); kept >= 0) m_kept[kept] = {};
  }
}

void CAtDispatcher::AbandonAnswer(AtHandlerFn handler, void* context, CModemPort* port) {
  // Held until the port is released: otherwise a final result arriving between the two steps would
  // count as current, then wait for a handler just removed. DispatchFinal takes the locks in the
  // same order, m_csAnswer before m_csSlots.
  platform::CsLock answer(m_csAnswer);
  bool mine = false;
  {
    platform::CsLock lock(m_csSlots);
    AtSlot& s = m_slots[kAnswerSlot];
    if (s.handler == handler && s.context == context) {
      s = {};
      if (m_hArmed) m_hArmed->Reset();
      mine = true;
    }
  }
  // When the slot no longer holds this registration, the parse thread took
  // the answer and has already made the port ready.
  if (mine && port) port->ReleaseOutstanding();
}

AtSlot CAtDispatcher::TakeAnswerSlot() {
  platform::CsLock lock(m_csSlots);
  AtSlot s = m_slots[kAnswerSlot];
  if (s.handler) {
    // Counted before the slot's lock is released, so a sender whose AbandonAnswer found the slot
    // empty still sees the running handler in WaitForAnswerHandlers.
    ++m_nAnswerHandlers;
    m_slots[kAnswerSlot] = {};
    if (m_hArmed) m_hArmed->Reset();
  }
  return s;
}

void CAtDispatcher::DispatchFinal(CAtFramer::Lines lines, uint16_t count) {
  AtSlot s;
  {
    platform::CsLock answer(m_csAnswer);
    if (m_pPort && !m_pPort->ReleaseOutstanding()) {
      // No command is outstanding: the result of a command whose sender gave
      // up. The next sender must not take it.
      ++m_nStaleFinals;
      return;
    }
    s = TakeAnswerSlot();
  }
  if (!s.handler) {
    // The sender writes first and registers just after: wait for it.
    auto armed = m_hArmed, stop = m_hStop;
    if (armed && stop) {
      // m_csAnswer is no longer held here, so a sender can still abandon its registration during
      // these 30 seconds. On a time-out `s` stays empty and the result is dropped.
      uint32_t r = platform::WaitForAny({armed.get(), stop.get()}, kArmWaitMs);
      if (r == platform::kWaitObject0) s = TakeAnswerSlot();
      else if (r == platform::kWaitObject0 + 1) stop->Set();  // the parse loop ends on it
    }
  }
  if (s.handler) {
    s.handler(s.context, lines, count);
    --m_nAnswerHandlers;
  }
}

void CAtDispatcher::WaitForAnswerHandlers() {
  // A handler runs on the parse thread while counted, so waiting there would wait for itself.
  if (IsParseThread()) return;
  while (m_nAnswerHandlers.load() != 0) std::this_thread::yield();
}

void CAtDispatcher::WaitForSlotHandlers() {
  if (IsParseThread()) return;
  while (m_nSlotHandlers.load() != 0) std::this_thread::yield();
}

void CAtDispatcher::DispatchAtLines(int cls, CAtFramer::Lines lines, uint16_t count) {
  // Counted once the lines' handling has ended (whatever the handler posted
  // is queued by then), on every way out.
  struct CountOnExit {
    std::atomic<uint64_t>& n;
    std::atomic<uint64_t>* ofClass;
    ~CountOnExit() {
      // The class counter moves before the total, so whoever sees the new total also sees the new
      // class count.
      if (ofClass) ++*ofClass;
      ++n;
    }
  } counted{m_nDispatched, cls >= 0 && cls <= kAtOrdinaryClass ? &m_nDispatchedOfClass[cls] : nullptr};
  const AtResponseRow& row = CAtFramer::Row(cls);
  // A prompt takes the final path whatever its table row says, since the command's sender is
  // waiting for it.
  const bool final = cls == kAtPromptClass || row.final;
  if (final) {
    DispatchFinal(lines, count);
    return;
  }
  if (row.slot < 0) return;
  if (row.needsCall && Main_nCall == 0) return;
  AtSlot s;
  {
    // Counted under the slots' lock: once ClearAtHandler has returned, the
    // handler either runs counted or not at all.
    platform::CsLock lock(m_csSlots);
    s = m_slots[row.slot];
    if (s.handler) ++m_nSlotHandlers;
  }
  if (s.handler) {
    s.handler(s.context, lines, count);
    --m_nSlotHandlers;
  }
}

void CAtDispatcher::ParseAtInput(CModemPort& port) {
  // Drains the port until it returns a negative value: the data event resets itself, so one signal
  // may stand for many bytes.
  for (int b = port.TakeRingByte(); b >= 0; b = port.TakeRingByte()) m_framer.Feed(static_cast<uint8_t>(b));
}

void CAtDispatcher::AtParseThreadProc(CModemPort* port) {
  m_parseThreadId = std::this_thread::get_id();
  m_pPort = port;
  // Local copies keep the events alive after CloseAtDispatchEvents drops the members.
  auto data = m_hData, stop = m_hStop, go = m_hGo;
  if (port) port->SetDataEvent(data);
  ResetAtLineBuffer();
  ClearAtHandler(kAllSlots);
  m_bParseReady = true;
  go->Wait();
  for (;;) {
    uint32_t r = platform::WaitForAny({stop.get(), data.get()});
    if (r == platform::kWaitObject0) break;
    if (port) ParseAtInput(*port);
  }
  CloseAtDispatchEvents();
  m_bParseReady = false;
  m_parseThreadId = std::thread::id();
}

void CAtDispatcher::RelayCmti(void* p, const char (*lines)[kAtLineSize], uint16_t count) {
  auto* self = static_cast<CAtDispatcher*>(p);
  if (count != 1) return;
  {
    platform::CsLock lock(self->m_csQueue);
    // When 50 notices are waiting the new one is dropped and the older ones stay. Otherwise the
    // write index wraps, from 49 back to 0.
    if (self->m_nQueued >= kQueueSize) {
      ++self->m_nDroppedNotices;
    } else {
      std::memcpy(self->m_queueLines[self->m_nQueueWrite], lines[0], kAtLineSize);
      self->m_queueCounts[self->m_nQueueWrite] = count;
      self->m_nQueueWrite = static_cast<uint8_t>((self->m_nQueueWrite + 1) % kQueueSize);
      ++self->m_nQueued;
    }
  }
  self->m_hCmtiQueued->Set();
}

void CAtDispatcher::RelayRing(void* p, const char (*lines)[kAtLineSize], uint16_t count) {
  auto* self = static_cast<CAtDispatcher*>(p);
  if (count != 1) return;
  {
    platform::CsLock lock(self->m_csQueue);
    // There is one place for RING, so rings arriving while the gate is reset overwrite each other
    // and are delivered as the latest line.
    std::memcpy(self->m_ringLine, lines[0], kAtLineSize);
    self->m_nRingCount = count;
  }
  if (std::atomic<int>* flag = self->m_pIncomingCall.load()) *flag = 1;
  self->m_hRing->Set();
}

void CAtDispatcher::RelayClip(void* p, const char (*lines)[kAtLineSize], uint16_t count) {
  auto* self = static_cast<CAtDispatcher*>(p);
  if (count != 1) return;
  {
    platform::CsLock lock(self->m_csQueue);
    std::memcpy(self->m_clipLine, lines[0], kAtLineSize);
    self->m_nClipCount = count;
  }
  if (std::atomic<int>* flag = self->m_pIncomingCall.load()) *flag = 1;
  self->m_hClip->Set();
}

void CAtDispatcher::AtQueueThreadProc(std::atomic<int>*) {
  auto cmti = m_hCmtiQueued, ring = m_hRing, clip = m_hClip, stop = m_hQueueStop, gate = m_hUiGate;
  char work[1][kAtLineSize];
  // Waits for the gate; false when stop came first.
  auto waitGate = [&] { return platform::WaitForAny({stop.get(), gate.get()}) != platform::kWaitObject0; };
  for (;;) {
    uint32_t r = platform::WaitForAny({stop.get(), ring.get(), clip.get(), cmti.get()});
    if (r == platform::kWaitObject0) break;
    if (r == platform::kWaitObject0 + 1 || r == platform::kWaitObject0 + 2) {
      const bool isRing = r == platform::kWaitObject0 + 1;
      if (!waitGate()) break;
      AtSlot h;
      uint16_t n;
      {
        // Line and handler are read only after the gate opens, so the newest line is delivered and
        // a registration cleared meanwhile is not called.
        platform::CsLock lock(m_csQueue);
        std::memcpy(work[0], isRing ? m_ringLine : m_clipLine, kAtLineSize);
        n = isRing ? m_nRingCount : m_nClipCount;
      }
      {
        platform::CsLock lock(m_csSlots);
        h = m_kept[isRing ? kKeptRing : kKeptClip];
        if (h.handler) ++m_nSlotHandlers;
      }
      if (h.handler) {
        h.handler(h.context, work, n);
        --m_nSlotHandlers;
      }
      continue;
    }
    if (!waitGate()) break;
    // Several notices may share one signal of the event, so the queue is emptied here. The gate is
    // not checked again between notices.
    for (;;) {
      uint16_t n;
      {
        platform::CsLock lock(m_csQueue);
        if (m_nQueued == 0) break;
        std::memcpy(work[0], m_queueLines[m_nQueueRead], kAtLineSize);
        n = m_queueCounts[m_nQueueRead];
        m_nQueueRead = static_cast<uint8_t>((m_nQueueRead + 1) % kQueueSize);
        --m_nQueued;
      }
      AtSlot h;
      {
        platform::CsLock lock(m_csSlots);
        h = m_kept[kKeptCmti];
        if (h.handler) ++m_nSlotHandlers;
      }
      if (h.handler) {
        h.handler(h.context, work, n);
        --m_nSlotHandlers;
      }
    }
  }
}

void CAtDispatcher::StartThreads(CModemPort* port, std::atomic<int>* incomingCall) {
  m_pIncomingCall = incomingCall;
  m_pParseThread = std::make_unique<platform::Thread>([this, port] { AtParseThreadProc(port); }, "at-parse");
  m_pQueueThread =
      std::make_unique<platform::Thread>([this, incomingCall] { AtQueueThreadProc(incomingCall); }, "at-queue");
}

void CAtDispatcher::StopThreads() {
  if (m_pParseThread) {
    // Go comes first because the parse thread may still be waiting for it and would not look at
    // stop; Join would then never return.
    if (m_hGo) m_hGo->Set();
    if (m_hStop) m_hStop->Set();
    m_pParseThread->Join();
    m_pParseThread.reset();
  }
  if (m_pQueueThread) {
    if (m_hQueueStop) m_hQueueStop->Set();
    m_pQueueThread->Join();
    m_pQueueThread.reset();
  }
  m_pIncomingCall = nullptr;
  m_pPort = nullptr;
}

void CreateAtDispatchEvents() {
  g_AtDispatcher.CreateAtDispatchEvents();
  // Copied after creation, as the members are empty until then.
  g_hAtUiGate = g_AtDispatcher.UiGate();
  g_hSmsReadLock = g_AtDispatcher.SmsReadLock();
}
void CloseAtDispatchEvents() { g_AtDispatcher.CloseAtDispatchEvents(); }
void SetAtHandler(int slot, AtHandlerFn handler, void* context) { g_AtDispatcher.SetAtHandler(slot, handler, context); }
void ClearAtHandler(int slot) { g_AtDispatcher.ClearAtHandler(slot); }
