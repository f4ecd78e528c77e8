#pragma once
// The modem initialisation and the status queries of the main window, apart
// from any window: a family of blocking senders, one per AT command, each
// with a one-shot answer callback that parses the answer into a member or a
// status indicator, and InitModem, the initialisation sequence. The main
// window owns one object and forwards to it; results are reported through
// IModemStatusSink.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/AtExchange.h"
#include "core/atchannel/ModemPort.h"
#include "core/atchannel/ModemStatusSink.h"
#include "platform/text/WideText.h"
#include "platform/win32/CriticalSection.h"
#include "platform/win32/Event.h"

// 1 once any modem initialisation has finished.
extern std::atomic<int> g_bModemReady;
// 0 to 3 (0 at start), from the ^SYSCONFIG answer and the network-mode
// dialog's accepted preference; read by that dialog.
extern std::atomic<int> g_nNetModeChoice;

class CModemStatus {
 public:
  enum Result { kAnswered = 0, kNotSent = 1, kTimedOut = 2 };
  static constexpr int kInitSteps = 12;
  static constexpr const char* kActivationLog = "OTASP_0717.log";
  // Window messages and indicators used here.
  static constexpr int kIndSignal = 0, kIndNetwork = 7, kIndHandset = 9, kIndVoiceMail = 16;
  static constexpr int kMsgRadioFailed = 215, kMsgFatalMin = 442, kMsgSmsNotReady = 240,
                       kMsgPbNotReady = 241;
  static constexpr int kTimerRadio = 37, kConnPageMdn = 56;

  CModemStatus(CModemPort* port, CAtDispatcher& dispatcher, IModemStatusSink& sink);
  ~CModemStatus();
  CModemStatus(const CModemStatus&) = delete;
  CModemStatus& operator=(const CModemStatus&) = delete;

  // The family of senders: 0 answered, 1 not sent, 2 time-out; "bool" ones TRUE/FALSE.
  int SendEchoOff();
  int SetRadio(int off);  // 0 radio on, 1 radio off
  int SetVolume();
  int QueryMin();
  int QueryCsmss();
  int QueryCpbss();
  int SetPcOnline(bool on);
  int QueryHandset();
  int QueryOperator();
  // Sends "AT+COPS?" and returns at once; an answer that has not come
  // within 30 s no longer holds slot 26 and the port.
  bool RequestOperator();
  static constexpr uint32_t kRequestOperatorLimitMs = 30000;
  int QuerySignal();
  int SetSmsFormat(int n);
  int SetShowHeaders();
  int SetNewSmsIndication(int mode, int mt);
  int SetCharacterSet();
  int QueryFirmwareVersion();
  int QuerySerialNumber();
  int SetMessagePriority();
  int SetMessageParameters();
  bool QueryMeid();
  bool QueryMdn();
  int QuerySysConfig();
  bool HangUpAll();
  bool QueryVoiceMail();
  // "AT+CAD?": 0 answered, 1 not sent (port not ready or refused), 2 time-out.
  int QueryCad();
  // "AT+CLCK=\"SC\",2" without waiting; the answer sets m_bSimLockOn and
  // asks the sink for the PIN dialog (WM_USER+304).
  bool RequestSimLockState();

  void BuildInitTable();
  void ResetNetworkState();
  // The initialisation sequence; TRUE when every step succeeded.
  int InitModem();

  // Answer callbacks of the readiness notices ("+CSMSS:", "+CPBSS:"), for
  // the window's handlers of slots 6 and 7 (context: this object).
  static void OnSmsStorageNotice(void* ctx, const char (*lines)[kAtLineSize], uint16_t count);
  static void OnPbStorageNotice(void* ctx, const char (*lines)[kAtLineSize], uint16_t count);

  bool QuietPortErrors() {
    platform::CsLock lock(m_csFlags);
    return m_bQuietPortErrors != 0;
  }
  // The operator name (8-bit text, at most 127 bytes), under its lock:
  // written by the parse thread, read by the window and its pages.
  std::string OperatorName() const;
  bool OperatorKnown() const;
  void SetOperatorName(std::string_view name);
  void ClearOperatorName() { SetOperatorName({}); }
  CAtExchange& Exchanger() { return m_exchange; }

