#pragma once
// The device phonebook engine: reads a whole modem storage ("ME" device
// memory or "SM" SIM) into its device list, writes one entry and deletes a
// run of entries, one AT command at a time. Each command is guarded by a
// timer; its answer is taken in slot 26 on the AT parse thread, which only
// copies the lines and posts them, with the command's token, to the
// user-interface thread. There the next command is sent, pauses are made and
// timers run. A time-out abandons only its own registration, and an answer
// that comes after it is dropped by its stale token.
//
// The page uses StartDeviceRead, WriteDeviceEntry and StartDeviceDelete; the
// transfer dialog ReadDeviceStorage and WriteBatchEntry (30-second read
// timers, the port test alone, "AT" in place of the storage selection after
// a batch's first write). All operations run on the user-interface thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "phonebook/PbAtAnswers.h"
#include "phonebook/PbContactRecord.h"
#include "phonebook/PbDeviceHost.h"
#include "platform/win32/Event.h"
#include "platform/win32/TimerService.h"

class CPbDeviceExchange {
 public:
  // Timers of the page.
  static constexpr uint32_t kTimerSelect = 22, kTimerSize = 23, kTimerEntry = 24, kTimerWriteSelect = 34,
                            kTimerWrite = 35, kTimerDelete = 36;
  static constexpr uint32_t kReadTimeoutMs = 10000, kTransferReadTimeoutMs = 30000, kWriteTimeoutMs = 30000;
  // Language strings.
  static constexpr int kMsgNotSent = 196, kMsgNoAnswer = 171, kMsgReadMemory = 202, kMsgReadSim = 203,
                       kMsgNoName = 179, kMsgDeleteMemory = 411, kMsgDeleteSim = 412, kMsgBadNumber = 195;
  static constexpr int kNetworkReady = 22;

  CPbDeviceExchange(CModemPort& port, CAtDispatcher& dispatcher, platform::ITimerService& timers, IPbUiLoop& loop,
                    IPbDeviceHost& host, std::shared_ptr<platform::Event> uiGate);
  ~CPbDeviceExchange();
  CPbDeviceExchange(const CPbDeviceExchange&) = delete;
  CPbDeviceExchange& operator=(const CPbDeviceExchange&) = delete;

  // No call, the network ready (device state 22), the port ready.
  bool CanUseDevice();

  // Reads storage 0 ("ME") or 1 ("SM") into its list; returns when the read
  // has ended, m_bDeviceOk telling success.
  void StartDeviceRead(int storage);
  // The transfer dialog's read: the port test alone, 30-second timers.
  void ReadDeviceStorage(int storage);
  // Writes (or, with an empty number, deletes) entry `index` of `storage`;
  // returns when the modem has answered: TRUE when it accepted. The list is
  // not changed here: the caller stores the entry after TRUE.
  bool WriteDeviceEntry(platform::WStringView name, platform::WStringView number, int index, int storage);
  // The transfer dialog's write: the storage is selected only while
  // `storageSelected` is false (then set), "AT" is sent in its place after.
  bool WriteBatchEntry(platform::WStringView name, platform::WStringView number, int index, int storage,
                       bool& storageSelected);
  // Deletes the entries of one storage's list, one after the other; TRUE
  // when all were deleted. Each deleted entry is emptied in its list.
  bool StartDeviceDelete(const std::vector<PbContactRecord*>& entries, int storage);

  // The command texts as sent (without CR), for a transcript.
  const std::vector<std::string>& Transcript() const { return m_transcript; }

  // Exchange state.
  int m_nDeviceStorage = 0;
  int m_nDeviceStep = 0;
  int m_nNextReadIndex = 2;
  bool m_bDeviceOk = false;
  std::string m_strDeviceCommand;
  size_t m_nDeleteCursor = 0;
  int m_nDeleteRemaining = 0;

 private:
  enum class Op { None, Read, Write, Delete };
  struct Ticket {
    CPbDeviceExchange* self = nullptr;
    uint64_t token = 0;
  };
  static void OnAnswerThunk(void* ctx, const char (*lines)[kAtLineSize], uint16_t count);

  // Sends `command` + CR, starts `timer` and registers for the answer.
  bool SendStep(const std::string& command, uint32_t timer, uint32_t ms);
  void OnAnswer(uint64_t token, const pbat::Lines& lines);
  void OnTimeout(uint32_t timer, uint64_t token);
  void OnDeviceReadAnswer(const pbat::Lines& lines);
  void OnDeviceWriteAnswer(const pbat::Lines& lines);
  void OnDeviceDeleteAnswer(const pbat::Lines& lines);
  void OnDeleteNextDeviceEntry();
  void FailRead();
  void CloseProgress();
  void Read(int storage, bool transfer);
  bool Write(platform::WStringView name, platform::WStringView number, int index, int storage,
             bool* storageSelected);
  static std::string SelectCommand(int storage);
  static std::string WriteCommand(int index, platform::WStringView number, platform::WStringView name);

  CModemPort& m_port;
  CAtDispatcher& m_dispatcher;
  platform::ITimerService& m_timers;
  IPbUiLoop& m_loop;
  IPbDeviceHost& m_host;
  std::shared_ptr<platform::Event> m_hGate;
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);

  Op m_op = Op::None;
  bool m_bTransfer = false;
  bool m_bDone = false;  // a write has ended (m_hDeviceDone)
  bool m_bProgressClosed = false;
  std::unique_ptr<IPbProgress> m_pDeviceProgress;
  std::vector<PbContactRecord*> m_deleteEntries;

  uint64_t m_nToken = 0;
  bool m_bAwaiting = false;
  uint32_t m_nTimer = 0;
  Ticket m_tickets[8];
  std::vector<std::string> m_transcript;
};
