#pragma once
// The message page's exchanges with the modem: reading both storages into
// the modem message lists, deleting selected messages from them, the read
// marking around the viewer ("AT$SmsRead="), viewing and clearing the
// voice-mail notice ("AT+CVMR", "AT+CVMD"). One command at a time, each a
// CAtStep with the page's timer; the answers post the next step to the
// page's thread. While a read or a deletion runs the AT queue's gate is
// closed; every end opens it and closes the progress dialog.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "messages/AtStep.h"
#include "messages/SmsData.h"
#include "messages/SmsPageSink.h"
#include "platform/win32/TimerService.h"

constexpr uint32_t kTimerPageSmsRead = 5, kTimerPageStorages = 6, kTimerPageRead = 7,
                   kTimerPageDelete = 9, kTimerPageVoiceView = 17, kTimerPageVoiceClear = 18;
constexpr int kSmsKindPc = 0, kSmsKindMe = 1, kSmsKindSm = 2, kSmsKindNone = 3;
constexpr int kSmsSelectionSize = 1268;

class CSmsPageExchanges {
 public:
  enum State { kStartRead = 0, kReading = 1, kDeleting = 2 };

  CSmsPageExchanges(ISmsPageSink& sink, CModemPort& port, CAtDispatcher& dispatcher,
                    platform::ITimerService& timers, CSmsData& store,
                    std::function<bool()> isCdma2000);
  ~CSmsPageExchanges();

  // Starts reading the storages (state 0). False when the first command
  // could not be written (the gate is open again, nothing is shown).
  bool StartRead();
  // Deletes the selected modem messages ("ME" first, then "SM").
  bool StartDelete();
  // The selections a command collected (list positions per storage kind).
  void Select(int kind, uint16_t position);
  int SelectedCount(int kind) const { return m_wSelectedCount[kind]; }

  bool SetSmsReadOn();
  bool SetSmsReadOff();
  // After the viewer showed a message: a modem message (kind 1 or 2, its
  // storage index) is read again so that the modem marks it read, and
  // "AT$SmsRead=0" follows once that read has been answered or has timed
  // out (written while the re-read is outstanding it would meet a busy port
  // and be refused, and the modem would go on marking every later read). A
  // PC message gets "AT$SmsRead=0" at once. The re-read adds nothing to the
  // lists.
  void ReadBackAndMarkOff(int kind, uint16_t storageIndex);
  bool ViewVoiceMail();
  bool ClearVoiceMail();

  // WM_USER+17 (on the page's thread).
  void OnStepDone(int step, int success);
  // A read or deletion step's time-out (the page's WM_TIMER): the step's
  // answer was abandoned; the exchange ends (gate open, progress closed,
  // batch finished) with message 171.
  void OnStepTimeOut(uint32_t timerId);
  int ExchangeState() const { return m_nExchangeState; }
  bool Busy() const { return m_bBusy; }
  // The storage's "used" figure of the last "+CPMS: " (the target of a read).
  int ReportedUsed(int kind) const { return m_nUsed[kind]; }

 private:
  bool SelectStorages(int a, int b);
  bool ReadModemMessage(uint16_t index);
  bool DeleteModemMessage(uint16_t position);
  void OnCpmsAnswer(const CAtStep::Lines& lines);
  void OnCmgrAnswer(const CAtStep::Lines& lines);
  void OnCmgdAnswer(const CAtStep::Lines& lines);
  void OnCvmrAnswer(const CAtStep::Lines& lines);
  void OnCvmdAnswer(const CAtStep::Lines& lines);
  void PostStep(int step, int success);
  void PostTimeOut(uint32_t timerId);
  void ReadStep();
  void DeleteStep(int step, int success);
  void FinishRead();
  void FinishBatch();
  void EndExchange();
  void OpenGate();
  void CloseGate();
  void Progress(int pos);

  ISmsPageSink& m_sink;
  CModemPort& m_port;
  CAtDispatcher& m_dispatcher;
  platform::ITimerService& m_timers;
  CSmsData& m_store;
  std::function<bool()> m_isCdma;
  CAtStep m_step, m_markStep, m_voiceStep;

  int m_nExchangeStorage = kSmsKindMe;
  int m_nSecondStorage = kSmsKindNone;
  int m_nPendingStorage1 = kSmsKindMe, m_nPendingStorage2 = kSmsKindNone;
  uint16_t m_wReadCursor = 0xFFFF;
  uint16_t m_wPendingDelete = 0;
  uint16_t m_wPendingRead = 0;
  int m_nExchangeState = kReading;
  std::array<std::array<uint16_t, kSmsSelectionSize>, 3> m_wSelected{};
  std::array<uint16_t, 3> m_wSelectedCount{};
  uint16_t m_wModemDone1 = 0, m_wModemDone2 = 0;  // read or deleted so far
  int m_nSimReadEnd = 0;
  bool m_bIndexZeroReread = false;
  bool m_bZeroRereadPending = false;
  bool m_bInboxFullNoticeDue = true;
  std::array<int, 3> m_nUsed{};
  bool m_bBusy = false;
  bool m_bProgressOpen = false;
  int m_nProgressPos = 0;
};
