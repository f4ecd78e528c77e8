#pragma once
// Copying and moving messages between the PC inbox and the modem's "ME"
// storage (the copy dialog's logic): the opening "AT+HMSGP=,,0", the
// loading chain that reads "ME" when the page has not, and the transfer
// chains: to the PC by inserting into the store (and "AT+CMGD=" when
// moving), to the modem with "AT+HMSGL=", "AT+CMGW=" header and body per
// part (and deleting the PC record when moving). The modem lists are kept
// in step. One command at a time, each a CAtStep; answers are handled on
// the dialog's thread. The AT queue's gate is closed while a chain runs;
// every end opens it and closes the progress dialog.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "messages/AtStep.h"
#include "messages/SmsData.h"
#include "messages/SmsTransferSink.h"
#include "platform/win32/Event.h"
#include "platform/win32/TimerService.h"

constexpr uint32_t kTimerCopyStorages = 6, kTimerCopyRead = 7, kTimerCopyWrite = 8,
                   kTimerCopyDelete = 9, kTimerCopyCoding = 13, kTimerCopyOpen = 14,
                   kTimerCopyCancel = 0x5304;
constexpr int kStoragePc = 0, kStorageMe = 1, kStorageSm = 2, kStorageNone = 3;

class CSmsTransfer {
 public:
  enum Mode { kStartLoading = 0, kLoading = 1, kCopying = 2, kMoving = 3 };
  enum Kind { kCopy = 0, kMove = 1 };

  CSmsTransfer(ISmsTransferSink& sink, CModemPort& port, CAtDispatcher& dispatcher,
               platform::ITimerService& timers, CSmsData& store,
               std::function<bool()> isCdma2000);
  ~CSmsTransfer();

  // The opening exchange (blocks up to 60 seconds; not on the AT parse
  // thread). False: the dialog does not open.
  bool Open();
  // WM_SHOWWINDOW: reads "ME" into its list unless the page has.
  void Show();
  // An arrow: `toModem` from the PC pane to the modem pane, else back;
  // `rows` the selected rows' item data (store or list positions), in order.
  void StartTransfer(bool toModem, int kind, std::vector<int> rows);
  bool Busy() const { return m_bBusy; }
  int ReadStorage() const { return m_nReadStorage; }
  int WriteStorage() const { return m_nWriteStorage; }

 private:
  bool SelectStorages(int a, int b);
  bool ReadModemMessage(uint16_t slot);
  bool DeleteModemMessage(int position);
  bool BeginWrite();
  bool WriteHeader();
  bool WriteBody();
  void OnStepDone(int step, int success);
  void LoadingStep();
  void ToPcStep(int step);
  void ToModemStep(int step);
  void NextRow();
  void Stop(bool showFull177, bool inboxRefresh);
  void Abort();
  void Finish();
  void OnTimeOut(uint32_t timer);
  void OpenGate();
  void CloseGate();
  void PostStep(int step, int success);

  ISmsTransferSink& m_sink;
  CModemPort& m_port;
  CAtDispatcher& m_dispatcher;
  platform::ITimerService& m_timers;
  CSmsData& m_store;
  std::function<bool()> m_isCdma;
  CAtStep m_step, m_cancelStep;

  int m_nMode = kStartLoading;
  int m_nKind = kCopy;
  bool m_bToModem = false;
  bool m_bBusy = false;
  bool m_bProgressOpen = false;
  int m_nReadStorage = kStorageNone, m_nWriteStorage = kStorageNone;
  int m_nRequested1 = kStorageNone, m_nRequested2 = kStorageNone;
  int m_nUsedMe = 0;
  uint16_t m_wReadSlot = 0xFFFF, m_wPendingSlot = 0;
  int m_nDeletePosition = 0;
  std::vector<int> m_rows;
  size_t m_nRow = 0;
  SmsRecord m_current;
  bool m_bWriting = false;  // a message's parts are being written
};
