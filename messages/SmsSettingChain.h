#pragma once
// The message settings that the modem keeps, and the rules that turn the
// settings dialog's rows into INI values and back. After OK the dialog hands
// the values to this chain and closes; the chain runs on without it:
// CDMA2000 "AT+HMSGP=" (timer 14) then "AT+CSMP=" (timer 15); WCDMA
// "AT+CSCA=" (timer 20), whose "OK" updates g_szSmsCenter, then
// "AT+CNMI=1,2" (timer 61), whose end is the chain's end (WM_USER+33): on
// "OK" Messages_nPreStor becomes 2, the settings are saved and message 384
// is shown. Every time-out abandons its answer (slot 26 cleared, the port
// made ready). A dialog that is open listens for the busy state and lets
// go of the listener when it closes. wx-free; one command at a time, each
// answer handled on the user-interface thread through the sink's Post.

#include <cstdint>
#include <functional>
#include <string>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "messages/AtStep.h"
#include "platform/text/WideText.h"
#include "platform/win32/TimerService.h"

constexpr uint32_t kTimerSettingParams = 14, kTimerSettingCsmp = 15, kTimerSettingCenter = 20,
                   kTimerSettingCnmi = 61;

class ISmsSettingSink {
 public:
  virtual ~ISmsSettingSink() = default;
  // Runs `fn` on the user-interface thread after what was posted before.
  virtual void Post(std::function<void()> fn) = 0;
  // Message `id` of the language resources (information icon), through
  // the application's message box.
  virtual void ShowMessage(int id) = 0;
};

class CSmsSettingChain {
 public:
  static constexpr int kMsgStored = 23600;

  CSmsSettingChain(ISmsSettingSink& sink, CModemPort& port, CAtDispatcher& dispatcher,
                   platform::ITimerService& timers);
  ~CSmsSettingChain();
  CSmsSettingChain(const CSmsSettingChain&) = delete;
  CSmsSettingChain& operator=(const CSmsSettingChain&) = delete;

  // CDMA2000: "AT+HMSGP=" then "AT+CSMP=". False when the first command
  // could not be written (the chain ends silently).
  bool StartCdma(int deliReport, int priority, int validity, int deferred);
  // WCDMA: "AT+CSCA=" with `center` then "AT+CNMI=1,2".
  bool StartWcdma(platform::WStringView center);

  // The "AT+CNMI=" step is outstanding (the dialog's OK stays disabled).
  bool CnmiPending() const { return m_bCnmiPending; }
  // An "AT+CSMP=" of this chain was answered "OK".
  bool CsmpAccepted() const { return m_bCsmpAccepted; }
  // Told (on the user-interface thread) each time CnmiPending changes;
  // null lets go.
  void SetListener(std::function<void(bool cnmiPending)> listener) { m_listener = std::move(listener); }

 private:
  void SendCsmp();
  void SendCnmi();
  void EndCnmi(bool success);
  void SetCnmiPending(bool pending);

  ISmsSettingSink& m_sink;
  CAtStep m_step;
  int m_nValidity = 0, m_nDeferred = 0;
  platform::WString m_strCenter;
  bool m_bCnmiPending = false;
  bool m_bCsmpAccepted = false;
  std::function<void(bool)> m_listener;
};

// ---- The dialog's rows and the INI values ----

// The validity combo's codes on CDMA2000 (rows 0-8).
extern const int kSmsValidityCodes[9];
// The deferred-delivery combo's codes (rows 0-6).
extern const int kSmsDeferredCodes[7];

// The row of a validity code, or -1.
int SmsValidityRow(int code);
// The row of a deferred-delivery code: 0-5 for 5-167, 6 for 173 or 246;
// -1 for 245 (no row selected); -2 for any other value (the row stays).
int SmsDeferredRow(int code);
// A row's code; `keep` when no row is chosen.
int SmsValidityCode(int row, int keep);
int SmsDeferredCode(int row, int keep);
// CDMA2000 priority: row 0, 1, 2 <-> 0, 2, 3.
int SmsPriorityValue(int row);
int SmsPriorityRow(int value);
// CDMA2000 delivery report: row 0, 1 <-> 0, 2.
int SmsDeliReportValue(int row);
int SmsDeliReportRow(int value);
// The start-up and alert flags are each 0 or 1.
bool SmsSettingFlagsValid();