  // Members the window and its pages read.
  CModemPort* m_pPort;
  platform::CriticalSection m_csFlags;
  int m_bQuietPortErrors = 0;
  int m_bInitDone = 0;
  std::shared_ptr<platform::Event> m_hAtAnswer, m_hMinAnswer, m_hSmsReady, m_hPbReady, m_hPcOnlineAnswer,
      m_hMeidAnswer, m_hMdnAnswer, m_hVoiceMailAnswer;
  std::atomic<int> m_nSmsStorageState{0};
  std::atomic<int> m_nPbStorageState{0};
  std::atomic<int> m_nHMIN{0};
  std::atomic<int> m_nHMINCount{0};
  std::atomic<int> m_nCadState{0};
  std::atomic<int> m_nSignalLevel{4};
  platform::WString m_strFirmwareVersion, m_strDeviceId, m_strMdn;
  int m_nSysMode = 15, m_nAcqOrder = 3;
  std::atomic<int> m_bSimLockOn{0};
  std::atomic<int> m_nQcpdsi{0}, m_nNwRat{0}, m_nRoamStatus{0}, m_nSrvStatus{2}, m_nNetworkClass{0},
      m_nNetworkType{-1}, m_nNetworkService{-1};
  std::string m_strVoiceMailCount;
  int m_nVoiceMailValue = 0;
  std::function<int()> m_initSteps[kInitSteps];
  char16_t m_initStepFailText[kInitSteps][32] = {};

 private:
  using ParseFn = void (CModemStatus::*)(const char (*lines)[kAtLineSize], uint16_t count);
  // The blocking exchange: sends `command` + CR, registers the answer
  // callback, waits on `answered` up to `ms` (no wait when `ms` is 0).
  int Exchange(const std::string& command, ParseFn parse, platform::Event* answered, uint32_t ms,
               bool showRefusal = true, uint32_t abandonAfterMs = 0);

  void SetAnswerEvent(const char (*)[kAtLineSize], uint16_t);
  void RadioAnswer(const char (*)[kAtLineSize], uint16_t);
  void MinAnswer(const char (*)[kAtLineSize], uint16_t);
  void CsmssAnswer(const char (*)[kAtLineSize], uint16_t);
  void CpbssAnswer(const char (*)[kAtLineSize], uint16_t);
  void PcOnlineAnswer(const char (*)[kAtLineSize], uint16_t);
  void HandsetAnswer(const char (*)[kAtLineSize], uint16_t);
  void OperatorAnswer(const char (*)[kAtLineSize], uint16_t);
  void OperatorAnswerNoEvent(const char (*)[kAtLineSize], uint16_t);
  void SignalAnswer(const char (*)[kAtLineSize], uint16_t);
  void FirmwareAnswer(const char (*)[kAtLineSize], uint16_t);
  void SerialAnswer(const char (*)[kAtLineSize], uint16_t);
  void PriorityAnswer(const char (*)[kAtLineSize], uint16_t);
  void ParametersAnswer(const char (*)[kAtLineSize], uint16_t);
  void MeidAnswer(const char (*)[kAtLineSize], uint16_t);
  void MdnAnswer(const char (*)[kAtLineSize], uint16_t);
  void SysConfigAnswer(const char (*)[kAtLineSize], uint16_t);
  void HangUpAnswer(const char (*)[kAtLineSize], uint16_t);
  void VoiceMailAnswer(const char (*)[kAtLineSize], uint16_t);
  void CadAnswer(const char (*)[kAtLineSize], uint16_t);
  void SimLockAnswer(const char (*)[kAtLineSize], uint16_t);
  void AppendActivationLog(const char* firstLine);
  void ShowSplashFor(const platform::WString& text, uint32_t ms);

  CAtDispatcher& m_dispatcher;
  IModemStatusSink& m_sink;
  mutable platform::CriticalSection m_csOperator;
  char m_szOperatorName[128] = {};
  // Last: the exchange goes first, so no answer callback runs into members
  // already gone.
  CAtExchange m_exchange;
};
